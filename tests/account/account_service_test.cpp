// The local account service of tools/account_service/: the contract it serves and the rules that
// keep accounts safe (salted hashes, expiring codes with a limited number of tries, tokens bound to
// their account).

#include "account_service.h"
#include "core/web_call.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

class AccountServiceTest : public ::testing::Test
{
protected:
    AccountServiceTest()
    {
        AccountService::Options options;
        options.printOutbox = false;
        options.passwordIterations = 1000;
        options.codeLifetimeSeconds = 600;
        options.codeTries = 3;
        options.now = [this] { return now; };
        service = std::make_unique<AccountService>(options);
    }

    AccountService::Reply call(const char *method, const char *path, const QJsonObject &body = {},
                               const QString &token = {})
    {
        AccountService::Request request;
        request.method = method;
        request.path = QString::fromLatin1(path);
        if (!token.isEmpty())
            request.authorization = "Bearer " + token.toUtf8();
        if (!body.isEmpty())
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return service->handle(request);
    }
    static QJsonObject object(const AccountService::Reply &reply)
    {
        return QJsonDocument::fromJson(reply.body).object();
    }
    static QString detail(const AccountService::Reply &reply)
    {
        return object(reply).value(QStringLiteral("detail")).toString();
    }

    // Registers and confirms an e-mail account; answers its token.
    QString signedUp(const QString &email, const QString &password = QStringLiteral("secret1"))
    {
        EXPECT_EQ(
            call("POST", "/auth/register/email", {{"name", "Rina"}, {"email", email}, {"password", password}})
                .status,
            201);
        const auto verified =
            call("POST", "/auth/verify-otp", {{"email", email}, {"otp", service->lastCodeFor(email)}});
        EXPECT_EQ(verified.status, 200);
        return object(verified).value(QStringLiteral("access_token")).toString();
    }

    QDateTime now = QDateTime(QDate(2026, 1, 10), QTime(9, 0), QTimeZone::utc());
    std::unique_ptr<AccountService> service;
};

TEST_F(AccountServiceTest, RegistrationSendsASixDigitCodeAndTheCodeSignsIn)
{
    const auto registered = call("POST", "/auth/register/email",
                                 {{"name", "Rina"}, {"email", "Rina@Example.com "}, {"password", "secret1"}});
    EXPECT_EQ(registered.status, 201);
    EXPECT_EQ(object(registered).value("message").toString(), "OTP sent to your email");
    ASSERT_EQ(service->outbox().size(), 1);
    const auto &message = service->outbox().first();
    EXPECT_EQ(message.to, "rina@example.com");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(message.code).hasMatch())
        << message.code.toStdString();

    // Not verified yet: the sign-in is refused with a new code.
    const auto early =
        call("POST", "/auth/login/email", {{"email", "rina@example.com"}, {"password", "secret1"}});
    EXPECT_EQ(early.status, 403);
    EXPECT_TRUE(detail(early).contains("not verified") && detail(early).contains("OTP sent"))
        << detail(early).toStdString();
    EXPECT_EQ(service->outbox().size(), 2);

    const auto verified =
        call("POST", "/auth/verify-otp",
             {{"email", "rina@example.com"}, {"otp", service->lastCodeFor("rina@example.com")}});
    ASSERT_EQ(verified.status, 200);
    const QJsonObject answer = object(verified);
    EXPECT_EQ(answer.value("token_type").toString(), "bearer");
    EXPECT_FALSE(answer.value("access_token").toString().isEmpty());
    const QJsonObject user = answer.value("user").toObject();
    EXPECT_EQ(user.value("email_verified"), true);
    EXPECT_EQ(user.value("phone"), QJsonValue());
    EXPECT_EQ(user.value("auth_method"), "email");

    const auto login =
        call("POST", "/auth/login/email", {{"email", "rina@example.com"}, {"password", "secret1"}});
    EXPECT_EQ(login.status, 200);
    const auto wrong =
        call("POST", "/auth/login/email", {{"email", "rina@example.com"}, {"password", "secret2"}});
    EXPECT_EQ(wrong.status, 401);
    // A verified address cannot be registered again.
    EXPECT_EQ(call("POST", "/auth/register/email",
                   {{"name", "X"}, {"email", "rina@example.com"}, {"password", "secret1"}})
                  .status,
              400);
}

TEST_F(AccountServiceTest, RegistrationIsRefusedWithAReason)
{
    const struct
    {
        QJsonObject body;
        const char *path;
        const char *detail;
    } cases[] = {
        {{{"name", ""}, {"email", "a@b.co"}, {"password", "secret1"}},
         "/auth/register/email",
         "Name is required"},
        {{{"name", "A"}, {"email", "not-an-email"}, {"password", "secret1"}},
         "/auth/register/email",
         "Invalid email address"},
        {{{"name", "A"}, {"email", "a@b.co"}, {"password", "12345"}},
         "/auth/register/email",
         "Password must be at least 6 characters"},
        {{{"name", "A"}, {"phone", "12"}, {"password", "secret1"}},
         "/auth/register/phone",
         "Invalid phone number"},
    };
    for (const auto &c : cases) {
        const auto reply = call("POST", c.path, c.body);
        EXPECT_EQ(reply.status, 400) << c.detail;
        EXPECT_EQ(detail(reply), c.detail);
    }
    EXPECT_TRUE(service->outbox().isEmpty());
}

TEST_F(AccountServiceTest, PasswordsAreStoredAsSaltedHashes)
{
    signedUp(QStringLiteral("a@example.com"), QStringLiteral("same-password"));
    signedUp(QStringLiteral("b@example.com"), QStringLiteral("same-password"));
    const QString first = service->passwordRecordFor(QStringLiteral("a@example.com"));
    const QString second = service->passwordRecordFor(QStringLiteral("b@example.com"));
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$")) << first.toStdString();
    EXPECT_FALSE(first.contains("same-password"));
    EXPECT_NE(first, second); // different salts
    EXPECT_NE(first.split('$').value(2), second.split('$').value(2));
}

TEST_F(AccountServiceTest, CodesExpireAndAllowALimitedNumberOfTries)
{
    const QString email = QStringLiteral("c@example.com");
    call("POST", "/auth/register/email", {{"name", "C"}, {"email", email}, {"password", "secret1"}});
    const QString code = service->lastCodeFor(email);
    const QString wrong = code == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");

    // Three tries: two wrong ones say how many are left, the third locks the code, even the right one.
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", wrong}})),
              "Invalid OTP. 2 attempts left");
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", wrong}})),
              "Invalid OTP. 1 attempts left");
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", wrong}})),
              "Too many wrong attempts. Please request a new OTP");
    EXPECT_EQ(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", code}}).status, 400);

    // A resent code works, until it expires.
    EXPECT_EQ(call("POST", "/auth/resend-otp", {{"email", email}}).status, 200);
    const QString fresh = service->lastCodeFor(email);
    now = now.addSecs(601);
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", fresh}})),
              "OTP has expired. Please request a new one");

    call("POST", "/auth/resend-otp", {{"email", email}});
    EXPECT_EQ(
        call("POST", "/auth/verify-otp", {{"email", email}, {"otp", service->lastCodeFor(email)}}).status,
        200);
    // A code is good once.
    EXPECT_EQ(
        call("POST", "/auth/verify-otp", {{"email", email}, {"otp", service->lastCodeFor(email)}}).status,
        400);
}

TEST_F(AccountServiceTest, ATokenReadsOnlyItsOwnAccountsBackup)
{
    const QString alice = signedUp(QStringLiteral("alice@example.com"));
    const QString bob = signedUp(QStringLiteral("bob@example.com"));

    AccountService::Request upload;
    upload.method = "POST";
    upload.path = QStringLiteral("/backup/upload");
    upload.authorization = "Bearer " + alice.toUtf8();
    upload.body = R"({"backup_type":"complete_database","data":{"transactions":[]}})";
    const auto uploaded = service->handle(upload);
    ASSERT_EQ(uploaded.status, 200);
    EXPECT_EQ(object(uploaded).value("file_size").toInteger(), upload.body.size());
    EXPECT_TRUE(object(uploaded).value("last_updated").toString().endsWith('Z'));

    EXPECT_EQ(call("GET", "/backup/download", {}, alice).body, upload.body);
    EXPECT_EQ(object(call("GET", "/backup/status", {}, alice)).value("has_backup"), true);

    const auto bobs = call("GET", "/backup/download", {}, bob);
    EXPECT_EQ(bobs.status, 404);
    EXPECT_FALSE(bobs.body.contains("complete_database"));
    EXPECT_EQ(object(call("GET", "/backup/status", {}, bob)).value("has_backup"), false);

    for (const QString &token : {QString(), QStringLiteral("forged-token"), alice.left(alice.size() - 1)})
        EXPECT_EQ(call("GET", "/backup/download", {}, token).status, 401) << token.toStdString();
}

TEST_F(AccountServiceTest, EveryCallOfTheContractIsServed)
{
    const QString token = signedUp(QStringLiteral("d@example.com"));
    const struct
    {
        const char *method;
        const char *path;
        bool withToken;
        int status;
    } calls[] = {
        {"GET", "/auth/profile", true, 200},
        {"PUT", "/auth/profile/update", true, 200},
        {"POST", "/auth/send-verification-otp", true, 400}, // already verified
        {"POST", "/auth/send-update-otp", true, 200},
        {"POST", "/auth/resend-otp", false, 200},
        {"POST", "/auth/login/phone", false, 401},
        {"POST", "/auth/register/phone", false, 201},
        {"POST", "/auth/password/forgot", false, 200},
        {"POST", "/auth/password/verify-otp", false, 400},
        {"POST", "/auth/password/reset", false, 400},
        {"POST", "/auth/password/change", true, 400},
        {"POST", "/auth/password/set", true, 400},
        {"POST", "/auth/google/desktop", false, 400},
        {"GET", "/backup/status", true, 200},
        {"GET", "/backup/download", true, 404},
        {"GET", "/auth/app/version", false, 200},
        {"DELETE", "/auth/account/delete", true, 200},
    };
    const QJsonObject body{{"email", "d@example.com"},  {"name", "D"},
                           {"phone", "01712345678"},    {"password", "secret1"},
                           {"otp", "xxxxxx"},           {"current_password", "nope"},
                           {"new_password", "secret9"}, {"confirm_password", "secret9"}};
    for (const auto &c : calls) {
        QJsonObject sent = body;
        if (QByteArray(c.path) == "/auth/send-update-otp")
            sent = {{"email", "new@example.com"}};
        if (QByteArray(c.path) == "/auth/resend-otp")
            sent = {{"email", "new@example.com"}};
        if (QByteArray(c.path) == "/auth/profile/update")
            sent = {{"name", "D"}};
        const auto reply = call(c.method, c.path, c.method == QByteArray("GET") ? QJsonObject() : sent,
                                c.withToken ? token : QString());
        EXPECT_EQ(reply.status, c.status) << c.method << ' ' << c.path << ' ' << reply.body.constData();
    }
    // The deletion took the account and its sign-ins with it.
    EXPECT_EQ(call("GET", "/auth/profile", {}, token).status, 401);
    EXPECT_EQ(call("POST", "/auth/login/email", {{"email", "d@example.com"}, {"password", "secret1"}}).status,
              401);
}

TEST_F(AccountServiceTest, AContactChangeNeedsTheCodeSentToTheNewContact)
{
    const QString token = signedUp(QStringLiteral("e@example.com"));
    const auto unproven = call("PUT", "/auth/profile/update", {{"email", "e2@example.com"}}, token);
    EXPECT_EQ(unproven.status, 400);
    EXPECT_EQ(call("POST", "/auth/send-update-otp", {{"email", "e2@example.com"}}, token).status, 200);
    const auto verified =
        call("POST", "/auth/verify-otp",
             {{"email", "e2@example.com"}, {"otp", service->lastCodeFor("e2@example.com")}});
    ASSERT_EQ(verified.status, 200);
    const QString newToken = object(verified).value("access_token").toString();
    const auto updated =
        call("PUT", "/auth/profile/update", {{"name", "Eva"}, {"email", "e2@example.com"}}, newToken);
    ASSERT_EQ(updated.status, 200);
    EXPECT_EQ(object(updated).value("email"), "e2@example.com");
    EXPECT_EQ(object(updated).value("name"), "Eva");
}

TEST_F(AccountServiceTest, TheBrowserSignInChecksTheVerifierAndTheReturnAddress)
{
    const QString verifier = QStringLiteral("verifier-verifier-verifier-verifier-verifier");
    const QString challenge =
        QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString redirect = QStringLiteral("http://localhost:53111");

    AccountService::Request page;
    page.method = "GET";
    page.path = QStringLiteral("/o/oauth2/v2/auth");
    page.query.addQueryItem("redirect_uri", redirect);
    page.query.addQueryItem("code_challenge", challenge);
    page.query.addQueryItem("code_challenge_method", "S256");
    page.query.addQueryItem("state", "<script>x</script>");
    const auto shown = service->handle(page);
    EXPECT_EQ(shown.status, 200);
    EXPECT_FALSE(shown.body.contains("<script>x"));

    AccountService::Request choose;
    choose.method = "POST";
    choose.path = page.path;
    QUrlQuery form;
    form.addQueryItem("decision", "allow");
    form.addQueryItem("email", "g@example.com");
    form.addQueryItem("name", "Gita");
    form.addQueryItem("redirect_uri", redirect);
    form.addQueryItem("code_challenge", challenge);
    choose.body = form.toString(QUrl::FullyEncoded).toUtf8();
    const auto chosen = service->handle(choose);
    ASSERT_EQ(chosen.status, 302);
    const QUrl back(QString::fromUtf8(chosen.headers.value(0).second));
    EXPECT_EQ(back.port(), 53111);
    const QString code = QUrlQuery(back).queryItemValue("code");
    ASSERT_FALSE(code.isEmpty());

    auto exchange = [&](const QString &c, const QString &r, const QString &v) {
        return call("POST", "/auth/google/desktop",
                    {{"auth_code", c}, {"redirect_uri", r}, {"code_verifier", v}});
    };
    EXPECT_EQ(exchange(code, redirect, verifier + "x").status, 400);
    EXPECT_EQ(exchange(code, QStringLiteral("http://localhost:1"), verifier).status, 400);
    const auto signedIn = exchange(code, redirect, verifier);
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_EQ(object(signedIn).value("user").toObject().value("auth_method"), "google");
    EXPECT_EQ(exchange(code, redirect, verifier).status, 400); // used once

    // Only loopback addresses may receive a code.
    page.query.removeAllQueryItems("redirect_uri");
    page.query.addQueryItem("redirect_uri", "http://evil.example.org:80");
    EXPECT_EQ(service->handle(page).status, 400);
}

TEST(AccountServiceHttpTest, StartedOnPortZeroItAnswersOverHttp)
{
    AccountService::Options options;
    options.printOutbox = false;
    AccountService service(options);
    const quint16 port = service.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QByteArray previous = qgetenv("TOLVEN_API_BASE_URL");
    qputenv("TOLVEN_API_BASE_URL", service.baseUrl().toUtf8());
    WebRequest request;
    request.path = QStringLiteral("/auth/app/version");
    const WebAnswer answer = QCoro::waitFor(WebCall::send(request));
    qputenv("TOLVEN_API_BASE_URL", previous);
    ASSERT_TRUE(answer.answered(200));
    const QJsonObject version = QJsonDocument::fromJson(answer.body).object();
    for (const char *key : {"latest_version", "download_url", "force_update", "release_notes"})
        EXPECT_TRUE(version.contains(QLatin1String(key))) << key;
}

} // namespace
