// The browser sign-in: PKCE, the loopback listener and the exchange, against the project's account
// service and its stand-in authorisation page, with the test playing the browser.

#include "account/account_fixture.h"
#include "account/auth_controller.h"
#include "account/desktop_google_auth.h"
#include "account/secure_storage.h"
#include "core/web_call.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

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
        QUrlQuery form;
        for (const auto &[key, typedValue] : typed)
            form.addQueryItem(key, typedValue);
        form.addQueryItem("redirect_uri", value("redirect_uri"));
        form.addQueryItem("code_challenge", value("code_challenge"));
        form.addQueryItem("state", stateOverride.isEmpty() ? value("state") : stateOverride);
        AccountService::Request choice{"POST",
                                       authorisation.path(),
                                       {},
                                       {},
                                       "application/x-www-form-urlencoded",
                                       form.toString(QUrl::FullyEncoded).toUtf8()};
        return server.accounts().handle(choice);
    };
    QList<QPair<QString, QString>> typed{{"email", email}, {"name", email.section('@', 0, 0)}};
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

// Plays the browser: opens the address it is given (the application's start address, which sends
// it on to the stand-in chooser), signs in there with a code from the outbox and follows its
// redirect to the application's listener, after the requests that `before` lists (an icon
// request, say, or a forged redirect).
class BrowserLauncher : public RecordingLauncher
{
public:
    explicit BrowserLauncher(LocalAccountService &server) : m_server(server) {}

    bool openUrl(const QUrl &url) override
    {
        RecordingLauncher::openUrl(url);
        if (!answer || !follow)
            return answer;
        QNetworkRequest request(url);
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
    // The browser's command line, which every local user can read, carries a one-time address on
    // the listener and nothing of the sign-in's secrets.
    ASSERT_EQ(browser.urls.size(), 1);
    const QUrl opened = browser.urls.first();
    EXPECT_EQ(opened.scheme(), "http");
    EXPECT_EQ(opened.host(), "127.0.0.1");
    EXPECT_GT(opened.port(), 0);
    EXPECT_FALSE(opened.hasQuery());
    EXPECT_GE(opened.path().size(), 30);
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
    const QString redirect = QStringLiteral("http://127.0.0.1:%1/callback").arg(opened.port());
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

// Another local user reads the address the browser was opened with (/proc/<pid>/cmdline), takes
// the authorisation address from it before the browser does, signs in at the chooser with an
// account of their own and brings the redirect to the listener: the application must not end up
// signed in to that account, whose backups would then receive the user's books.
TEST_F(GoogleSignInTest, AnotherLocalUserCannotSignTheApplicationInToTheirAccount)
{
    browser.follow = false;
    auto task = auth->handleGoogleSignIn();
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.isEmpty(); }));
    const QUrl opened = browser.urls.first();
    QNetworkAccessManager attackerNetwork;
    QNetworkAccessManager browserNetwork;

    // What the command line gives away: the authorisation address itself, or an address that
    // leads there.
    QUrl authorisation = opened;
    if (!QUrlQuery(opened).hasQueryItem("state"))
        authorisation = visitOnce(attackerNetwork, opened).location;
    ASSERT_TRUE(authorisation.isValid());
    // The user's browser arrives second.
    const Visit late = visitOnce(browserNetwork, opened);
    const QUrl redirect = chooseAtStandIn(server, authorisation, QStringLiteral("mallory@example.com"),
                                          QStringLiteral("allow"));
    ASSERT_TRUE(redirect.isValid());
    visitOnce(attackerNetwork, redirect);

    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    EXPECT_NE(late.status, 302);
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    EXPECT_FALSE(auth->isLoggedIn());
    EXPECT_EQ(notices.lastError(), "Sign-in cancelled");
    for (const auto &request : server.requests())
        EXPECT_NE(request.path, "/auth/google/desktop");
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
