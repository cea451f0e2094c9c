/*
 * Tests how OnlineBackupService's status check reacts to answers from a local account server that
 * each test primes with a canned reply, and read the result back through the service's getters.
 * Each call to check() blocks until one whole request has finished, so every assertion sees the
 * state that request left behind. The display texts for time and size can only be set through a
 * status answer, so their tests feed one per case. The last tests cover the stored auto-backup
 * switch with its sync clock, and a table of which base addresses may receive the sign-in token.
 */
#include "backup/online_backup_service.h"
#include "core/web_service_address.h"
#include "shell/home_fixture.h"
#include "support/local_account_service.h"
#include "support/trickle_server.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// The path every status answer is primed on and every request count is keyed by.
const QString statusPath = QStringLiteral("/backup/status");

class OnlineBackupStatusTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // Registered without its start-up call, so that each test decides what the server says.
        service = std::make_unique<OnlineBackupService>();
    }
    // Blocks on the coroutine and returns nothing, so a test learns the outcome only through the
    // service's getters.
    void check() { QCoro::waitFor(service->checkBackupStatus()); }

    // Declared before service, so the service is destroyed first when the fixture is torn down,
    // because members are destroyed in reverse order.
    LocalAccountService server;
    std::unique_ptr<OnlineBackupService> service;
};

TEST_F(OnlineBackupStatusTest, ABackupOnTheServerFillsTheFieldsWhateverTheZoneSpelling)
{
    // Both spellings must give 10:00 UTC, so a time without a zone suffix is read as UTC rather
    // than as local time.
    for (const QString &time :
         {QStringLiteral("2024-05-01T10:00:00"), QStringLiteral("2024-05-01T10:00:00Z")}) {
        server.answer("GET", statusPath, 200,
                      {{"has_backup", true}, {"last_updated", time}, {"file_size", 1'572'864}});
        // A new service for each spelling, so the second pass cannot pass on fields left over from
        // the first.
        service = std::make_unique<OnlineBackupService>();
        check();
        EXPECT_TRUE(service->hasBackup()) << time.toStdString();
        ASSERT_TRUE(service->lastBackupTime());
        EXPECT_EQ(service->lastBackupTime()->toUTC(),
                  QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc()));
        // The stored value is the same instant converted to local time, so its spec is LocalTime
        // even though the server sent UTC.
        EXPECT_EQ(service->lastBackupTime()->timeSpec(), Qt::LocalTime);
        EXPECT_EQ(service->backupFileSize(), 1'572'864);
        EXPECT_TRUE(service->isBackupStatusKnown());
    }
    // Only the last request is checked; it must be a GET carrying the stored sign-in as a bearer
    // token.
    const auto &request = server.requests().last();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.authorization, "Bearer token-123");
}

// A last_updated that does not parse still gives a time: the fake clock's now, not an empty value.
TEST_F(OnlineBackupStatusTest, AnUnreadableTimeCountsAsNow)
{
    server.answer("GET", statusPath, 200,
                  {{"has_backup", true}, {"last_updated", "yesterday"}, {"file_size", 10}});
    check();
    ASSERT_TRUE(service->lastBackupTime());
    EXPECT_EQ(*service->lastBackupTime(), clock.now());
}

// The first answer sets the time and a size of 99. The second answer names only has_backup, so the
// time stays as it was while the size drops to 0.
TEST_F(OnlineBackupStatusTest, AbsentFieldsKeepTheTimeAndZeroTheSize)
{
    server.answer("GET", statusPath, 200,
                  {{"has_backup", true}, {"last_updated", "2024-05-01T10:00:00Z"}, {"file_size", 99}});
    check();
    const auto before = service->lastBackupTime();

    server.answer("GET", statusPath, 200, {{"has_backup", true}});
    check();
    EXPECT_TRUE(service->hasBackup());
    EXPECT_EQ(service->lastBackupTime(), before);
    EXPECT_EQ(service->backupFileSize(), 0);

    // No backup: the details stay as they were.
    server.answer("GET", statusPath, 200, {{"has_backup", false}, {"file_size", 5}});
    check();
    EXPECT_FALSE(service->hasBackup());
    EXPECT_EQ(service->lastBackupTime(), before);
    EXPECT_EQ(service->backupFileSize(), 0);

    // "has_backup" absent reads as false, and is a known answer.
    server.answer("GET", statusPath, 200, QJsonObject{});
    check();
    EXPECT_FALSE(service->hasBackup());
    EXPECT_TRUE(service->isBackupStatusKnown());
}

// One request and no retry. has_backup true in a 500 body is ignored, so every field keeps its
// starting value.
TEST_F(OnlineBackupStatusTest, AServerErrorChangesNothingAndLeavesTheStatusUnknown)
{
    server.answer("GET", statusPath, 500, {{"has_backup", true}});
    check();
    EXPECT_EQ(server.count(statusPath), 1);
    EXPECT_FALSE(service->hasBackup());
    EXPECT_FALSE(service->isBackupStatusKnown());
    EXPECT_FALSE(service->lastBackupTime());
}

// Only a JSON boolean counts as an answer. The string "false", 0, 1, null and an object all leave
// the status unknown. The service is rebuilt for each value so an earlier known status cannot hide
// the result.
TEST_F(OnlineBackupStatusTest, AHasBackupThatIsNotABooleanLeavesTheStatusUnknown)
{
    const QJsonValue values[] = {QJsonValue(QStringLiteral("false")), QJsonValue(0), QJsonValue(1),
                                 QJsonValue(QJsonValue::Null), QJsonValue(QJsonObject{})};
    for (const QJsonValue &value : values) {
        server.answer("GET", statusPath, 200, {{"has_backup", value}, {"file_size", 5}});
        service = std::make_unique<OnlineBackupService>();
        check();
        EXPECT_FALSE(service->isBackupStatusKnown())
            << QJsonDocument(QJsonObject{{"v", value}}).toJson().constData();
        // While the status is unknown, the automatic upload is not allowed either.
        EXPECT_FALSE(service->statusAllowsAutomaticUpload());
        EXPECT_EQ(service->backupFileSize(), 0);
    }
}

// A size of -5 is stored as 0, so the text reads "0 KB", the same as for no size at all.
TEST_F(OnlineBackupStatusTest, ANegativeSizeShowsAsNoSize)
{
    server.answer("GET", statusPath, 200, {{"has_backup", true}, {"file_size", -5}});
    check();
    EXPECT_TRUE(service->hasBackup());
    EXPECT_EQ(service->backupFileSize(), 0);
    EXPECT_EQ(service->getFormattedFileSize(), "0 KB");
}

TEST_F(OnlineBackupStatusTest, AStatusThatTricklesInPastItsLimitChangesNothing)
{
    TrickleServer slow(50, 40);
    // The base address is read when the request is made, because the service was built in SetUp
    // before this variable was set.
    qputenv("TOLVEN_API_BASE_URL", slow.baseUrl().toString().toUtf8());
    service->setStatusTimeoutMs(300);
    check();
    // One connection: the timed-out request is not retried.
    EXPECT_EQ(slow.connections(), 1);
    EXPECT_FALSE(service->isBackupStatusKnown());
}

// The first answer sets has_backup true and a size of 7. The second request stalls past the 200 ms
// limit, so its has_backup false is never applied, and the count of 2 shows that it did reach the
// server.
TEST_F(OnlineBackupStatusTest, ATimeOutChangesNothing)
{
    server.answer("GET", statusPath, 200, {{"has_backup", true}, {"file_size", 7}});
    check();
    server.stall("GET", statusPath);
    server.answer("GET", statusPath, 200, {{"has_backup", false}});
    service->setStatusTimeoutMs(200);
    check();
    EXPECT_EQ(server.count(statusPath), 2);
    EXPECT_TRUE(service->hasBackup());
    EXPECT_EQ(service->backupFileSize(), 7);
}

TEST_F(OnlineBackupStatusTest, WithoutATokenNoRequestIsMade)
{
    // A missing token and an empty one are both treated as no sign-in.
    for (const bool empty : {false, true}) {
        if (empty)
            secureStore.write(OnlineBackupService::tokenKey, QString());
        else
            secureStore.remove(OnlineBackupService::tokenKey);
        server.answer("GET", statusPath, 200, {{"has_backup", true}});
        check();
        EXPECT_FALSE(service->hasBackup());
        EXPECT_FALSE(service->isBackupStatusKnown());
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// A known status belongs to the token it was read with. Writing a different token makes it unknown
// at once, without a new request.
TEST_F(OnlineBackupStatusTest, AStatusReadForAnotherSignInIsNotKnown)
{
    server.answer("GET", statusPath, 200, {{"has_backup", false}});
    check();
    EXPECT_TRUE(service->isBackupStatusKnown());
    secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("another-account"));
    EXPECT_FALSE(service->isBackupStatusKnown());
}

// The 302 points at a second server. Its empty request log and the single request to the first
// server show the redirect was not followed.
TEST_F(OnlineBackupStatusTest, ARedirectToAnotherOriginIsNotFollowed)
{
    LocalAccountService elsewhere;
    qputenv("TOLVEN_API_BASE_URL", server.baseUrl().toString().toUtf8());
    elsewhere.answer("GET", statusPath, 200, {{"has_backup", true}});
    server.answer("GET", statusPath,
                  {302, {}, {{"Location", (elsewhere.baseUrl().toString() + statusPath).toUtf8()}}});
    check();
    EXPECT_EQ(server.count(statusPath), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_FALSE(service->hasBackup());
}

TEST(WebServiceAddressTest, TheTokenGoesOnlyToHttpsOrLoopback)
{
    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://api.example.org", true},
        {"http://127.0.0.1:8000", true},
        {"http://localhost:8000", true},
        {"http://[::1]:9000", true},
        {"http://api.example.org", false},
        {"http://192.168.1.10", false},
        {"ftp://127.0.0.1", false},
        {"https://user:pw@api.example.org", false},
        {"not a url", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebServiceAddress::isAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST(WebServiceAddressTest, AnAddressThatIsNotAllowedSendsNothing)
{
    LocalAccountService server;
    qputenv("TOLVEN_API_BASE_URL", "http://example.org");
    MemorySecureStore store;
    store.write(OnlineBackupService::tokenKey, QStringLiteral("secret"));
    // Installs this test's own store globally; Ports::resetAll at the end undoes that for later
    // tests.
    Ports::setSecureStore(&store);
    OnlineBackupService service;
    QCoro::waitFor(service.checkBackupStatus());
    EXPECT_FALSE(service.isBackupStatusKnown());
    EXPECT_TRUE(server.requests().isEmpty());
    Ports::resetAll();
}

class OnlineBackupTextTest : public HomeTest
{
protected:
    // Sets lastBackupTime through a status answer, since only the service's operations change it.
    void backupAt(const QDateTime &time, qint64 size)
    {
        // A server local to each call, so each case answers from a fresh log. The time is sent in
        // UTC with milliseconds.
        LocalAccountService server;
        server.answer("GET", statusPath, 200,
                      {{"has_backup", true},
                       {"last_updated", time.toUTC().toString(Qt::ISODateWithMs)},
                       {"file_size", size}});
        QCoro::waitFor(service.checkBackupStatus());
    }
    OnlineBackupService service;
};

TEST_F(OnlineBackupTextTest, TimeAgo)
{
    // Before any status has been read there is no time, and the text says "Never".
    EXPECT_EQ(service.getTimeAgo(), "Never");
    const struct
    {
        qint64 secondsAgo;
        const char *text;
    } cases[] = {
        {30, "Just now"},         {60, "1 min ago"},         {59 * 60, "59 mins ago"},
        {60 * 60, "1 hour ago"},  {90 * 60, "1 hour ago"},   {2 * 3600, "2 hours ago"},
        {25 * 3600, "1 day ago"}, {3 * 86400, "3 days ago"}, {-3600, "Just now"},
    };
    // The cases trace the rounding. 30 s is under a minute, so "Just now". 90 min is floored to "1
    // hour ago". 25 h gives "1 day ago". A time an hour ahead (-3600) also reads "Just now".
    for (const auto &c : cases) {
        backupAt(clock.now().addSecs(-c.secondsAgo), 1);
        EXPECT_EQ(service.getTimeAgo(), c.text) << c.secondsAgo;
    }
}

TEST_F(OnlineBackupTextTest, FileSize)
{
    EXPECT_EQ(service.getFormattedFileSize(), "0 KB");
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 KB"},         {1, "0.0 KB"},         {512, "0.5 KB"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"}, {1'572'864, "1.5 MB"},
    };
    for (const auto &c : cases) {
        backupAt(clock.now(), c.bytes);
        EXPECT_EQ(service.getFormattedFileSize(), c.text) << c.bytes;
    }
}

class OnlineBackupSwitchTest : public HomeTest
{
protected:
    OnlineBackupService service;
};

TEST_F(OnlineBackupSwitchTest, TheSwitchIsStoredLoadedAndStartsTheSyncClock)
{
    service.loadAutoBackupStatus();
    EXPECT_TRUE(service.autoOnlineBackup()); // no settings row yet

    // When switched off, the choice is written to the database, and autoSyncIfNeeded stamps no
    // attempt.
    service.toggleAutoOnlineBackup(false);
    EXPECT_FALSE(db().getAutoOnlineBackup());
    service.autoSyncIfNeeded();
    EXPECT_FALSE(service.lastAutoSyncAttempt());

    // Switching on stamps the attempt with the current time at once.
    service.toggleAutoOnlineBackup(true);
    EXPECT_TRUE(service.autoOnlineBackup());
    EXPECT_EQ(service.lastAutoSyncAttempt(), clock.now());

    const QDateTime first = clock.now();
    // At 4 min 59 s no new attempt is made. One more second, reaching exactly 5 minutes, stamps a
    // new one.
    clock.advance(4 * 60'000 + 59'000);
    service.autoSyncIfNeeded();
    EXPECT_EQ(service.lastAutoSyncAttempt(), first);
    clock.advance(1000);
    service.autoSyncIfNeeded();
    EXPECT_EQ(service.lastAutoSyncAttempt(), clock.now());

    // reloadAutoBackupStatus reads the switch back from the database, not from the service's own
    // copy.
    db().setAutoOnlineBackup(false);
    service.reloadAutoBackupStatus();
    EXPECT_FALSE(service.autoOnlineBackup());
}

TEST_F(OnlineBackupSwitchTest, OnlineFollowsTheConnectivityMonitor)
{
    connectivity.kinds = {QStringLiteral("wifi")};
    EXPECT_TRUE(service.isOnline());
    // "none" as the only connection kind means offline.
    connectivity.kinds = {QStringLiteral("none")};
    EXPECT_FALSE(service.isOnline());
}

} // namespace
