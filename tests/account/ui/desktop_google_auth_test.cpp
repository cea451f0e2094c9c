// The browser sign-in: PKCE, the loopback listener and the exchange, against the project's account
// service and its stand-in authorisation page, with the test playing the browser.

#include "account/account_fixture.h"
#include "account/auth_controller.h"
#include "account/desktop_google_auth.h"
#include "account/secure_storage.h"
#include "core/socket_owner.h"
#include "core/web_call.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Signs in at the stand-in chooser that `authorisation` names, as the given person, and gives the
// address the chooser sends the browser back to.
QUrl chooseAtStandIn(LocalAccountService &server, const QUrl &authorisation, const QString &email,
                     const QString &decision, const QString &stateOverride = QString())
{
    const QUrlQuery query(authorisation);
    auto value = [&](const char *key) {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    auto choose = [&](const QList<QPair<QString, QString>> &typed) {
        // The page is shown, and its form posted back from it with its one-time token.
        AccountService::Request page{"GET", authorisation.path(), QUrlQuery(authorisation), {}, {}, {}};
        static const QRegularExpression token(QStringLiteral("name=\"form_token\" value=\"([^\"]+)\""));
        QUrlQuery form;
        form.addQueryItem("form_token",
                          token.match(QString::fromUtf8(server.accounts().handle(page).body)).captured(1));
        for (const auto &[key, typedValue] : typed)
            form.addQueryItem(key, typedValue);
        form.addQueryItem("redirect_uri", value("redirect_uri"));
        form.addQueryItem("code_challenge", value("code_challenge"));
        form.addQueryItem("state", stateOverride.isEmpty() ? value("state") : stateOverride);
        const QByteArray host = authorisation.authority().toLatin1();
        AccountService::Request choice{"POST",
                                       authorisation.path(),
                                       {},
                                       {},
                                       "application/x-www-form-urlencoded",
                                       form.toString(QUrl::FullyEncoded).toUtf8(),
                                       host,
                                       "http://" + host};
        return server.accounts().handle(choice);
    };
    QList<QPair<QString, QString>> typed{{"email", email}};
    if (decision == QLatin1String("allow")) {
        // The address is proven with a code from the service's outbox; the user takes a minute
        // in the browser, so the service may send another at the next sign-in.
        server.advanceServiceClock(60);
        choose(typed + QList<QPair<QString, QString>>{{"decision", "code"}});
        typed.append({"otp", server.accounts().lastCodeFor(email)});
    }
    typed.append({"decision", decision});
    const auto reply = choose(typed);
    for (const auto &[name, headerValue] : reply.headers)
        if (name == "Location")
            return QUrl::fromEncoded(headerValue);
    return {};
}

// A GET that follows no redirect; the status and the Location header of the answer.
struct Visit
{
    int status = 0;
    QUrl location;
    QString page;
};

Visit visitOnce(QNetworkAccessManager &network, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    waitUntil([&] { return reply->isFinished(); });
    Visit visit{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QUrl::fromEncoded(reply->rawHeader("Location")), QString::fromUtf8(reply->readAll())};
    delete reply;
    return visit;
}

// The start address on the listener that the private page the browser was opened at forwards to.
QUrl forwardedTo(const QUrl &opened)
{
    QFile page(opened.toLocalFile());
    if (!page.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression refresh(QStringLiteral("content=\"0;url=([^\"]+)\""));
    return QUrl::fromEncoded(refresh.match(QString::fromLatin1(page.readAll())).captured(1).toLatin1());
}

// The status of one GET sent from a socket of its own, whose local port `connected` learns before
// the request goes out (so that an injected owner lookup can tell it apart).
int rawGet(const QUrl &url, const std::function<void(quint16)> &connected = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(url.port()));
    if (!socket.waitForConnected(5000))
        return 0;
    if (connected)
        connected(socket.localPort());
    socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
    });
    answer += socket.readAll();
    const QList<QByteArray> status = answer.left(answer.indexOf("\r\n")).split(' ');
    return status.size() >= 2 ? status[1].toInt() : 0;
}

// Plays the browser: opens the address it is given (the application's start address, which sends
// it on to the stand-in chooser), signs in there with a code from the outbox and follows its
// redirect to the application's listener, after the requests that `before` lists (an icon
// request, say, or a forged redirect).
class BrowserLauncher : public RecordingLauncher
{
public:
    explicit BrowserLauncher(LocalAccountService &server) : m_server(server) {}

    bool openUrl(const QUrl &opened) override
    {
        RecordingLauncher::openUrl(opened);
        const QFileInfo page(opened.toLocalFile());
        forwardingPermissions = page.permissions();
        forwardingOwner = page.ownerId();
        start = forwardedTo(opened);
        if (!answer || !follow)
            return answer;
        QNetworkRequest request(start);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *start = m_network.get(request);
        QObject::connect(start, &QNetworkReply::finished, start, [this, start] {
            statuses << start->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            start->deleteLater();
            const QUrl authorisation = QUrl::fromEncoded(start->rawHeader("Location"));
            if (authorisation.isValid())
                showChooser(authorisation);
        });
        return true;
    }

    bool follow = true;
    // The start address the page forwards to, the page's permissions and owner when it was opened.
    QUrl start;
    QFileDevice::Permissions forwardingPermissions;
    uint forwardingOwner = 0;
    QString decision = QStringLiteral("allow");
    QString stateOverride;
    QStringList before;
    int pageStatus = 0;
    QList<int> statuses;
    QStringList pages;

private:
    void showChooser(const QUrl &authorisation)
    {
        AccountService::Request page{"GET", authorisation.path(), QUrlQuery(authorisation), {}, {}, {}};
        pageStatus = m_server.accounts().handle(page).status;
        const QUrl redirect = chooseAtStandIn(m_server, authorisation, QStringLiteral("gina@example.com"),
                                              decision, stateOverride);
        QUrl listener = redirect;
        listener.setQuery(QString());
        listener.setPath(QStringLiteral("/"));
        QList<QUrl> visits;
        for (const QString &extra : before)
            visits << listener.resolved(QUrl(extra));
        visits << redirect;
        visit(visits);
    }

    // Each address in turn, the next once the previous has answered.
    void visit(QList<QUrl> urls)
    {
        if (urls.isEmpty())
            return;
        QNetworkReply *reply = m_network.get(QNetworkRequest(urls.takeFirst()));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, urls] {
            statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            pages << QString::fromUtf8(reply->readAll());
            reply->deleteLater();
            visit(urls);
        });
    }

    LocalAccountService &m_server;
    QNetworkAccessManager m_network;
};

class GoogleSignInTest : public SignInTest
{
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        Ports::setLauncher(&browser);
        // The stand-in signs in only confirmed accounts.
        registerAccount(server, QStringLiteral("gina@example.com"));
        registerAccount(server, QStringLiteral("mallory@example.com"));
    }
    void TearDown() override
    {
        DesktopGoogleAuth::setPeerOwner({});
        SignInTest::TearDown();
    }

    bool signIn()
    {
        auto task = auth->handleGoogleSignIn();
        return waitUntil([&] { return task.isReady(); });
    }

    BrowserLauncher browser{server};
};

TEST(PkceTest, TheVerifierIsRandomBase64UrlAndTheChallengeItsSha256)
{
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString first = DesktopGoogleAuth::generateCodeVerifier();
    EXPECT_TRUE(alphabet.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, DesktopGoogleAuth::generateCodeVerifier());
    const QString challenge = DesktopGoogleAuth::generateCodeChallenge(first);
    EXPECT_TRUE(alphabet.match(challenge).hasMatch());
    // Computed apart from the application (Python's hashlib and base64).
    EXPECT_EQ(DesktopGoogleAuth::generateCodeChallenge(
                  QStringLiteral("dBjftJeZ4CVP-mJ92K9AhmZLVRxSaatVcHOYJ4ES04I")),
              "Q9NQmUyiGNEvPhjHiyo6-8I2o09V6cqAikZw9GpUIsI");
    EXPECT_TRUE(DesktopGoogleAuth::sameSecret("abc", "abc"));
    EXPECT_FALSE(DesktopGoogleAuth::sameSecret("abc", "abd"));
    EXPECT_FALSE(DesktopGoogleAuth::sameSecret("abc", "abcd"));
    EXPECT_FALSE(DesktopGoogleAuth::sameSecret("", ""));
}

TEST(PkceTest, TheAuthorisationAddressEncodesEveryValue)
{
    const QUrl url =
        DesktopGoogleAuth::authorisationUrl(QUrl("https://accounts.example/o/oauth2/v2/auth"), "client one",
                                            "http://127.0.0.1:5000/callback", "CHALLENGE", "st&te");
    EXPECT_EQ(
        url.toEncoded(),
        "https://accounts.example/o/oauth2/v2/auth?client_id=client%20one&redirect_uri=http%3A%2F%2F127.0.0.1"
        "%3A5000%2Fcallback&response_type=code&scope=openid%20email%20profile&code_challenge=CHALLENGE"
        "&code_challenge_method=S256&state=st%26te&access_type=offline&prompt=select_account");
}

TEST_F(GoogleSignInTest, TheBrowserComesBackWithACodeAndTheAccountIsSignedIn)
{
    browser.before = {QStringLiteral("/favicon.ico")};
    ASSERT_TRUE(signIn());
    // The browser's command line, which every local user can read, names a page in the user's
    // runtime folder that only the user may read; it forwards to a one-time address on the listener
    // and is gone once the sign-in has ended.
    ASSERT_EQ(browser.urls.size(), 1);
    const QUrl opened = browser.urls.first();
    ASSERT_TRUE(opened.isLocalFile());
    EXPECT_EQ(QFileInfo(opened.toLocalFile()).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    EXPECT_EQ(browser.forwardingPermissions & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(browser.forwardingOwner, SocketOwner::currentUser());
    EXPECT_FALSE(QFileInfo::exists(opened.toLocalFile()));
    EXPECT_EQ(browser.start.scheme(), "http");
    EXPECT_EQ(browser.start.host(), "127.0.0.1");
    EXPECT_GT(browser.start.port(), 0);
    EXPECT_FALSE(browser.start.hasQuery());
    EXPECT_GE(browser.start.path().size(), 30);
    EXPECT_EQ(browser.pageStatus, 200);
    // The sign-in may end before the browser has read the page the redirect answered.
    ASSERT_TRUE(waitUntil([&] { return browser.statuses.size() == 3; }));
    // The start address sent the browser on; the icon request was ignored; the redirect got the
    // success page, which echoes nothing.
    EXPECT_EQ(browser.statuses, (QList<int>{302, 404, 200}));
    EXPECT_TRUE(browser.pages.last().contains("লগইন সফল হয়েছে"));

    EXPECT_EQ(notices.errors(), QStringList());
    // The notice names the account, so a sign-in to someone else's would show.
    EXPECT_EQ(notices.lastSuccess(), "Google Sign-In successful! (gina@example.com)");
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    EXPECT_TRUE(auth->isLoggedIn());
    EXPECT_FALSE(auth->isLoading());
    const auto exchange = server.requests().at(server.requests().size() - 2);
    EXPECT_EQ(exchange.path, "/auth/google/desktop");
    EXPECT_TRUE(exchange.body.startsWith("{\"auth_code\":\""));
    const QString redirect = QStringLiteral("http://127.0.0.1:%1/callback").arg(browser.start.port());
    EXPECT_TRUE(
        exchange.body.contains("\",\"redirect_uri\":\"" + redirect.toUtf8() + "\",\"code_verifier\":\""));
    // The restore check followed: no backup, so home.
    EXPECT_EQ(server.requests().last().path, "/backup/status");
    EXPECT_EQ(navigator.log.last(), "offAllNamed /");
}

// Another local user, or a web page, sends the listener redirects with a made-up state (a code, or
// an error to cancel the sign-in): each gets 404, and the user's own sign-in goes through.
TEST_F(GoogleSignInTest, ARedirectWithAnotherStateIsRefusedAndTheWaitGoesOn)
{
    browser.before = {QStringLiteral("/callback?code=x&state=guess"),
                      QStringLiteral("/callback?error=access_denied&state=guess"),
                      QStringLiteral("/callback?code=x")};
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(waitUntil([&] { return browser.statuses.size() == 5; }));
    EXPECT_EQ(browser.statuses, (QList<int>{302, 404, 404, 404, 200}));
    EXPECT_EQ(notices.errors(), QStringList());
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    EXPECT_EQ(secureStore.read(SecureStorage::userEmailKey).value_or(QString()), "gina@example.com");
}

// Another local user who has the start address (once read from the browser's command line, now in
// a page only the user may read) and even the state (from the authorisation address) goes first,
// signs in at the chooser with an account of their own and brings the redirect: the listener
// refuses both of their requests, the wait goes on, and the user's own browser signs in to the
// user's account. The other user is played by an owner lookup that names another uid for the
// attacker's sockets.
TEST_F(GoogleSignInTest, AnotherLocalUserCannotSignTheApplicationInToTheirAccount)
{
    QSet<quint16> attackerPorts;
    DesktopGoogleAuth::setPeerOwner([&](const QTcpSocket &socket) -> std::optional<uint> {
        if (attackerPorts.contains(socket.peerPort()))
            return SocketOwner::currentUser() + 1;
        return SocketOwner::peerUser(socket.peerAddress(), socket.peerPort(), socket.localAddress(),
                                     socket.localPort());
    });
    auto asAttacker = [&](quint16 port) { attackerPorts.insert(port); };
    browser.follow = false;
    auto task = auth->handleGoogleSignIn();
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.isEmpty(); }));
    ASSERT_TRUE(browser.start.isValid());

    EXPECT_EQ(rawGet(browser.start, asAttacker), 403);
    QNetworkAccessManager browserNetwork;
    const Visit start = visitOnce(browserNetwork, browser.start);
    ASSERT_EQ(start.status, 302);
    const QUrl redirect = chooseAtStandIn(server, start.location, QStringLiteral("mallory@example.com"),
                                          QStringLiteral("allow"));
    ASSERT_TRUE(redirect.isValid());
    EXPECT_EQ(rawGet(redirect, asAttacker), 403);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    for (const auto &request : server.requests())
        EXPECT_NE(request.path, "/auth/google/desktop");

    const QUrl own =
        chooseAtStandIn(server, start.location, QStringLiteral("gina@example.com"), QStringLiteral("allow"));
    EXPECT_EQ(visitOnce(browserNetwork, own).status, 200);
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(notices.errors(), QStringList());
    EXPECT_EQ(secureStore.read(SecureStorage::userEmailKey).value_or(QString()), "gina@example.com");
}

// The same with a real second user, where the test may make one (run as root): a process running
// as "nobody" can neither read the page the browser was opened at nor get past the listener, by
// the system's own table of socket owners.
TEST_F(GoogleSignInTest, AProcessOfAnotherUidIsRefusedByTheSystemsSocketTable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a test run as root can start a process as another user";
    browser.follow = false;
    auto task = auth->handleGoogleSignIn();
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.isEmpty(); }));
    ASSERT_TRUE(browser.start.isValid());
    const QByteArray page = QFile::encodeName(browser.urls.first().toLocalFile());
    const QByteArray request = "GET " + browser.start.path().toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const quint16 port = quint16(browser.start.port());

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the child of a threaded process.
        int answer[2] = {-1, 0};
        if (::syscall(SYS_setresgid, 65534, 65534, 65534) == 0 &&
            ::syscall(SYS_setresuid, 65534, 65534, 65534) == 0) {
            const int file = ::open(page.constData(), O_RDONLY);
            answer[1] = file < 0 ? errno : 0;
            const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            char status[13] = {};
            if (::connect(peer, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0 &&
                ::write(peer, request.constData(), size_t(request.size())) == request.size()) {
                ssize_t got = 0;
                while (got < 12) {
                    const ssize_t more = ::read(peer, status + got, size_t(12 - got));
                    if (more <= 0)
                        break;
                    got += more;
                }
                answer[0] = (status[9] - '0') * 100 + (status[10] - '0') * 10 + (status[11] - '0');
            }
        }
        [[maybe_unused]] const ssize_t written = ::write(report[1], answer, sizeof answer);
        ::_exit(0);
    }
    ::close(report[1]);
    int answer[2] = {0, 0};
    ASSERT_TRUE(waitUntil([&] {
        pollfd ready{report[0], POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }));
    EXPECT_EQ(::read(report[0], answer, sizeof answer), ssize_t(sizeof answer));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(answer[1], EACCES);
    EXPECT_EQ(answer[0], 403);

    // The wait went on, and the user's own browser is still let through.
    QNetworkAccessManager browserNetwork;
    EXPECT_EQ(visitOnce(browserNetwork, browser.start).status, 302);
    clock.advance(DesktopGoogleAuth::waitLimitMs);
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
}

// A local program opens a thousand connections to the listener and sends nothing: the listener
// holds at most a few of them, so the application keeps its descriptors, and closes those within
// seconds; the user's browser still gets through.
TEST_F(GoogleSignInTest, IdleConnectionsAreBoundedAndClosed)
{
    browser.follow = false;
    auto task = auth->handleGoogleSignIn();
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.isEmpty(); }));
    auto descriptors = [] {
        return int(QDir(QStringLiteral("/proc/self/fd"))
                       .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                       .size());
    };
    const int before = descriptors();
    constexpr int idle = 1000;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    auto dropped = [&] {
        return int(std::count_if(peers.begin(), peers.end(), [](const auto &peer) {
            return peer->state() == QAbstractSocket::UnconnectedState;
        }));
    };
    // In groups no larger than the listener's queue of connections not yet taken, so that the
    // system drops none of them on its own.
    constexpr int group = 25;
    for (int i = 0; i < idle; i += group) {
        for (int j = 0; j < group; ++j) {
            peers.push_back(std::make_unique<QTcpSocket>());
            peers.back()->connectToHost(QHostAddress::LocalHost, quint16(browser.start.port()));
        }
        const int opened = int(peers.size());
        ASSERT_TRUE(waitUntil([&] { return dropped() >= opened - DesktopGoogleAuth::maxConnections; }))
            << opened << " opened, " << dropped() << " dropped";
    }
    QCoreApplication::processEvents();
    // The peers' own descriptors aside: what the listener holds.
    const int held = descriptors() - before - (idle - dropped());
    std::printf("listener descriptors under %d idle connections: %d\n", idle, held);
    EXPECT_LE(held, DesktopGoogleAuth::maxConnections);

    clock.advance(DesktopGoogleAuth::idleLimitMs);
    EXPECT_TRUE(waitUntil([&] { return dropped() == idle; }));
    peers.clear();
    QNetworkAccessManager browserNetwork;
    EXPECT_EQ(visitOnce(browserNetwork, browser.start).status, 302);
    clock.advance(DesktopGoogleAuth::waitLimitMs);
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
}

TEST_F(GoogleSignInTest, ARefusalOrABrowserThatWillNotOpenStoreNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString notice;
    };
    const QList<Case> cases = {
        {"declined at the chooser", [&] { browser.decision = QStringLiteral("deny"); }, "Sign-in cancelled"},
        {"a refused exchange without detail",
         [&] { server.answer("POST", "/auth/google/desktop", 400, QJsonObject{}); }, "Google Sign-In failed"},
        {"no browser", [&] { browser.answer = false; }, DesktopGoogleAuth::openFailedText},
        // The chooser asks for a password: a base address that every other call refuses is not
        // opened either.
        {"a plain-http base address to another host",
         [&] { qputenv("TOLVEN_API_BASE_URL", "http://accounts.example.org"); }, WebCall::notAllowedText},
    };
    for (const Case &c : cases) {
        qputenv("TOLVEN_API_BASE_URL", server.baseUrl().toString().toUtf8());
        browser.decision = QStringLiteral("allow");
        browser.answer = true;
        browser.urls.clear();
        c.arrange();
        ASSERT_TRUE(signIn()) << c.name;
        EXPECT_EQ(notices.lastError(), c.notice) << c.name;
        EXPECT_FALSE(SecureStorage::isLoggedIn()) << c.name;
        EXPECT_FALSE(auth->isLoading()) << c.name;
        if (c.notice == WebCall::notAllowedText) {
            EXPECT_TRUE(browser.urls.isEmpty()) << c.name;
        }
    }
    qputenv("TOLVEN_API_BASE_URL", server.baseUrl().toString().toUtf8());
    EXPECT_TRUE(secureStore.read(SecureStorage::tokenKey).value_or(QString()).isEmpty());
}

TEST_F(GoogleSignInTest, WithoutARedirectWithinTheLimitTheSignInIsCancelled)
{
    browser.follow = false;
    auto task = auth->handleGoogleSignIn();
    // A second press while the browser is out starts nothing.
    auth->handleGoogleSignIn();
    clock.advance(DesktopGoogleAuth::waitLimitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(notices.lastError(), "Sign-in cancelled");
    EXPECT_EQ(browser.urls.size(), 1);
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    // The listener is gone: a late visit finds no one.
    QNetworkAccessManager network;
    EXPECT_EQ(visitOnce(network, browser.urls.first()).status, 0);
}

} // namespace
