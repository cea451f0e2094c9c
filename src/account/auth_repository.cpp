/*
 * Wraps each account endpoint of the web service as a coroutine. Every method gets a base
 * AccountCall::Spec from spec(), adds a JSON body and, for signed-in calls, the token, then awaits
 * AccountCall::run. The sign-in calls turn the answer into an AuthResponseModel, the profile calls
 * turn it into a UserModel, and the rest hand back the JSON object as it came. The deadline and
 * owner set through the header's setters are shared by every call and copied into each spec when
 * that call is built. Errors from run are not caught here, so they reach the awaiting caller.
 */
#include "account/auth_repository.h"

// Copies m_deadlineMs and m_owner into the spec when a call is built, so a later setDeadlineMs or
// setOwner changes only calls that start after it.
AccountCall::Spec AuthRepository::spec(const char *method, const QString &path, int success,
                                       const QString &fallback) const
{
    AccountCall::Spec s;
    s.method = method;
    s.path = path;
    // The status the call expects: 201 for the two registration calls, 200 for every other call in
    // this file.
    s.successStatus = success;
    s.fallbackText = fallback;
    s.deadlineMs = m_deadlineMs;
    s.owner = m_owner;
    return s;
}

QCoro::Task<AuthResponseModel> AuthRepository::loginWithEmail(const QString &email,
                                                              const QString &password) const
{
    auto s = spec("POST", QStringLiteral("/auth/login/email"), 200, QStringLiteral("Login failed"));
    s.body = OrderedJsonBody()
                 .add(QStringLiteral("email"), email)
                 .add(QStringLiteral("password"), password)
                 .toJson();
    // Suspends until run finishes; with no try or catch here, an error from it leaves this method
    // before fromJson is reached.
    const QJsonObject answer = co_await AccountCall::run(s);
    // Parses the whole answer; the two login calls, verifyOtp and googleDesktop all end this way.
    co_return AuthResponseModel::fromJson(answer);
}

QCoro::Task<AuthResponseModel> AuthRepository::loginWithPhone(const QString &phone,
                                                              const QString &password) const
{
    auto s = spec("POST", QStringLiteral("/auth/login/phone"), 200, QStringLiteral("Login failed"));
    s.body = OrderedJsonBody()
                 .add(QStringLiteral("phone"), phone)
                 .add(QStringLiteral("password"), password)
                 .toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return AuthResponseModel::fromJson(answer);
}

QCoro::Task<QJsonObject> AuthRepository::registerWithEmail(const QString &name, const QString &email,
                                                           const QString &password) const
{
    // Registration expects 201, and its answer is returned as the raw JSON object rather than
    // parsed into a model.
    auto s = spec("POST", QStringLiteral("/auth/register/email"), 201, QStringLiteral("Registration failed"));
    s.body = OrderedJsonBody()
                 .add(QStringLiteral("name"), name)
                 .add(QStringLiteral("email"), email)
                 .add(QStringLiteral("password"), password)
                 .toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return answer;
}

QCoro::Task<QJsonObject> AuthRepository::registerWithPhone(const QString &name, const QString &phone,
                                                           const QString &password,
                                                           const std::optional<QString> &appSignature) const
{
    auto s = spec("POST", QStringLiteral("/auth/register/phone"), 201, QStringLiteral("Registration failed"));
    s.body = OrderedJsonBody()
                 .add(QStringLiteral("name"), name)
                 .add(QStringLiteral("phone"), phone)
                 .add(QStringLiteral("password"), password)
                 .addIfPresent(QStringLiteral("app_signature"), appSignature)
                 .toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return answer;
}

QCoro::Task<AuthResponseModel> AuthRepository::verifyOtp(const std::optional<QString> &email,
                                                         const std::optional<QString> &phone,
                                                         const QString &otp) const
{
    auto s = spec("POST", QStringLiteral("/auth/verify-otp"), 200, QStringLiteral("OTP verification failed"));
    // Either contact may be absent, as each goes through addIfPresent; the otp is always added.
    // Phone comes before email here, while sendUpdateOtp adds email first.
    s.body = OrderedJsonBody()
                 .addIfPresent(QStringLiteral("phone"), phone)
                 .addIfPresent(QStringLiteral("email"), email)
                 .add(QStringLiteral("otp"), otp)
                 .toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return AuthResponseModel::fromJson(answer);
}

QCoro::Task<QJsonObject> AuthRepository::resendOtp(const std::optional<QString> &email,
                                                   const std::optional<QString> &phone,
                                                   const std::optional<QString> &appSignature) const
{
    auto s = spec("POST", QStringLiteral("/auth/resend-otp"), 200, QStringLiteral("Resend OTP failed"));
    s.body = OrderedJsonBody()
                 .addIfPresent(QStringLiteral("phone"), phone)
                 .addIfPresent(QStringLiteral("email"), email)
                 .addIfPresent(QStringLiteral("app_signature"), appSignature)
                 .toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return answer;
}

QCoro::Task<QJsonObject> AuthRepository::sendVerificationOtp(const QString &token) const
{
    auto s = spec("POST", QStringLiteral("/auth/send-verification-otp"), 200,
                  QStringLiteral("Failed to send OTP"));
    // No body is set: the spec carries only the token.
    s.token = token;
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return answer;
}

QCoro::Task<QJsonObject> AuthRepository::sendUpdateOtp(const std::optional<QString> &email,
                                                       const std::optional<QString> &phone,
                                                       const QString &token) const
{
    auto s = spec("POST", QStringLiteral("/auth/send-update-otp"), 200, QStringLiteral("Failed to send OTP"));
    s.token = token;
    s.body = OrderedJsonBody()
                 .addIfPresent(QStringLiteral("email"), email)
                 .addIfPresent(QStringLiteral("phone"), phone)
                 .toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return answer;
}

QCoro::Task<UserModel> AuthRepository::getProfile(const QString &token) const
{
    // A GET with no body; the answer becomes a UserModel.
    auto s = spec("GET", QStringLiteral("/auth/profile"), 200, QStringLiteral("Failed to get profile"));
    s.token = token;
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return UserModel::fromJson(answer);
}

QCoro::Task<UserModel> AuthRepository::updateProfile(const std::optional<QString> &name,
                                                     const std::optional<QString> &email,
                                                     const std::optional<QString> &phone,
                                                     const std::optional<QString> &profileImageUrl,
                                                     const QString &token) const
{
    auto s =
        spec("PUT", QStringLiteral("/auth/profile/update"), 200, QStringLiteral("Profile update failed"));
    s.token = token;
    // Each of the four fields goes through addIfPresent; the token is the one required argument.
    s.body = OrderedJsonBody()
                 .addIfPresent(QStringLiteral("name"), name)
                 .addIfPresent(QStringLiteral("email"), email)
                 .addIfPresent(QStringLiteral("phone"), phone)
                 .addIfPresent(QStringLiteral("profile_image_url"), profileImageUrl)
                 .toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return UserModel::fromJson(answer);
}

QCoro::Task<QJsonObject> AuthRepository::deleteOwnAccount(const QString &token) const
{
    // A DELETE with only the token and no body; the answer is returned as it came.
    auto s = spec("DELETE", QStringLiteral("/auth/account/delete"), 200,
                  QStringLiteral("Failed to delete account"));
    s.token = token;
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return answer;
}

QCoro::Task<AuthResponseModel> AuthRepository::googleDesktop(const DesktopAuthResult &result) const
{
    auto s =
        spec("POST", QStringLiteral("/auth/google/desktop"), 200, QStringLiteral("Google Sign-In failed"));
    // The body comes from DesktopAuthResult::toJson, which writes auth_code, redirect_uri and
    // code_verifier in that fixed order, rather than from OrderedJsonBody; no token is set, since
    // this call signs in.
    s.body = result.toJson();
    const QJsonObject answer = co_await AccountCall::run(s);
    co_return AuthResponseModel::fromJson(answer);
}
