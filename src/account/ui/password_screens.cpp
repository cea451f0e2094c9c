/*
 * Builds the forgot-password, reset-password and change-password pages. Each gets its
 * PasswordController from makeController(this), binds its fields to that controller's text
 * holders, sends button presses and Return to controller calls, and redraws from the controller's
 * changed signal, so the pages hold no form state beyond which widgets exist. The forgot page has
 * a contact stage and a code stage, shows one at a time by isOtpSent, and creates an OtpCodeField
 * with a fresh SMS source each time the code stage appears. When the controller is destroyed, each
 * page drops it and disables itself; refresh then returns at once.
 */
#include "account/ui/password_screens.h"

#include "account/contact_mask.h"
#include "account/password_controller.h"
#include "account/sms_code_service.h"
#include "account/ui/account_form_parts.h"
#include "account/ui/otp_code_field.h"
#include "core/app_colors.h"
#include "core/ports.h"
#include "widgets/logo.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Field = PasswordController::Field;

// Lays the page out as a title bar over a top-aligned column at most 440 wide; the bar is handed
// back through bar only when the caller passes a place for it.
QVBoxLayout *pageWithTitle(QWidget *page, const QString &title, TitleBar **bar = nullptr)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titleBar = new TitleBar(title);
    layout->addWidget(titleBar);
    if (bar)
        *bar = titleBar;
    QVBoxLayout *column = AccountForm::centredColumn(page, layout, 440, false);
    column->addSpacing(12);
    return column;
}

// The eye press asks the controller to toggle this field's visibility by its Field; the page's
// refresh then shows or hides the text, so field and controller agree.
PasswordField *passwordField(QVBoxLayout *column, const QString &caption, const QString &name,
                             PasswordController *controller, TextHolder *holder, Field field)
{
    auto *edit = new PasswordField;
    edit->setObjectName(name);
    edit->setMaxLength(128);
    AccountForm::bind(edit, holder);
    QObject::connect(edit, &PasswordField::toggleRequested, controller,
                     [controller, field] { controller->toggleVisible(field); });
    column->addWidget(AccountForm::captioned(caption, edit));
    return edit;
}

// The mode buttons of the contact stage: the current one highlighted and disabled.
void styleModeButton(QPushButton *button, bool current)
{
    // Both mode buttons call togglePhoneMode; disabling the current one means only the other can
    // be pressed, so a press always switches to the mode it names.
    button->setEnabled(!current);
    StyleLook::set(button, "look", QStringLiteral("modeButton"));
    StyleLook::set(button, "current", current);
}

} // namespace

// ---- forgot password -------------------------------------------------------------------------------

ForgotPasswordScreen::ForgotPasswordScreen(const MadeFor<PasswordController> &makeController, QWidget *parent)
    : QWidget(parent), m_controller(makeController(this))
{
    setObjectName(QStringLiteral("ForgotPasswordScreen"));

    QVBoxLayout *column = pageWithTitle(this, QStringLiteral("Forgot Password"));

    // Both stages are built before the controller is connected and refresh runs, since refresh
    // touches widgets of each.
    buildContactStage(column);
    buildCodeStage(column);
    column->addStretch(1);

    connectController();
    refresh();
}

// The first stage: phone or email, the contact field and Send OTP.
void ForgotPasswordScreen::buildContactStage(QVBoxLayout *column)
{
    m_contactStage = new QWidget;
    auto *contact = new QVBoxLayout(m_contactStage);
    contact->setContentsMargins(0, 0, 0, 0);
    contact->setSpacing(14);
    contact->addWidget(new Logo, 0, Qt::AlignHCenter);
    contact->addWidget(AccountForm::heading(QStringLiteral("Enter Your"), 22, true));
    auto *modes = new QHBoxLayout;
    m_phoneMode = new QPushButton(AccountForm::icon(AccountForm::Glyph::Phone, AppColors::appBrandColor),
                                  QStringLiteral("Phone"));
    m_phoneMode->setObjectName(QStringLiteral("phoneModeButton"));
    m_emailMode = new QPushButton(AccountForm::icon(AccountForm::Glyph::Message, AppColors::appBrandColor),
                                  QStringLiteral("Email"));
    m_emailMode->setObjectName(QStringLiteral("emailModeButton"));
    for (QPushButton *button : {m_phoneMode, m_emailMode}) {
        button->setCursor(Qt::PointingHandCursor);
        modes->addWidget(button, 1);
    }
    contact->addLayout(modes);
    m_contact = new QLineEdit;
    m_contact->setObjectName(QStringLiteral("contactField"));
    // 254 characters, the same limit as the e-mail field of the sign-in form.
    m_contact->setMaxLength(254);
    AccountForm::bind(m_contact, m_controller->contactController());
    // The caption starts empty and its label is kept, so refresh can set its text by mode.
    auto *captionedContact = AccountForm::captioned(QString(), m_contact);
    m_contactCaption = captionedContact->findChild<QLabel *>();
    contact->addWidget(captionedContact);
    m_send = new LoadingButton(QStringLiteral("Send OTP"));
    m_send->setObjectName(QStringLiteral("sendOtpButton"));
    contact->addWidget(m_send);
    column->addWidget(m_contactStage);
}

// The second stage: where the code went, the code field's slot, Verify and the way back.
void ForgotPasswordScreen::buildCodeStage(QVBoxLayout *column)
{
    m_codeStage = new QWidget;
    auto *code = new QVBoxLayout(m_codeStage);
    code->setContentsMargins(0, 0, 0, 0);
    code->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(
        AccountForm::icon(AccountForm::Glyph::Message, AppColors::appBrandColor, 80).pixmap(80, 80));
    code->addWidget(icon, 0, Qt::AlignHCenter);
    code->addWidget(AccountForm::heading(QStringLiteral("Enter OTP"), 24, true));
    code->addWidget(AccountForm::muted(QStringLiteral("Enter the 6-digit code sent to"), 15));
    m_maskedContact = AccountForm::heading(QString(), 16, true);
    m_maskedContact->setObjectName(QStringLiteral("maskedContact"));
    code->addWidget(m_maskedContact);
    // Empty at build time: showCodeField puts a new code field here each time the code stage is
    // entered.
    m_codeSlot = new QVBoxLayout;
    code->addLayout(m_codeSlot);
    m_verify = new LoadingButton(QStringLiteral("Verify"));
    m_verify->setObjectName(QStringLiteral("verifyButton"));
    code->addWidget(m_verify);
    m_changeContact = new QPushButton(QStringLiteral("Change contact / Resend OTP"));
    m_changeContact->setObjectName(QStringLiteral("changeContactButton"));
    m_changeContact->setProperty("role", QStringLiteral("text"));
    m_changeContact->setCursor(Qt::PointingHandCursor);
    code->addWidget(m_changeContact, 0, Qt::AlignHCenter);
    column->addWidget(m_codeStage);
}

// Every lambda captures a local copy of the controller pointer, so none of them reads
// m_controller, which the destroyed handler clears.
void ForgotPasswordScreen::connectController()
{
    PasswordController *controller = m_controller;
    // Each connection uses the controller as context, so Qt drops it when the controller is
    // destroyed.
    connect(m_phoneMode, &QPushButton::clicked, controller, [controller] { controller->togglePhoneMode(); });
    connect(m_emailMode, &QPushButton::clicked, controller, [controller] { controller->togglePhoneMode(); });
    connect(m_send, &QPushButton::clicked, controller, [controller] { controller->sendForgotOtp(); });
    connect(m_contact, &QLineEdit::returnPressed, controller, [controller] { controller->sendForgotOtp(); });
    connect(m_verify, &QPushButton::clicked, controller, [controller] { controller->verifyForgotOtp(); });
    connect(m_changeContact, &QPushButton::clicked, controller,
            [controller] { controller->backToContact(); });
    connect(controller, &PasswordController::changed, this, &ForgotPasswordScreen::refresh);
    // A newer forgot-password screen (after "Session expired") takes the controller over: this one
    // is then left without one and offers nothing.
    connect(controller, &QObject::destroyed, this, [this] {
        m_controller = nullptr;
        setEnabled(false);
    });
}

ForgotPasswordScreen::~ForgotPasswordScreen()
{
    // The code field disposes of its SMS source, which goes with this object's members.
    delete m_codeField;
    // The members, m_smsRetrievers among them, are destroyed after this body, and child widgets
    // only later in the QWidget destructor; deleting the field first lets it dispose of a source
    // that still exists.
    m_codeField = nullptr;
    // Cuts the controller's changed and destroyed connections so neither reaches this screen while
    // it is torn down.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

void ForgotPasswordScreen::showCodeField()
{
    // Each showing of the code stage asks a fresh SMS source once.
    delete m_codeField;
    // Each source stays in m_smsRetrievers until the screen goes, so it outlives any field that
    // held it.
    m_smsRetrievers.push_back(std::make_unique<SmsRetrieverImpl>());
    m_codeField = new OtpCodeField(m_controller->codeController(), m_smsRetrievers.back().get());
    m_codeField->setObjectName(QStringLiteral("codeField"));
    m_codeSlot->addWidget(m_codeField, 0, Qt::AlignHCenter);
    PasswordController *controller = m_controller;
    // A full code starts verification by itself, without a press on Verify.
    connect(m_codeField, &OtpCodeField::completed, controller,
            [controller] { controller->verifyForgotOtp(); });
    // Typing goes straight into the new field.
    m_codeField->setFocus();
}

void ForgotPasswordScreen::refresh()
{
    // Once the controller is destroyed the page keeps its last look and, disabled, accepts
    // nothing.
    if (!m_controller)
        return;
    const bool phone = m_controller->isPhoneMode();
    const bool codeStage = m_controller->isOtpSent();
    const bool loading = m_controller->isLoading();
    styleModeButton(m_phoneMode, phone);
    styleModeButton(m_emailMode, !phone);
    m_contactCaption->setText(phone ? QStringLiteral("Phone Number (e.g. 01XXXXXXXXX)")
                                    : QStringLiteral("Email Address"));
    m_contact->setInputMethodHints(phone ? Qt::ImhDialableCharactersOnly : Qt::ImhEmailCharactersOnly);
    // One loading flag serves the buttons of both stages, and the way back is disabled while a
    // request runs.
    m_send->setLoading(loading);
    m_verify->setLoading(loading);
    m_changeContact->setEnabled(!loading);
    m_contactStage->setVisible(!codeStage);
    m_codeStage->setVisible(codeStage);
    // m_codeStageShown holds the stage of the previous refresh, so the field is made or removed
    // only when the stage changes, not on every controller change. Entering the code stage fills
    // in the masked contact and a new field; leaving it deletes the field, so the next entry
    // starts with a fresh one and a fresh source.
    if (codeStage && !m_codeStageShown) {
        m_maskedContact->setText(formatContact(m_controller->contactController()->text()));
        showCodeField();
    } else if (!codeStage && m_codeStageShown) {
        delete m_codeField;
        m_codeField = nullptr;
    }
    m_codeStageShown = codeStage;
}

// ---- reset password --------------------------------------------------------------------------------

ResetPasswordScreen::ResetPasswordScreen(const MadeFor<PasswordController> &makeController, QWidget *parent)
    : QWidget(parent), m_controller(makeController(this))
{
    setObjectName(QStringLiteral("ResetPasswordScreen"));
    // Opened over the forgot-password screen, it shares that one's controller, which holds the reset
    // token; opened alone, it has a fresh controller without one and sends the user back to the start.
    QVBoxLayout *column = pageWithTitle(this, QStringLiteral("Set New Password"));
    // Each field toggles its own visibility: Field::Reset and Field::ResetConfirm are read back in
    // refresh.
    m_password = passwordField(column, QStringLiteral("New Password"), QStringLiteral("newPasswordField"),
                               m_controller, m_controller->resetPasswordController(), Field::Reset);
    m_confirm =
        passwordField(column, QStringLiteral("Confirm New Password"), QStringLiteral("confirmPasswordField"),
                      m_controller, m_controller->resetConfirmPasswordController(), Field::ResetConfirm);
    column->addSpacing(8);
    m_reset = new LoadingButton(QStringLiteral("Reset Password"));
    m_reset->setObjectName(QStringLiteral("resetButton"));
    column->addWidget(m_reset);
    column->addStretch(1);

    PasswordController *controller = m_controller;
    auto submit = [controller] { controller->resetPassword(); };
    // Connected with the controller as context, so the pointer captured in submit is not called
    // once the controller is gone.
    connect(m_reset, &QPushButton::clicked, controller, submit);
    // Return submits only from the confirm field, the last on the page.
    connect(m_confirm, &QLineEdit::returnPressed, controller, submit);
    connect(controller, &PasswordController::changed, this, &ResetPasswordScreen::refresh);
    // As on the forgot page, losing the controller leaves this page disabled.
    connect(controller, &QObject::destroyed, this, [this] {
        m_controller = nullptr;
        setEnabled(false);
    });
    refresh();
}

void ResetPasswordScreen::refresh()
{
    if (!m_controller)
        return;
    m_password->setPasswordVisible(m_controller->isVisible(Field::Reset));
    m_confirm->setPasswordVisible(m_controller->isVisible(Field::ResetConfirm));
    m_reset->setLoading(m_controller->isLoading());
}

// ---- change password -------------------------------------------------------------------------------

ChangePasswordScreen::ChangePasswordScreen(const MadeFor<PasswordController> &makeController, QWidget *parent)
    : QWidget(parent),
      m_isGoogleUser(Ports::navigator().arguments().value(QStringLiteral("isGoogleUser")).toBool()),
      m_controller(makeController(this))
{
    // m_isGoogleUser comes from the navigator's isGoogleUser argument; an absent argument reads
    // false, so the page then asks for the current password.
    setObjectName(QStringLiteral("ChangePasswordScreen"));
    // Belongs to this page: the next visit starts with empty fields.
    QVBoxLayout *column = pageWithTitle(this, m_isGoogleUser ? QStringLiteral("Set Password")
                                                             : QStringLiteral("Change Password"));
    // A Google user gets an info note in place of the current-password field, so m_current is set
    // only in the other branch.
    if (m_isGoogleUser) {
        auto *info = new QFrame;
        info->setObjectName(QStringLiteral("googleInfo"));
        StyleLook::set(info, "look", QStringLiteral("infoNote"));
        auto *row = new QHBoxLayout(info);
        row->setContentsMargins(12, 12, 12, 12);
        auto *icon = new QLabel;
        icon->setPixmap(AccountForm::icon(AccountForm::Glyph::Lock, AppColors::infoBlue, 24).pixmap(24, 24));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QLabel(QStringLiteral("Set a password to also login with your email and password."));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(info);
    } else {
        m_current =
            passwordField(column, QStringLiteral("Current Password"), QStringLiteral("currentPasswordField"),
                          m_controller, m_controller->currentPasswordController(), Field::Current);
    }
    m_new = passwordField(column, QStringLiteral("New Password"), QStringLiteral("newPasswordField"),
                          m_controller, m_controller->newPasswordController(), Field::New);
    m_confirm =
        passwordField(column, QStringLiteral("Confirm New Password"), QStringLiteral("confirmPasswordField"),
                      m_controller, m_controller->confirmPasswordController(), Field::Confirm);
    column->addSpacing(8);
    m_submit = new LoadingButton(m_isGoogleUser ? QStringLiteral("Set Password")
                                                : QStringLiteral("Change Password"));
    m_submit->setObjectName(QStringLiteral("submitButton"));
    column->addWidget(m_submit);
    column->addStretch(1);

    PasswordController *controller = m_controller;
    // The flag is copied into the lambda, which sends Google users to setPassword and the others
    // to changePassword.
    const bool google = m_isGoogleUser;
    auto submit = [controller, google] {
        if (google)
            controller->setPassword();
        else
            controller->changePassword();
    };
    connect(m_submit, &QPushButton::clicked, controller, submit);
    connect(m_confirm, &QLineEdit::returnPressed, controller, submit);
    connect(controller, &PasswordController::changed, this, &ChangePasswordScreen::refresh);
    connect(controller, &QObject::destroyed, this, [this] {
        m_controller = nullptr;
        setEnabled(false);
    });
    refresh();
}

void ChangePasswordScreen::refresh()
{
    if (!m_controller)
        return;
    // Null for Google users, who have no current-password field.
    if (m_current)
        m_current->setPasswordVisible(m_controller->isVisible(Field::Current));
    m_new->setPasswordVisible(m_controller->isVisible(Field::New));
    m_confirm->setPasswordVisible(m_controller->isVisible(Field::Confirm));
    m_submit->setLoading(m_controller->isLoading());
}

// The controller is released with the page: it must not reach the page while the page goes.
ResetPasswordScreen::~ResetPasswordScreen()
{
    PageLifetime::disconnectFrom(this, {m_controller});
}

ChangePasswordScreen::~ChangePasswordScreen()
{
    PageLifetime::disconnectFrom(this, {m_controller});
}
