// Upload and download of the online backup against the project's account service.

#include "backup/online_backup_service.h"
#include "shell/home_fixture.h"
#include "support/confirmed_account.h"
#include "support/cut_off_server.h"
#include "support/local_account_service.h"
#include "support/slow_link.h"
#include "support/trickle_server.h"

#include <QBuffer>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// Registers a confirmed account on the test's server, so every test starts signed in with a
// working token.
class OnlineBackupTransferTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // A confirmed account on the service; its token is the stored sign-in.
        secureStore.write(OnlineBackupService::tokenKey, registerAccount(server).token);
    }

    bool upload(const QJsonObject &document)
    {
        // A shared, read-only buffer holding the compact JSON. Only the accepted flag of the
        // result is returned.
        auto body = std::make_shared<QBuffer>();
        body->setData(QJsonDocument(document).toJson(QJsonDocument::Compact));
        body->open(QIODevice::ReadOnly);
        return QCoro::waitFor(service.uploadBackup(std::move(body))).accepted;
    }
    // The downloaded document as Qt reads it, or none.
    std::optional<QJsonObject> download()
    {
        // The service returns a rapidjson document. Writing it out and parsing it with Qt lets
        // tests compare it with QJsonObject equality.
        const auto document = QCoro::waitFor(service.downloadBackup());
        if (!document)
            return std::nullopt;
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        document->Accept(writer);
        return QJsonDocument::fromJson(QByteArray(text.GetString(), qsizetype(text.GetSize()))).object();
    }

    // Also serves accounts, so SetUp can register against it.
    LocalAccountService server{LocalAccountService::Serve::Accounts};
    OnlineBackupService service;
    const QJsonObject document{
        {"app_name", "Tolven"},
        {"backup_type", "complete_database"},
        {"data", QJsonObject{{"transactions", QJsonArray{QJsonObject{{"id", 1}, {"title", "চা"}}}}}}};
};

TEST_F(OnlineBackupTransferTest, UploadStatusAndDownloadMakeARoundTrip)
{
    // An empty server gives no document.
    EXPECT_FALSE(download()); // nothing there yet
    ASSERT_TRUE(upload(document));
    EXPECT_FALSE(service.isUploading());
    EXPECT_TRUE(service.hasBackup());
    EXPECT_TRUE(service.isBackupStatusKnown());
    // The sent body is exactly the compact encoding, and the size the service reports equals its
    // length.
    const QByteArray compact = QJsonDocument(document).toJson(QJsonDocument::Compact);
    EXPECT_EQ(server.requests().last().body, compact);
    EXPECT_EQ(server.requests().last().contentType, "application/json");
    EXPECT_EQ(service.backupFileSize(), compact.size());
    ASSERT_TRUE(service.lastBackupTime());

    // A second service reads the same size from the server, so the size was stored there and not
    // only kept locally.
    OnlineBackupService fresh;
    QCoro::waitFor(fresh.checkBackupStatus());
    EXPECT_TRUE(fresh.hasBackup());
    EXPECT_EQ(fresh.backupFileSize(), compact.size());

    const auto downloaded = download();
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(*downloaded, document);
    // The download GET sends no content type.
    EXPECT_FALSE(server.requests().last().hasContentType);
}

TEST_F(OnlineBackupTransferTest, WithoutATokenOrAConnectionNothingIsSent)
{
    // With no connection the upload fails before anything is sent.
    connectivity.kinds = {QStringLiteral("none")};
    EXPECT_FALSE(upload(document));
    EXPECT_FALSE(service.isUploading());
    connectivity.kinds = {QStringLiteral("wifi")};
    // An empty token sends nothing either; the empty request log covers both cases.
    secureStore.write(OnlineBackupService::tokenKey, QString());
    EXPECT_FALSE(upload(document));
    EXPECT_FALSE(download());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(service.hasBackup());
}

TEST_F(OnlineBackupTransferTest, RefusedAndBrokenAnswersAreFailures)
{
    server.answer("POST", "/backup/upload", 500, {{"detail", "disk full"}});
    EXPECT_FALSE(upload(document));
    EXPECT_FALSE(service.hasBackup());

    // A 200 whose body is not a JSON object, whether invalid text, an array or a string, is a
    // failed download.
    const QByteArray bodies[] = {"not json", "[1,2,3]", "\"text\""};
    for (const QByteArray &body : bodies) {
        server.answer("GET", "/backup/download", {200, body, {}});
        EXPECT_FALSE(download()) << body.constData();
    }
}

TEST_F(OnlineBackupTransferTest, AnUploadCountsOnlyOnTheServicesWholeAnswer)
{
    const struct
    {
        const char *name;
        LocalAccountService::Answer answer;
    } pages[] = {
        {"an HTML page",
         {200,
          "<!DOCTYPE html><html><body>Please sign in to the Wi-Fi</body></html>",
          {{"Content-Type", "text/html"}}}},
        {"an empty body", {200, {}, {}}},
        {"a JSON list", {200, "[]", {}}},
    };
    // Each page has status 200, yet none counts as success: uploading ends and nothing about a
    // backup is recorded.
    for (const auto &page : pages) {
        server.answer("POST", "/backup/upload", page.answer);
        EXPECT_FALSE(upload(document)) << page.name;
        EXPECT_FALSE(service.isUploading()) << page.name;
        EXPECT_FALSE(service.hasBackup()) << page.name;
        EXPECT_FALSE(service.lastBackupTime()) << page.name;
    }

    // A 200 whose body breaks off, announced by its length or sent in chunks.
    for (const auto framing : {CutOffServer::Framing::Length, CutOffServer::Framing::Chunked}) {
        for (const auto drop : {CutOffServer::Drop::Close, CutOffServer::Drop::Reset}) {
            CutOffServer cutOff(framing, drop);
            qputenv("TOLVEN_API_BASE_URL", cutOff.baseUrl().toString().toUtf8());
            EXPECT_FALSE(upload(document));
            EXPECT_EQ(cutOff.answers(), 1);
            EXPECT_FALSE(service.isUploading());
            EXPECT_FALSE(service.hasBackup());
            EXPECT_FALSE(service.lastBackupTime());
        }
    }
}

TEST_F(OnlineBackupTransferTest, AnAnswerWithoutTimeOrSizeKeepsTheSizeAndTakesNow)
{
    // A full answer is taken as given: its size, and its zoneless time read as UTC.
    server.answer("POST", "/backup/upload", 200,
                  {{"last_updated", "2024-05-01T10:00:00"}, {"file_size", 4096}});
    ASSERT_TRUE(upload(document));
    EXPECT_EQ(service.backupFileSize(), 4096);
    EXPECT_EQ(service.lastBackupTime()->toUTC(),
              QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc()));

    // An empty object is still accepted. The size stays at 4096 and the time becomes the clock's
    // now.
    server.answer("POST", "/backup/upload", 200, QJsonObject{});
    ASSERT_TRUE(upload(document));
    EXPECT_EQ(service.backupFileSize(), 4096);
    EXPECT_EQ(*service.lastBackupTime(), clock.now());
}

// Every answer of the backup service is read by the reading that refuses nesting deeper than the
// service writes; without it a deep answer overflows the stack of the application's thread.
TEST_F(OnlineBackupTransferTest, AnswersNestedDeeperThanTheServiceWritesAreRefused)
{
    // Within the size limits of each answer.
    const QByteArray deep = QByteArray(R"({"a":)").repeated(10'000);
    // Ten thousand nested objects are refused by the status, upload and download readings alike.
    // The download case is nested thirty times deeper.
    server.answer("GET", "/backup/status", {200, deep, {}});
    QCoro::waitFor(service.checkBackupStatus());
    EXPECT_FALSE(service.isBackupStatusKnown());
    server.answer("POST", "/backup/upload", {200, deep, {}});
    EXPECT_FALSE(upload(document));
    EXPECT_FALSE(service.hasBackup());
    server.answer("GET", "/backup/download", {200, QByteArray(R"({"a":)").repeated(300'000), {}});
    EXPECT_FALSE(download());
}

// A large book's backup goes up over a link on which it takes longer than the answer's limit: the
// limit grows with the document (here 0.3 s, and the document half a megabyte, which the link
// carries in under a second).
TEST_F(OnlineBackupTransferTest, ABackupLongerThanTheAnswersLimitStillGoesUpOverASlowLink)
{
    AccountService::Options options;
    options.printOutbox = false;
    options.passwordIterations = 1000;
    AccountService accounts(options);
    const quint16 port = accounts.listen();
    ASSERT_NE(port, 0);
    SlowLink link(port, 64 * 1024, 100);
    qputenv("TOLVEN_API_BASE_URL", link.baseUrl().toString().toUtf8());
    // The token comes from an account on this server, since the link forwards to it rather than to
    // the fixture's server.
    secureStore.write(OnlineBackupService::tokenKey, registerAccount(accounts).token);
    service.setTransferTimeoutMs(300);
    QJsonObject large = document;
    // Half a megabyte of text, so the upload lasts longer than the 300 ms limit set above.
    large.insert(QStringLiteral("note"), QString(512 * 1024, QLatin1Char('x')));
    EXPECT_TRUE(upload(large));
    EXPECT_GT(service.backupFileSize(), 512 * 1024);
    EXPECT_TRUE(download() == large) << "the backup did not come back as it went up";
}

TEST_F(OnlineBackupTransferTest, TransfersThatOutliveTheirLimitFail)
{
    // Both transfers pass the 300 ms limit. Two connections, one for each, show that neither was
    // retried.
    TrickleServer slow(50, 100);
    qputenv("TOLVEN_API_BASE_URL", slow.baseUrl().toString().toUtf8());
    service.setTransferTimeoutMs(300);
    EXPECT_FALSE(upload(document));
    EXPECT_FALSE(service.isUploading());
    EXPECT_FALSE(download());
    EXPECT_EQ(slow.connections(), 2);
}

} // namespace
