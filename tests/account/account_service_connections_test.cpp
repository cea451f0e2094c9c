// The account service's own HTTP front, as raw connections reach it from any local program or web
// page: oversized, half-sent and many requests at once, and password hashing that holds no other call.

#include "account_service.h"
#include "support/wait_until.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One connection to the service; what it answers is collected as it comes.
class Connection
{
public:
    explicit Connection(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_answer += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { m_socket.write(m_unsent); });
        // Not waited for: the service, on this thread, accepts it once the test waits for an answer.
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void send(const QByteArray &bytes)
    {
        if (m_socket.state() == QAbstractSocket::ConnectedState)
            m_socket.write(bytes);
        else
            m_unsent += bytes;
    }

    bool closed() const { return m_closed; }
    bool answered() const { return m_answer.contains("\r\n\r\n"); }
    // Whether the whole answer has come, as long as its Content-Length says: the service need not
    // close the connection to end it.
    bool complete() const
    {
        if (!answered())
            return false;
        const QByteArray head = m_answer.left(m_answer.indexOf("\r\n\r\n")).toLower();
        const qsizetype at = head.indexOf("\r\ncontent-length:");
        return at >= 0 && body().size() >= head.mid(at + 17).split('\r').constFirst().trimmed().toLongLong();
    }
    // The answer's status, once it has come; 0 before.
    int status() const { return answered() ? m_answer.mid(9, 3).toInt() : 0; }
    QByteArray body() const { return m_answer.mid(m_answer.indexOf("\r\n\r\n") + 4); }

private:
    QTcpSocket m_socket;
    QByteArray m_unsent;
    QByteArray m_answer;
    bool m_closed = false;
};

QByteArray requestBytes(quint16 port, const QByteArray &method, const QByteArray &path,
                        const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extraHeaders + "\r\n" + body;
}

QByteArray bearer(const QString &token)
{
    return "Authorization: Bearer " + token.toUtf8() + "\r\n";
}

// A backup document of `size` bytes: one JSON object, most of it one string of `fill`.
QByteArray backupDocument(qsizetype size, char fill = 'x')
{
    const QByteArray start = R"({"backup_type":"complete_database","data":")";
    return start + QByteArray(size - start.size() - 2, fill) + "\"}";
}

class AccountServiceConnectionsTest : public ::testing::Test
{
protected:
    // The bound of a wait on calls that hash passwords at full cost: a round of them takes seconds
    // under the sanitizers on a busy machine.
    static constexpr qint64 kHashingBoundMs = 180'000;

    void start(const std::function<void(AccountService::Options &)> &adjust = {})
    {
        AccountService::Options options;
        options.printOutbox = false;
        options.passwordIterations = 1000;
        if (adjust)
            adjust(options);
        service = std::make_unique<AccountService>(options);
        port = service->listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
    }

    // The bound of a call that carries a backup of tens of MiB: under ThreadSanitizer beside a busy
    // machine's other work one took more than five minutes.
    static constexpr qint64 kLargeBodyBoundMs = 900'000;

    // Sends one request on a connection of its own and waits for its answer, as long as any wait of
    // the tests may take (a round trip beside a megabyte being dropped took over 15 s in a sanitizer
    // build beside a busy machine's other work); a large body takes a longer bound.
    int statusOf(const QByteArray &bytes, QByteArray *body = nullptr, qint64 boundMs = 60'000)
    {
        Connection connection(port);
        connection.send(bytes);
        EXPECT_TRUE(waitUntil([&] { return connection.complete(); }, boundMs));
        if (body)
            *body = connection.body();
        return connection.status();
    }

    QString signedInToken(const QByteArray &email = "rina@example.com")
    {
        EXPECT_EQ(
            statusOf(requestBytes(port, "POST", "/auth/register/email",
                                  R"({"name":"Rina","email":")" + email + R"(","password":"secret1"})")),
            201);
        QByteArray answer;
        EXPECT_EQ(statusOf(requestBytes(port, "POST", "/auth/verify-otp",
                                        R"({"email":")" + email + R"(","otp":")" +
                                            service->lastCodeFor(QString::fromUtf8(email)).toUtf8() + "\"}"),
                           &answer),
                  200);
        return QJsonDocument::fromJson(answer).object().value("access_token").toString();
    }

    // The account's stored backup, or what the service answered instead.
    QByteArray downloaded(const QString &token)
    {
        QByteArray body;
        const int status = statusOf(requestBytes(port, "GET", "/backup/download", {}, bearer(token)), &body,
                                    kLargeBodyBoundMs);
        return status == 200 ? body : "status " + QByteArray::number(status) + ": " + body;
    }

    std::unique_ptr<AccountService> service;
    quint16 port = 0;
};

TEST_F(AccountServiceConnectionsTest, AnOversizedRequestIsRefusedByItsAnnouncedLengthBeforeItIsRead)
{
    start();
    const QByteArray huge = QByteArray::number(300 * 1024 * 1024);
    const QByteArray megabyte = QByteArray::number(1024 * 1024);
    const struct
    {
        const char *request;
        QByteArray head;
        int status;
    } cases[] = {
        {"300 MB to a made-up path",
         "POST /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + huge + "\r\n\r\n", 413},
        {"1 MB to a call of the contract",
         "POST /auth/login/email HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + megabyte + "\r\n\r\n",
         413},
        {"a body of unannounced length",
         "POST /auth/login/email HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"a head without end", "GET /" + QByteArray(20 * 1024, 'a'), 431},
    };
    for (const auto &c : cases) {
        // Only the head is sent: the answer comes without the body.
        QByteArray body;
        EXPECT_EQ(statusOf(c.head, &body), c.status) << c.request;
        EXPECT_TRUE(body.contains("detail")) << c.request;
    }
}

// Whose upload it is and whether it may be stored is settled on its head, before a byte of its body
// is read: the answer comes while the body has not been sent.
TEST_F(AccountServiceConnectionsTest, AnUploadIsAnsweredOnItsHeadBeforeItsBodyIsRead)
{
    start([](AccountService::Options &options) { options.maxBodyBytes = 64 * 1024; });
    const QString token = signedInToken();
    const auto head = [&](qint64 length, const QByteArray &headers) {
        return "POST /backup/upload HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
               "\r\nContent-Length: " + QByteArray::number(length) + "\r\n" + headers + "\r\n";
    };
    const QByteArray json = "Content-Type: application/json\r\n";
    const struct
    {
        const char *upload;
        QByteArray head;
        int status;
    } cases[] = {
        {"without a token", head(1000, json), 401},
        {"with a made-up token", head(1000, json + bearer(QStringLiteral("made-up"))), 401},
        {"from a web page", head(1000, json + bearer(token) + "Origin: http://evil.example\r\n"), 403},
        {"as a form a page may send", head(1000, "Content-Type: text/plain\r\n" + bearer(token)), 415},
        {"larger than the service takes", head(300LL * 1024 * 1024, json + bearer(token)), 413},
    };
    for (const auto &c : cases) {
        Connection connection(port);
        connection.send(c.head);
        ASSERT_TRUE(waitUntil([&] { return connection.answered(); })) << c.upload;
        EXPECT_EQ(connection.status(), c.status) << c.upload;
        EXPECT_TRUE(connection.body().contains("detail")) << c.upload;
    }

    // A client sends its whole request before it reads the answer: the refusal waits for it.
    QByteArray refusal;
    EXPECT_EQ(statusOf(requestBytes(port, "POST", "/backup/upload", backupDocument(65 * 1024), bearer(token)),
                       &refusal),
              413);
    EXPECT_EQ(QJsonDocument::fromJson(refusal).object().value("max_bytes").toInteger(), 64 * 1024);
    EXPECT_EQ(statusOf(requestBytes(port, "POST", "/backup/upload", "[1,2,3]", bearer(token))), 400);
    EXPECT_TRUE(downloaded(token).startsWith("status 404")) << "nothing refused was stored";
}

// A client reads no answer before it has sent its whole request: the rest of a refused upload's body
// is read and dropped as it comes, up to a budget, and only then does the service close its side. One
// announced longer than the budget is not read: the refusal goes out and the service closes at once.
TEST_F(AccountServiceConnectionsTest, ARefusedUploadsBodyIsDroppedUpToABudgetBeforeTheServiceCloses)
{
    start([](AccountService::Options &options) {
        options.maxBodyBytes = 64 * 1024;
        options.refusedUploadDropBytes = 1024 * 1024;
    });
    const QString token = signedInToken();
    const struct
    {
        const char *upload;
        QByteArray headers;
        qint64 length;
        int status;
    } cases[] = {
        {"too large, within the budget", bearer(token), 512 * 1024, 413},
        {"too large, as long as the budget", bearer(token), 1024 * 1024, 413},
        {"without a token, as long as the budget", {}, 1024 * 1024, 401},
        {"too large, beyond the budget", bearer(token), 1024 * 1024 + 1, 413},
    };
    for (const auto &c : cases) {
        Connection connection(port);
        connection.send("POST /backup/upload HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                        "\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(c.length) + "\r\n" + c.headers + "\r\n");
        ASSERT_TRUE(waitUntil([&] { return connection.complete(); })) << c.upload;
        EXPECT_EQ(connection.status(), c.status) << c.upload;
        if (c.length <= 1024 * 1024) {
            connection.send(QByteArray(c.length - 1, 'x'));
            // A round trip on another connection lets the service take what has come.
            EXPECT_EQ(statusOf(requestBytes(port, "GET", "/auth/app/version", {})), 200);
            EXPECT_FALSE(connection.closed()) << c.upload << ": closed before the last byte";
            connection.send("x");
        }
        EXPECT_TRUE(waitUntil([&] { return connection.closed(); })) << c.upload;
    }
}

// The large book's backup is more than twice the 64 MiB that the service once took.
TEST_F(AccountServiceConnectionsTest, AnUploadLargerThanTheEarlierLimitIsStoredAndComesBackWhole)
{
    QTemporaryDir folder;
    start([&](AccountService::Options &options) { options.backupFolder = folder.path(); });
    const QString token = signedInToken();
    const QByteArray document = backupDocument(65 * 1024 * 1024);
    QByteArray answer;
    ASSERT_EQ(statusOf(requestBytes(port, "POST", "/backup/upload", document, bearer(token)), &answer,
                       kLargeBodyBoundMs),
              200)
        << answer.constData();
    EXPECT_EQ(QJsonDocument::fromJson(answer).object().value("file_size").toInteger(), document.size());
    EXPECT_TRUE(downloaded(token) == document);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no part of an upload is left";
}

TEST_F(AccountServiceConnectionsTest, AnUploadThatStopsHalfWayIsCutAndLeavesNothing)
{
    QTemporaryDir folder;
    start([&](AccountService::Options &options) {
        options.backupFolder = folder.path();
        options.uploadIdleSeconds = 1;
    });
    const QString token = signedInToken();
    const QByteArray upload =
        requestBytes(port, "POST", "/backup/upload", backupDocument(256 * 1024), bearer(token));
    Connection stalled(port);
    stalled.send(upload.left(upload.size() / 2));
    ASSERT_TRUE(waitUntil([&] { return stalled.closed(); }));
    EXPECT_EQ(stalled.status(), 0);
    EXPECT_TRUE(downloaded(token).startsWith("status 404"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

TEST_F(AccountServiceConnectionsTest, UploadsOfTwoAccountsAtOnceAreBothStored)
{
    start();
    const QString rina = signedInToken("rina@example.com");
    const QString tuli = signedInToken("tuli@example.com");
    const QByteArray rinas = backupDocument(4 * 1024 * 1024, 'r');
    const QByteArray tulis = backupDocument(4 * 1024 * 1024, 't');
    const QByteArray first = requestBytes(port, "POST", "/backup/upload", rinas, bearer(rina));
    // Rina's upload is half way when Tuli's starts, and goes on after Tuli's has been stored.
    Connection slower(port);
    slower.send(first.left(first.size() / 2));
    Connection quicker(port);
    quicker.send(requestBytes(port, "POST", "/backup/upload", tulis, bearer(tuli)));
    ASSERT_TRUE(waitUntil([&] { return quicker.answered(); }, 60'000));
    EXPECT_EQ(quicker.status(), 200);
    EXPECT_FALSE(slower.closed());
    slower.send(first.mid(first.size() / 2));
    ASSERT_TRUE(waitUntil([&] { return slower.answered(); }, 60'000));
    EXPECT_EQ(slower.status(), 200);
    EXPECT_TRUE(downloaded(rina) == rinas);
    EXPECT_TRUE(downloaded(tuli) == tulis);
}

TEST_F(AccountServiceConnectionsTest, ARequestThatDoesNotArriveInTimeIsDropped)
{
    start([](AccountService::Options &options) { options.requestArrivalSeconds = 1; });
    Connection halfSent(port);
    halfSent.send("POST /auth/login/email HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 40\r\n\r\n{\"ema");
    Connection silent(port);
    EXPECT_TRUE(waitUntil([&] { return halfSent.closed() && silent.closed(); }));
    EXPECT_EQ(halfSent.status(), 0);
}

TEST_F(AccountServiceConnectionsTest, HalfSentConnectionsBeyondTheCapMakeRoomAndTheServiceStaysReachable)
{
    start([](AccountService::Options &options) {
        options.requestArrivalSeconds = 60;
        options.maxConnections = 20;
    });
    std::vector<std::unique_ptr<Connection>> halfSent;
    for (int i = 0; i < 100; ++i) {
        halfSent.push_back(std::make_unique<Connection>(port));
        halfSent.back()->send("GET /auth/app/vers");
    }
    // The oldest make room for the newer ones, long before their time is up.
    EXPECT_TRUE(waitUntil([&] {
        return std::count_if(halfSent.cbegin(), halfSent.cend(), [](const auto &c) { return c->closed(); }) >=
               80;
    }));
    EXPECT_EQ(statusOf(requestBytes(port, "GET", "/auth/app/version", {})), 200);
}

TEST_F(AccountServiceConnectionsTest, RegistrationsBeingHashedHoldNoOtherCall)
{
    start([](AccountService::Options &options) {
        // Slow enough that the forty take a while on two threads.
        options.passwordIterations = 30'000;
        options.hashQueue = 64;
    });
    std::vector<std::unique_ptr<Connection>> registrations;
    for (int i = 0; i < 40; ++i) {
        registrations.push_back(std::make_unique<Connection>(port));
        registrations.back()->send(
            requestBytes(port, "POST", "/auth/register/email",
                         QStringLiteral(R"({"name":"R","email":"r%1@example.com","password":"secret1"})")
                             .arg(i)
                             .toUtf8()));
    }
    auto registered = [&] {
        return std::count_if(registrations.cbegin(), registrations.cend(),
                             [](const auto &c) { return c->answered(); });
    };
    Connection version(port);
    version.send(requestBytes(port, "GET", "/auth/app/version", {}));
    ASSERT_TRUE(waitUntil([&] { return version.answered(); }));
    EXPECT_EQ(version.status(), 200);
    EXPECT_LT(registered(), 40) << "the version was answered while registrations were still hashed";

    ASSERT_TRUE(waitUntil([&] { return registered() == 40; }, kHashingBoundMs));
    for (const auto &registration : registrations)
        EXPECT_EQ(registration->status(), 201);
}

TEST_F(AccountServiceConnectionsTest, BeyondTheHashingQueueACallIsAnsweredBusyAtOnce)
{
    start([](AccountService::Options &options) {
        options.passwordIterations = 30'000;
        options.hashThreads = 1;
        options.hashQueue = 2;
    });
    std::vector<std::unique_ptr<Connection>> logins;
    for (int i = 0; i < 6; ++i) {
        logins.push_back(std::make_unique<Connection>(port));
        logins.back()->send(
            requestBytes(port, "POST", "/auth/register/email",
                         QStringLiteral(R"({"name":"N","email":"n%1@example.com","password":"secret1"})")
                             .arg(i)
                             .toUtf8()));
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(logins.cbegin(), logins.cend(), [](const auto &c) { return c->answered(); });
        },
        kHashingBoundMs));
    const auto busy =
        std::count_if(logins.cbegin(), logins.cend(), [](const auto &c) { return c->status() == 503; });
    EXPECT_EQ(busy, 4);
    for (const auto &login : logins)
        EXPECT_TRUE(login->status() == 201 || login->body().contains("The service is busy"))
            << login->status();
}

// A local program floods the service with sign-ins for made-up addresses while the owner signs in:
// those cost the time of a check but no hashing slot, so the owner is never answered busy.
TEST_F(AccountServiceConnectionsTest, MadeUpSignInsNeverKeepTheOwnersSignInBusy)
{
    start([](AccountService::Options &options) {
        options.passwordIterations = 30'000;
        options.hashThreads = 1;
        options.hashQueue = 2;
    });
    signedInToken();
    constexpr int rounds = 15;
    int accepted = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<Connection>> flood;
        for (int i = 0; i < 15; ++i) {
            flood.push_back(std::make_unique<Connection>(port));
            flood.back()->send(
                requestBytes(port, "POST", "/auth/login/email",
                             QStringLiteral(R"({"email":"x%1-%2@example.com","password":"guess"})")
                                 .arg(round)
                                 .arg(i)
                                 .toUtf8()));
        }
        Connection owner(port);
        owner.send(requestBytes(port, "POST", "/auth/login/email",
                                R"({"email":"rina@example.com","password":"secret1"})"));
        ASSERT_TRUE(waitUntil(
            [&] {
                return owner.answered() &&
                       std::all_of(flood.cbegin(), flood.cend(), [](const auto &c) { return c->answered(); });
            },
            kHashingBoundMs));
        accepted += owner.status() == 200 ? 1 : 0;
        for (const auto &made : flood)
            EXPECT_EQ(made->status(), 401);
    }
    std::printf("owner's sign-ins accepted under a flood of made-up ones: %d of %d\n", accepted, rounds);
    EXPECT_EQ(accepted, rounds);
}

TEST_F(AccountServiceConnectionsTest, APageOfAnotherNameResolvedToTheServiceIsRefused)
{
    start();
    const QByteArray body = R"({"email":"nobody@example.com","password":"guess"})";
    const QByteArray rebound =
        "POST /auth/login/email HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(port) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n\r\n" + body;
    EXPECT_EQ(statusOf(rebound), 421);
    EXPECT_EQ(
        statusOf(requestBytes(port, "POST", "/auth/login/email", body, "Origin: http://evil.example\r\n")),
        403);
    EXPECT_EQ(statusOf(requestBytes(port, "POST", "/auth/login/email", body)), 401);
}

} // namespace
