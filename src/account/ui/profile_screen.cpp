/*
 * Shows the signed-in account's profile as a two-page stack: a waiting label while the first load
 * runs without a profile, then a centred form with the avatar, image address, name, e-mail and
 * phone fields bound to the controller, and the update, password and delete buttons. Construction
 * builds the fields, then the actions, then wires the signals, and only then refreshes and asks
 * the controller to load. refresh is the one place that derives every widget's state from the
 * controller and connectivity. It runs on each controller change and each connectivity change, and
 * its avatar part also runs whenever the shared image loader finishes any download. The end mark
 * of each contact field is stored as a "mark" property on its button, which is how fieldMark can
 * report it.
 */
#include "account/ui/profile_screen.h"

#include "account/profile_controller.h"
#include "account/ui/account_form_parts.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/ports.h"
#include "core/remote_image_loader.h"
#include "services/connectivity_controller.h"
#include "widgets/page_keys.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Grey is used for lock icons and orange for the verify icon; kAvatar is the avatar's side in
// logical pixels.
const QColor kGrey(0x9e, 0x9e, 0x9e);
const QColor kOrange(0xF5, 0x7C, 0x00);
constexpr int kAvatar = 120;

// A bare line edit with a default cap of 254 characters, which callers raise or lower afterwards
// (2048 for the image address, 100 for the name).
QLineEdit *field(const QString &name, const QString &hint = QString())
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMaxLength(254);
    return edit;
}

// A flat tool button with no icon yet; refresh gives it its icon on every pass.
QToolButton *endButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A field with its end mark (lock, verified mark or verification button) and, beside it, an
// optional copy button.
QWidget *fieldRow(const QString &caption, QLineEdit *edit, QToolButton *mark, QToolButton *copy)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(edit, 1);
    layout->addWidget(mark);
    // A null copy button would leave the row with only the field and its mark; both calls here
    // pass one.
    if (copy)
        layout->addWidget(copy);
    return AccountForm::captioned(caption, row);
}

// Paints at twice kAvatar, 240 by 240: a brand-coloured disc, then either the image clipped to
// that disc or a white person glyph.
QPixmap circled(const QImage &image)
{
    QPixmap out(kAvatar * 2, kAvatar * 2);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kAvatar * 2, kAvatar * 2));
    painter.fillPath(circle, AppColors::appBrandColor);
    if (!image.isNull()) {
        painter.setClipPath(circle);
        const QImage scaled =
            image.scaled(kAvatar * 2, kAvatar * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPoint((kAvatar * 2 - scaled.width()) / 2, (kAvatar * 2 - scaled.height()) / 2),
                          scaled);
    } else {
        const QPixmap person =
            AccountForm::icon(AccountForm::Glyph::Person, Qt::white, kAvatar).pixmap(kAvatar, kAvatar);
        // The 120-pixel glyph sits at (60, 60) inside the 240-pixel disc, so it is centred and
        // covers half its width.
        painter.drawPixmap(QRect(kAvatar / 2, kAvatar / 2, kAvatar, kAvatar), person);
    }
    painter.end();
    // A ratio of 2 makes the 240-pixel pixmap lay out at 120 logical pixels, the avatar label's
    // fixed size, while staying sharp on dense screens.
    out.setDevicePixelRatio(2);
    return out;
}

} // namespace

ProfileScreen::ProfileScreen(ProfileController *profileController,
                             ConnectivityController *connectivityController, QWidget *parent)
    : QWidget(parent), m_controller(profileController), m_connectivity(connectivityController)
{
    setObjectName(QStringLiteral("ProfileScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new TitleBar(QStringLiteral("Profile")));
    auto *body = new QWidget;
    page->addWidget(body, 1);
    // Page 0 is the waiting label and page 1 is the form; refresh picks between them by index.
    m_stack = new QStackedLayout(body);

    auto *waiting = new QWidget;
    auto *waitingLayout = new QVBoxLayout(waiting);
    auto *spinnerText = new QLabel(QStringLiteral("…"));
    waitingLayout->addWidget(spinnerText, 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = AccountForm::centredColumn(content, contentLayout, 480, false);
    m_stack->addWidget(content);

    buildFields(column);
    buildActions(column);

    connectController();
    // refresh runs before loadProfile so the widgets already match the controller's state, and
    // loadProfile comes after the changed connection, so any change it signals reaches refresh.
    refresh();
    m_controller->loadProfile();
}

// The avatar and the four fields, each bound to its controller.
void ProfileScreen::buildFields(QVBoxLayout *column)
{
    m_avatar = new QLabel;
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(kAvatar, kAvatar);
    column->addSpacing(8);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_unreachable = AccountForm::muted(ProfileController::unreachableText, 13);
    m_unreachable->setObjectName(QStringLiteral("unreachableNote"));
    m_unreachable->setWordWrap(true);
    m_unreachable->setAlignment(Qt::AlignHCenter);
    // Hidden until refresh shows it from isServiceUnreachable.
    m_unreachable->hide();
    column->addWidget(m_unreachable);

    ProfileController *controller = m_controller;
    m_imageUrl = field(QStringLiteral("imageUrlField"), QStringLiteral("Enter image URL"));
    // Image addresses may be far longer than the 254 characters the other fields allow.
    m_imageUrl->setMaxLength(2048);
    AccountForm::bind(m_imageUrl, controller->imageUrlController());
    column->addWidget(AccountForm::captioned(QStringLiteral("Profile Image URL"), m_imageUrl));
    m_name = field(QStringLiteral("nameField"));
    m_name->setMaxLength(100);
    AccountForm::bind(m_name, controller->nameController());
    column->addWidget(AccountForm::captioned(QStringLiteral("Full Name"), m_name));

    m_email = field(QStringLiteral("emailField"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    AccountForm::bind(m_email, controller->emailController());
    m_emailAction = endButton(QStringLiteral("emailAction"));
    m_emailCopy = endButton(QStringLiteral("emailCopy"));
    m_emailCopy->setToolTip(QStringLiteral("Copy email"));
    m_emailCopy->setAccessibleName(QStringLiteral("Copy email"));
    column->addWidget(fieldRow(QStringLiteral("Email"), m_email, m_emailAction, m_emailCopy));

    m_phone = field(QStringLiteral("phoneField"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    AccountForm::bind(m_phone, controller->phoneController());
    m_phoneAction = endButton(QStringLiteral("phoneAction"));
    m_phoneCopy = endButton(QStringLiteral("phoneCopy"));
    m_phoneCopy->setToolTip(QStringLiteral("Copy phone"));
    m_phoneCopy->setAccessibleName(QStringLiteral("Copy phone"));
    column->addWidget(fieldRow(QStringLiteral("Phone Number"), m_phone, m_phoneAction, m_phoneCopy));
}

// Update Profile, the password and delete buttons and the member-since line.
void ProfileScreen::buildActions(QVBoxLayout *column)
{
    m_update = new LoadingButton(QStringLiteral("Update Profile"));
    m_update->setObjectName(QStringLiteral("updateButton"));
    PageKeys::setEnterButton(m_update);
    column->addSpacing(6);
    column->addWidget(m_update);
    column->addSpacing(18);
    // Both buttons start without text; refresh labels them from the account's sign-in method and
    // from connectivity.
    m_password = new QPushButton;
    m_password->setObjectName(QStringLiteral("passwordButton"));
    m_password->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_password);
    m_delete = new QPushButton;
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setCursor(Qt::PointingHandCursor);
    StyleLook::set(m_delete, "look", QStringLiteral("dangerOutline"));
    column->addWidget(m_delete);
    // Stays empty until refresh finds a valid creation time.
    m_memberSince = AccountForm::muted(QString(), 12);
    m_memberSince->setObjectName(QStringLiteral("memberSince"));
    column->addWidget(m_memberSince);
    column->addStretch(1);
}

void ProfileScreen::connectController()
{
    ProfileController *controller = m_controller;
    // With the controller as context object, these connections end when the controller is
    // destroyed.
    connect(m_update, &QPushButton::clicked, controller, [controller] { controller->updateProfile(); });
    connect(m_delete, &QPushButton::clicked, controller, [controller] { controller->deleteAccount(); });
    connect(m_password, &QPushButton::clicked, this, [this] {
        // The sign-in method is read at click time and passed on as the "isGoogleUser" route
        // argument, which the change-password screen reads.
        const bool google = m_controller && m_controller->profile() &&
                            m_controller->profile()->authMethod == QLatin1String("google");
        Ports::navigator().toNamed(QStringLiteral("/change-password"),
                                   {{QStringLiteral("isGoogleUser"), google}});
    });
    // Both end buttons call the same sendVerificationOtp with no argument; refresh enables a mark
    // only in its "verify" state.
    for (QToolButton *action : {m_emailAction, m_phoneAction})
        connect(action, &QToolButton::clicked, controller,
                [controller] { controller->sendVerificationOtp(); });
    auto copy = [](QLineEdit *edit, const QString &notice) {
        // An empty field copies nothing and shows no notice.
        if (edit->text().isEmpty())
            return;
        QGuiApplication::clipboard()->setText(edit->text());
        AppSnackBar::success(notice);
    };
    connect(m_emailCopy, &QToolButton::clicked, this,
            [this, copy] { copy(m_email, QStringLiteral("Email copied")); });
    connect(m_phoneCopy, &QToolButton::clicked, this,
            [this, copy] { copy(m_phone, QStringLiteral("Phone copied")); });
    connect(controller, &ProfileController::changed, this, &ProfileScreen::refresh);
    // The page stays open after an update: going back then drops nothing.
    connect(controller, &ProfileController::saved, this, [this] { PageKeys::formSaved(this); });
    // Without a connectivity controller, connected() is false and the form stays in its offline
    // state.
    if (m_connectivity)
        connect(m_connectivity, &ConnectivityController::isOfflineChanged, this, &ProfileScreen::refresh);
    // The loader is shared, so this fires for any address that finishes loading; refreshAvatar
    // then looks only at this profile's address.
    connect(&RemoteImageLoader::instance(), &RemoteImageLoader::finished, this, [this] { refreshAvatar(); });
}

bool ProfileScreen::connected() const
{
    return m_connectivity && m_connectivity->isConnected();
}

QString ProfileScreen::fieldMark(const QLineEdit *edit) const
{
    // Only the e-mail and phone fields have marks; any other edit gives an empty string.
    const QToolButton *mark = edit == m_email ? m_emailAction : edit == m_phone ? m_phoneAction : nullptr;
    return mark ? mark->property("mark").toString() : QString();
}

void ProfileScreen::refreshAvatar()
{
    QImage image;
    if (m_controller && m_controller->profile() && m_controller->profile()->profileImageUrl) {
        const QString address = *m_controller->profile()->profileImageUrl;
        auto &loader = RemoteImageLoader::instance();
        if (!address.trimmed().isEmpty()) {
            // A request is made only while the address has no state yet, so repeated refreshes do
            // not request it again.
            if (loader.state(address) == RemoteImageLoader::State::None)
                loader.request(address);
            // Read again after the request: if it left the image Loaded already, it is drawn on
            // this pass; in any other state, or with no profile or a blank address, the
            // placeholder glyph is drawn.
            if (loader.state(address) == RemoteImageLoader::State::Loaded)
                image = loader.image(address);
        }
    }
    m_avatar->setPixmap(circled(image));
}

void ProfileScreen::refresh()
{
    if (!m_controller)
        return;
    const bool loading = m_controller->isLoading();
    const auto &profile = m_controller->profile();
    // The waiting page shows only while loading with no profile yet; a reload with a profile
    // present (loading true, profile set) keeps page 1.
    const int shown = loading && !profile ? 0 : 1;
    // The page opened on its spinner, which has no field, so the page itself took the keyboard: the
    // form that follows gives it to its first field, as a page that opens on its form does.
    const bool formComes = shown == 1 && m_stack->currentIndex() == 0;
    m_stack->setCurrentIndex(shown);
    const bool online = connected();
    m_unreachable->setVisible(m_controller->isServiceUnreachable());

    const QIcon lock = AccountForm::icon(AccountForm::Glyph::Lock, kGrey);
    // Every trailing action is removed each pass so the lock is never added twice, then one is
    // added back only while offline.
    for (QLineEdit *edit : {m_imageUrl, m_name}) {
        edit->setEnabled(online);
        const auto actions = edit->actions();
        for (QAction *action : actions)
            edit->removeAction(action);
        if (!online)
            edit->addAction(lock, QLineEdit::TrailingPosition)->setText(QStringLiteral("Locked"));
    }

    struct Contact
    {
        QLineEdit *edit;
        QToolButton *mark;
        QToolButton *copy;
        bool locked;
        bool verified;
    };
    // Each contact is disabled when offline or when the controller locks it; the mark then follows
    // the order lock, verified, verify.
    const Contact contacts[] = {
        {m_email, m_emailAction, m_emailCopy, m_controller->isEmailLocked(),
         profile && profile->emailVerified},
        {m_phone, m_phoneAction, m_phoneCopy, m_controller->isPhoneLocked(),
         profile && profile->phoneVerified},
    };
    for (const Contact &c : contacts) {
        // For example, an online, locked but verified e-mail gets "lock", since being disabled
        // outranks being verified.
        const bool disabled = !online || c.locked;
        c.edit->setEnabled(!disabled);
        QString mark;
        if (disabled) {
            mark = QStringLiteral("lock");
            c.mark->setIcon(lock);
            c.mark->setEnabled(false);
        } else if (c.verified) {
            mark = QStringLiteral("verified");
            // A mark, not a button: it takes no click, yet keeps the brand colour that a disabled
            // button's icon would lose to grey.
            QIcon check = AccountForm::icon(AccountForm::Glyph::Check, AppColors::appBrandColor);
            check.addPixmap(check.pixmap(c.mark->iconSize(), devicePixelRatioF()), QIcon::Disabled);
            c.mark->setIcon(check);
            c.mark->setEnabled(false);
        } else {
            mark = QStringLiteral("verify");
            c.mark->setIcon(AccountForm::icon(AccountForm::Glyph::Message, kOrange));
            c.mark->setEnabled(true);
        }
        // fieldMark reads this property back.
        c.mark->setProperty("mark", mark);
        c.mark->setToolTip(mark == QLatin1String("verify") ? QStringLiteral("Verify") : QString());
        c.mark->setAccessibleName(mark == QLatin1String("verify") ? QStringLiteral("Verify")
                                                                  : QStringLiteral("Verified"));
        c.copy->setIcon(AccountForm::icon(AccountForm::Glyph::Copy, AppColors::appBrandColor));
        // The copy button follows only verification, so a verified contact can still be copied
        // while locked or offline.
        c.copy->setVisible(c.verified);
    }

    m_update->setLabel(online ? QStringLiteral("Update Profile") : QStringLiteral("Connect to Internet"));
    m_update->setLoading(loading);
    // While loading, the enabled state is left as setLoading leaves it; once idle it follows
    // connectivity.
    if (!loading)
        m_update->setEnabled(online);
    const bool google = profile && profile->authMethod == QLatin1String("google");
    // An account made through Google sign-in has no password yet, so the button offers to set one.
    m_password->setText(google ? QStringLiteral("Set Password") : QStringLiteral("Change Password"));
    m_password->setEnabled(online);
    m_delete->setText(online ? QStringLiteral("Delete Account")
                             : QStringLiteral("Connect to Internet to Delete"));
    m_delete->setEnabled(online);
    if (profile && profile->createdAt.isValid()) {
        const QDate day = profile->createdAt.toLocalTime().date();
        // Day, month and year are shown as plain numbers in local time, with no zero padding.
        m_memberSince->setText(
            QStringLiteral("Member since: %1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()));
        m_memberSince->setVisible(true);
    } else {
        m_memberSince->setVisible(false);
    }
    refreshAvatar();
    // Focus moves only when the form has just replaced the waiting page and the page itself holds
    // focus, so a field the user already chose keeps it; firstField may also give null.
    if (QWidget *field =
            formComes && QApplication::focusWidget() == this ? PageKeys::firstField(this) : nullptr)
        field->setFocus(Qt::OtherFocusReason);
}
