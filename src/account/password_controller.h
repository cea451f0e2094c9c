#pragma once

#include "account/password_repository.h"
#include "account/text_holder.h"
#include "core/controller.h"

#include <QCoroTask>
#include <optional>

// The password screens' controller: a forgotten password reset through a code sent to the account's
// contact, and the change (or first setting, for a Google account) of the signed-in account's
// password. Every operation that calls the service ignores a new start while one runs.
class PasswordController : public Controller
{
    Q_OBJECT

public:
    PasswordController();

    void onInit() override;
    void onClose() override;

    TextHolder *currentPasswordController() { return &m_currentPassword; }
    TextHolder *newPasswordController() { return &m_newPassword; }
    TextHolder *confirmPasswordController() { return &m_confirmPassword; }
    TextHolder *contactController() { return &m_contact; }
    TextHolder *codeController() { return &m_code; }
    TextHolder *resetPasswordController() { return &m_resetPassword; }
    TextHolder *resetConfirmPasswordController() { return &m_resetConfirmPassword; }

    bool isLoading() const { return m_isLoading; }
    bool isPhoneMode() const { return m_isPhoneMode; }
    bool isOtpSent() const { return m_isOtpSent; }
    const std::optional<QString> &resetToken() const { return m_resetToken; }
    const std::optional<QString> &appSignature() const { return m_appSignature; }

    // The five visibility flags of the password fields.
    enum class Field
    {
        Current,
        New,
        Confirm,
        Reset,
        ResetConfirm
    };
    bool isVisible(Field field) const { return m_visible[int(field)]; }
    void toggleVisible(Field field);

    QCoro::Task<> sendForgotOtp();
    QCoro::Task<> verifyForgotOtp();
    QCoro::Task<> resetPassword();
    QCoro::Task<> changePassword();
    QCoro::Task<> setPassword();

    void togglePhoneMode();
    // "Change contact / Resend OTP": back to the contact stage with the contact kept.
    void backToContact();

    PasswordRepository &passwordRepository() { return m_repository; }

signals:
    void changed();

private:
    void getAppSignature();
    void setLoading(bool loading);
    void clearChangeControllers();
    // A change or a first password stored: the notice, then back to the page before.
    void backWithNotice(const QString &notice);
    void clearAll();
    // The stored token; throws "Not logged in" without one.
    static QString requireToken();

    PasswordRepository m_repository;
    TextHolder m_currentPassword;
    TextHolder m_newPassword;
    TextHolder m_confirmPassword;
    TextHolder m_contact;
    TextHolder m_code;
    TextHolder m_resetPassword;
    TextHolder m_resetConfirmPassword;
    bool m_isLoading = false;
    bool m_visible[5] = {false, false, false, false, false};
    bool m_isPhoneMode = true;
    bool m_isOtpSent = false;
    std::optional<QString> m_resetToken;
    std::optional<QString> m_appSignature;
};
