/*
 * Builds each password request from one shared template: a POST that expects status 200, carrying
 * this repository's deadline and owner. Each call then adds a JSON body with its keys in a fixed
 * order and awaits AccountCall::run, which either returns the answer object or throws. Optional
 * contact values go through addIfNotEmpty and required ones through add. Only change and set carry
 * the signed-in token; the forgot, verify and reset steps go without it.
 */
#include "account/password_repository.h"

// The fallback text is what a failure shows when the service gives no detail. Deadline and owner
// are read here, so setDeadlineMs and setOwner only affect calls built after them.
AccountCall::Spec PasswordRepository::spec(const char *path, const QString &fallback) const
{
    AccountCall::Spec s;
    s.method = "POST";
    s.path = QString::fromLatin1(path);
    s.successStatus = 200;
    s.fallbackText = fallback;
    s.deadlineMs = m_deadlineMs;
    s.owner = m_owner;
    return s;
}

QCoro::Task<QJsonObject> PasswordRepository::forgotPassword(const std::optional<QString> &appSignature,
                                                            const std::optional<QString> &email,
                                                            const std::optional<QString> &phone) const
{
    // The parameters arrive as signature, e-mail, phone, but the body lists the e-mail, then the
    // phone, then "app_signature". The controller fills either the e-mail or the phone, never
    // both.
    auto s = spec("/auth/password/forgot", QStringLiteral("Failed to send OTP"));
    s.body = OrderedJsonBody()
                 .addIfNotEmpty(QStringLiteral("email"), email)
                 .addIfNotEmpty(QStringLiteral("phone"), phone)
                 .addIfNotEmpty(QStringLiteral("app_signature"), appSignature)
                 .toJson();
    co_return co_await AccountCall::run(s);
}

QCoro::Task<QJsonObject> PasswordRepository::verifyForgotOtp(const std::optional<QString> &email,
                                                             const QString &otp,
                                                             const std::optional<QString> &phone) const
{
    // The contact passed here must match the one the code was sent to. The otp is always sent,
    // even when empty.
    auto s = spec("/auth/password/verify-otp", QStringLiteral("Invalid or expired OTP"));
    s.body = OrderedJsonBody()
                 .addIfNotEmpty(QStringLiteral("email"), email)
                 .addIfNotEmpty(QStringLiteral("phone"), phone)
                 .add(QStringLiteral("otp"), otp)
                 .toJson();
    co_return co_await AccountCall::run(s);
}

QCoro::Task<QJsonObject> PasswordRepository::resetPassword(const QString &resetToken,
                                                           const QString &newPassword,
                                                           const QString &confirmPassword) const
{
    // No sign-in token is set: the "reset_token" from the verification step stands in the body
    // instead.
    auto s = spec("/auth/password/reset", QStringLiteral("Failed to reset password"));
    s.body = OrderedJsonBody()
                 .add(QStringLiteral("reset_token"), resetToken)
                 .add(QStringLiteral("new_password"), newPassword)
                 .add(QStringLiteral("confirm_password"), confirmPassword)
                 .toJson();
    co_return co_await AccountCall::run(s);
}

QCoro::Task<QJsonObject> PasswordRepository::changePassword(const QString &currentPassword,
                                                            const QString &newPassword,
                                                            const QString &confirmPassword,
                                                            const QString &token) const
{
    auto s = spec("/auth/password/change", QStringLiteral("Failed to change password"));
    // The token goes on the spec, not in the body, next to the three password fields.
    s.token = token;
    s.body = OrderedJsonBody()
                 .add(QStringLiteral("current_password"), currentPassword)
                 .add(QStringLiteral("new_password"), newPassword)
                 .add(QStringLiteral("confirm_password"), confirmPassword)
                 .toJson();
    co_return co_await AccountCall::run(s);
}

QCoro::Task<QJsonObject> PasswordRepository::setPassword(const QString &newPassword,
                                                         const QString &confirmPassword,
                                                         const QString &token) const
{
    // Like change, but without a current password.
    auto s = spec("/auth/password/set", QStringLiteral("Failed to set password"));
    s.token = token;
    s.body = OrderedJsonBody()
                 .add(QStringLiteral("new_password"), newPassword)
                 .add(QStringLiteral("confirm_password"), confirmPassword)
                 .toJson();
    co_return co_await AccountCall::run(s);
}
