// The account client: what each call sends, how refusals and broken answers become errors, the
// records it reads, and the store of the sign-in.

#include "account/auth_repository.h"
#include "account/secure_storage.h"
#include "account/user_model.h"
#include "support/cut_off_server.h"
#include "support/local_account_service.h"
#include "support/recording_ports.h"
#include "support/trickle_server.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTimeZone>
#include <functional>

namespace {

const QJsonObject user{{"id", 7},
                       {"name", "Rina"},
                       {"email", "rina@example.com"},
                       {"phone", QJsonValue()},
                       {"email_verified", true},
                       {"phone_verified", false},
                       {"auth_method", "email"},
                       {"is_admin", QJsonValue()},
                       {"profile_image_url", QJsonValue()},
                       {"created_at", "2024-03-05T10:20:30.123456Z"}};
// The sign-in answer: an access token, its type and the account record nested under "user". The
// login and OTP-verify rows answer with it.
const QJsonObject signIn{{"access_token", "tok-7"}, {"token_type", "bearer"}, {"user", user}};

// Runs a call and answers the error text it failed with ("" when it succeeded). The error is caught
// inside a coroutine: QCoro::waitFor does not pass exceptions on (its loop would never end).
template <class T> QString failureOf(QCoro::Task<T> task)
{
    QString failure;
    // The lambda captures nothing. The task and the output pointer are coroutine parameters, so
    // they are kept in the coroutine frame for as long as it runs, after failureOf's own argument
    // has been moved from.
    auto run = [](QCoro::Task<T> call, QString *out) -> QCoro::Task<> {
        try {
            co_await std::move(call);
        } catch (const std::exception &e) {
            *out = QString::fromUtf8(e.what());
        }
    };
    // waitFor runs an event loop until the wrapper finishes. Because the wrapper catches
    // std::exception failures itself, such a failure ends it normally, and only the text reaches
    // failure.
    QCoro::waitFor(run(std::move(task), &failure));
    return failure;
}

// Each row gives four things: the method, path, status and answer the local server replies with;
// the repository call to make; the expected bearer token (null means no Authorization header); and
// the exact body bytes. Bodies are compared byte for byte, so key order is part of the contract.
// For example, resendOtp given an email and then a phone must send phone before email. An argument
// passed as none is left out of the body rather than sent as null, while an empty string such as
// verifyOtp's email is still sent.
TEST(AuthRepositoryTest, EveryCallSendsItsMethodPathHeadersAndBodyKeysInOrder)
{
    LocalAccountService server;
    const AuthRepository repo;
    // An empty optional, used for every argument that must not appear in the body.
    const std::optional<QString> none;
    const struct
    {
        const char *method;
        const char *path;
        int status;
        QJsonObject answer;
        std::function<QString()> run;
        const char *token;
        const char *body;
    } calls[] = {
        {"POST", "/auth/login/email", 200, signIn,
         [&] { return failureOf(repo.loginWithEmail("a@b.co", " pw ")); }, nullptr,
         R"({"email":"a@b.co","password":" pw "})"},
        {"POST", "/auth/login/phone", 200, signIn,
         [&] { return failureOf(repo.loginWithPhone("017", "pw")); }, nullptr,
         R"({"phone":"017","password":"pw"})"},
        {"POST",
         "/auth/register/email",
         201,
         {},
         [&] { return failureOf(repo.registerWithEmail("N", "a@b.co", "pw")); },
         nullptr,
         R"({"name":"N","email":"a@b.co","password":"pw"})"},
        {"POST",
         "/auth/register/phone",
         201,
         {},
         [&] { return failureOf(repo.registerWithPhone("N", "017", "pw")); },
         nullptr,
         R"({"name":"N","phone":"017","password":"pw"})"},
        {"POST",
         "/auth/register/phone",
         201,
         {},
         [&] { return failureOf(repo.registerWithPhone("N", "017", "pw", QStringLiteral("sig"))); },
         nullptr,
         R"({"name":"N","phone":"017","password":"pw","app_signature":"sig"})"},
        {"POST", "/auth/verify-otp", 200, signIn,
         [&] { return failureOf(repo.verifyOtp(none, QStringLiteral("017"), "123456")); }, nullptr,
         R"({"phone":"017","otp":"123456"})"},
        {"POST", "/auth/verify-otp", 200, signIn,
         [&] { return failureOf(repo.verifyOtp(QStringLiteral(""), none, "123456")); }, nullptr,
         R"({"email":"","otp":"123456"})"},
        {"POST",
         "/auth/resend-otp",
         200,
         {},
         [&] { return failureOf(repo.resendOtp(QStringLiteral("a@b.co"), QStringLiteral("017"), none)); },
         nullptr,
         R"({"phone":"017","email":"a@b.co"})"},
        {"POST",
         "/auth/send-verification-otp",
         200,
         {},
         [&] { return failureOf(repo.sendVerificationOtp("T")); },
         "T",
         ""},
        {"POST",
         "/auth/send-update-otp",
         200,
         {},
         [&] { return failureOf(repo.sendUpdateOtp(none, QStringLiteral("018"), "T")); },
         "T",
         R"({"phone":"018"})"},
        {"GET", "/auth/profile", 200, user, [&] { return failureOf(repo.getProfile("T")); }, "T", ""},
        {"PUT", "/auth/profile/update", 200, user,
         [&] {
             return failureOf(
                 repo.updateProfile(QStringLiteral("N"), none, none, QStringLiteral("https://i/x.png"), "T"));
         },
         "T", R"({"name":"N","profile_image_url":"https://i/x.png"})"},
        {"DELETE",
         "/auth/account/delete",
         200,
         {},
         [&] { return failureOf(repo.deleteOwnAccount("T")); },
         "T",
         ""},
    };
    for (const auto &c : calls) {
        // The reply is set before each call. Requests pile up across rows, so the count is taken
        // first to prove that the call made exactly one request.
        server.answer(c.method, QString::fromLatin1(c.path), c.status, c.answer);
        const int before = int(server.requests().size());
        EXPECT_EQ(c.run(), QString()) << c.path;
        // This is ASSERT rather than EXPECT because, without a new request, last() would inspect
        // the previous row's request and report misleading mismatches.
        ASSERT_EQ(server.requests().size(), before + 1) << c.path;
        const auto &seen = server.requests().last();
        EXPECT_EQ(seen.method, c.method) << c.path;
        EXPECT_EQ(seen.path, c.path);
        // Even calls with no body are expected to declare a JSON content type.
        EXPECT_EQ(seen.contentType, "application/json") << c.path;
        // With a token, the header must be exactly "Bearer " followed by it. Without one, no
        // Authorization header may be sent at all.
        if (c.token)
            EXPECT_EQ(seen.authorization, QByteArray("Bearer ") + c.token) << c.path;
        else
            EXPECT_FALSE(seen.hasAuthorization) << c.path;
        // Token-only calls such as the profile read and the account deletion expect an empty body,
        // not "{}".
        EXPECT_EQ(seen.body, QByteArray(c.body)) << c.path;
    }
}

// Every case goes through loginWithEmail, so the fallback text is the login one. The cases show
// that a string or number detail becomes "Exception: " plus its text, for example 42 gives
// "Exception: 42". A null or list detail, a missing detail, an HTML body or an empty body all give
// the fallback instead.
TEST(AuthRepositoryTest, RefusalsCarryTheDetailOrTheFallback)
{
    LocalAccountService server;
    const AuthRepository repo;
    const struct
    {
        int status;
        QByteArray body;
        const char *expected;
    } cases[] = {
        {401, R"({"detail":"Invalid email or password"})", "Exception: Invalid email or password"},
        {401, R"({"detail":null})", "Exception: Login failed"},
        {401, R"({"message":"x"})", "Exception: Login failed"},
        {422, R"({"detail":[{"loc":["body","email"],"msg":"field required"}]})", "Exception: Login failed"},
        {500, "<html>Internal Server Error</html>", "Exception: Login failed"},
        {502, "", "Exception: Login failed"},
        {400, R"({"detail":42})", "Exception: 42"},
        // A success answer that lacks the sign-in is a broken answer, not a sign-in.
        {200, R"({"access_token":"t","user":{}})",
         "Unexpected answer from the server: \"token_type\" is not a text"},
        {200, "not json", "Unexpected answer from the server"},
        // Nested deeper than any answer of the service: refused by the reading, not by the stack.
        {401, QByteArray(R"({"detail":)") + QByteArray(300'000, '['), "Exception: Login failed"},
        {200, QByteArray(R"({"access_token":)").repeated(50'000), "Unexpected answer from the server"},
    };
    // The raw-bytes form of answer sends each body exactly as written, including invalid or
    // unterminated JSON.
    for (const auto &c : cases) {
        server.answer("POST", "/auth/login/email", {c.status, c.body, {}});
        EXPECT_EQ(failureOf(repo.loginWithEmail("a@b.co", "pw")), c.expected) << c.body.constData();
    }
}

// Registration counts only 201 as success. The same body answered with 200 is refused with the
// registration fallback, so the check is on the exact status, not on the 2xx range.
TEST(AuthRepositoryTest, ARegistrationAnswered200IsAFailure)
{
    LocalAccountService server;
    server.answer("POST", "/auth/register/email", 200, {{"message", "OTP sent"}});
    EXPECT_EQ(failureOf(AuthRepository().registerWithEmail("N", "a@b.co", "secret1")),
              "Exception: Registration failed");
    server.answer("POST", "/auth/register/email", 201, {{"message", "OTP sent"}});
    EXPECT_EQ(failureOf(AuthRepository().registerWithEmail("N", "a@b.co", "secret1")), QString());
}

TEST(AuthRepositoryTest, ACallThatOutlivesItsLimitFailsWithATimeOut)
{
    TrickleServer slow(50, 100);
    // The base-URL variable is set before the repository is built, so the calls go to the slow
    // server. It is put back afterwards for later tests.
    const QByteArray previous = qgetenv("TOLVEN_API_BASE_URL");
    qputenv("TOLVEN_API_BASE_URL", slow.baseUrl().toString().toUtf8());
    AuthRepository repo;
    // With a 300 ms limit, the call must fail with the repository's own timed-out text rather than
    // hang or report a broken answer.
    repo.setDeadlineMs(300);
    EXPECT_EQ(failureOf(repo.getProfile("T")), WebCall::timedOutText);
    qputenv("TOLVEN_API_BASE_URL", previous);
}

TEST(AuthRepositoryTest, AnAnswerCutOffAfterItsStatusIsAFailedCallNotABrokenAnswer)
{
    // The server sends a status with a declared length and then resets the connection. The
    // expected error is the cut-off text, not "Unexpected answer", so a transport failure is never
    // mistaken for bad JSON.
    CutOffServer server(CutOffServer::Framing::Length, CutOffServer::Drop::Reset);
    const QByteArray previous = qgetenv("TOLVEN_API_BASE_URL");
    qputenv("TOLVEN_API_BASE_URL", server.baseUrl().toString().toUtf8());
    EXPECT_EQ(failureOf(AuthRepository().loginWithEmail("a@b.co", "pw")), WebCall::cutOffText);
    qputenv("TOLVEN_API_BASE_URL", previous);
}

TEST(UserModelTest, ReadsTheAccountRecord)
{
    const UserModel model = UserModel::fromJson(user);
    EXPECT_EQ(model.id, 7);
    EXPECT_EQ(model.email, QStringLiteral("rina@example.com"));
    EXPECT_EQ(model.phone, std::nullopt);
    EXPECT_FALSE(model.isAdmin); // null reads as false
    // The value compared here keeps only milliseconds (123 of the 123456 microseconds), yet toJson
    // below must reproduce all six original digits.
    EXPECT_EQ(model.createdAt, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 123), QTimeZone::utc()));
    // Written back in UTC with the six digits it came with.
    EXPECT_EQ(model.toJson().value("created_at").toString(), "2024-03-05T10:20:30.123456Z");

    QJsonObject withoutAdmin = user;
    withoutAdmin.remove("is_admin");
    EXPECT_FALSE(UserModel::fromJson(withoutAdmin).isAdmin);

    // A +02:00 offset is moved two hours back to UTC and written with three fractional digits and
    // a Z.
    QJsonObject offset = user;
    offset["created_at"] = "2024-03-05T12:20:30+02:00";
    EXPECT_EQ(UserModel::fromJson(offset).toJson().value("created_at").toString(),
              "2024-03-05T10:20:30.000Z");
    // A time with no zone stays unzoned and is written without a Z.
    QJsonObject local = user;
    local["created_at"] = "2024-03-05T10:20:30";
    EXPECT_EQ(UserModel::fromJson(local).toJson().value("created_at").toString(), "2024-03-05T10:20:30.000");
}

TEST(UserModelTest, ARequiredKeyThatIsMissingNullOrMistypedIsRefused)
{
    // Each case breaks one key of an otherwise valid record: it removes the key, makes it null, or
    // gives it the wrong type or an unreadable time. Every case must raise AnswerTypeError.
    // is_admin may be null or missing, but text there is still refused, and a fractional id such
    // as 7.5 is refused too.
    const struct
    {
        const char *key;
        QJsonValue value; // undefined: removed
    } cases[] = {
        {"email_verified", QJsonValue(QJsonValue::Undefined)},
        {"email_verified", QJsonValue()},
        {"email_verified", QJsonValue("true")},
        {"id", QJsonValue("7")},
        {"id", QJsonValue(7.5)},
        {"name", QJsonValue(QJsonValue::Undefined)},
        {"auth_method", QJsonValue()},
        {"created_at", QJsonValue("yesterday")},
        {"email", QJsonValue(5)},
        {"is_admin", QJsonValue("no")},
    };
    for (const auto &c : cases) {
        QJsonObject broken = user;
        if (c.value.isUndefined())
            broken.remove(QLatin1String(c.key));
        else
            broken[QLatin1String(c.key)] = c.value;
        EXPECT_THROW(UserModel::fromJson(broken), AnswerTypeError) << c.key;
    }
    QJsonObject noType = signIn;
    noType.remove("token_type");
    // The sign-in reader also requires token_type; the same record with it present reads normally.
    EXPECT_THROW(AuthResponseModel::fromJson(noType), AnswerTypeError);
    EXPECT_EQ(AuthResponseModel::fromJson(signIn).accessToken, "tok-7");
}

// The tests observe what SecureStorage writes through secureStore, which they use directly.
class SecureStorageTest : public PortsTest
{
};

TEST_F(SecureStorageTest, SignedInMeansANonEmptyToken)
{
    // The test expects no token to be stored at its start.
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    // An empty token still counts as signed out, so saving one does not sign the user in.
    SecureStorage::saveToken(QString());
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    SecureStorage::saveToken(QStringLiteral("t"));
    EXPECT_TRUE(SecureStorage::isLoggedIn());
}

TEST_F(SecureStorageTest, SaveUserDataKeepsAnOldPhoneAndClearAllEmptiesEveryKey)
{
    SecureStorage::saveUserData(5, QStringLiteral("Rina"), QStringLiteral("01712345678"), std::nullopt, true);
    // This second save passes no phone. The phone from the first save must remain, while the id,
    // name and admin flag are overwritten and the email is filled in.
    SecureStorage::saveUserData(6, QStringLiteral("Rina B"), std::nullopt, QStringLiteral("r@b.co"), false);
    EXPECT_EQ(secureStore.read("user_id"), QStringLiteral("6"));
    EXPECT_EQ(secureStore.read("user_name"), QStringLiteral("Rina B"));
    EXPECT_EQ(secureStore.read("user_phone"), QStringLiteral("01712345678"));
    EXPECT_EQ(secureStore.read("user_email"), QStringLiteral("r@b.co"));
    // The admin flag is stored as the text "false", not as a boolean or number.
    EXPECT_EQ(secureStore.read("is_admin"), QStringLiteral("false"));

    SecureStorage::saveToken(QStringLiteral("t"));
    // The cached profile and last-sync keys are written directly, so clearAll is shown to remove
    // more than the token and the user fields.
    secureStore.write(SecureStorage::cachedProfileKey, QStringLiteral("{}"));
    secureStore.write(SecureStorage::lastProfileSyncKey, QStringLiteral("2024-01-01T00:00:00"));
    SecureStorage::clearAll();
    // After clearAll, the store must hold no value at all, and the user counts as signed out
    // again.
    EXPECT_TRUE(secureStore.values().isEmpty());
    EXPECT_FALSE(SecureStorage::isLoggedIn());
}

} // namespace
