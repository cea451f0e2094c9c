// The online backup and restore of the whole book through the import/export controller, against the
// project's account service.

#include "backup/backup_fixture.h"
#include "support/confirmed_account.h"
#include "support/local_account_service.h"
#include "support/slow_link.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

namespace {

class OnlineBackupFlowTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // A confirmed account on the service; its token is the stored sign-in.
        secureStore.write(OnlineBackupService::tokenKey, registerAccount(server).token);
        service = registry().find<OnlineBackupService>();
    }

    // Runs `task` to its end: the service answers on the event loop, the pauses on the fake clock.
    template <class T> T finish(QCoro::Task<T> task, qint64 limitMs = 120000)
    {
        EXPECT_TRUE(driveUntil([&] { return task.isReady(); }, 50, limitMs));
        clock.advance(1);
        return QCoro::waitFor(std::move(task));
    }

    QList<QByteArray> uploadedBodies() const
    {
        QList<QByteArray> bodies;
        for (const auto &request : server.requests())
            if (request.path == QStringLiteral("/backup/upload"))
                bodies << request.body;
        return bodies;
    }

    // Puts `text` on the service as this account's backup, as an earlier upload would have.
    void serviceHolds(const QByteArray &text)
    {
        AccountService::Request upload{"POST",
                                       QStringLiteral("/backup/upload"),
                                       {},
                                       "Bearer " + secureStore.read(OnlineBackupService::tokenKey)->toUtf8(),
                                       "application/json",
                                       text};
        ASSERT_EQ(server.accounts().handle(upload).status, 200);
    }

    LocalAccountService server{LocalAccountService::Serve::Accounts};
    OnlineBackupService *service = nullptr;
};

TEST_F(OnlineBackupFlowTest, TheBookGoesUpAsTheExportWroteItAndComesBackThroughTheRestoreSteps)
{
    writeBook();
    const QStringList before = bookRows();
    // The upload reads the book before it first waits, at this same time of the clock.
    const QByteArray expected = controller->buildUploadDocument()->readAll();
    ASSERT_TRUE(finish(controller->uploadOnlineBackup()).stored);
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::onlineBackupDoneText});
    ASSERT_EQ(uploadedBodies().size(), 1);
    // The compact text of the export, byte for byte: numbers keep the text the export gave them.
    EXPECT_EQ(uploadedBodies().first(), expected);
    EXPECT_TRUE(expected.contains("\"balance\":500.25"));
    EXPECT_TRUE(service->hasBackup());

    db().deleteFullDatabase();
    ASSERT_TRUE(bookRows().isEmpty());
    QList<double> steps;
    QObject::connect(controller, &ImportExport::importProgressChanged, controller,
                     [&](double progress) { steps << progress; });
    ASSERT_TRUE(finish(controller->restoreFromOnlineBackup(false, false, true)));
    EXPECT_SAME_LINES(bookRows(), before);
    EXPECT_EQ(steps, (QList<double>{0.1,  0.3,  0.4,  0.45, 0.5,  0.6,  0.65, 0.7,  0.75, 0.8, 0.85,
                                    0.88, 0.91, 0.92, 0.93, 0.94, 0.95, 0.96, 0.99, 1.0,  0.0}));
    EXPECT_FALSE(controller->isImporting());
    // No confirmation and no progress dialog were asked for; the summary was, and no notice.
    EXPECT_TRUE(dialogs.confirms.isEmpty());
    EXPECT_EQ(shownKinds(), QStringList{ImportExport::importSummaryKind});
    EXPECT_EQ(notices.successes().size(), 1);
}

// The controller goes (its registry entry removed) while the restore merges, between two of its
// tables. The merge ends in its transaction and the restore answers that it merged; nothing of the
// controller runs after it went (AddressSanitizer sees any use of it).
TEST_F(OnlineBackupFlowTest, AControllerRemovedWhileItRestoresIsNotTouchedAgain)
{
    writeBook();
    ASSERT_TRUE(finish(controller->uploadOnlineBackup()).stored);
    const QStringList before = bookRows();
    db().deleteFullDatabase();
    // The merge turns the event loop between its tables: the controller goes in the first such turn.
    bool going = false;
    QObject::connect(controller, &ImportExport::importProgressChanged, [&](double progress) {
        if (progress >= 0.45 && !std::exchange(going, true))
            clock.singleShot(0, nullptr, [&] { registry().remove<UnifiedImportExportController>(); });
    });
    EXPECT_TRUE(finish(controller->restoreFromOnlineBackup(false, true, true)));
    ASSERT_TRUE(going);
    EXPECT_FALSE(registry().isRegistered<UnifiedImportExportController>());
    EXPECT_SAME_LINES(bookRows(), before);
    EXPECT_TRUE(notices.errors().isEmpty());
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::onlineBackupDoneText}) << "the upload's alone";
    EXPECT_FALSE(shownKinds().contains(ImportExport::importSummaryKind));
}

// The upload that follows every write read the whole book into its document inside the call, on
// the event loop: on a book of 200,000 entries the window stood still four seconds after each saved
// entry. The call returns before the book is read, and what goes up is still the book as it was at
// the request, byte for byte.
TEST_F(OnlineBackupFlowTest, TheUploadReadsTheBookOffTheEventLoop)
{
    writeBook();
    const QByteArray expected = controller->buildUploadDocument()->readAll();
    QCoro::Task<UploadOutcome> upload = controller->uploadOnlineBackup(false);
    EXPECT_FALSE(service->isUploading()) << "the document was read in the call";
    ASSERT_TRUE(finish(std::move(upload)).stored);
    ASSERT_EQ(uploadedBodies().size(), 1);
    EXPECT_EQ(uploadedBodies().first(), expected);
}

// An automatic upload may start while a wipe or Restore All holds its transaction open between
// slices. It read the book through the application's connection then, inside that transaction, and
// the service stored a book that never was (a half-emptied one, after which the online backup is the
// user's only copy). What goes up is the book of the last commit.
TEST_F(OnlineBackupFlowTest, AnUploadDuringAnOpenTransactionSendsTheLastCommittedBook)
{
    writeBook();
    const QByteArray committed = controller->buildUploadDocument()->readAll();
    {
        AppDatabase::TransactionScope wiping(db());
        db().deleteFullDatabase();
        ASSERT_TRUE(bookRows().isEmpty()) << "the transaction sees its own wipe";
        ASSERT_TRUE(finish(controller->uploadOnlineBackup(false)).stored);
        EXPECT_TRUE(db().inTransaction());
    }
    ASSERT_EQ(uploadedBodies().size(), 1);
    EXPECT_EQ(uploadedBodies().first(), committed);
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.lastError().toStdString();
}

TEST_F(OnlineBackupFlowTest, AnUploadNeedsInvoiceSettingsASignInATokenAndAConnection)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        bool showMessage;
        QString notice;
    };
    const QList<Case> cases = {
        {"no invoice settings, silent", [] {}, false, ImportExport::invoiceSettingsMissingText},
        {"nobody signed in",
         [&] {
             db().updateInvoiceSettings({.companyName = QStringLiteral("দোকান")});
             secureStore.remove(ImportExport::userIdKey);
         },
         false, ImportExport::signInToExportText},
        {"no token",
         [&] {
             secureStore.write(ImportExport::userIdKey, userId);
             secureStore.write(OnlineBackupService::tokenKey, QString());
         },
         true, ImportExport::onlineBackupFailedText},
        {"offline, silent",
         [&] {
             secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("token"));
             connectivity.kinds = {QStringLiteral("none")};
         },
         false, QString()},
    };
    for (const Case &c : cases) {
        notices.notices.clear();
        c.arrange();
        EXPECT_FALSE(finish(controller->uploadOnlineBackup(c.showMessage)).accepted) << c.name;
        EXPECT_EQ(notices.lastError(), c.notice) << c.name;
        EXPECT_FALSE(controller->lastUploadProblem().isEmpty()) << c.name;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// An upload that the service refuses or cuts says why, where the sign-out asks what to do with the
// book: the sizes when it is too large, never "no internet connection" when the service answered.
TEST_F(OnlineBackupFlowTest, AnUploadTheServiceRefusesOrCutsSaysWhy)
{
    writeBook();
    const qint64 documentBytes = controller->buildUploadDocument()->size();
    AccountService::Options options;
    options.printOutbox = false;
    options.passwordIterations = 1000;
    options.maxBodyBytes = 1024;
    ASSERT_GT(documentBytes, options.maxBodyBytes);
    AccountService small(options);
    ASSERT_NE(small.listen(), 0);
    qputenv("TOLVEN_API_BASE_URL", small.baseUrl().toUtf8());
    secureStore.write(OnlineBackupService::tokenKey, registerAccount(small).token);
    EXPECT_FALSE(finish(controller->uploadOnlineBackup()).accepted);
    EXPECT_EQ(controller->lastUploadProblem(),
              QStringLiteral("The backup is %1, more than the 1.0 KB the backup service takes.")
                  .arg(OnlineBackupService::sizeText(documentBytes)));
    EXPECT_EQ(notices.lastError(), ImportExport::onlineBackupFailedText);

    QTcpServer hangingUp;
    ASSERT_TRUE(hangingUp.listen(QHostAddress::LocalHost));
    QObject::connect(&hangingUp, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = hangingUp.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->abort(); });
    });
    qputenv("TOLVEN_API_BASE_URL",
            QStringLiteral("http://127.0.0.1:%1").arg(hangingUp.serverPort()).toUtf8());
    EXPECT_FALSE(finish(controller->uploadOnlineBackup()).accepted);
    EXPECT_EQ(controller->lastUploadProblem(),
              QStringLiteral("The backup service closed the connection before it answered."));
}

// The app reads no answer before it has sent its whole upload, and a refusal comes on the upload's
// head: over a link on which the rest of the body takes longer than the service's linger, the app must
// still hear why, not that the connection closed.
TEST_F(OnlineBackupFlowTest, AnUploadRefusedOverASlowLinkStillSaysWhy)
{
    writeBook();
    // Far more than the sockets on the way take in (the app's grows to a few MiB): the app is still
    // sending when the service has answered.
    db().addPartyWithSync({.name = QStringLiteral("Far Away Ltd"),
                           .type = QStringLiteral("supplier"),
                           .address = std::optional<QString>(QString(6 * 1024 * 1024, QLatin1Char('x'))),
                           .createdAt = at(1'700'000'800)});
    const qint64 documentBytes = controller->buildUploadDocument()->size();
    const struct
    {
        const char *upload;
        qint64 maxBodyBytes;
        bool knownToken;
        QString problem;
    } cases[] = {
        {"larger than the service takes", 1024, true,
         QStringLiteral("The backup is %1, more than the 1.0 KB the backup service takes.")
             .arg(OnlineBackupService::sizeText(documentBytes))},
        {"with a token the service does not know", AccountService::Options().maxBodyBytes, false,
         QStringLiteral("The account service has ended this sign-in; sign in again to back the book up.")},
    };
    for (const auto &c : cases) {
        AccountService::Options options;
        options.printOutbox = false;
        options.passwordIterations = 1000;
        options.maxBodyBytes = c.maxBodyBytes;
        // The wait for the app's close, scaled down with the link: the body takes more than twice as
        // long to come, and is still to be dropped whole.
        options.uploadLingerSeconds = 1;
        AccountService refusing(options);
        const quint16 port = refusing.listen();
        ASSERT_NE(port, 0);
        SlowLink link(port, 256 * 1024, 50);
        qputenv("TOLVEN_API_BASE_URL", link.baseUrl().toString().toUtf8());
        secureStore.write(OnlineBackupService::tokenKey,
                          c.knownToken ? registerAccount(refusing).token : QStringLiteral("made-up"));
        // The link wakes the event loop thousands of times (about 8,000 polls for both uploads); on a
        // busy machine each wake waits for a processor, and an instrumented build beside twice as many
        // busy loops as processors took over the usual two minutes for one upload.
        EXPECT_FALSE(finish(controller->uploadOnlineBackup(), 900000).accepted) << c.upload;
        EXPECT_EQ(controller->lastUploadProblem(), c.problem) << c.upload;
    }
}

TEST_F(OnlineBackupFlowTest, UploadsRequestedWhileOneRunsCollapseIntoOneThatReadsTheNewestBook)
{
    db().updateInvoiceSettings({.companyName = QStringLiteral("দোকান")});
    db().addCategory({.name = QStringLiteral("First"), .order = 0, .createdAt = at(1'700'000'000)});
    QCoro::Task<UploadOutcome> first = controller->uploadOnlineBackup(false);
    ASSERT_FALSE(first.isReady());
    QCoro::Task<UploadOutcome> second = controller->uploadOnlineBackup(false);
    db().addCategory({.name = QStringLiteral("Newest"), .order = 1, .createdAt = at(1'700'000'000)});
    QCoro::Task<UploadOutcome> third = controller->uploadOnlineBackup(true);
    EXPECT_TRUE(finish(std::move(first)).stored);
    EXPECT_TRUE(finish(std::move(second)).stored);
    EXPECT_TRUE(finish(std::move(third)).stored);

    const QList<QByteArray> bodies = uploadedBodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_FALSE(bodies[0].contains("Newest"));
    EXPECT_TRUE(bodies[1].contains("Newest"));
    // The joined round showed its notice because one of its requests asked for it.
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::onlineBackupDoneText});
    EXPECT_FALSE(service->isUploading());
}

TEST_F(OnlineBackupFlowTest, ARestoreThatCannotUseTheBackupSaysWhyAndWritesNothing)
{
    writeBook();
    const QStringList before = bookRows();
    const QByteArray good = controller->buildUploadDocument()->readAll();
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString notice;
        QString dialog;
    };
    const QList<Case> cases = {
        {"no backup on the service", [] {}, ImportExport::downloadFailedText, {}},
        {"not JSON",
         [&] {
             server.answer("GET", "/backup/download", {200, "not json", {}});
         },
         ImportExport::downloadFailedText,
         {}},
        // Refused by the reading, which would otherwise overflow the stack of the application's thread.
        {"nested 300,000 deep",
         [&] {
             server.answer("GET", "/backup/download", {200, QByteArray(300'000, '[') + "]", {}});
         },
         ImportExport::downloadFailedText,
         {}},
        {"another kind",
         [&] {
             server.answer("GET", "/backup/download", {200, R"({"backup_type":"partial"})", {}});
         },
         ImportExport::invalidBackupText,
         {}},
        {"another account",
         [&] {
             server.answer(
                 "GET", "/backup/download",
                 {200, edited(good, [](rapidjson::Document &d) { d["user_hash"].SetString("x"); }), {}});
         },
         {},
         ImportExport::accountMismatchKind},
        {"data that is no object",
         [&] {
             server.answer("GET", "/backup/download",
                           {200, edited(good, [](rapidjson::Document &d) { d["data"].SetInt(1); }), {}});
         },
         ImportExport::restoreFailedPrefix + "FormatException: \"data\" must be an object",
         {}},
        {"a table that is no list, after others merged",
         [&] {
             server.answer(
                 "GET", "/backup/download",
                 {200, edited(good, [](rapidjson::Document &d) { d["data"]["sales"].SetInt(1); }), {}});
         },
         ImportExport::restoreFailedPrefix + "FormatException: \"sales\" must be an array",
         {}},
    };
    for (const Case &c : cases) {
        notices.notices.clear();
        dialogs.shown.clear();
        c.arrange();
        EXPECT_FALSE(finish(controller->restoreFromOnlineBackup(false, true, true))) << c.name;
        EXPECT_EQ(notices.lastError(), c.notice) << c.name;
        EXPECT_EQ(shownKinds().contains(ImportExport::accountMismatchKind), !c.dialog.isEmpty()) << c.name;
        EXPECT_FALSE(shownKinds().contains(ImportExport::importSummaryKind)) << c.name;
        EXPECT_FALSE(controller->isImporting()) << c.name;
        EXPECT_EQ(controller->importProgress(), 0.0) << c.name;
        EXPECT_SAME_LINES(bookRows(), before) << c.name;
    }
}

TEST_F(OnlineBackupFlowTest, ADeclinedConfirmationDownloadsNothing)
{
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        dialogs.confirmAnswers.enqueue(answer);
        EXPECT_FALSE(finish(controller->restoreFromOnlineBackup()));
    }
    ASSERT_EQ(dialogs.confirms.size(), 2);
    EXPECT_EQ(dialogs.confirms[0].title, ImportExport::restoreTitle);
    EXPECT_EQ(dialogs.confirms[0].message, ImportExport::restoreMessage);
    EXPECT_EQ(dialogs.confirms[0].confirmText, "Restore");
    EXPECT_EQ(server.count("/backup/download"), 0);
    EXPECT_FALSE(controller->isImporting());
    EXPECT_EQ(controller->importProgress(), 0.0);
}

TEST_F(OnlineBackupFlowTest, AutomaticUploadsWaitWhileTheAccountsBackupIsNotMergedIn)
{
    writeBook();
    serviceHolds(controller->buildUploadDocument()->readAll());
    finish(service->checkBackupStatus());
    ASSERT_TRUE(service->statusAllowsAutomaticUpload());
    service->holdAutomaticUploads(true);
    EXPECT_FALSE(service->statusAllowsAutomaticUpload());
    ASSERT_TRUE(finish(controller->restoreFromOnlineBackup(false, false, false)));
    EXPECT_TRUE(service->statusAllowsAutomaticUpload());
}

} // namespace
