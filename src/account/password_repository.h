#pragma once

#include "account/account_call.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

// The five password calls of the web service. Holds no state; the calls for the signed-in user take
// the token as an argument. Failures as in AuthRepository: "Exception: " and the service's "detail"
// (or the call's fallback), or why the call got no answer.
class PasswordRepository
{
public:
    QCoro::Task<QJsonObject> forgotPassword(const std::optional<QString> &appSignature,
                                            const std::optional<QString> &email,
                                            const std::optional<QString> &phone) const;
    QCoro::Task<QJsonObject> verifyForgotOtp(const std::optional<QString> &email, const QString &otp,
                                             const std::optional<QString> &phone) const;
    QCoro::Task<QJsonObject> resetPassword(const QString &resetToken, const QString &newPassword,
                                           const QString &confirmPassword) const;
    QCoro::Task<QJsonObject> changePassword(const QString &currentPassword, const QString &newPassword,
                                            const QString &confirmPassword, const QString &token) const;
    QCoro::Task<QJsonObject> setPassword(const QString &newPassword, const QString &confirmPassword,
                                         const QString &token) const;

    void setDeadlineMs(int ms) { m_deadlineMs = ms; }
    // See AuthRepository::setOwner.
    void setOwner(QObject *owner) { m_owner = owner; }

private:
    AccountCall::Spec spec(const char *path, const QString &fallback) const;

    int m_deadlineMs = AccountCall::defaultDeadlineMs;
    QPointer<QObject> m_owner;
};
