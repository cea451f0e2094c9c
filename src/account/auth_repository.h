#pragma once

#include "account/account_call.h"
#include "account/desktop_google_auth.h"
#include "account/user_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

// The account calls of the web service: sign-in, registration, one-time codes, profile and account
// deletion. Holds no state; calls for the signed-in user take the token as an argument.
// Every call fails with an error whose text is "Exception: " and the service's "detail" (or the
// call's fallback text), or with the reason the call got no answer.
class AuthRepository
{
public:
    QCoro::Task<AuthResponseModel> loginWithEmail(const QString &email, const QString &password) const;
    QCoro::Task<AuthResponseModel> loginWithPhone(const QString &phone, const QString &password) const;
    QCoro::Task<QJsonObject> registerWithEmail(const QString &name, const QString &email,
                                               const QString &password) const;
    QCoro::Task<QJsonObject>
    registerWithPhone(const QString &name, const QString &phone, const QString &password,
                      const std::optional<QString> &appSignature = std::nullopt) const;
    QCoro::Task<AuthResponseModel> verifyOtp(const std::optional<QString> &email,
                                             const std::optional<QString> &phone, const QString &otp) const;
    QCoro::Task<QJsonObject> resendOtp(const std::optional<QString> &email,
                                       const std::optional<QString> &phone,
                                       const std::optional<QString> &appSignature) const;
    QCoro::Task<QJsonObject> sendVerificationOtp(const QString &token) const;
    QCoro::Task<QJsonObject> sendUpdateOtp(const std::optional<QString> &email,
                                           const std::optional<QString> &phone, const QString &token) const;
    QCoro::Task<UserModel> getProfile(const QString &token) const;
    QCoro::Task<UserModel> updateProfile(const std::optional<QString> &name,
                                         const std::optional<QString> &email,
                                         const std::optional<QString> &phone,
                                         const std::optional<QString> &profileImageUrl,
                                         const QString &token) const;
    QCoro::Task<QJsonObject> deleteOwnAccount(const QString &token) const;
    // Exchanges the browser sign-in's code for the service's own sign-in answer.
    QCoro::Task<AuthResponseModel> googleDesktop(const DesktopAuthResult &result) const;

    // The overall limit of each call (10 s); tests shorten it.
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }
    // Calls in flight end (as failed calls) as soon as `owner` is destroyed: the controller that
    // holds this client passes itself, so that closing its screen ends its waits.
    void setOwner(QObject *owner) { m_owner = owner; }

private:
    AccountCall::Spec spec(const char *method, const QString &path, int success,
                           const QString &fallback) const;

    int m_deadlineMs = AccountCall::defaultDeadlineMs;
    QPointer<QObject> m_owner;
};
