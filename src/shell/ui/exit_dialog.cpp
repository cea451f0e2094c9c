/*
 * Builds two overlay dialogs. Each one registers a factory with DialogKinds under a kind constant,
 * and that factory runs the dialog modally and turns the chosen button into a QVariant answer.
 * ExitDialog picks its title, message and badge from two flags and answers a bool. CommunityDialog
 * answers a string and opens an outside link without closing. Small helpers make the centred
 * labels and pill buttons that both dialogs share.
 */
#include "shell/ui/exit_dialog.h"

#include "core/app_colors.h"
#include "core/outbound_links.h"
#include "services/settings_controller.h"
#include "shell/home_controller.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"
#include "widgets/dialog_kinds.h"
#include "widgets/style_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *centred(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    // Plain text with word wrap: the line breaks come from the "\n" in the strings, and longer
    // lines wrap inside the card.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

QFont boldTitle()
{
    QFont font = AppTheme::font(TextStyle::TitleMedium);
    font.setWeight(QFont::Bold);
    return font;
}

QPushButton *outlinedPill(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setProperty("role", QStringLiteral("outlined"));
    StyleLook::set(button, "look", QStringLiteral("outlinedPill"));
    return button;
}

QPushButton *filledPill(const QString &text)
{
    auto *button = new QPushButton(text);
    StyleLook::set(button, "look", QStringLiteral("filledPill"));
    StyleLook::set(button, "tone", QStringLiteral("brand"));
    return button;
}

} // namespace

QString ExitDialog::titleText(bool exported)
{
    return exported ? QStringLiteral("All Data Exported Successfully") : QStringLiteral("Exit App");
}

QString ExitDialog::messageText(bool exported, bool backupDisabled)
{
    // backupDisabled is tested first and wins over exported: (true, true) gives the "Auto-backup
    // is disabled" text, (true, false) the plain question, and (false, false) the question with
    // the 30-minute note.
    if (backupDisabled)
        return QStringLiteral("Are you sure you want to exit?\n(Auto-backup is disabled)");
    if (exported)
        return QStringLiteral("Are you sure you\nwant to exit the app?");
    return QStringLiteral("Are you sure you\nwant to exit the app?\n(Auto-backup will run in 30 min)");
}

ExitDialog::ExitDialog(bool exported, bool backupDisabled, QWidget *parent)
    : OverlayDialog(parent), m_title(centred(titleText(exported), boldTitle())),
      m_message(centred(messageText(exported, backupDisabled), AppTheme::font(TextStyle::BodyLarge))),
      m_cancel(outlinedPill(QStringLiteral("Cancel"))), m_exitButton(filledPill(QStringLiteral("Exit")))
{
    setObjectName(QStringLiteral("ExitDialog"));
    setCardWidth(360);
    auto *layout = contentLayout();
    layout->setSpacing(14);

    auto *badge = new QLabel;
    badge->setObjectName(QStringLiteral("ExitBadge"));
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    StyleLook::set(badge, "look", QStringLiteral("roundBadge"));
    StyleLook::set(badge, "tone", QStringLiteral("brand"));
    // The badge shows Check after an export and Exit otherwise, 32 px inside the 64 px round
    // badge, in the brand colour either way.
    badge->setPixmap(BookTheme::pixmap(exported ? BookTheme::Icon::Check : BookTheme::Icon::Exit,
                                       AppColors::appBrandColor, 32));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_exitButton, 1);
    layout->addLayout(buttons);
    // Exit is the default button, and showEvent also moves focus onto it once the base show has
    // run.
    m_exitButton->setDefault(true);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // m_exit is set before accept so that exitChosen() is already true when exec() returns;
    // Cancel, Escape or any other reject leaves it false.
    connect(m_exitButton, &QPushButton::clicked, this, [this] {
        m_exit = true;
        accept();
    });
}

void ExitDialog::showEvent(QShowEvent *event)
{
    OverlayDialog::showEvent(event);
    m_exitButton->setFocus();
}

void ExitDialog::registerKind()
{
    // The factory builds the dialog on the stack with parent as its owner window, blocks in exec()
    // and hands back exitChosen(); a missing "exported" or "backupDisabled" argument reads as
    // false.
    DialogKinds::add(HomeController::exitDialogKind, [](QWidget *parent, const QVariantMap &arguments) {
        ExitDialog dialog(arguments.value(QStringLiteral("exported")).toBool(),
                          arguments.value(QStringLiteral("backupDisabled")).toBool(), parent);
        dialog.exec();
        return QVariant(dialog.exitChosen());
    });
}

CommunityDialog::CommunityDialog(const QUrl &communityUrl, QWidget *parent)
    : OverlayDialog(parent), m_joinNow(new QPushButton(QStringLiteral("Join Now  →"))),
      m_later(outlinedPill(QStringLiteral("Do Later"))), m_joined(filledPill(QStringLiteral("Joined")))
{
    setObjectName(QStringLiteral("CommunityDialog"));
    setCardWidth(400);
    auto *layout = contentLayout();
    layout->setSpacing(14);
    layout->addWidget(centred(QStringLiteral("Joined the Community?"), boldTitle()));
    layout->addWidget(
        centred(QStringLiteral("In the community, various app features are discussed. Join now to be "
                               "the first to know about new updates and share opinions with other "
                               "users."),
                AppTheme::font(TextStyle::BodyMedium)));
    // Join Now is styled as a strong text link rather than a pill, and it is not the default
    // button.
    m_joinNow->setProperty("role", QStringLiteral("text"));
    StyleLook::set(m_joinNow, "look", QStringLiteral("strongLink"));
    layout->addWidget(m_joinNow, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_later, 1);
    buttons->addWidget(m_joined, 1);
    layout->addLayout(buttons);

    // Enter dismisses: the outside page opens only when chosen.
    m_later->setDefault(true);
    // The lambda captures the URL by value and opens it without accepting or rejecting, so the
    // dialog stays open.
    connect(m_joinNow, &QPushButton::clicked, this,
            [communityUrl] { OutboundLinks::openPage(communityUrl); });
    connect(m_later, &QPushButton::clicked, this, [this] {
        m_answer = QStringLiteral("later");
        accept();
    });
    // Both answer buttons set m_answer before accept, so answer() is "later" or "joined" once exec
    // returns; reject below fills in an answer only while it is still empty.
    connect(m_joined, &QPushButton::clicked, this, [this] {
        m_answer = QStringLiteral("joined");
        accept();
    });
}

void CommunityDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap outside leaves the invitation open.
    QDialog::mousePressEvent(event);
}

void CommunityDialog::reject()
{
    // Escape puts the invitation off as "Do Later" does, rather than having it back at once.
    if (m_answer.isEmpty())
        m_answer = QStringLiteral("later");
    OverlayDialog::reject();
}

void CommunityDialog::registerKind()
{
    DialogKinds::add(
        SettingsController::communityDialogKind, [](QWidget *parent, const QVariantMap &arguments) {
            // An absent or invalid "communityUrl" becomes an empty QUrl, which is what Join Now
            // then opens.
            CommunityDialog dialog(arguments.value(QStringLiteral("communityUrl")).toUrl(), parent);
            dialog.exec();
            // The answer is "later" after Do Later or Escape, and "joined" after Joined.
            return QVariant(dialog.answer());
        });
}
