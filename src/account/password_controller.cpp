/*
 * Runs the password screens. The forgot-password path moves from contact to code to new password;
 * m_isOtpSent and m_resetToken carry the state between those stages. Change and set act on the
 * signed-in account, using the stored token. Every operation first returns at once while
 * m_isLoading is on, then checks the typed fields and shows an error notice for the first check
 * that fails, and only then calls the service through GuardedCall::run with setLoading. onClose
 * empties the seven text fields but keeps the reset token, the phone mode and the visibility
 * flags.
 */
#include "account/password_controller.h"

#include "account/contact_mask.h"
#include "account/secure_storage.h"
#include "account/sms_code_service.h"
#include "core/app_snack_bar.h"
#include "core/guarded_call.h"
#include "core/ports.h"

#include <QDebug>
#include <QPointer>

PasswordController::PasswordController()
{
    // The screens remove this controller when they close; a request still out then ends at once.
    m_repository.setOwner(this);
}

void PasswordController::onInit()
{
    getAppSignature();
}

void PasswordController::onClose()
{
    for (TextHolder *field : {&m_currentPassword, &m_newPassword, &m_confirmPassword, &m_contact, &m_code,
                              &m_resetPassword, &m_resetConfirmPassword})
        field->clear();
}

void PasswordController::getAppSignature()
{
    try {
        const auto result = SmsCodeService::instance().getAppSignature();
        if (result.kind == SmsCodeService::Result::Kind::Success && result.value)
            m_appSignature = result.value;
    } catch (const std::exception &) {
        // Not available on this platform: codes are typed.
    }
}

void PasswordController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit changed();
}

// The Field value is used directly as an index into m_visible, so the enum's five entries must
// stay in step with the five-element array.
void PasswordController::toggleVisible(Field field)
{
    m_visible[int(field)] = !m_visible[int(field)];
    emit changed();
}

// A switch of mode throws away the typed contact and code and returns to the contact stage. The
// other mode then starts from an empty field.
void PasswordController::togglePhoneMode()
{
    m_isPhoneMode = !m_isPhoneMode;
    m_contact.clear();
    m_code.clear();
    m_isOtpSent = false;
    emit changed();
}

// Refused while a request runs, so the stage cannot change under a pending send or verification.
// The contact stays for editing or resending.
void PasswordController::backToContact()
{
    if (m_isLoading)
        return;
    m_isOtpSent = false;
    m_code.clear();
    emit changed();
}

void PasswordController::clearChangeControllers()
{
    m_currentPassword.clear();
    m_newPassword.clear();
    m_confirmPassword.clear();
}

// The reset token is forgotten as well, so a later resetPassword finds none and sends the user
// back to the start.
void PasswordController::clearAll()
{
    clearChangeControllers();
    m_contact.clear();
    m_code.clear();
    m_resetPassword.clear();
    m_resetConfirmPassword.clear();
    m_isOtpSent = false;
    m_resetToken.reset();
    emit changed();
}

void PasswordController::backWithNotice(const QString &notice)
{
    AppSnackBar::success(notice);
    setLoading(false);
    QPointer<PasswordController> self(this);
    // Going back may close the screen, and this controller with it.
    Ports::navigator().back();
    // The QPointer turns null when going back destroyed this controller; the fields are cleared
    // only when it still exists.
    if (self)
        clearChangeControllers();
}

// A missing token and an empty one both count as not signed in. The operations call this inside
// the lambdas they hand to GuardedCall::run, so the throw happens within the guarded call.
QString PasswordController::requireToken()
{
    const QString token = SecureStorage::getToken().value_or(QString());
    if (token.isEmpty())
        throw AccountServiceError(QStringLiteral("Not logged in"));
    return token;
}

QCoro::Task<> PasswordController::sendForgotOtp()
{
    if (m_isLoading)
        co_return;
    const QString contact = m_contact.text().trimmed();
    // The mode is read once, so a toggle during the call cannot change which kind of contact the
    // request sent.
    const bool phoneMode = m_isPhoneMode;
    // The contact is shown masked only: logs never carry a whole phone number or address.
    qInfo().noquote() << "🔍 isPhoneMode: " << phoneMode;
    qInfo().noquote() << "🔍 contact: \"" + formatContact(contact) + "\"";
    if (contact.isEmpty()) {
        AppSnackBar::error(phoneMode ? QStringLiteral("Please enter phone number")
                                     : QStringLiteral("Please enter email"));
        co_return;
    }
    QCoro::Task<> sending = GuardedCall::run(
        this, &PasswordController::setLoading,
        [this, phoneMode, contact] {
            // In phone mode the contact goes as the phone together with the app signature. In
            // e-mail mode it goes as the e-mail, with no signature.
            return phoneMode ? m_repository.forgotPassword(m_appSignature, std::nullopt, contact)
                             : m_repository.forgotPassword(std::nullopt, contact, std::nullopt);
        },
        [this](const QJsonObject &answer) {
            // Setting this moves the screen on to the code stage.
            m_isOtpSent = true;
            emit changed();
            AppSnackBar::success(
                answer.value(QStringLiteral("message")).toString(QStringLiteral("OTP sent")));
        },
        [](const std::exception &e) {
            qWarning().noquote() << "Sending the reset code failed:" << AccountCall::shownText(e);
            AccountCall::showFailure(e);
        });
    co_await sending;
}

QCoro::Task<> PasswordController::verifyForgotOtp()
{
    if (m_isLoading)
        co_return;
    if (m_code.text().size() != 6) {
        AppSnackBar::error(QStringLiteral("Please enter 6-digit OTP"));
        co_return;
    }
    const QString contact = m_contact.text().trimmed();
    const QString code = m_code.text().trimmed();
    const bool phoneMode = m_isPhoneMode;
    QCoro::Task<> verifying = GuardedCall::run(
        this, &PasswordController::setLoading,
        [this, phoneMode, contact, code] {
            // The repository takes the e-mail first and the phone last, so the contact sits in
            // whichever end fits the mode.
            return phoneMode ? m_repository.verifyForgotOtp(std::nullopt, code, contact)
                             : m_repository.verifyForgotOtp(contact, code, std::nullopt);
        },
        [this](const QJsonObject &answer) {
            // A missing or non-string "reset_token" leaves m_resetToken empty. The reset screen
            // still opens, but resetPassword then reports an expired session.
            const QJsonValue token = answer.value(QStringLiteral("reset_token"));
            m_resetToken = token.isString() ? std::optional<QString>(token.toString()) : std::nullopt;
            AppSnackBar::success(QStringLiteral("OTP verified! Set your new password."));
            Ports::navigator().toNamed(QStringLiteral("/reset-password"));
        },
        AccountCall::showFailure);
    co_await verifying;
}

QCoro::Task<> PasswordController::resetPassword()
{
    if (m_isLoading)
        co_return;
    if (!m_resetToken) {
        AppSnackBar::error(QStringLiteral("Session expired. Please start again."));
        // The user is sent back to the forgot-password page only when another page is showing.
        if (Ports::navigator().currentRoute() != QLatin1String("/forgot-password"))
            Ports::navigator().offNamed(QStringLiteral("/forgot-password"));
        co_return;
    }
    const QString password = m_resetPassword.text();
    if (password.size() < 6) {
        AppSnackBar::error(QStringLiteral("Password must be at least 6 characters"));
        co_return;
    }
    // The confirmation is compared here and is also sent, so the service receives both texts.
    if (password != m_resetConfirmPassword.text()) {
        AppSnackBar::error(QStringLiteral("Passwords do not match"));
        co_return;
    }
    QCoro::Task<> resetting = GuardedCall::run(
        this, &PasswordController::setLoading,
        [this, password] {
            return m_repository.resetPassword(*m_resetToken, password, m_resetConfirmPassword.text());
        },
        [this](const QJsonObject &) {
            AppSnackBar::success(QStringLiteral("Password reset successfully! Please login."));
            // The fields and the token are cleared while this controller still exists, before the
            // navigation ends it.
            clearAll();
            setLoading(false);
            // Removing every page ends the forgot-password screen and this controller with it.
            Ports::navigator().offAllNamed(QStringLiteral("/beforeLogin"));
        },
        AccountCall::showFailure);
    co_await resetting;
}

QCoro::Task<> PasswordController::changePassword()
{
    if (m_isLoading)
        co_return;
    // The checks run in order: current password present, new password of at least 6 characters,
    // confirmation equal. Only the first failure is shown.
    if (m_currentPassword.text().isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter current password"));
        co_return;
    }
    if (m_newPassword.text().size() < 6) {
        AppSnackBar::error(QStringLiteral("New password must be at least 6 characters"));
        co_return;
    }
    if (m_newPassword.text() != m_confirmPassword.text()) {
        AppSnackBar::error(QStringLiteral("Passwords do not match"));
        co_return;
    }
    QCoro::Task<> changing = GuardedCall::run(
        this, &PasswordController::setLoading,
        [this] {
            // The fields are read when the call starts, and the token is read then too.
            return m_repository.changePassword(m_currentPassword.text(), m_newPassword.text(),
                                               m_confirmPassword.text(), requireToken());
        },
        [this](const QJsonObject &) { backWithNotice(QStringLiteral("Password changed successfully")); },
        AccountCall::showFailure);
    co_await changing;
}

QCoro::Task<> PasswordController::setPassword()
{
    if (m_isLoading)
        co_return;
    // Unlike a change, no current password is asked for; the stored token alone backs the request.
    if (m_newPassword.text().size() < 6) {
        AppSnackBar::error(QStringLiteral("Password must be at least 6 characters"));
        co_return;
    }
    if (m_newPassword.text() != m_confirmPassword.text()) {
        AppSnackBar::error(QStringLiteral("Passwords do not match"));
        co_return;
    }
    QCoro::Task<> setting = GuardedCall::run(
        this, &PasswordController::setLoading,
        [this] {
            return m_repository.setPassword(m_newPassword.text(), m_confirmPassword.text(), requireToken());
        },
        [this](const QJsonObject &) {
            backWithNotice(QStringLiteral("Password set successfully! You can now login with email/phone."));
        },
        AccountCall::showFailure);
    co_await setting;
}
