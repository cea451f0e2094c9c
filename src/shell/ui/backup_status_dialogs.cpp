/*
 * Builds one of three backup cards when the dialog is constructed and records what the user
 * picked. The constructor reads the service once: an ended sign-in wins over everything else, and
 * otherwise the presence of a server backup picks the card. Small helpers in the anonymous
 * namespace style labels and pill buttons through StyleLook properties. Each card ends with two
 * equal-width buttons: a rejecting or choice-recording first button and a choice-recording second
 * one. The caller reads choice() after the dialog has closed.
 */
#include "shell/ui/backup_status_dialogs.h"

#include "backup/online_backup_service.h"
#include "core/app_colors.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"
#include "widgets/style_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text)
{
    // Plain text keeps service-supplied values, such as the time-ago string, from being read as
    // rich text.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Filled pill: look, colour tone and wide padding are set as separate style properties, so the
// stylesheet can combine them.
void makePill(QPushButton *button, const QString &tone)
{
    StyleLook::set(button, "look", QStringLiteral("filledPill"));
    StyleLook::set(button, "tone", tone);
    StyleLook::set(button, "pad", QStringLiteral("wide"));
}

void makeOutlinedPill(QPushButton *button)
{
    // The outlined pill also gets a plain "role" property, besides its "look".
    button->setProperty("role", QStringLiteral("outlined"));
    StyleLook::set(button, "look", QStringLiteral("outlinedPill"));
}

QLabel *boldTitle(const QString &text)
{
    auto *title = plainLabel(text);
    // Starts from the theme's medium title font and only raises its weight.
    QFont titleFont = AppTheme::font(TextStyle::TitleMedium);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    return title;
}

// Both dialogs end on two pills of equal width side by side.
void addButtonRow(QVBoxLayout *layout, QPushButton *first, QPushButton *second)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Equal stretch factors of 1 split the row width evenly between the two buttons.
    buttons->addWidget(first, 1);
    buttons->addWidget(second, 1);
    layout->addLayout(buttons);
}

} // namespace

BackupStatusDialog::BackupStatusDialog(const OnlineBackupService &service, QWidget *parent)
    : OverlayDialog(parent), m_hasBackup(service.hasBackup())
{
    contentLayout()->setSpacing(14);
    if (service.isSignInEnded()) {
        setObjectName(QStringLiteral("SignInEndedDialog"));
        buildSignInEnded();
        return;
    }
    setObjectName(m_hasBackup ? QStringLiteral("OnlineBackupDialog")
                              : QStringLiteral("NoOnlineBackupDialog"));
    if (m_hasBackup)
        buildOnlineBackup(service);
    else
        buildNoBackup();
}

QWidget *BackupStatusDialog::badge(const QColor &iconColor, bool strongWash)
{
    auto *label = new QLabel;
    label->setFixedSize(64, 64);
    label->setAlignment(Qt::AlignCenter);
    StyleLook::set(label, "look", QStringLiteral("roundBadge"));
    // The tone is derived from the icon colour, so a brand icon gets a brand wash and an orange
    // icon an orange one. An empty wash string leaves the normal strength.
    StyleLook::set(label, "tone", StyleLook::toneOf(iconColor));
    StyleLook::set(label, "wash", strongWash ? QStringLiteral("strong") : QString());
    label->setPixmap(BookTheme::pixmap(BookTheme::Icon::Backup, iconColor, 34));
    return label;
}

void BackupStatusDialog::acceptOnClick(QPushButton *button, Choice choice)
{
    connect(button, &QPushButton::clicked, this, [this, choice] {
        // The choice is stored before accept(), because callers read it only after the dialog's
        // event loop has returned.
        m_choice = choice;
        accept();
    });
}

QWidget *BackupStatusDialog::infoRow(BookIcon icon, const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(BookTheme::pixmap(icon, AppColors::quietGrey, 18));
    // The name is grey body text with ": " appended, and the value is bold body text.
    auto *name = plainLabel(label + QStringLiteral(": "));
    StyleLook::set(name, "ink", QStringLiteral("svgGray"));
    name->setFont(AppTheme::font(TextStyle::BodyMedium));
    auto *shown = plainLabel(value);
    QFont bold = AppTheme::font(TextStyle::BodyMedium);
    bold.setWeight(QFont::Bold);
    shown->setFont(bold);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(iconLabel);
    layout->addWidget(name);
    // A stretch of 1 gives the leftover width to the value, which, right-aligned, sits at the
    // row's right edge.
    layout->addWidget(shown, 1);
    return row;
}

void BackupStatusDialog::buildOnlineBackup(const OnlineBackupService &service)
{
    auto *layout = contentLayout();
    layout->addWidget(badge(AppColors::appBrandColor, false), 0, Qt::AlignHCenter);
    m_title = boldTitle(QStringLiteral("Online Backup"));
    layout->addWidget(m_title);
    layout->addWidget(infoRow(BookTheme::Icon::Clock, QStringLiteral("Last Backup"), service.getTimeAgo()));
    layout->addWidget(
        infoRow(BookTheme::Icon::File, QStringLiteral("File Size"), service.getFormattedFileSize()));
    layout->addSpacing(6);

    // The Backup button is outlined, so its icon takes the current theme's text colour. The filled
    // Restore pill beside it uses a white icon on brand colour.
    m_first = new QPushButton(BookTheme::icon(BookTheme::Icon::Upload, ThemeShades::current().text, 18),
                              QStringLiteral("Backup"));
    makeOutlinedPill(m_first);
    m_second =
        new QPushButton(BookTheme::icon(BookTheme::Icon::Download, Qt::white, 18), QStringLiteral("Restore"));
    makePill(m_second, QStringLiteral("brand"));
    acceptOnClick(m_first, Choice::Backup);
    acceptOnClick(m_second, Choice::Restore);
    addButtonRow(layout, m_first, m_second);
}

QLabel *BackupStatusDialog::wrappedMessage(const QString &text)
{
    auto *message = plainLabel(text);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    message->setFont(AppTheme::font(TextStyle::BodyMedium));
    // The card has a fixed width; reserve the wrapped height so that no line is cut off.
    const QMargins margins = contentLayout()->contentsMargins();
    // heightForWidth needs the card's width to be already set. For example, a 400 px card with 24
    // px margins on each side wraps the text at 352 px and reserves the height of that many lines.
    message->setMinimumHeight(message->heightForWidth(card()->width() - margins.left() - margins.right()));
    return message;
}

QWidget *BackupStatusDialog::warningTag(const QString &text)
{
    auto *tag = new QFrame;
    // Both warning cards reuse this object name, so the session-expired tag matches the same name
    // as the no-backup one.
    tag->setObjectName(QStringLiteral("NoBackupTag"));
    StyleLook::set(tag, "look", QStringLiteral("warningTag"));
    auto *tagLayout = new QHBoxLayout(tag);
    tagLayout->setContentsMargins(12, 6, 12, 6);
    tagLayout->setSpacing(6);
    auto *warning = new QLabel;
    warning->setPixmap(BookTheme::pixmap(BookTheme::Icon::Warning, AppColors::lightOrange, 16));
    auto *tagText = plainLabel(text);
    StyleLook::set(tagText, "ink", QStringLiteral("darkOrange"));
    tagText->setFont(AppTheme::font(TextStyle::BodyMedium));
    tagLayout->addWidget(warning);
    tagLayout->addWidget(tagText);
    return tag;
}

void BackupStatusDialog::buildNoBackup()
{
    auto *layout = contentLayout();
    layout->addWidget(badge(AppColors::lightOrange, true), 0, Qt::AlignHCenter);
    m_title = boldTitle(QStringLiteral("No Online Backup"));
    layout->addWidget(m_title);
    layout->addWidget(warningTag(QStringLiteral("No backup found on server")), 0, Qt::AlignHCenter);
    layout->addWidget(
        wrappedMessage(QStringLiteral("Your data will be automatically backed up when you have an internet "
                                      "connection. Or you can manually backup now.")));
    layout->addSpacing(6);

    m_first = new QPushButton(QStringLiteral("Close"));
    makeOutlinedPill(m_first);
    m_second =
        new QPushButton(BookTheme::icon(BookTheme::Icon::Upload, Qt::white, 18), QStringLiteral("Backup"));
    makePill(m_second, QStringLiteral("lightOrange"));
    // Close rejects without setting a choice, so choice() stays None.
    connect(m_first, &QPushButton::clicked, this, &QDialog::reject);
    acceptOnClick(m_second, Choice::Backup);
    addButtonRow(layout, m_first, m_second);
}

void BackupStatusDialog::buildSignInEnded()
{
    auto *layout = contentLayout();
    layout->addWidget(badge(AppColors::lightOrange, true), 0, Qt::AlignHCenter);
    m_title = boldTitle(QStringLiteral("Session expired"));
    layout->addWidget(m_title);
    layout->addWidget(warningTag(QStringLiteral("Online backup paused")), 0, Qt::AlignHCenter);
    layout->addWidget(wrappedMessage(QStringLiteral("Your sign-in has ended, so your data is not backed up "
                                                    "online. It stays on this computer. Sign in again to "
                                                    "back it up.")));
    layout->addSpacing(6);

    m_first = new QPushButton(QStringLiteral("Close"));
    makeOutlinedPill(m_first);
    m_second = new QPushButton(QStringLiteral("Sign in again"));
    makePill(m_second, QStringLiteral("lightOrange"));
    connect(m_first, &QPushButton::clicked, this, &QDialog::reject);
    // The only path that yields Choice::SignIn; the indicator passes it on to the sign-in
    // controller.
    acceptOnClick(m_second, Choice::SignIn);
    addButtonRow(layout, m_first, m_second);
}

QStringList BackupStatusDialog::texts() const
{
    QStringList out;
    // The search includes nested children, such as those of the info rows and the warning tag.
    // Labels that hold only a pixmap, like the badge and the row icons, have empty text and are
    // skipped.
    for (const QLabel *label : card()->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            out << label->text();
    return out;
}
