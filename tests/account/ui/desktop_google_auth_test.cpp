// The browser sign-in: PKCE, the loopback listener and the exchange, against the project's account
// service and its stand-in authorisation page, with the test playing the browser.

#include "account/account_fixture.h"
#include "account/auth_controller.h"
#include "account/desktop_google_auth.h"
#include "account/secure_storage.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Plays the browser: shows the stand-in chooser, signs in there with a code from the outbox and
// follows its redirect to the application's listener, after the requests that `before` lists (an
// icon request, say).
class BrowserLauncher : public RecordingLauncher
{
public:
    explicit BrowserLauncher(LocalAccountService &server) : m_server(server) {}

    bool openUrl(const QUrl &url) override
    {
        RecordingLauncher::openUrl(url);
        if (!answer || !follow)
            return answer;
        const QUrlQuery query(url);
        auto value = [&](const char *key) {
            return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
        };
        AccountService::Request page{"GET", url.path(), query, {}, {}, {}};
        pageStatus = m_server.accounts().handle(page).status;
        auto choose = [&](const QList<QPair<QString, QString>> &typed) {
            QUrlQuery form;
            for (const auto &[key, typedValue] : typed)
                form.addQueryItem(key, typedValue);
            form.addQueryItem("redirect_uri", value("redirect_uri"));
            form.addQueryItem("code_challenge", value("code_challenge"));
            form.addQueryItem("state", stateOverride.isEmpty() ? value("state") : stateOverride);
            AccountService::Request choice{"POST",
                                           url.path(),
                                           {},
                                           {},
                                           "application/x-www-form-urlencoded",
                                           form.toString(QUrl::FullyEncoded).toUtf8()};
            return m_server.accounts().handle(choice);
        };
        QList<QPair<QString, QString>> typed{{"email", "gina@example.com"}, {"name", "Gina"}};
        if (decision == QLatin1String("allow")) {
            // The address is proven with a code from the service's outbox; the user takes a minute
            // in the browser, so the service may send another at the next sign-in.
            m_server.advanceServiceClock(60);
            choose(typed + QList<QPair<QString, QString>>{{"decision", "code"}});
            typed.append({"otp", m_server.accounts().lastCodeFor(QStringLiteral("gina@example.com"))});
        }
        typed.append({"decision", decision});
        const auto reply = choose(typed);
        QUrl redirect;
        for (const auto &[name, headerValue] : reply.headers)
            if (name == "Location")
                redirect = QUrl::fromEncoded(headerValue);
        QUrl listener = redirect;
        listener.setQuery(QString());
        QList<QUrl> visits;
        for (const QString &path : before) {
            QUrl extra = listener;
            extra.setPath(path);
            visits << extra;
        }
        visits << redirect;
        visit(visits);
        return true;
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

    bool follow = true;
    QString decision = QStringLiteral("allow");
    QString stateOverride;
    QStringList before;
    int pageStatus = 0;
    QList<int> statuses;
    QStringList pages;

private:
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
    ASSERT_EQ(browser.urls.size(), 1);
    const QUrlQuery query(browser.urls.first());
    const QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_GT(redirect.port(), 0);
    EXPECT_EQ(browser.pageStatus, 200);
    // The icon request was ignored; the redirect got the success page, which echoes nothing.
    EXPECT_EQ(browser.statuses, (QList<int>{404, 200}));
    EXPECT_TRUE(browser.pages.last().contains("লগইন সফল হয়েছে"));
    EXPECT_FALSE(browser.pages.last().contains(query.queryItemValue("state")));

    EXPECT_EQ(notices.errors(), QStringList());
    EXPECT_EQ(notices.lastSuccess(), "Google Sign-In successful!");
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    EXPECT_TRUE(auth->isLoggedIn());
    EXPECT_FALSE(auth->isLoading());
    const auto exchange = server.requests().at(server.requests().size() - 2);
    EXPECT_EQ(exchange.path, "/auth/google/desktop");
    EXPECT_TRUE(exchange.body.startsWith("{\"auth_code\":\""));
    EXPECT_TRUE(exchange.body.contains("\",\"redirect_uri\":\"" + redirect.toString().toUtf8() +
                                       "\",\"code_verifier\":\""));
    // The restore check followed: no backup, so home.
    EXPECT_EQ(server.requests().last().path, "/backup/status");
    EXPECT_EQ(navigator.log.last(), "offAllNamed /");
}

TEST_F(GoogleSignInTest, ARefusalAForeignStateOrABrowserThatWillNotOpenStoreNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString notice;
    };
    const QList<Case> cases = {
        {"declined at the chooser", [&] { browser.decision = QStringLiteral("deny"); }, "Sign-in cancelled"},
        {"a redirect with another state", [&] { browser.stateOverride = QStringLiteral("forged"); },
         "Sign-in cancelled"},
        {"a refused exchange without detail",
         [&] { server.answer("POST", "/auth/google/desktop", 400, QJsonObject{}); }, "Google Sign-In failed"},
        {"no browser", [&] { browser.answer = false; }, DesktopGoogleAuth::openFailedText},
    };
    for (const Case &c : cases) {
        browser.decision = QStringLiteral("allow");
        browser.stateOverride.clear();
        browser.answer = true;
        c.arrange();
        ASSERT_TRUE(signIn()) << c.name;
        EXPECT_EQ(notices.lastError(), c.notice) << c.name;
        EXPECT_FALSE(SecureStorage::isLoggedIn()) << c.name;
        EXPECT_FALSE(auth->isLoading()) << c.name;
    }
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
    // The listener is gone: a late redirect finds no one.
    const QUrl redirect(QUrlQuery(browser.urls.first()).queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QNetworkAccessManager network;
    QNetworkReply *late = network.get(QNetworkRequest(redirect));
    ASSERT_TRUE(waitUntil([&] { return late->isFinished(); }));
    EXPECT_EQ(late->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);
    delete late;
}

} // namespace
