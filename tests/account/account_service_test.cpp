// The local account service of tools/account_service/: the contract it serves and the rules that
// keep accounts safe (salted hashes, expiring codes with a limited number of tries, tokens bound to
// their account) and the attacks that those rules stop.

#include "account_service.h"
#include "core/web_call.h"

#include <QBuffer>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrlQuery>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Fixture for the tests that drive one AccountService through handle(). call() builds JSON
// requests as the app sends them, and standInPage(), standIn() and exchange() walk the browser
// sign-in. The members now and peer are read again on every request, so a test moves the clock or
// changes the caller by assigning them between calls.
class AccountServiceTest : public ::testing::Test
{
protected:
    // Each test starts with a fresh service built from options(). Tests that need a file-backed
    // outbox or database build their own Options from options() and replace service.
    AccountServiceTest() { service = std::make_unique<AccountService>(options()); }

    AccountService::Options options()
    {
        AccountService::Options options;
        options.printOutbox = false;
        // A thousand iterations keep each password hash cheap, since most tests register and sign
        // in several times. The stored records still carry the pbkdf2-sha256 prefix that a later
        // test checks.
        options.passwordIterations = 1000;
        // Codes live 600 s and allow three tries here. The tests count on both: a code typed 601 s
        // after it was sent has expired, and the third wrong try locks it.
        options.codeLifetimeSeconds = 600;
        options.codeTries = 3;
        // The service reads the fixture's now through this lambda, so assigning now moves the
        // service's clock. service is declared after now, so it is destroyed first and the lambda
        // never reads a destroyed member.
        options.now = [this] { return now; };
        return options;
    }

    // Sends one request straight to handle(), with no socket in between, carrying the fixture's
    // current peer.
    AccountService::Reply call(const char *method, const char *path, const QJsonObject &body = {},
                               const QString &token = {})
    {
        AccountService::Request request;
        request.method = method;
        request.path = QString::fromLatin1(path);
        // An empty token adds no Authorization header at all. This is how the tests send a call
        // with no sign-in, including the empty-token case in the backup test.
        if (!token.isEmpty())
            request.authorization = "Bearer " + token.toUtf8();
        // An empty object sends no body, and GET calls always pass one.
        if (!body.isEmpty())
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // As the app sends every call.
        request.contentType = "application/json";
        // The caller identity comes from the member peer. A test plays another local user by
        // assigning peer and restoring it afterwards.
        request.peer = peer;
        return service->handle(request);
    }

    // The stand-in's page as the app opens it, with `extra` query items.
    AccountService::Reply standInPage(const QList<QPair<QString, QString>> &extra = {})
    {
        AccountService::Request page;
        page.method = "GET";
        page.path = QStringLiteral("/o/oauth2/v2/auth");
        page.query.addQueryItem("redirect_uri", redirect);
        // The challenge is always the hash of the fixed verifier, so exchange() can later prove
        // it.
        page.query.addQueryItem("code_challenge", challenge());
        page.query.addQueryItem("code_challenge_method", "S256");
        // Each extra item first removes any default with the same key. So {"redirect_uri", x}
        // replaces the return address, while {"state", x} simply adds a state that the default
        // page lacks.
        for (const auto &[key, value] : extra) {
            page.query.removeAllQueryItems(key);
            page.query.addQueryItem(key, value);
        }
        return service->handle(page);
    }

    // The one-time token of a stand-in page.
    static QString formTokenOf(const AccountService::Reply &page)
    {
        // Captures the value attribute of the hidden form_token field. If the page has no such
        // field, the match fails and captured(1) yields an empty string.
        static const QRegularExpression token(QStringLiteral("name=\"form_token\" value=\"([^\"]+)\""));
        return token.match(QString::fromUtf8(page.body)).captured(1);
    }

    // The stand-in's form, from a page just shown, sent back by the browser with the sign-in's hidden
    // fields and what was typed.
    AccountService::Reply standIn(const QList<QPair<QString, QString>> &typed)
    {
        QUrlQuery form;
        // Every post fetches a fresh page first, because a form token is good for one post only. A
        // later test shows this by posting the same token twice.
        form.addQueryItem("form_token", formTokenOf(standInPage()));
        form.addQueryItem("redirect_uri", redirect);
        form.addQueryItem("code_challenge", challenge());
        form.addQueryItem("state", "s1");
        for (const auto &[key, value] : typed)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        AccountService::Request post;
        post.method = "POST";
        post.path = QStringLiteral("/o/oauth2/v2/auth");
        post.body = form.toString(QUrl::FullyEncoded).toUtf8();
        post.contentType = "application/x-www-form-urlencoded";
        // Host and Origin are set to the service's own address, taken from baseUrl(). A later test
        // shows the same post refused 403 when the Origin is foreign, "null" or missing, so every
        // standIn() call depends on these two lines.
        post.host = QUrl(service->baseUrl()).authority().toLatin1();
        post.origin = "http://" + post.host;
        post.peer = peer;
        return service->handle(post);
    }

    // The code the stand-in sent the browser back with, or empty.
    static QString grantOf(const AccountService::Reply &reply)
    {
        // A granted sign-in is a redirect whose Location carries code in its query. Refused
        // replies carry no Location header and yield an empty string, which the tests use to check
        // that no grant was given.
        for (const auto &[name, value] : reply.headers)
            if (name == "Location")
                return QUrlQuery(QUrl::fromEncoded(value)).queryItemValue("code");
        return {};
    }

    AccountService::Reply exchange(const QString &grant)
    {
        // Posts the grant together with the same return address and the verifier whose hash was
        // sent as the challenge. The service needs this matching pair to hand out a token.
        return call("POST", "/auth/google/desktop",
                    {{"auth_code", grant}, {"redirect_uri", redirect}, {"code_verifier", verifier}});
    }

    // Signs in through the stand-in with a code from the outbox, as the owner of `email` can.
    AccountService::Reply browserSignInByCode(const QString &email)
    {
        EXPECT_EQ(standIn({{"decision", "code"}, {"email", email}}).status, 200);
        return exchange(grantOf(
            standIn({{"decision", "allow"}, {"email", email}, {"otp", service->lastCodeFor(email)}})));
    }

    static QString challenge()
    {
        // Hashes the verifier with SHA-256 and encodes the 32 bytes as base64url without '='
        // padding, which gives 43 characters. The markup test pads its challenge to that same
        // length.
        return QString::fromLatin1(
            QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    static inline const QString verifier = QStringLiteral("verifier-verifier-verifier-verifier-verifier");
    static inline const QString redirect = QStringLiteral("http://localhost:53111");
    static QJsonObject object(const AccountService::Reply &reply)
    {
        // A body that is not a JSON object gives an empty object, so detail() of such a reply is
        // an empty string.
        return QJsonDocument::fromJson(reply.body).object();
    }
    static QString detail(const AccountService::Reply &reply)
    {
        // Refusals carry their reason in the "detail" field, and the tests compare it word for
        // word.
        return object(reply).value(QStringLiteral("detail")).toString();
    }

    // Registers and confirms an e-mail account; answers its token.
    QString signedUp(const QString &email, const QString &password = QStringLiteral("secret1"))
    {
        // The checks use EXPECT rather than ASSERT because this helper returns a value. A failed
        // registration or verification therefore shows as a failure plus an empty token, and the
        // test goes on.
        EXPECT_EQ(
            call("POST", "/auth/register/email", {{"name", "Rina"}, {"email", email}, {"password", password}})
                .status,
            201);
        // The registration and its confirmation happen at the same instant of now. Tests that ask
        // for another code of the same kind afterwards move now on first.
        const auto verified =
            call("POST", "/auth/verify-otp", {{"email", email}, {"otp", service->lastCodeFor(email)}});
        EXPECT_EQ(verified.status, 200);
        return object(verified).value(QStringLiteral("access_token")).toString();
    }

    // A fixed UTC instant, so the clock never moves on its own and every wait in the tests is an
    // explicit addSecs.
    QDateTime now = QDateTime(QDate(2026, 1, 10), QTime(9, 0), QTimeZone::utc());
    // Who sends the calls (AccountService::Request::peer): the owner's programs unless a test plays
    // another local user.
    QByteArray peer = "uid 1000";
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
    // The code must be exactly six digits, with nothing before or after them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(message.code).hasMatch())
        << message.code.toStdString();

    // Not verified yet: the sign-in is refused with a new code (past the minute between codes).
    now = now.addSecs(60);
    // The sign-in is refused with 403 because the address is not yet confirmed. It also sends a
    // second code, which takes the outbox from one message to two.
    const auto early =
        call("POST", "/auth/login/email", {{"email", "rina@example.com"}, {"password", "secret1"}});
    EXPECT_EQ(early.status, 403);
    EXPECT_TRUE(detail(early).contains("not verified") && detail(early).contains("OTP sent"))
        << detail(early).toStdString();
    EXPECT_EQ(service->outbox().size(), 2);

    // The newest code is the one from the refused sign-in. It confirms the account, and the reply
    // has the same token shape as a sign-in.
    const auto verified =
        call("POST", "/auth/verify-otp",
             {{"email", "rina@example.com"}, {"otp", service->lastCodeFor("rina@example.com")}});
    ASSERT_EQ(verified.status, 200);
    const QJsonObject answer = object(verified);
    EXPECT_EQ(answer.value("token_type").toString(), "bearer");
    EXPECT_FALSE(answer.value("access_token").toString().isEmpty());
    const QJsonObject user = answer.value("user").toObject();
    EXPECT_EQ(user.value("email_verified"), true);
    // An account made by e-mail has a null phone, not an empty string.
    EXPECT_EQ(user.value("phone"), QJsonValue());
    EXPECT_EQ(user.value("auth_method"), "email");

    const auto login =
        call("POST", "/auth/login/email", {{"email", "rina@example.com"}, {"password", "secret1"}});
    EXPECT_EQ(login.status, 200);
    const auto wrong =
        call("POST", "/auth/login/email", {{"email", "rina@example.com"}, {"password", "secret2"}});
    // A wrong password for a confirmed account is refused with 401.
    EXPECT_EQ(wrong.status, 401);
    // A verified address cannot be registered again, though it is answered as any address is.
    now = now.addSecs(300);
    // A second registration of a confirmed address is answered 201, like a new one. The next two
    // checks show that it changed neither the password nor the name.
    EXPECT_EQ(call("POST", "/auth/register/email",
                   {{"name", "X"}, {"email", "rina@example.com"}, {"password", "secret9"}})
                  .status,
              201);
    EXPECT_EQ(
        call("POST", "/auth/login/email", {{"email", "rina@example.com"}, {"password", "secret9"}}).status,
        401);
    // The profile, read with the token from the earlier sign-in, still carries the first
    // registration's name.
    EXPECT_EQ(call("GET", "/auth/profile", {}, object(login).value("access_token").toString())
                  .body.contains("\"name\":\"Rina\""),
              true);
}

TEST_F(AccountServiceTest, RegistrationIsRefusedWithAReason)
{
    // Each case breaks exactly one field and keeps the others valid, so the detail has to name
    // that field.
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
    // No refused registration put a code in the outbox.
    EXPECT_TRUE(service->outbox().isEmpty());
}

TEST_F(AccountServiceTest, PasswordsAreStoredAsSaltedHashes)
{
    // Both accounts get the same password. Their records can only differ if each record carries
    // something of its own, such as a salt.
    signedUp(QStringLiteral("a@example.com"), QStringLiteral("same-password"));
    signedUp(QStringLiteral("b@example.com"), QStringLiteral("same-password"));
    const QString first = service->passwordRecordFor(QStringLiteral("a@example.com"));
    const QString second = service->passwordRecordFor(QStringLiteral("b@example.com"));
    // The record starts with the scheme name and never contains the plain password.
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$")) << first.toStdString();
    EXPECT_FALSE(first.contains("same-password"));
    EXPECT_NE(first, second); // different salts
    // Splits each record on '$' and compares the fields at index 2. value() returns an empty
    // string for a missing field, so a record with fewer fields would compare equal and fail here.
    EXPECT_NE(first.split('$').value(2), second.split('$').value(2));
}

TEST_F(AccountServiceTest, CodesExpireAndAllowALimitedNumberOfTries)
{
    const QString email = QStringLiteral("c@example.com");
    call("POST", "/auth/register/email", {{"name", "C"}, {"email", email}, {"password", "secret1"}});
    const QString code = service->lastCodeFor(email);
    // Picks a six-digit code that surely differs from the one sent: 000000, unless that is the
    // real code, in which case 111111.
    const QString wrong = code == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");

    // Three tries: two wrong ones say how many are left, the third locks the code, even the right one.
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", wrong}})),
              "Invalid OTP. 2 attempts left");
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", wrong}})),
              "Invalid OTP. 1 attempt left");
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", wrong}})),
              "Too many wrong attempts. Please request a new OTP");
    // After the third wrong try, even the right code is refused with 400.
    EXPECT_EQ(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", code}}).status, 400);

    // A resent code (a minute on) works, until it expires.
    now = now.addSecs(60);
    // The resend comes 60 s after the registration's code, so the minute between codes has passed.
    EXPECT_EQ(call("POST", "/auth/resend-otp", {{"email", email}}).status, 200);
    const QString fresh = service->lastCodeFor(email);
    // 601 s is one second past the fixture's 600 s lifetime, so the fresh code has just expired.
    now = now.addSecs(601);
    EXPECT_EQ(detail(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", fresh}})),
              "OTP has expired. Please request a new one");

    // This resend comes 601 s after the previous one, well past the minute between codes. Its
    // reply is not checked, but its code is typed at once below.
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
    upload.contentType = "application/json";
    // The upload body is a raw JSON string, so its exact byte count is known.
    upload.body = R"({"backup_type":"complete_database","data":{"transactions":[]}})";
    const auto uploaded = service->handle(upload);
    ASSERT_EQ(uploaded.status, 200);
    // file_size must equal the uploaded body's byte count, and last_updated must be a UTC time
    // ending in 'Z'.
    EXPECT_EQ(object(uploaded).value("file_size").toInteger(), upload.body.size());
    EXPECT_TRUE(object(uploaded).value("last_updated").toString().endsWith('Z'));

    // The download returns exactly the bytes that were uploaded.
    EXPECT_EQ(call("GET", "/backup/download", {}, alice).body, upload.body);
    EXPECT_EQ(object(call("GET", "/backup/status", {}, alice)).value("has_backup"), true);

    // Bob's token gets 404, as any account without a backup does, and nothing of Alice's document
    // appears in the body.
    const auto bobs = call("GET", "/backup/download", {}, bob);
    EXPECT_EQ(bobs.status, 404);
    EXPECT_FALSE(bobs.body.contains("complete_database"));
    EXPECT_EQ(object(call("GET", "/backup/status", {}, bob)).value("has_backup"), false);

    // Three tokens are each refused with 401: an empty one (no Authorization header), a made-up
    // one, and Alice's token missing its last character. The last case shows that a token is
    // matched whole, not by prefix.
    for (const QString &token : {QString(), QStringLiteral("forged-token"), alice.left(alice.size() - 1)})
        EXPECT_EQ(call("GET", "/backup/download", {}, token).status, 401) << token.toStdString();
}

TEST_F(AccountServiceTest, EveryCallOfTheContractIsServed)
{
    const QString token = signedUp(QStringLiteral("d@example.com"));
    // Each route is listed with the status expected for the shared body. The deletion comes last,
    // so every earlier call still finds the account; the account was made with a password, so
    // /auth/password/set answers 400.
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
    // One body carries every field any route reads. "xxxxxx" fails the code checks, "nope" is not
    // the current password, and a few routes get their own body just below.
    const QJsonObject body{{"email", "d@example.com"},  {"name", "D"},
                           {"phone", "01712345678"},    {"password", "secret1"},
                           {"otp", "xxxxxx"},           {"current_password", "nope"},
                           {"new_password", "secret9"}, {"confirm_password", "secret9"}};
    for (const auto &c : calls) {
        QJsonObject sent = body;
        // A change code is asked for an address no account holds, so the request is for a real
        // change.
        if (QByteArray(c.path) == "/auth/send-update-otp")
            sent = {{"email", "new@example.com"}};
        // A resend for an address without any pending code is still answered 200.
        if (QByteArray(c.path) == "/auth/resend-otp") {
            sent = {{"email", "new@example.com"}};
            now = now.addSecs(60); // as the app's resend button waits
        }
        // The profile update sends only a name, since changing the address or phone needs a code
        // first.
        if (QByteArray(c.path) == "/auth/profile/update")
            sent = {{"name", "D"}};
        // GET requests are sent without a body; the rest carry the prepared one.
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
    // Changing the address without the new address's code is refused with 400.
    const auto unproven = call("PUT", "/auth/profile/update", {{"email", "e2@example.com"}}, token);
    EXPECT_EQ(unproven.status, 400);
    EXPECT_EQ(call("POST", "/auth/send-update-otp", {{"email", "e2@example.com"}}, token).status, 200);
    // The code sent to the new address is typed at /auth/verify-otp, which answers with a token.
    // The update below is made with that token, not the original one.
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

    // The answer signed in whoever read the new address's code, a stranger when it was mistyped:
    // the old address was told.
    const auto notice =
        std::find_if(service->outbox().cbegin(), service->outbox().cend(), [](const auto &message) {
            return message.to == "e@example.com" && message.purpose == "contact change notice";
        });
    ASSERT_NE(notice, service->outbox().cend());
    EXPECT_TRUE(notice->code.isEmpty());
    EXPECT_TRUE(notice->text.contains("e2@example.com") && notice->text.contains("signed in"))
        << notice->text.toStdString();
}

TEST_F(AccountServiceTest, EverySpellingOfABangladeshiNumberIsOneAccount)
{
    // The number is sent with +880, a space and a dash. The outbox shows it stored as 01712345678,
    // so both spellings map to one key.
    ASSERT_EQ(call("POST", "/auth/register/phone",
                   {{"name", "Rina"}, {"phone", "+880 1712-345678"}, {"password", "secret1"}})
                  .status,
              201);
    EXPECT_EQ(service->outbox().last().to, "01712345678") << "kept in the form the app's field asks for";
    // Confirmation is sent with the 880 spelling, while the code is looked up under the stored
    // form.
    ASSERT_EQ(call("POST", "/auth/verify-otp",
                   {{"phone", "8801712345678"}, {"otp", service->lastCodeFor("01712345678")}})
                  .status,
              200);
    // Each of the four spellings maps to the stored 01712345678. For each, a second registration
    // is answered 201 but only sends a registration notice, its password secret2 is refused, and
    // the first password signs in with the stored form in the reply.
    for (const char *spelling : {"01712345678", "+8801712345678", "8801712345678", "008801712345678"}) {
        // Past the interval between codes, which a registration's notice keeps too.
        now = now.addSecs(120);
        const auto again = call("POST", "/auth/register/phone",
                                {{"name", "X"}, {"phone", spelling}, {"password", "secret2"}});
        EXPECT_EQ(again.status, 201) << "answered as any registration";
        EXPECT_EQ(service->outbox().last().purpose, "registration notice") << spelling;
        EXPECT_EQ(call("POST", "/auth/login/phone", {{"phone", spelling}, {"password", "secret2"}}).status,
                  401);
        const auto login = call("POST", "/auth/login/phone", {{"phone", spelling}, {"password", "secret1"}});
        ASSERT_EQ(login.status, 200) << spelling;
        EXPECT_EQ(object(login).value("user").toObject().value("phone"), "01712345678");
    }
    // Another country's number keeps its own form.
    EXPECT_EQ(object(call("POST", "/auth/register/phone",
                          {{"name", "Abroad"}, {"phone", "+44 7700 900123"}, {"password", "secret1"}}))
                  .value("phone"),
              "+447700900123");
}

// A service whose accounts file outlives it, to be opened again over what an earlier one wrote.
class AccountServiceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database lives in a temporary folder that lasts as long as the fixture. A service
        // can therefore be destroyed and a new one opened over the same file.
        ASSERT_TRUE(folder.isValid());
        options.printOutbox = false;
        options.passwordIterations = 1000;
        options.databasePath = folder.filePath("accounts.sqlite");
    }

    static AccountService::Reply send(AccountService &service, const char *path, const QJsonObject &body)
    {
        // The Request is filled in member order: method, path, two fields left empty, content type
        // and body. With no bearer token, only routes that need no sign-in can be reached this
        // way.
        return service.handle({"POST",
                               QString::fromLatin1(path),
                               {},
                               {},
                               "application/json",
                               QJsonDocument(body).toJson(QJsonDocument::Compact)});
    }

    QTemporaryDir folder;
    AccountService::Options options;
};

TEST_F(AccountServiceStoreTest, NumbersStoredInAnotherSpellingAreRespeltWhenTheServiceOpens)
{
    // The lambda runs at once and returns the record. earlier is therefore destroyed, closing its
    // database, before the file is changed beneath it.
    const QString record = [&] {
        AccountService earlier(options);
        EXPECT_EQ(earlier
                      .handle({"POST",
                               "/auth/register/phone",
                               {},
                               {},
                               "application/json",
                               R"({"name":"A","phone":"01712345678","password":"secret1"})"})
                      .status,
                  201);
        return earlier.passwordRecordFor("01712345678");
    }();
    {
        // Writes straight to the accounts table to give the number its +880 spelling and mark it
        // confirmed. The statement has no WHERE, so it changes the only account there is.
        SQLite::Database db(options.databasePath.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE accounts SET phone = '+8801712345678', phone_verified = 1");
    }
    AccountService reopened(options);
    // The reopened service finds the same password record for the +880 spelling. The sign-in below
    // with the local spelling also succeeds.
    EXPECT_EQ(reopened.passwordRecordFor("+8801712345678"), record);
    const auto login = reopened.handle({"POST",
                                        "/auth/login/phone",
                                        {},
                                        {},
                                        "application/json",
                                        R"({"phone":"01712345678","password":"secret1"})"});
    EXPECT_EQ(login.status, 200) << login.body.constData();
}

// Two accounts stored one number in two spellings. The number signs in neither, and none of the
// second's wrong tries, codes or resets reach the first; both sign in by e-mail and are told why.
TEST_F(AccountServiceStoreTest, TwoSpellingsOfOneNumberLeaveBothAccountsReachable)
{
    {
        AccountService earlier(options);
        // Two e-mail accounts, each with a password made of the first six characters of its
        // address: "first@" and "second".
        for (const char *email : {"first@example.com", "second@example.com"}) {
            ASSERT_EQ(
                send(earlier, "/auth/register/email",
                     {{"name", "N"}, {"email", email}, {"password", QString::fromLatin1(email).left(6)}})
                    .status,
                201);
            ASSERT_EQ(
                send(earlier, "/auth/verify-otp", {{"email", email}, {"otp", earlier.lastCodeFor(email)}})
                    .status,
                200);
        }
    }
    {
        // Gives the first account the +880 spelling and the second the local one, both confirmed.
        // Once the spellings are made alike, the two accounts share one number.
        SQLite::Database db(options.databasePath.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE accounts SET phone = '+8801712345678', phone_verified = 1 WHERE email = "
                "'first@example.com'");
        db.exec("UPDATE accounts SET phone = '01712345678', phone_verified = 1 WHERE email = "
                "'second@example.com'");
    }
    AccountService reopened(options);
    const QString refusal =
        QStringLiteral("This phone number belongs to more than one account. Sign in with your "
                       "email address");
    // Both spellings are tried with three passwords: the two real ones and "guess1". Each gets 400
    // with the same refusal, so the reply never tells whose password was typed, and a reset or
    // registration for the number is refused too.
    for (const char *spelling : {"01712345678", "+8801712345678"}) {
        for (const char *password : {"first@", "second", "guess1"}) {
            const auto login =
                send(reopened, "/auth/login/phone", {{"phone", spelling}, {"password", password}});
            EXPECT_EQ(login.status, 400) << spelling << ' ' << password;
            EXPECT_EQ(QJsonDocument::fromJson(login.body).object().value("detail").toString(), refusal);
        }
        EXPECT_EQ(send(reopened, "/auth/password/forgot", {{"phone", spelling}}).status, 400);
        EXPECT_EQ(send(reopened, "/auth/register/phone",
                       {{"name", "C"}, {"phone", spelling}, {"password", "secret1"}})
                      .status,
                  400);
    }
    EXPECT_TRUE(reopened.outbox().isEmpty()) << "no code went to either";
    // Both accounts still sign in by e-mail with their own passwords.
    EXPECT_EQ(
        send(reopened, "/auth/login/email", {{"email", "first@example.com"}, {"password", "first@"}}).status,
        200);
    EXPECT_EQ(
        send(reopened, "/auth/login/email", {{"email", "second@example.com"}, {"password", "second"}}).status,
        200);
}

TEST_F(AccountServiceStoreTest, BackupsKeptInTheDatabaseMoveToFilesWhenTheServiceOpens)
{
    const auto call = [](AccountService &service, const QByteArray &method, const QString &path,
                         const QByteArray &token, const QByteArray &body = {}) {
        // Same aggregate order as send() above, with the fourth field carrying the bearer token.
        return service.handle({method, path, {}, "Bearer " + token, "application/json", body});
    };
    // Registers, confirms and uploads {"new":true} with a service that is then destroyed, and
    // returns the token. The reopened service accepts that token, as the download below shows.
    const QByteArray token = [&] {
        AccountService earlier(options);
        earlier.handle({"POST",
                        "/auth/register/email",
                        {},
                        {},
                        "application/json",
                        R"({"name":"A","email":"a@example.com","password":"secret1"})"});
        const auto verified = earlier.handle(
            {"POST",
             "/auth/verify-otp",
             {},
             {},
             "application/json",
             R"({"email":"a@example.com","otp":")" + earlier.lastCodeFor("a@example.com").toUtf8() + "\"}"});
        const QByteArray signedIn =
            QJsonDocument::fromJson(verified.body).object().value("access_token").toString().toUtf8();
        EXPECT_EQ(call(earlier, "POST", "/backup/upload", signedIn, R"({"new":true})").status, 200);
        return signedIn;
    }();
    // As an earlier version kept it: in the database, and no file.
    const QString file = folder.filePath("backups/1.json");
    // The upload was kept as this file. QFile::remove succeeds only if the file exists, so the
    // assert also proves it was written.
    ASSERT_TRUE(QFile::remove(file));
    {
        SQLite::Database db(options.databasePath.toStdString(), SQLite::OPEN_READWRITE);
        // Puts a different document in the row, so the test can tell which copy the reopened
        // service serves.
        db.exec(R"(UPDATE backups SET document = CAST('{"kept":"in the database"}' AS BLOB))");
    }
    AccountService reopened(options);
    // The reopened service serves the document from the database row.
    EXPECT_EQ(call(reopened, "GET", "/backup/download", token).body, R"({"kept":"in the database"})");
    {
        SQLite::Database db(options.databasePath.toStdString(), SQLite::OPEN_READONLY);
        // After opening, the row holds a zero-length document, so the content lives only in the
        // file.
        EXPECT_EQ(db.execAndGet("SELECT length(document) FROM backups").getInt(), 0);
    }
    // The file has neither the group nor the other read bit set.
    EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Deleting the account is expected to remove the backup file as well.
    EXPECT_EQ(call(reopened, "DELETE", "/auth/account/delete", token).status, 200);
    EXPECT_FALSE(QFile::exists(file)) << "a deleted account's backup goes with it";
}

TEST_F(AccountServiceTest, EveryStoredTextIsBounded)
{
    const QString token = signedUp(QStringLiteral("m@example.com"));
    // An address of 20 characters plus 5,242,880 'a's, over five megabytes in all.
    const QString longAddress = QStringLiteral("https://example.com/") + QString(5 * 1024 * 1024, 'a');
    // Refusals for an over-long image address, a 101-character name, and names holding a NUL, a
    // line break, a right-to-left override (U+202E) or a direction isolate pair (U+2066 and
    // U+2069).
    const struct
    {
        const char *field;
        QJsonObject body;
        const char *refusal;
    } cases[] = {
        {"image address", {{"profile_image_url", longAddress}}, "The image address is too long"},
        {"name", {{"name", QString(101, 'n')}}, "Name is too long"},
        {"name with NUL",
         {{"name", QStringLiteral("Ri") + QChar(0) + QStringLiteral("na")}},
         "Name contains characters that are not allowed"},
        {"name with a line break",
         {{"name", "Rina\nAdmin"}},
         "Name contains characters that are not allowed"},
        {"name turned around",
         {{"name", QStringLiteral("Rina\u202Egnp.exe")}},
         "Name contains characters that are not allowed"},
        {"name with a direction isolate",
         {{"name", QStringLiteral("Rina\u2066x\u2069")}},
         "Name contains characters that are not allowed"},
    };
    for (const auto &c : cases) {
        const auto reply = call("PUT", "/auth/profile/update", c.body, token);
        EXPECT_EQ(reply.status, 400) << c.field;
        EXPECT_EQ(detail(reply), c.refusal) << c.field;
        // Names of at most 100 characters are also tried at registration, which must refuse them
        // for the same reason. This covers the four character cases and leaves out the
        // 101-character name and the image case.
        if (c.body.contains("name") && c.body.value("name").toString().size() <= 100) {
            const auto registration =
                call("POST", "/auth/register/email",
                     {{"name", c.body.value("name")}, {"email", "n@example.com"}, {"password", "secret1"}});
            EXPECT_EQ(detail(registration), c.refusal) << c.field;
        }
    }
    // A Bengali name with a space is kept as given, so the character check does not refuse
    // non-Latin letters.
    EXPECT_EQ(object(call("PUT", "/auth/profile/update", {{"name", "রিনা আক্তার"}}, token)).value("name"),
              "রিনা আক্তার");
    const auto profile = call("GET", "/auth/profile", {}, token);
    // The profile is under 1024 bytes and its image address is null, so none of the refused values
    // was stored.
    EXPECT_LT(profile.body.size(), 1024);
    EXPECT_EQ(object(profile).value("profile_image_url"), QJsonValue());
    // A short https address is accepted.
    EXPECT_EQ(
        call("PUT", "/auth/profile/update", {{"profile_image_url", "https://example.com/me.png"}}, token)
            .status,
        200);
}

TEST_F(AccountServiceTest, AnUnconfirmedRegistrationLapsesAfterADayAndHoldsNoContact)
{
    // A registration left unconfirmed for a day is forgotten; its contact may register again.
    const QString other = QStringLiteral("other@example.com");
    ASSERT_EQ(call("POST", "/auth/register/email",
                   {{"name", "Mallory"}, {"email", other}, {"password", "stranger1"}})
                  .status,
              201);
    // Twenty-three hours in, the waiting registration still holds the address. A second
    // registration is answered 201, yet its password does not sign in.
    now = now.addSecs(23 * 3600);
    EXPECT_EQ(
        call("POST", "/auth/register/email", {{"name", "Olga"}, {"email", other}, {"password", "owner-pw1"}})
            .status,
        201);
    EXPECT_EQ(call("POST", "/auth/login/email", {{"email", other}, {"password", "owner-pw1"}}).status, 401)
        << "within the day it waits for its code, with its own password";
    // 3601 more seconds make 23·3600 + 3601 = 86401 s, one second past a day. The first
    // registration has lapsed, so the same request now registers Olga.
    now = now.addSecs(3601);
    ASSERT_EQ(
        call("POST", "/auth/register/email", {{"name", "Olga"}, {"email", other}, {"password", "owner-pw1"}})
            .status,
        201);
    ASSERT_EQ(
        call("POST", "/auth/verify-otp", {{"email", other}, {"otp", service->lastCodeFor(other)}}).status,
        200);
    EXPECT_EQ(call("POST", "/auth/login/email", {{"email", other}, {"password", "owner-pw1"}}).status, 200);
    // The first registrant's password signs in to nothing.
    EXPECT_EQ(call("POST", "/auth/login/email", {{"email", other}, {"password", "stranger1"}}).status, 401);
}

TEST_F(AccountServiceTest, TheBrowserSignInChecksTheVerifierAndTheReturnAddress)
{
    // These locals shadow the fixture's static members with the same values, so the exchange below
    // matches what the page was given.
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
    // The state carries markup. The page is still answered 200 but must not contain it raw.
    page.query.addQueryItem("state", "<script>x</script>");
    const auto shown = service->handle(page);
    EXPECT_EQ(shown.status, 200);
    EXPECT_FALSE(shown.body.contains("<script>x"));

    // The owner of the address asks for a code and types it from the outbox.
    signedUp(QStringLiteral("g@example.com"));
    // A minute after signedUp sent its confirmation code, so the page may send another.
    now = now.addSecs(60);
    EXPECT_EQ(standIn({{"decision", "code"}, {"email", "g@example.com"}}).status, 200);
    const auto chosen = standIn(
        {{"decision", "allow"}, {"email", "g@example.com"}, {"otp", service->lastCodeFor("g@example.com")}});
    ASSERT_EQ(chosen.status, 302);
    // The redirect target is read from the reply's first header, and its port must be the one in
    // redirect.
    const QUrl back(QString::fromUtf8(chosen.headers.value(0).second));
    EXPECT_EQ(back.port(), 53111);
    const QString code = QUrlQuery(back).queryItemValue("code");
    ASSERT_FALSE(code.isEmpty());

    auto exchange = [&](const QString &c, const QString &r, const QString &v) {
        return call("POST", "/auth/google/desktop",
                    {{"auth_code", c}, {"redirect_uri", r}, {"code_verifier", v}});
    };
    // A wrong verifier and then a different loopback port are each refused with 400. Neither
    // spends the code, since the right pair then succeeds; after that success the same code is
    // refused.
    EXPECT_EQ(exchange(code, redirect, verifier + "x").status, 400);
    EXPECT_EQ(exchange(code, QStringLiteral("http://localhost:1"), verifier).status, 400);
    const auto signedIn = exchange(code, redirect, verifier);
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_EQ(object(signedIn).value("user").toObject().value("email"), "g@example.com");
    EXPECT_EQ(exchange(code, redirect, verifier).status, 400); // used once

    // Only loopback addresses may receive a code.
    page.query.removeAllQueryItems("redirect_uri");
    // A return address that is not loopback is refused on the page itself, before any sign-in.
    page.query.addQueryItem("redirect_uri", "http://evil.example.org:80");
    EXPECT_EQ(service->handle(page).status, 400);
}

TEST_F(AccountServiceTest, TheStandInSignsInOnlyWithTheAccountsPasswordOrACodeFromTheOutbox)
{
    const QString alice = QStringLiteral("alice@example.com");
    signedUp(alice, QStringLiteral("alice-pw"));

    const auto page = standInPage();
    EXPECT_EQ(page.status, 200);
    // The page says in its own text what it is.
    EXPECT_TRUE(page.body.contains("local stand-in") && page.body.contains("This page is not Google"));

    // Another local user types her address into the page: nothing short of her proof gets a code.
    EXPECT_EQ(standIn({{"decision", "code"}, {"email", alice}}).status, 200);
    const QString sent = service->lastCodeFor(alice);
    // Chooses a guess that surely differs from the code actually sent.
    const QString guessed = sent == "123456" ? QStringLiteral("654321") : QStringLiteral("123456");
    const struct
    {
        const char *attempt;
        QList<QPair<QString, QString>> typed;
        int status;
        const char *shown;
    } attacks[] = {
        {"the address alone",
         {{"decision", "allow"}, {"email", alice}, {"name", "Mallory"}},
         400,
         "Type the account's password, or ask for a code"},
        {"a wrong password",
         {{"decision", "allow"}, {"email", alice}, {"password", "alice-pw2"}},
         401,
         "Invalid email or password"},
        {"a guessed code", {{"decision", "allow"}, {"email", alice}, {"otp", guessed}}, 400, "Invalid OTP"},
    };
    for (const auto &attack : attacks) {
        const auto reply = standIn(attack.typed);
        EXPECT_EQ(reply.status, attack.status) << attack.attempt;
        EXPECT_TRUE(grantOf(reply).isEmpty()) << attack.attempt;
        EXPECT_TRUE(reply.body.contains(attack.shown)) << attack.attempt << ' ' << reply.body.constData();
    }

    // She gets in with either proof.
    const auto byPassword =
        exchange(grantOf(standIn({{"decision", "allow"}, {"email", alice}, {"password", "alice-pw"}})));
    ASSERT_EQ(byPassword.status, 200);
    EXPECT_EQ(object(byPassword).value("user").toObject().value("email"), alice);
    const auto byCode = exchange(grantOf(standIn({{"decision", "allow"}, {"email", alice}, {"otp", sent}})));
    ASSERT_EQ(byCode.status, 200);
    // A browser sign-in by code reports the account's e-mail method.
    EXPECT_EQ(object(byCode).value("user").toObject().value("auth_method"), "email");
}

TEST_F(AccountServiceTest, TheStandInPagesEchoNothingUnescaped)
{
    const QString markup = QStringLiteral("\"><script>alert(1)</script>");
    // The markup is padded with 'a' up to 43 characters, the length challenge() produces.
    const QString challengeWithMarkup = markup + QString(43 - markup.size(), QLatin1Char('a'));
    // Each entry shows one page with the markup in a single field. The typed address reaches a
    // page through a post that has no password.
    const struct
    {
        const char *field;
        std::function<AccountService::Reply()> show;
    } pages[] = {
        {"state",
         [&] {
             return standInPage({{"state", markup}});
         }},
        {"redirect_uri",
         [&] {
             return standInPage({{"redirect_uri", redirect + "/" + markup}});
         }},
        {"code_challenge",
         [&] {
             return standInPage({{"code_challenge", challengeWithMarkup}});
         }},
        {"typed e-mail",
         [&] {
             return standIn({{"decision", "allow"}, {"email", "x" + markup + "@example.com"}});
         }},
    };
    for (const auto &page : pages) {
        const auto reply = page.show();
        // Every page is UTF-8 HTML with no "<script" anywhere. The markup must still appear in
        // escaped form, so the field was shown rather than dropped.
        EXPECT_EQ(reply.contentType, "text/html; charset=utf-8") << page.field;
        EXPECT_FALSE(reply.body.contains("<script")) << page.field;
        EXPECT_TRUE(reply.body.contains("&quot;&gt;&lt;script&gt;")) << page.field << " is shown, escaped";
    }
}

TEST_F(AccountServiceTest, ARegistrationWaitingForItsCodeKeepsNoPasswordFromAStranger)
{
    const struct
    {
        const char *kind;
        QString contact;
    } cases[] = {{"email", QStringLiteral("victim@example.com")}, {"phone", QStringLiteral("01711111111")}};
    // The same steps run once for an e-mail address and once for a phone number, with the routes
    // built from c.kind.
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.kind);
        const QByteArray registerPath = "/auth/register/" + QByteArray(c.kind);
        const QByteArray loginPath = "/auth/login/" + QByteArray(c.kind);
        auto login = [&](const char *password) {
            return call("POST", loginPath.constData(), {{key, c.contact}, {"password", password}});
        };
        // A stranger registers the victim's contact first; the victim's own registration is answered
        // as any is, changes nothing, and the contact is told how to take it over.
        ASSERT_EQ(call("POST", registerPath.constData(),
                       {{"name", "Mallory"}, {key, c.contact}, {"password", "stranger1"}})
                      .status,
                  201);
        // A minute between the two registrations, since the second one also sends the contact a
        // message.
        now = now.addSecs(60);
        const auto second = call("POST", registerPath.constData(),
                                 {{"name", "Victim"}, {key, c.contact}, {"password", "owner-pw1"}});
        EXPECT_EQ(second.status, 201) << c.kind;
        EXPECT_EQ(service->outbox().last().purpose, "registration notice");
        // The notice tells the contact to reset the password.
        EXPECT_TRUE(service->outbox().last().text.contains("reset the password"))
            << service->outbox().last().text.toStdString();
        EXPECT_EQ(login("owner-pw1").status, 401) << "the second password was not kept";

        // The victim takes the contact over by resetting the password with the code sent to it (once
        // the contact may be sent more).
        now = now.addSecs(300);
        // Five minutes on, a reset code may be sent to the contact.
        ASSERT_EQ(call("POST", "/auth/password/forgot", {{key, c.contact}}).status, 200);
        const auto proven = call("POST", "/auth/password/verify-otp",
                                 {{key, c.contact}, {"otp", service->lastCodeFor(c.contact)}});
        ASSERT_EQ(proven.status, 200);
        // The reset uses the reset_token returned for the verified code.
        ASSERT_EQ(call("POST", "/auth/password/reset",
                       {{"reset_token", object(proven).value("reset_token")},
                        {"new_password", "owner-pw1"},
                        {"confirm_password", "owner-pw1"}})
                      .status,
                  200);
        // A minute after the reset's code, so the refused sign-in below may send its own code,
        // which is then typed.
        now = now.addSecs(60);
        EXPECT_EQ(login("owner-pw1").status, 403) << "still to be verified, with a new code";
        ASSERT_EQ(
            call("POST", "/auth/verify-otp", {{key, c.contact}, {"otp", service->lastCodeFor(c.contact)}})
                .status,
            200);
        // Now the victim's password works and the first registrant's does not.
        EXPECT_EQ(login("owner-pw1").status, 200) << c.kind;
        EXPECT_EQ(login("stranger1").status, 401) << c.kind;
    }
}

TEST_F(AccountServiceTest, TheStandInNeitherTrustsNorSendsCodesForAnUnconfirmedRegistration)
{
    const QString victim = QStringLiteral("victim@example.com");
    ASSERT_EQ(call("POST", "/auth/register/email",
                   {{"name", "Mallory"}, {"email", victim}, {"password", "stranger1"}})
                  .status,
              201);
    // The stranger's password does not confirm the address at the stand-in...
    const auto byPassword = standIn({{"decision", "allow"}, {"email", victim}, {"password", "stranger1"}});
    // The password of a registration still waiting for its code gets 403 at the page, and no
    // grant.
    EXPECT_EQ(byPassword.status, 403);
    EXPECT_TRUE(grantOf(byPassword).isEmpty());

    // ...and the address nobody has proven gets no code there, though the page reads alike: its owner
    // takes it over with a password reset.
    now = now.addSecs(60);
    // Records the outbox size, so the page's code request can be shown to add nothing.
    const qsizetype sent = service->outbox().size();
    const auto asked = standIn({{"decision", "code"}, {"email", victim}});
    EXPECT_EQ(asked.status, 200);
    // The reply text speaks of a code in the outbox, though none was added.
    EXPECT_TRUE(asked.body.contains("a code for it is in the service's outbox"));
    EXPECT_EQ(service->outbox().size(), sent);
}

TEST_F(AccountServiceTest, AStrangerKeepsTheOwnerFromAWorkingCodeForAFewMinutesAtMost)
{
    const QString email = QStringLiteral("h@example.com");
    signedUp(email); // its first code
    auto forgot = [&] { return call("POST", "/auth/password/forgot", {{"email", email}}); };
    // Each guess reads the newest code again, so its wrong value always differs from the code in
    // use.
    auto guess = [&] {
        const QString wrong =
            service->lastCodeFor(email) == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
        return detail(call("POST", "/auth/password/verify-otp", {{"email", email}, {"otp", wrong}}));
    };
    auto ownerTypesTheNewestCode = [&] {
        return call("POST", "/auth/password/verify-otp",
                    {{"email", email}, {"otp", service->lastCodeFor(email)}})
            .status;
    };

    // A stranger asks for the owner's codes: one a minute per purpose, three in five minutes.
    EXPECT_EQ(forgot().status, 200);
    // The first reset code went out at the same instant as the confirmation, since it has another
    // purpose. This second reset code has the same purpose and must wait 60 s.
    EXPECT_EQ(detail(forgot()), "Please wait 60 seconds before requesting a new OTP");
    now = now.addSecs(45);
    // Forty-five seconds on, 60 − 45 = 15 s remain.
    EXPECT_EQ(detail(forgot()), "Please wait 15 seconds before requesting a new OTP");
    now = now.addSecs(15);
    EXPECT_EQ(forgot().status, 200);
    now = now.addSecs(60);
    // Three codes have gone out by now: the confirmation at 0 s and two resets at 0 s and 60 s. At
    // 120 s a fourth is refused, and the five-minute window that began at 0 s has 300 − 120 = 180
    // s, three minutes, left.
    EXPECT_EQ(detail(forgot()), "Too many OTP requests. Please try again in 3 minutes");
    // Every code the stranger had sent went to the owner, whose newest one works...
    EXPECT_EQ(ownerTypesTheNewestCode(), 200);
    // ...and a fresh one comes within minutes.
    now = now.addSecs(180);
    // At 300 s the first code has left the window.
    ASSERT_EQ(forgot().status, 200);

    // Wrong codes spend the code's tries.
    EXPECT_EQ(guess(), "Invalid OTP. 2 attempts left");
    EXPECT_EQ(guess(), "Invalid OTP. 1 attempt left");
    EXPECT_EQ(guess(), "Too many wrong attempts. Please request a new OTP");
    // The owner types the newest code after three wrong tries from the same peer, and it is
    // already locked.
    EXPECT_EQ(ownerTypesTheNewestCode(), 400);
    now = now.addSecs(60);
    ASSERT_EQ(forgot().status, 200);
    // A minute later, a fresh code with its own three tries is accepted.
    EXPECT_EQ(ownerTypesTheNewestCode(), 200) << "a fresh code has tries of its own";
}

// Another local user types wrong codes for the owner's address as fast as the service takes them,
// for thirteen minutes, while the owner asks for fresh codes and types them: every one of the owner's
// tries goes through. The stranger's own tries are bounded per code and per day, so that 95 guesses
// a day find a 6-digit code with a chance below 1 in 10,000.
TEST_F(AccountServiceTest, AStrangersWrongCodesNeverKeepTheOwnersRightCodeOut)
{
    const QString email = QStringLiteral("h@example.com");
    signedUp(email);
    const QByteArray owner = peer;
    const QByteArray stranger = "uid 2001";
    // Runs one request under another peer and then restores the owner's.
    auto as = [&](const QByteArray &who, const std::function<AccountService::Reply()> &send) {
        peer = who;
        const auto reply = send();
        peer = owner;
        return reply;
    };
    auto guess = [&] {
        // The stranger posts one wrong code for the owner's address.
        return as(stranger, [&] {
            const QString wrong =
                service->lastCodeFor(email) == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
            return call("POST", "/auth/password/verify-otp", {{"email", email}, {"otp", wrong}});
        });
    };
    // Past the window of the registration's code, which counts towards the codes a contact is sent.
    now = now.addSecs(300);
    int ownerTries = 0;
    int accepted = 0;
    int strangerTries = 0;
    // minute takes 0, 2, …, 12: seven rounds, each moving now by 120 s, so the loop spans 14
    // minutes and stays within three codes per five minutes. In each round the stranger spends all
    // three tries on the fresh code before the owner types it, and every owner try must still be
    // accepted.
    for (int minute = 0; minute <= 13; minute += 2) {
        ASSERT_EQ(call("POST", "/auth/password/forgot", {{"email", email}}).status, 200);
        // Every try of the code the fixture allows.
        for (int i = 0; i < 3; ++i)
            strangerTries += guess().status == 400 ? 1 : 0;
        ++ownerTries;
        accepted += call("POST", "/auth/password/verify-otp",
                         {{"email", email}, {"otp", service->lastCodeFor(email)}})
                        .status == 200;
        now = now.addSecs(120);
    }
    std::printf("owner's tries accepted under a stranger's guessing: %d of %d (stranger: %d wrong codes)\n",
                accepted, ownerTries, strangerTries);
    EXPECT_EQ(accepted, ownerTries);
    // The owner's last code was spent, so the stranger's next guess finds no live code.
    EXPECT_EQ(detail(guess()), "Invalid or expired OTP") << "the owner's code was spent";

    // The stranger's budget for the day: after 95 wrong codes (of fresh codes, three tries each
    // here), every further try of theirs is refused until a day has passed; the owner's is not.
    const AccountService::Options limits;
    int budget = strangerTries;
    // Asks for a fresh code every 120 s and spends up to three stranger guesses on each. The inner
    // bound stops exactly at the budget, even partway through a code's tries.
    while (budget < limits.codeGuessesPerDay) {
        now = now.addSecs(120);
        ASSERT_EQ(call("POST", "/auth/password/forgot", {{"email", email}}).status, 200);
        for (int i = 0; i < 3 && budget < limits.codeGuessesPerDay; ++i)
            budget += guess().status == 400 ? 1 : 0;
    }
    EXPECT_EQ(budget, limits.codeGuessesPerDay);
    // Each guess can hit at most one of the 1,000,000 six-digit codes, so the budget divided by a
    // million bounds the chance of a hit in a day.
    EXPECT_LT(double(limits.codeGuessesPerDay) / 1'000'000, 1.0 / 10'000);
    now = now.addSecs(120);
    ASSERT_EQ(call("POST", "/auth/password/forgot", {{"email", email}}).status, 200);
    const auto refused = guess();
    // With the budget spent, the stranger's first guess at a fresh code is refused with 429, while
    // the owner's right code is still accepted.
    EXPECT_EQ(refused.status, 429);
    EXPECT_TRUE(detail(refused).startsWith("Too many wrong attempts. Please try again in"));
    EXPECT_EQ(
        call("POST", "/auth/password/verify-otp", {{"email", email}, {"otp", service->lastCodeFor(email)}})
            .status,
        200);
}

// Wrong passwords posted by another local user, to the stand-in page or to the sign-in call, lock
// that user out, never the owner's right password.
TEST_F(AccountServiceTest, AStrangersWrongPasswordsNeverKeepTheOwnersRightPasswordOut)
{
    const QString email = QStringLiteral("o@example.com");
    signedUp(email, QStringLiteral("right-pw"));
    const AccountService::Options limits;
    const QByteArray owner = peer;
    // Under the stranger's peer, the page's wrong passwords reach the per-account limit. After
    // that the right password from that peer is refused with 429 at the sign-in call as well.
    peer = "uid 2001";
    for (int i = 0; i < limits.signInFailuresPerAccount; ++i)
        EXPECT_EQ(standIn({{"decision", "allow"}, {"email", email}, {"password", "guess"}}).status, 401);
    EXPECT_EQ(call("POST", "/auth/login/email", {{"email", email}, {"password", "right-pw"}}).status, 429);
    // Back under the owner's peer, both the sign-in call and the page accept the right password.
    peer = owner;
    EXPECT_EQ(call("POST", "/auth/login/email", {{"email", email}, {"password", "right-pw"}}).status, 200);
    EXPECT_FALSE(
        grantOf(standIn({{"decision", "allow"}, {"email", email}, {"password", "right-pw"}})).isEmpty());
}

// An account holder asks for a contact change code to an address whose registration waits for its
// code: nothing is sent, the new user's resend gives their own code again, and it signs them in to
// their own account, not the holder's. A code sent for a change before the address was registered
// does not confirm the registration either.
TEST_F(AccountServiceTest, AContactChangeCodeNeverSteersAPendingRegistration)
{
    const QString holder = signedUp(QStringLiteral("holder@example.com"));
    auto registration = [&](const QString &address, const char *name) {
        return call("POST", "/auth/register/email",
                    {{"name", name}, {"email", address}, {"password", "newbie-pw"}})
            .status;
    };
    const QString address = QStringLiteral("new@example.com");
    ASSERT_EQ(registration(address, "Nila"), 201);
    // Nila's own code, from her registration.
    const QString own = service->lastCodeFor(address);
    // The holder's change request is answered like any other. Yet the newest code for the address
    // is still Nila's own, so none was sent.
    const auto asked = call("POST", "/auth/send-update-otp", {{"email", address}}, holder);
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(object(asked).value("message"), "OTP sent for verification") << "answered as any address";
    EXPECT_EQ(service->lastCodeFor(address), own) << "no contact change code went to the address";

    now = now.addSecs(60);
    // A minute after her registration, the resend gives Nila a new code. Confirming it signs in
    // her account and leaves the holder's profile as it was.
    ASSERT_EQ(call("POST", "/auth/resend-otp", {{"email", address}}).status, 200);
    const QString resent = service->lastCodeFor(address);
    const auto confirmed = call("POST", "/auth/verify-otp", {{"email", address}, {"otp", resent}});
    ASSERT_EQ(confirmed.status, 200) << confirmed.body.constData();
    EXPECT_EQ(object(confirmed).value("user").toObject().value("name"), "Nila");
    EXPECT_EQ(object(confirmed).value("user").toObject().value("email"), address);
    EXPECT_EQ(object(call("GET", "/auth/profile", {}, holder)).value("email"), "holder@example.com");

    const QString later = QStringLiteral("later@example.com");
    // The holder's change code is sent to an address no account holds yet. Lata's registration
    // then sends a code of its own.
    ASSERT_EQ(call("POST", "/auth/send-update-otp", {{"email", later}}, holder).status, 200);
    const QString holderCode = service->lastCodeFor(later);
    ASSERT_FALSE(holderCode.isEmpty());
    ASSERT_EQ(registration(later, "Lata"), 201);
    const QString lataCode = service->lastCodeFor(later);
    // Codes are random and could match by chance, so the holder's code is only checked for refusal
    // when the two differ.
    if (holderCode != lataCode) {
        EXPECT_EQ(call("POST", "/auth/verify-otp", {{"email", later}, {"otp", holderCode}}).status, 400);
    }
    const auto lata = call("POST", "/auth/verify-otp", {{"email", later}, {"otp", lataCode}});
    ASSERT_EQ(lata.status, 200);
    EXPECT_EQ(object(lata).value("user").toObject().value("name"), "Lata");
}

// A web page in the user's browser posts the stand-in's form (its Origin is its own, or "null"), or a
// program posts it without the page's one-time token: each is refused. Codes for three thousand
// made-up addresses, which the page once sent at 54 a second, put nothing in the outbox.
TEST_F(AccountServiceTest, TheStandInTakesOnlyItsOwnPagesPostsAndSendsNoCodeToAMadeUpAddress)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AccountService::Options stored = options();
    // The outbox is also written to a file, so its size can be printed after the flood of
    // requests.
    stored.outboxPath = folder.filePath("outbox.txt");
    service = std::make_unique<AccountService>(stored);
    const QString alice = QStringLiteral("alice@example.com");
    signedUp(alice, QStringLiteral("alice-pw"));
    const qsizetype sent = service->outbox().size();

    // Builds the page's form with Alice's right password, with a fixed Host. Only the Origin and
    // the form token vary, so any refusal comes from those two.
    auto post = [&](const QByteArray &origin, const QString &token) {
        QUrlQuery form;
        form.addQueryItem("form_token", token);
        form.addQueryItem("redirect_uri", redirect);
        form.addQueryItem("code_challenge", challenge());
        form.addQueryItem("decision", "allow");
        form.addQueryItem("email", alice);
        form.addQueryItem("password", "alice-pw");
        AccountService::Request request;
        request.method = "POST";
        request.path = QStringLiteral("/o/oauth2/v2/auth");
        request.body = form.toString(QUrl::FullyEncoded).toUtf8();
        request.contentType = "application/x-www-form-urlencoded";
        request.host = "127.0.0.1:8765";
        request.origin = origin;
        request.peer = peer;
        return service->handle(request);
    };
    const QByteArray own = "http://127.0.0.1:8765";
    // Four forged posts, each with the right password: a foreign Origin, "null", none at all, or
    // the right Origin with the made-up token "x".
    const struct
    {
        const char *sender;
        QByteArray origin;
        bool token;
    } forged[] = {
        {"a page of another site", "http://evil.example", true},
        {"a page that sends no referrer", "null", true},
        {"a request without an Origin", "", true},
        {"the right Origin without the page's token", own, false},
    };
    for (const auto &attempt : forged) {
        // The first three carry a real token from a fresh page, so their refusal comes from the
        // Origin alone.
        const auto reply =
            post(attempt.origin, attempt.token ? formTokenOf(standInPage()) : QStringLiteral("x"));
        EXPECT_EQ(reply.status, 403) << attempt.sender;
        EXPECT_TRUE(grantOf(reply).isEmpty()) << attempt.sender;
    }
    const QString token = formTokenOf(standInPage());
    // The same token posted twice: the first post gets a grant, the second gets 403.
    EXPECT_FALSE(grantOf(post(own, token)).isEmpty()) << "the page's own post";
    EXPECT_EQ(post(own, token).status, 403) << "its token is spent";

    // 3000 code requests for addresses without accounts, all at one instant, each answered 200.
    // The outbox count must stay at its earlier size.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(standIn({{"decision", "code"}, {"email", QStringLiteral("made-up-%1@example.com").arg(i)}})
                      .status,
                  200);
    const qint64 outboxBytes = QFileInfo(stored.outboxPath).size();
    std::printf("outbox after 3000 code posts for made-up addresses: %lld bytes, %lld messages added\n",
                static_cast<long long>(outboxBytes), static_cast<long long>(service->outbox().size() - sent));
    EXPECT_EQ(service->outbox().size(), sent);
}

// However many codes are sent, the outbox file and the one before it stay within twice the bound, and
// only the service's user may read them.
TEST_F(AccountServiceTest, TheOutboxIsBoundedAndPrivate)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AccountService::Options stored = options();
    stored.outboxPath = folder.filePath("outbox.txt");
    // Bounds of 2048 bytes per file and ten messages kept in memory.
    stored.outboxFileBytes = 2048;
    stored.outboxMessagesKept = 10;
    service = std::make_unique<AccountService>(stored);
    // With the mask at zero, nothing narrows the mode the service gives the file. The permission
    // check below therefore shows the service's own choice; the old mask is restored after the
    // loop.
    const mode_t previous = ::umask(0);
    // Sixty registrations, one code each, are more than 2048 bytes hold, so the file is rotated to
    // ".1".
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(
            call(
                "POST", "/auth/register/email",
                {{"name", "N"}, {"email", QStringLiteral("n%1@example.com").arg(i)}, {"password", "secret1"}})
                .status,
            201);
    ::umask(previous);
    const QFileInfo file(stored.outboxPath);
    const QFileInfo earlier(stored.outboxPath + ".1");
    ASSERT_TRUE(earlier.exists());
    // The file and its predecessor together stay within twice the bound, plus 200 bytes each.
    EXPECT_LE(file.size() + earlier.size(), 2 * stored.outboxFileBytes + 2 * 200);
    // Keeps the user, group and other bits (0x0777) and expects only read and write for the user.
    EXPECT_EQ(file.permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Only the newest ten messages are kept in memory, and the code for the sixtieth address is
    // among them.
    EXPECT_EQ(service->outbox().size(), 10);
    EXPECT_EQ(service->lastCodeFor("n59@example.com").size(), 6);
}

TEST_F(AccountServiceTest, ASignInOfAnUnconfirmedAccountSendsNoMoreThanTheResendIntervalAllows)
{
    const QString email = QStringLiteral("k@example.com");
    ASSERT_EQ(call("POST", "/auth/register/email", {{"name", "K"}, {"email", email}, {"password", "secret1"}})
                  .status,
              201);
    const QString first = service->lastCodeFor(email);
    // Three sign-ins at the instant of registration are each refused with 403 and the same detail.
    // The registration's code is under a minute old, so none of them sends a new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto refused = call("POST", "/auth/login/email", {{"email", email}, {"password", "secret1"}});
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(detail(refused), "Email not verified. OTP sent to your email");
    }
    EXPECT_EQ(service->outbox().size(), 1) << "the code sent moments ago is still the one to type";
    // A resend is refused too, and the first code still confirms the account.
    EXPECT_EQ(detail(call("POST", "/auth/resend-otp", {{"email", email}})),
              "Please wait 60 seconds before requesting a new OTP");
    EXPECT_EQ(call("POST", "/auth/verify-otp", {{"email", email}, {"otp", first}}).status, 200);
}

TEST_F(AccountServiceTest, WrongPasswordsLockTheirAccountAndNoOther)
{
    const AccountService::Options limits;
    const QString email = QStringLiteral("i@example.com");
    signedUp(email, QStringLiteral("right-pw"));
    auto login = [&](const QString &address, const QString &password) {
        return call("POST", "/auth/login/email", {{"email", address}, {"password", password}});
    };
    // The lock message names the default window in whole minutes.
    const QString lockText =
        QStringLiteral("Too many failed sign-in attempts. Please try again in %1 minutes")
            .arg(limits.signInWindowSeconds / 60);

    // Twenty wrong sign-ins for made-up addresses, as any local program or web page can send them:
    // every client of the service has the same address, the owner's app too.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(login(QStringLiteral("nobody%1@example.com").arg(i), QStringLiteral("guess")).status, 401);
    EXPECT_EQ(login(email, QStringLiteral("right-pw")).status, 200) << "the owner is not locked out";

    // Wrong passwords for the account lock it for a while, by e-mail or phone alike.
    for (int i = 0; i < limits.signInFailuresPerAccount; ++i)
        EXPECT_EQ(login(email, QStringLiteral("guess-%1").arg(i)).status, 401);
    const auto locked = login(email, QStringLiteral("right-pw"));
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(detail(locked), lockText);
    // A made-up address is locked alike, so that the lock tells nothing.
    for (int i = 0; i < limits.signInFailuresPerAccount; ++i)
        EXPECT_EQ(login(QStringLiteral("nobody@example.com"), QStringLiteral("guess")).status, 401);
    EXPECT_EQ(detail(login(QStringLiteral("nobody@example.com"), QStringLiteral("guess"))), lockText);
    // After a full window, the right password works again.
    now = now.addSecs(limits.signInWindowSeconds);
    EXPECT_EQ(login(email, QStringLiteral("right-pw")).status, 200) << "after a pause";
}

TEST_F(AccountServiceTest, WhatAWebPageCanSendInTheAppsNameIsRefused)
{
    const QString email = QStringLiteral("p@example.com");
    signedUp(email, QStringLiteral("right-pw"));
    const quint16 port = service->listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QByteArray own = "127.0.0.1:" + QByteArray::number(port);
    // Builds a sign-in with a wrong password and the given type, Origin and Host. The peer is left
    // at its default.
    auto send = [&](const QByteArray &contentType, const QByteArray &origin, const QByteArray &host) {
        AccountService::Request request{"POST",      QStringLiteral("/auth/login/email"),
                                        {},          {},
                                        contentType, R"({"email":"p@example.com","password":"guess"})",
                                        host,        origin};
        return service->handle(request);
    };
    const struct
    {
        const char *attempt;
        QByteArray contentType;
        QByteArray origin;
        QByteArray host;
        int status;
    } forged[] = {
        {"a text/plain body", "text/plain", {}, own, 415},
        {"a form", "application/x-www-form-urlencoded", {}, own, 415},
        {"a body without a type", {}, {}, own, 415},
        {"another site's page", "application/json", "http://evil.example", own, 403},
        {"a page without an origin of its own", "application/json", "null", own, 403},
        {"a name made to resolve here",
         "application/json",
         {},
         "evil.example:" + QByteArray::number(port),
         421},
        {"another port", "application/json", {}, "127.0.0.1:1", 421},
    };
    for (const auto &f : forged)
        EXPECT_EQ(send(f.contentType, f.origin, f.host).status, f.status) << f.attempt;
    // None of them reached the sign-in, or they would have locked it.
    const auto owner = call("POST", "/auth/login/email", {{"email", email}, {"password", "right-pw"}});
    EXPECT_EQ(owner.status, 200) << owner.body.constData();

    // What the app sends passes, at any spelling of the service's address; so does its own page's.
    const QByteArray port6 = QByteArray::number(port);
    for (const QByteArray &host : {own, "localhost:" + port6, "LocalHost:" + port6, "[::1]:" + port6})
        EXPECT_EQ(send("application/json; charset=utf-8", {}, host).status, 401) << host.constData();
    // An Origin equal to the service's own address passes as well.
    EXPECT_EQ(send("application/json", "http://" + own, own).status, 401);
}

TEST_F(AccountServiceTest, AKnownAndAnUnknownAddressCostTheSameAndAreAnsweredAlike)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AccountService::Options stored = options();
    // The database is kept in a file, so the service can be replaced with other options over the
    // same accounts.
    stored.databasePath = folder.filePath("accounts.sqlite");
    service = std::make_unique<AccountService>(stored);
    const QString known = QStringLiteral("known@example.com");
    const QString pending = QStringLiteral("pending@example.com");
    const QString unknown = QStringLiteral("unknown@example.com");
    signedUp(known);
    // A registration still waiting for its code.
    ASSERT_EQ(
        call("POST", "/auth/register/email", {{"name", "P"}, {"email", pending}, {"password", "secret1"}})
            .status,
        201);

    // The time goes into hashing: with no room for one, a sign-in for any address says so.
    AccountService::Options busy = stored;
    // A hash queue of zero leaves no room to hash a password.
    busy.hashQueue = 0;
    // The old service is destroyed before the new one opens the file, so two services are never
    // open over one database.
    service.reset();
    service = std::make_unique<AccountService>(busy);
    // Known, waiting and unknown addresses all get 503, at both the sign-in call and the page. The
    // answer therefore tells nothing about the address.
    for (const QString &address : {known, pending, unknown}) {
        EXPECT_EQ(call("POST", "/auth/login/email", {{"email", address}, {"password", "guess-1"}}).status,
                  503)
            << address.toStdString();
        EXPECT_EQ(standIn({{"decision", "allow"}, {"email", address}, {"password", "guess-1"}}).status, 503)
            << address.toStdString();
    }

    service.reset();
    service = std::make_unique<AccountService>(stored);
    // An hour later, so the codes sent earlier limit none of the requests below.
    now = now.addSecs(3600);
    // Sends the request for the unknown address first and then for known, expecting the same
    // status and detail. It returns the unknown address's reply; the loop covers known only.
    auto sameFor = [&](const std::function<AccountService::Reply(const QString &)> &send, const char *what) {
        const auto first = send(unknown);
        for (const QString &address : {known}) {
            const auto other = send(address);
            EXPECT_EQ(other.status, first.status) << what << ' ' << address.toStdString();
            EXPECT_EQ(detail(other), detail(first)) << what << ' ' << address.toStdString();
        }
        return first;
    };
    const auto wrongPassword = sameFor(
        [&](const QString &a) {
            return call("POST", "/auth/login/email", {{"email", a}, {"password", "guess-2"}});
        },
        "a wrong password");
    EXPECT_EQ(detail(wrongPassword), "Invalid email or password");
    const auto reset = sameFor(
        [&](const QString &a) {
            return call("POST", "/auth/password/forgot", {{"email", a}});
        },
        "a reset");
    EXPECT_EQ(reset.status, 200);
    EXPECT_EQ(object(reset).value("message"), "OTP sent to your email");
    // The unknown address is told a code was sent, yet no code reaches the outbox for it.
    EXPECT_TRUE(service->lastCodeFor(unknown).isEmpty())
        << "nothing is sent to an address without an account";
    // A second reset at the same instant must be answered alike for both addresses, though only
    // the known one was sent a code.
    sameFor(
        [&](const QString &a) {
            return call("POST", "/auth/password/forgot", {{"email", a}});
        },
        "a second reset at once");
    sameFor(
        [&](const QString &a) {
            // "000000x" has seven characters, which is not a valid code form.
            return call("POST", "/auth/password/verify-otp", {{"email", a}, {"otp", "000000x"}});
        },
        "a wrong code");
    sameFor([&](const QString &a) { return call("POST", "/auth/resend-otp", {{"email", a}}); }, "a resend");
    const QString signedIn =
        object(call("POST", "/auth/login/email", {{"email", known}, {"password", "secret1"}}))
            .value("access_token")
            .toString();
    // A change code asked for each of the three addresses is answered 200 with the same message.
    for (const QString &address : {known, pending, unknown}) {
        const auto change = call("POST", "/auth/send-update-otp", {{"email", address}}, signedIn);
        EXPECT_EQ(change.status, 200) << address.toStdString();
        EXPECT_EQ(object(change).value("message"), "OTP sent for verification") << address.toStdString();
    }

    // The stand-in's code page reads alike for every address; only a confirmed one gets a code.
    now = now.addSecs(300);
    // Records the outbox size, so exactly one message can be expected below.
    const qsizetype before = service->outbox().size();
    QList<QByteArray> pages;
    for (const QString &address : {known, pending, unknown}) {
        const auto page = standIn({{"decision", "code"}, {"email", address}});
        EXPECT_EQ(page.status, 200) << address.toStdString();
        // Each page is compared after removing the typed address and every value="..." attribute,
        // where the form token and echoed fields differ. What remains must be identical across the
        // three pages.
        pages << QString::fromUtf8(page.body)
                     .remove(address)
                     .remove(QRegularExpression("value=\"[^\"]*\""))
                     .toUtf8();
    }
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_EQ(pages[0], pages[2]);
    // Only the confirmed address gets a message.
    ASSERT_EQ(service->outbox().size(), before + 1);
    EXPECT_EQ(service->outbox().constLast().to, known);

    // A registration reads alike for an address with an account, one waiting for its code and a
    // new one.
    now = now.addSecs(300);
    const QString fresh = QStringLiteral("fresh@example.com");
    // Registration is answered 201 with the same message for an existing account, a waiting one
    // and a new one.
    for (const QString &address : {known, pending, fresh}) {
        const auto registration = call("POST", "/auth/register/email",
                                       {{"name", "R"}, {"email", address}, {"password", "secret7"}});
        EXPECT_EQ(registration.status, 201) << address.toStdString();
        EXPECT_EQ(object(registration).value("message"), "OTP sent to your email") << address.toStdString();
    }
}

// Whoever holds a signed-in token (a stolen one, say) guesses the current password through a
// password change: each wrong one counts as a wrong sign-in does.
TEST_F(AccountServiceTest, WrongCurrentPasswordsOfAChangeAreCountedAsWrongSignIns)
{
    const AccountService::Options limits;
    const QString email = QStringLiteral("q@example.com");
    const QString token = signedUp(email, QStringLiteral("right-pw"));
    auto change = [&](const QString &current) {
        return call(
            "POST", "/auth/password/change",
            {{"current_password", current}, {"new_password", "new-pw1"}, {"confirm_password", "new-pw1"}},
            token);
    };
    // Each wrong current password is answered 400 with its own text, not 401, yet it is counted.
    // After the limit, both the change with the right password and the sign-in get 429.
    for (int i = 0; i < limits.signInFailuresPerAccount; ++i) {
        const auto wrong = change(QStringLiteral("guess-%1").arg(i));
        EXPECT_EQ(wrong.status, 400);
        EXPECT_EQ(detail(wrong), "Current password is incorrect");
    }
    EXPECT_EQ(change(QStringLiteral("right-pw")).status, 429);
    EXPECT_EQ(call("POST", "/auth/login/email", {{"email", email}, {"password", "right-pw"}}).status, 429);
}

TEST_F(AccountServiceTest, TokensLapseUnusedAndAPasswordChangeEndsTheOtherSignIns)
{
    const AccountService::Options limits;
    const QString first = signedUp(QStringLiteral("j@example.com"));
    // Each call renews the token; a lifetime without one ends it.
    for (int use = 0; use < 2; ++use) {
        // Two uses, each one second short of a lifetime L. The token survives 2·(L−1) s, which is
        // longer than L, so each use renewed it.
        now = now.addSecs(limits.tokenLifetimeSeconds - 1);
        EXPECT_EQ(call("GET", "/auth/profile", {}, first).status, 200) << use;
    }
    // A full lifetime with no use ends the token.
    now = now.addSecs(limits.tokenLifetimeSeconds);
    const auto lapsed = call("GET", "/auth/profile", {}, first);
    EXPECT_EQ(lapsed.status, 401);
    EXPECT_EQ(detail(lapsed), "Invalid or expired token");

    auto login = [&](const char *password) {
        return call("POST", "/auth/login/email", {{"email", "j@example.com"}, {"password", password}});
    };
    // Two sign-ins give two separate tokens for one account.
    const QString laptop = object(login("secret1")).value("access_token").toString();
    const QString desktop = object(login("secret1")).value("access_token").toString();
    ASSERT_EQ(
        call("POST", "/auth/password/change",
             {{"current_password", "secret1"}, {"new_password", "secret2"}, {"confirm_password", "secret2"}},
             laptop)
            .status,
        200);
    // The change made through laptop keeps that token alive and ends desktop's.
    EXPECT_EQ(call("GET", "/auth/profile", {}, laptop).status, 200) << "the sign-in that changed it stays";
    EXPECT_EQ(call("GET", "/auth/profile", {}, desktop).status, 401) << "every other one ends";
    // The old password is refused and the new one works.
    EXPECT_EQ(login("secret1").status, 401);
    EXPECT_EQ(login("secret2").status, 200);
}

TEST_F(AccountServiceTest, TheWholeContractRoundTripsOverHttp)
{
    ASSERT_NE(service->listen(QHostAddress::LocalHost, 0), 0);
    // Saves the base-URL environment variable, points WebCall at this service's base URL, and
    // restores the saved value at the end.
    const QByteArray previous = qgetenv("TOLVEN_API_BASE_URL");
    qputenv("TOLVEN_API_BASE_URL", service->baseUrl().toUtf8());
    struct Answer
    {
        int status;
        QByteArray body;
        QJsonObject object;
    };
    // Builds a WebRequest, waits for its answer and requires the Answered outcome, meaning a reply
    // rather than a transport failure. It then keeps status, body and parsed object.
    auto send = [&](const char *method, const char *path, const QJsonObject &body = {},
                    const QString &token = {}) {
        WebRequest request;
        request.method = method;
        request.path = QString::fromLatin1(path);
        if (!token.isEmpty())
            request.token = token;
        if (!body.isEmpty())
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // waitFor blocks this test until the call's task finishes, and the service answering in
        // this thread is reached through the socket.
        const WebAnswer answer = QCoro::waitFor(WebCall::send(request));
        EXPECT_EQ(answer.outcome, WebAnswer::Outcome::Answered) << path;
        return Answer{answer.status, answer.body, QJsonDocument::fromJson(answer.body).object()};
    };
    auto token = [](const Answer &answer) { return answer.object.value("access_token").toString(); };
    const QString email = QStringLiteral("rina@example.com");
    const QString phone = QStringLiteral("01712345678");

    const Answer version = send("GET", "/auth/app/version");
    EXPECT_EQ(version.status, 200);
    // The version reply has all four fields the app reads.
    for (const char *key : {"latest_version", "download_url", "force_update", "release_notes"})
        EXPECT_TRUE(version.object.contains(QLatin1String(key))) << key;

    // Register, verify, sign in, profile.
    const Answer registered =
        send("POST", "/auth/register/email", {{"name", "Rina"}, {"email", email}, {"password", "secret1"}});
    EXPECT_EQ(registered.status, 201);
    EXPECT_EQ(registered.object.value("message"), "OTP sent to your email");
    const Answer verified =
        send("POST", "/auth/verify-otp", {{"email", email}, {"otp", service->lastCodeFor(email)}});
    ASSERT_EQ(verified.status, 200);
    EXPECT_EQ(verified.object.value("token_type"), "bearer");
    EXPECT_EQ(verified.object.value("user").toObject().value("email_verified"), true);
    const QString first = token(verified);
    const Answer signedIn = send("POST", "/auth/login/email", {{"email", email}, {"password", "secret1"}});
    ASSERT_EQ(signedIn.status, 200);
    const QString second = token(signedIn);
    EXPECT_EQ(send("GET", "/auth/profile", {}, second).object.value("email"), email);
    EXPECT_EQ(send("PUT", "/auth/profile/update", {{"name", "Rina Akter"}}, second).object.value("name"),
              "Rina Akter");
    // The account is already confirmed, so there is nothing to send a code for.
    EXPECT_EQ(send("POST", "/auth/send-verification-otp", {}, second).status, 400); // nothing left to verify

    // A phone number added through its code, then signed in with.
    EXPECT_EQ(send("POST", "/auth/send-update-otp", {{"phone", phone}}, second).status, 200);
    // A minute after the change request's code, so the resend may send another one, which is then
    // typed.
    now = now.addSecs(60);
    EXPECT_EQ(send("POST", "/auth/resend-otp", {{"phone", phone}}).status, 200);
    const Answer phoneProven =
        send("POST", "/auth/verify-otp", {{"phone", phone}, {"otp", service->lastCodeFor(phone)}});
    ASSERT_EQ(phoneProven.status, 200);
    // The token from the phone's confirmation makes the update that marks the phone as verified.
    const Answer withPhone = send("PUT", "/auth/profile/update", {{"phone", phone}}, token(phoneProven));
    EXPECT_EQ(withPhone.object.value("phone_verified"), true);
    // The password signs in by phone as well.
    EXPECT_EQ(send("POST", "/auth/login/phone", {{"phone", phone}, {"password", "secret1"}}).status, 200);

    // Password flows: a change ends the other sign-ins, a reset all of them.
    EXPECT_EQ(
        send("POST", "/auth/password/change",
             {{"current_password", "secret1"}, {"new_password", "secret2"}, {"confirm_password", "secret2"}},
             second)
            .status,
        200);
    // The change ended the first token and kept the second, which made the change.
    EXPECT_EQ(send("GET", "/auth/profile", {}, first).status, 401);
    EXPECT_EQ(send("GET", "/auth/profile", {}, second).status, 200);
    EXPECT_EQ(send("POST", "/auth/password/forgot", {{"email", email}}).object.value("message"),
              "OTP sent to your email");
    const Answer resetToken =
        send("POST", "/auth/password/verify-otp", {{"email", email}, {"otp", service->lastCodeFor(email)}});
    ASSERT_EQ(resetToken.status, 200);
    EXPECT_EQ(send("POST", "/auth/password/reset",
                   {{"reset_token", resetToken.object.value("reset_token")},
                    {"new_password", "secret3"},
                    {"confirm_password", "secret3"}})
                  .status,
              200);
    // The reset ends every sign-in, including the one that had made the change.
    EXPECT_EQ(send("GET", "/auth/profile", {}, second).status, 401);
    const Answer afterReset = send("POST", "/auth/login/email", {{"email", email}, {"password", "secret3"}});
    ASSERT_EQ(afterReset.status, 200);
    const QString current = token(afterReset);

    // Backup upload and download.
    const QJsonObject document{{"backup_type", "complete_database"},
                               {"data", QJsonObject{{"transactions", QJsonArray()}}}};
    const Answer uploaded = send("POST", "/backup/upload", document, current);
    ASSERT_EQ(uploaded.status, 200);
    EXPECT_EQ(uploaded.object.value("message"), "Backup uploaded successfully");
    EXPECT_EQ(send("GET", "/backup/status", {}, current).object.value("has_backup"), true);
    const Answer downloaded = send("GET", "/backup/download", {}, current);
    EXPECT_EQ(downloaded.status, 200);
    // The downloaded JSON equals the uploaded object.
    EXPECT_EQ(downloaded.object, document);

    // A browser sign-in of the confirmed account, which has a password already.
    now = now.addSecs(60);
    // The browser sign-in runs through handle() directly; only the token exchange goes over HTTP.
    EXPECT_EQ(standIn({{"decision", "code"}, {"email", email}}).status, 200);
    const QString grant =
        grantOf(standIn({{"decision", "allow"}, {"email", email}, {"otp", service->lastCodeFor(email)}}));
    const Answer browser =
        send("POST", "/auth/google/desktop",
             {{"auth_code", grant}, {"redirect_uri", redirect}, {"code_verifier", verifier}});
    ASSERT_EQ(browser.status, 200);
    EXPECT_EQ(browser.object.value("user").toObject().value("email"), email);
    const Answer set = send("POST", "/auth/password/set",
                            {{"new_password", "gita-pw"}, {"confirm_password", "gita-pw"}}, token(browser));
    // The account already has a password, so setting one is refused.
    EXPECT_EQ(set.status, 400);
    EXPECT_EQ(set.object.value("detail"), "A password is already set. Use change password");
    // After the deletion, the browser token is refused.
    EXPECT_EQ(send("DELETE", "/auth/account/delete", {}, token(browser)).status, 200);
    EXPECT_EQ(send("GET", "/auth/profile", {}, token(browser)).status, 401);
    qputenv("TOLVEN_API_BASE_URL", previous);
}

TEST(AccountServiceHttpTest, StartedOnPortZeroItAnswersOverHttp)
{
    // Default options apart from the printed outbox. Listening on port 0 picks a free port.
    AccountService::Options options;
    options.printOutbox = false;
    AccountService service(options);
    const quint16 port = service.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QByteArray previous = qgetenv("TOLVEN_API_BASE_URL");
    qputenv("TOLVEN_API_BASE_URL", service.baseUrl().toUtf8());
    WebRequest request;
    // Only the path is set, so the request uses WebRequest's default method.
    request.path = QStringLiteral("/auth/app/version");
    const WebAnswer answer = QCoro::waitFor(WebCall::send(request));
    qputenv("TOLVEN_API_BASE_URL", previous);
    // answered(200) holds only for a reply that came back with status 200.
    ASSERT_TRUE(answer.answered(200));
    const QJsonObject version = QJsonDocument::fromJson(answer.body).object();
    for (const char *key : {"latest_version", "download_url", "force_update", "release_notes"})
        EXPECT_TRUE(version.contains(QLatin1String(key))) << key;
}

// The app's client reads no answer before it has sent its whole request. The refusal of an upload
// that is too large comes at once, and would reach it only as a reset connection, were the rest of
// the body not read (and dropped) first.
TEST(AccountServiceHttpTest, TheRefusalOfATooLargeUploadReachesAClientThatSendsItAll)
{
    AccountService::Options options;
    options.printOutbox = false;
    options.passwordIterations = 1000;
    // A limit of 1 MiB on request bodies.
    options.maxBodyBytes = 1024 * 1024;
    AccountService service(options);
    ASSERT_NE(service.listen(QHostAddress::LocalHost, 0), 0);
    const QByteArray previous = qgetenv("TOLVEN_API_BASE_URL");
    qputenv("TOLVEN_API_BASE_URL", service.baseUrl().toUtf8());
    // Setup goes through handle() directly; only the upload travels over HTTP.
    const auto post = [&](const char *path, const QJsonObject &body) {
        return service.handle({"POST",
                               QString::fromLatin1(path),
                               {},
                               {},
                               "application/json",
                               QJsonDocument(body).toJson(QJsonDocument::Compact)});
    };
    post("/auth/register/email", {{"name", "A"}, {"email", "a@example.com"}, {"password", "secret1"}});
    const auto verified =
        post("/auth/verify-otp", {{"email", "a@example.com"}, {"otp", service.lastCodeFor("a@example.com")}});
    WebRequest upload;
    upload.method = "POST";
    upload.path = QStringLiteral("/backup/upload");
    upload.token = QJsonDocument::fromJson(verified.body).object().value("access_token").toString();
    // Far more than the sockets between the two hold.
    auto document = std::make_shared<QBuffer>();
    // 32 MiB of 'x' inside a JSON string, thirty-two times the limit.
    document->setData(R"({"data":")" + QByteArray(32 * 1024 * 1024, 'x') + "\"}");
    document->open(QIODevice::ReadOnly);
    // The body is streamed from a device rather than held in the request.
    upload.bodyDevice = document;
    // As long as the transfer takes: on a loaded machine an instrumented build moves these
    // megabytes through one event loop slowly, and the refusal is what is waited for.
    upload.deadlineMs = 0;
    const WebAnswer answer = QCoro::waitFor(WebCall::send(upload));
    qputenv("TOLVEN_API_BASE_URL", previous);
    EXPECT_EQ(answer.outcome, WebAnswer::Outcome::Answered) << answer.errorText.toStdString();
    // 413 arrives as an answer, with max_bytes equal to the configured limit.
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(QJsonDocument::fromJson(answer.body).object().value("max_bytes").toInteger(), 1024 * 1024);
}

} // namespace
