/*
 * Tests WebCall::send by running each WebRequest to the end with QCoro::waitFor and checking the
 * WebAnswer's outcome, status, body and error text. Most tests talk to a LocalAccountService,
 * which keeps every request it receives and replies with the status and JSON set for a method and
 * path. Other tests point the service address, through a scoped BaseAddress, at servers that
 * trickle, break off or are not there. One test also watches the shared ServiceSignIn for tokens
 * that the service refused.
 */
#include "core/service_sign_in.h"
#include "core/web_call.h"
#include "shell/home_fixture.h"
#include "support/cut_off_server.h"
#include "support/local_account_service.h"
#include "support/trickle_server.h"

#include <QBuffer>
#include <QCoroTask>
#include <QTcpServer>

namespace {

WebAnswer call(WebRequest request)
{
    // Spins the event loop until the coroutine ends, so each test reads a finished answer.
    return QCoro::waitFor(WebCall::send(std::move(request)));
}

// The method is left at its default, which the GET answers in these tests rely on.
WebRequest to(const QString &path, const std::optional<QString> &token = std::nullopt)
{
    WebRequest request;
    request.path = path;
    request.token = token;
    return request;
}

// Points the web service address at `url` while it lives.
class BaseAddress
{
public:
    // Keeps the earlier value so the destructor can put it back when the scope ends.
    explicit BaseAddress(const QUrl &url) : m_previous(qgetenv("TOLVEN_API_BASE_URL"))
    {
        qputenv("TOLVEN_API_BASE_URL", url.toString().toUtf8());
    }
    ~BaseAddress() { qputenv("TOLVEN_API_BASE_URL", m_previous); }

private:
    QByteArray m_previous;
};

TEST(WebCallTest, SendsMethodPathHeadersAndBodyAndHandsBackAnyStatus)
{
    LocalAccountService server;
    server.answer("PUT", "/auth/profile/update", 422, {{"detail", "bad"}});

    WebRequest request;
    request.method = "PUT";
    request.path = QStringLiteral("/auth/profile/update");
    request.token = QStringLiteral("tok-1");
    request.body = QByteArray(R"({"name":"Rina"})");
    // The answer for the path and method set above is returned whatever its status; a 422 is still
    // Answered.
    const WebAnswer answer = call(request);

    EXPECT_EQ(answer.outcome, WebAnswer::Outcome::Answered);
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, R"({"detail":"bad"})");
    // answered(200) needs both an answer and that exact status.
    EXPECT_FALSE(answer.answered(200));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &seen = server.requests().first();
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.path, "/auth/profile/update");
    EXPECT_EQ(seen.authorization, "Bearer tok-1");
    EXPECT_EQ(seen.contentType, "application/json");
    EXPECT_EQ(seen.body, R"({"name":"Rina"})");
}

// A body too large to hold goes from its device, byte for byte.
TEST(WebCallTest, ABodyFromADeviceIsSentWhole)
{
    LocalAccountService server;
    server.answer("POST", "/backup/upload", 200, {{"file_size", 1}});
    QByteArray text;
    // Roughly 1.5 MB of records with a non-ASCII title, so byte counts differ from character
    // counts.
    for (int i = 0; i < 50'000; ++i)
        text += "{\"id\":" + QByteArray::number(i) + ",\"title\":\"চা\"},";
    // Shared ownership lets the request and the call both hold the device; it is opened for
    // reading before it is handed over.
    auto device = std::make_shared<QBuffer>();
    device->setData(text);
    device->open(QIODevice::ReadOnly);
    WebRequest request = to(QStringLiteral("/backup/upload"), QStringLiteral("tok-1"));
    request.method = "POST";
    request.bodyDevice = device;
    EXPECT_TRUE(call(std::move(request)).answered(200));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().body, text);
}

// The service no longer takes a token it answers 401: the first such answer of each token is
// announced, whichever call met it; a 401 to a call without a token (a wrong password) is not.
TEST(WebCallTest, A401ToACallWithATokenEndsThatSignInOnce)
{
    LocalAccountService server;
    server.answer("GET", "/backup/status", 401, {{"detail", "Invalid or expired token"}});
    server.answer("POST", "/auth/login/email", 401, {{"detail", "Invalid email or password"}});
    server.answer("GET", "/auth/profile", 200, {{"id", 1}});
    int ended = 0;
    // The connection is kept so that it can be cut at the end, because the singleton outlives the
    // local counter captured by the lambda.
    const QMetaObject::Connection counting =
        QObject::connect(&ServiceSignIn::instance(), &ServiceSignIn::ended, [&] { ++ended; });

    // Neither a 200 with a token nor a 401 to a call without a token may count as an ended
    // sign-in.
    call(to(QStringLiteral("/auth/profile"), QStringLiteral("tok-live")));
    WebRequest login = to(QStringLiteral("/auth/login/email"));
    login.method = "POST";
    call(login);
    EXPECT_EQ(ended, 0);

    // The refusals are kept for the whole run, so a repeated test takes a token never refused yet.
    static int repeat = 0;
    const QString refused = QStringLiteral("tok-ended-%1").arg(++repeat);
    call(to(QStringLiteral("/backup/status"), refused));
    // The second 401 for the same token must not be announced again, so ended stays at 1.
    call(to(QStringLiteral("/backup/status"), refused));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(ServiceSignIn::instance().isRefused(refused));
    EXPECT_FALSE(ServiceSignIn::instance().isRefused(QStringLiteral("tok-live")));
    // An empty token never counts as refused.
    EXPECT_FALSE(ServiceSignIn::instance().isRefused(QString()));
    QObject::disconnect(counting);
}

TEST(WebCallTest, WithoutTokenOrContentTypeTheHeadersAreLeftOut)
{
    LocalAccountService server;
    server.answer("GET", "/backup/status", 200, {{"has_backup", false}});
    WebRequest request;
    request.path = QStringLiteral("/backup/status");
    // Without a token and with jsonContentType off, neither header may be sent at all.
    request.jsonContentType = false;
    EXPECT_TRUE(call(request).answered(200));
    const auto &seen = server.requests().first();
    EXPECT_FALSE(seen.hasAuthorization);
    EXPECT_FALSE(seen.hasContentType);
    EXPECT_TRUE(seen.body.isEmpty());
}

TEST(WebCallTest, TheDeadlineCoversTheWholeAnswerNotJustSilence)
{
    // One byte every 50 ms never trips an inactivity timer; 40 bytes take two seconds.
    TrickleServer server(50, 40);
    BaseAddress base(server.baseUrl());
    WebRequest request;
    request.path = QStringLiteral("/backup/status");
    // 400 ms is far below the two seconds the whole answer takes, so only a deadline on the whole
    // answer can stop it.
    request.deadlineMs = 400;
    const WebAnswer answer = call(request);
    EXPECT_EQ(answer.outcome, WebAnswer::Outcome::TimedOut);
    EXPECT_EQ(answer.errorText, WebCall::timedOutText);
    EXPECT_TRUE(answer.body.isEmpty());
}

TEST(WebCallTest, AnAnswerThatFinishesInTimeIsKept)
{
    // The answer ends well within the default deadline, which this request leaves unset.
    TrickleServer server(5, 4, 3);
    BaseAddress base(server.baseUrl());
    WebRequest request;
    request.path = QStringLiteral("/x");
    const WebAnswer answer = call(request);
    EXPECT_TRUE(answer.answered(200));
    EXPECT_EQ(answer.body, QByteArray(12, ' '));
}

TEST(WebCallTest, AnswersOverTheCapAreDropped)
{
    const struct
    {
        const char *name;
        bool announceLength;
    } cases[] = {{"announced length", true}, {"streamed until close", false}};
    for (const auto &c : cases) {
        // The cap must hold whether the server announces its length up front or streams until it
        // closes, and no part of an oversized answer may be kept.
        TrickleServer server(1, 20, 1024, c.announceLength);
        BaseAddress base(server.baseUrl());
        WebRequest request;
        request.path = QStringLiteral("/backup/download");
        // The cap is 8 KiB for this request.
        request.maxAnswerBytes = 8 * 1024;
        const WebAnswer answer = call(request);
        EXPECT_EQ(answer.outcome, WebAnswer::Outcome::TooLarge) << c.name;
        EXPECT_TRUE(answer.body.isEmpty()) << c.name;
    }
}

TEST(WebCallTest, AnAnswerThatBreaksOffAfterItsStatusLineIsAFailedCall)
{
    // Repeated: Qt tells such an end as an error only some of the time.
    for (int round = 0; round < 3; ++round) {
        for (const auto drop : {CutOffServer::Drop::Close, CutOffServer::Drop::Reset}) {
            const char *name = drop == CutOffServer::Drop::Close ? "closed" : "reset";
            CutOffServer server(CutOffServer::Framing::Length, drop);
            BaseAddress base(server.baseUrl());
            WebRequest request;
            request.method = "POST";
            request.path = QStringLiteral("/backup/upload");
            request.body = QByteArray(R"({"data":{}})");
            const WebAnswer answer = call(request);
            // One answer shows that the request reached the server and was not sent again.
            EXPECT_EQ(server.answers(), 1) << name;
            EXPECT_EQ(answer.outcome, WebAnswer::Outcome::NetworkError) << name;
            EXPECT_FALSE(answer.answered(200)) << name;
            EXPECT_EQ(answer.errorText, WebCall::cutOffText) << name;
            EXPECT_TRUE(answer.body.isEmpty()) << name;
        }
    }
}

TEST(WebCallTest, NoServerAndForbiddenAddressesAreFailuresWithoutStatus)
{
    // Binding a free port and closing it gives a port where a connection is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    {
        BaseAddress base(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
        const WebAnswer answer = call(to(QStringLiteral("/auth/profile")));
        EXPECT_EQ(answer.outcome, WebAnswer::Outcome::NetworkError);
        // Status 0 marks that no HTTP answer came back.
        EXPECT_EQ(answer.status, 0);
        EXPECT_FALSE(answer.errorText.isEmpty());
    }
    {
        LocalAccountService server;
        // An address outside the allowed ones must be refused before any request goes out, so the
        // live local service records nothing.
        BaseAddress base(QUrl(QStringLiteral("http://example.org")));
        const WebAnswer answer = call(to(QStringLiteral("/auth/profile"), QStringLiteral("t")));
        EXPECT_EQ(answer.outcome, WebAnswer::Outcome::NotAllowed);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST(WebCallTest, TheConsoleShowsMethodPathAndStatusButNoSecrets)
{
    LocalAccountService server;
    server.answer("POST", "/auth/login/email", 401, {{"detail", "secret-detail"}});
    // Collects the log lines written while it is in scope.
    LogCapture log;
    WebRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/login/email");
    request.token = QStringLiteral("tok-secret");
    request.body = QByteArray(R"({"email":"a@b.c","password":"hunter22"})");
    call(request);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("POST /auth/login/email 401")));
    // Neither the token, the email, the password nor the server's detail may appear in any log
    // line.
    for (const QString &line : log.lines())
        for (const char *secret : {"tok-secret", "hunter22", "a@b.c", "secret-detail"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
}

} // namespace
