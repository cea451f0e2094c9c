/*
 * Tests the complete-database backup export from end to end. It covers the naming helpers (user
 * hash, file name, export date), the exact bytes of the indented document for a small book, and
 * the controller's export path through the file, the notices and the summary dialog. Refusals (no
 * signed-in user, or a book with nothing worth backing up) must leave no file and show no dialog,
 * with the summary flag on or off. Failures part way, from an unrepresentable number or from a
 * file system that runs out of room, must leave the earlier backup of the same name byte for byte.
 * The last test covers the compact upload document, which is kept in a private temporary file that
 * is gone once its pointer is reset.
 */
#include "backup/backup_document.h"
#include "backup/backup_fixture.h"
#include "db/row_json.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

TEST(BackupDocumentNames, UserHashIsTheSha256OfTheBindingTextAndTheUserId)
{
    // Known digests (computed independently): SHA-256("abcdefghijkl42") and SHA-256("tolven-bk-v1user-42").
    EXPECT_EQ(BackupDocument::userHash(QStringLiteral("42"), QStringLiteral("abcdefghijkl")),
              QStringLiteral("bff6c308d837f47e05bfaa37aafa6615516868e0a7a8298985efbd1d08673d6a"));
    EXPECT_EQ(BackupDocument::userHash(QStringLiteral("user-42")),
              QStringLiteral("4c964172f48490f7cccbcf617f0b93082def4cb44bf727558c018055861f86a4"));
    // Pins the length of the text that the single-argument userHash is expected to put in front of
    // the id, so a change to it fails here as well as in the digest.
    EXPECT_EQ(BackupDocument::bindingText().size(), 12);
    EXPECT_NE(BackupDocument::userHash(QStringLiteral("user-42")),
              BackupDocument::userHash(QStringLiteral("user-43")));
}

TEST(BackupDocumentNames, FileNameAndExportDateUseLocalTime)
{
    const QDateTime time(QDate(2025, 3, 5), QTime(14, 7, 9, 120));
    EXPECT_EQ(BackupDocument::fileName(time), QStringLiteral("drevi_complete_backup_20250305_140709.json"));
    EXPECT_EQ(BackupDocument::exportDateText(time), QStringLiteral("2025-03-05T14:07:09.120"));
    // Whole seconds still print three fractional digits, .000.
    EXPECT_EQ(BackupDocument::exportDateText(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("2025-12-31T23:59:59.000"));
}

// Adds to the shared backup fixture a way to read a file that may not exist, for comparing a
// backup before and after a failed export.
class BackupExportTest : public BackupTest
{
protected:
    // Gives the marker text (none) when the file cannot be opened, so a missing backup fails the
    // comparison with a readable value instead of looking like an empty file.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
};

// A small book, written row by row, and the document it must give byte for byte.
TEST_F(BackupExportTest, GoldenDocumentOfASmallBook)
{
    // The entry's categoryId and walletId of 1 refer to the category and wallet added just before
    // it, which are the first rows of their tables; the golden document expects id 1 in every
    // table for the same reason.
    db().transaction([&] {
        db().addWallet({.name = QStringLiteral("Cash"),
                        .balance = 1500.0,
                        .isDefault = true,
                        .order = 0,
                        .createdAt = at(1'700'000'000)});
        // A Bengali name checks that non-ASCII text is written as raw UTF-8, not as escapes.
        db().addCategory({.name = QStringLiteral("খাবার"), .order = 0, .createdAt = at(1'700'000'000)});
        // The quotes inside the title must come out escaped as \" in the document.
        db().addTransaction({.title = std::optional<QString>(QStringLiteral("Salary \"May\"")),
                             .amount = 2000.5,
                             .isIncome = true,
                             .date = at(1'700'086'400),
                             .status = QStringLiteral("active"),
                             .categoryId = std::optional<qint64>(1),
                             .walletId = std::optional<qint64>(1)});
        // Fields left out of the product come back as nulls and defaults in the document: sku and
        // imageUrl null, minimumStock 0.0, unit pcs.
        db().addProduct({.name = QStringLiteral("Rice"),
                         .sellingPrice = 60.0,
                         .purchasePrice = 50.0,
                         .currentStock = 5.0,
                         .createdAt = at(1'700'000'000)});
    });
    // App settings go in by raw SQL with known second timestamps: 1700000000 and 1700003600
    // seconds become 1700000000000 and 1700003600000 milliseconds, and the integer flags 1 and 0
    // become true and false.
    db().connection().exec(
        "INSERT INTO app_settings (id, auto_offline_backup, auto_online_backup, created_at, "
        "updated_at) VALUES (1, 1, 0, 1700000000, 1700003600)");
    QByteArray text;
    // write hands the document out in pieces through the callback; concatenating them in order
    // must give the whole text.
    db().transaction([&] {
        BackupDocument::write(db(),
                              BackupDocument::userHash(QStringLiteral("42"), QStringLiteral("abcdefghijkl")),
                              QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 120)), JsonWriter::Indented,
                              [&](const QByteArray &piece) { text += piece; });
    });
    // The expected bytes fix several things: the member order at the top level and inside data,
    // two-space indentation, and doubles printed with a decimal point (1500.0, 60.0). Every table
    // is present even when empty, invoice_settings is null when it has no row, and the two
    // settings entries count as 0 or 1.
    const QByteArray golden = R"json({
  "app_name": "Drevi Offline",
  "backup_type": "complete_database",
  "export_date": "2025-03-05T14:07:09.120",
  "version": 2,
  "user_hash": "bff6c308d837f47e05bfaa37aafa6615516868e0a7a8298985efbd1d08673d6a",
  "account_locked": true,
  "data": {
    "transactions": [
      {
        "id": 1,
        "title": "Salary \"May\"",
        "amount": 2000.5,
        "isIncome": true,
        "date": 1700086400000,
        "status": "active",
        "categoryId": 1,
        "walletId": 1
      }
    ],
    "categories": [
      {
        "id": 1,
        "name": "খাবার",
        "order": 0,
        "createdAt": 1700000000000,
        "status": "active"
      }
    ],
    "wallets": [
      {
        "id": 1,
        "name": "Cash",
        "balance": 1500.0,
        "isDefault": true,
        "order": 0,
        "createdAt": 1700000000000,
        "status": "active"
      }
    ],
    "persons": [],
    "ledger_transactions": [],
    "parties": [],
    "products": [
      {
        "id": 1,
        "name": "Rice",
        "sku": null,
        "imageUrl": null,
        "sellingPrice": 60.0,
        "purchasePrice": 50.0,
        "currentStock": 5.0,
        "minimumStock": 0.0,
        "unit": "pcs",
        "createdAt": 1700000000000,
        "status": "active"
      }
    ],
    "purchases": [],
    "purchase_items": [],
    "sales": [],
    "sale_items": [],
    "payment_history": [],
    "invoice_settings": null,
    "app_settings": {
      "id": 1,
      "autoOfflineBackup": true,
      "autoOnlineBackup": false,
      "createdAt": 1700000000000,
      "updatedAt": 1700003600000
    },
    "product_returns": [],
    "product_return_items": []
  },
  "counts": {
    "transactions": 1,
    "categories": 1,
    "wallets": 1,
    "persons": 0,
    "ledger_transactions": 0,
    "parties": 0,
    "products": 1,
    "purchases": 0,
    "purchase_items": 0,
    "sales": 0,
    "sale_items": 0,
    "payment_history": 0,
    "invoice_settings": 0,
    "app_settings": 1,
    "product_returns": 0,
    "product_return_items": 0
  }
})json";
    // Compared as std::string so that gtest can print both texts on a mismatch.
    EXPECT_EQ(text.toStdString(), golden.toStdString());
}

// Exports the fixture's book through the controller. It then checks the file name taken from the
// fake clock, the single success notice, and the one summary dialog with its name, path and
// per-table counts. Last come the document's own member order and contents.
TEST_F(BackupExportTest, ExportWritesTheFileWithItsSummaryAndCountsEveryKey)
{
    writeBook();
    ASSERT_TRUE(QCoro::waitFor(controller->exportCompleteDatabase()));
    clock.advance(1);

    // The expected name follows the fileName pattern for the fake clock's current time.
    const QString name = QStringLiteral("drevi_complete_backup_20250115_100000.json");
    ASSERT_TRUE(QFileInfo::exists(documents.filePath(name)));
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::exportedText});
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ImportExport::exportSummaryKind);
    EXPECT_EQ(dialogs.shown[0].arguments.value(QStringLiteral("fileName")).toString(), name);
    EXPECT_EQ(dialogs.shown[0].arguments.value(QStringLiteral("filePath")).toString(),
              documents.path() + QLatin1Char('/') + name);

    const QVariantMap counts = dialogs.shown[0].arguments.value(QStringLiteral("counts")).toMap();
    // The counts follow writeBook: deleted rows are counted too, so there are 3 categories (one
    // deleted) and 2 transactions (one deleted); the 3 persons are the two parties' mirror persons
    // plus Rahim.
    const QVariantMap expected{{QStringLiteral("transactions"), 2},
                               {QStringLiteral("categories"), 3},
                               {QStringLiteral("wallets"), 2},
                               {QStringLiteral("persons"), 3},
                               {QStringLiteral("ledger_transactions"), 1},
                               {QStringLiteral("parties"), 2},
                               {QStringLiteral("products"), 2},
                               {QStringLiteral("purchases"), 1},
                               {QStringLiteral("purchase_items"), 1},
                               {QStringLiteral("sales"), 1},
                               {QStringLiteral("sale_items"), 1},
                               {QStringLiteral("payment_history"), 1},
                               {QStringLiteral("invoice_settings"), 1},
                               {QStringLiteral("app_settings"), 1},
                               {QStringLiteral("product_returns"), 1},
                               {QStringLiteral("product_return_items"), 1}};
    // The key is streamed into the failure message, so a wrong count names its table.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(counts.value(it.key()).toLongLong(), it.value().toLongLong()) << it.key().toStdString();

    // The document's own counts agree, its members stand in order, and deleted rows travel with it
    // (the deleted category too, so that restoring an entry of it finds its category).
    QFile file(documents.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Member order is read from the parsed document, which keeps members in the order they were
    // written.
    const rapidjson::Document document = parseJson(text);
    QStringList members;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
        members << QString::fromUtf8(it->name.GetString());
    EXPECT_EQ(members, (QStringList{"app_name", "backup_type", "export_date", "version", "user_hash",
                                    "account_locked", "data", "counts"}));
    EXPECT_EQ(document["user_hash"].GetString(), BackupDocument::userHash(userId).toStdString());
    // Deleted rows are exported with status deleted rather than left out.
    EXPECT_TRUE(text.contains("\"status\": \"deleted\""));
    EXPECT_EQ(document["data"]["categories"].Size(), 3u);
    // The saved file is the indented form, unlike the compact upload document.
    EXPECT_TRUE(text.startsWith("{\n  \"app_name\": \"Drevi Offline\",\n"));
}

// A book whose only row is the default invoice settings still counts as having data, so the export
// goes ahead. Every other count is 0, app_settings is null, and empty tables are still written as
// arrays.
TEST_F(BackupExportTest, OnlyTheInvoiceSettingsRowIsEnoughToExport)
{
    db().createDefaultInvoiceSettingsIfNeeded();
    const rapidjson::Document document = parseJson(exportBook());
    for (const char *key : BackupDocument::dataKeys) {
        const qint64 expected = qstrcmp(key, "invoice_settings") == 0 ? 1 : 0;
        EXPECT_EQ(document["counts"][key].GetInt64(), expected) << key;
    }
    EXPECT_TRUE(document["data"]["app_settings"].IsNull());
    EXPECT_TRUE(document["data"]["invoice_settings"].IsObject());
    EXPECT_TRUE(document["data"]["sales"].IsArray());
}

// Each refusal runs twice, with and without the summary dialog. Each run must give exactly its one
// error notice, no dialog, and no json file in the documents folder.
TEST_F(BackupExportTest, RefusalsAreShownWhateverTheSummaryFlagSays)
{
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        QString notice;
    } cases[] = {
        {"signed out", [this] { secureStore.remove(ImportExport::userIdKey); },
         ImportExport::signInToExportText},
        {"empty user id", [this] { secureStore.write(ImportExport::userIdKey, QString()); },
         ImportExport::signInToExportText},
        {"empty book", [] {}, ImportExport::noDataText},
        // Lines, payments and the app settings alone are no book.
        {"only app settings and a payment",
         [this] {
             db().setAutoOfflineBackup(true);
             db().addPaymentHistoryWithoutUpdate({.transactionType = QStringLiteral("sale"),
                                                  .transactionId = 9,
                                                  .amount = 1.0,
                                                  .paymentMethod = QStringLiteral("cash"),
                                                  .paymentDate = at(1),
                                                  .createdAt = at(1)});
         },
         ImportExport::noDataText},
    };
    for (const auto &c : cases) {
        for (const bool showSummary : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (showSummary ? " with summary" : " silent"));
            // TearDown and SetUp are called by hand, so that each case and flag starts from a new
            // book with a signed-in user. Notices and dialogs are then cleared so that only what
            // this export reports is compared.
            TearDown();
            SetUp();
            notices.notices.clear();
            dialogs.shown.clear();
            c.arrange();
            // The export returns false for every refusal, whatever the flag.
            EXPECT_FALSE(QCoro::waitFor(controller->exportCompleteDatabase(showSummary)));
            clock.advance(1);
            EXPECT_EQ(notices.errors(), QStringList{c.notice});
            EXPECT_TRUE(dialogs.shown.isEmpty());
            EXPECT_TRUE(QDir(documents.path()).entryList({QStringLiteral("*.json")}).isEmpty());
        }
    }
}

// With the summary flag off, a successful export writes the file but raises no notice and no
// dialog, not even the success notice.
TEST_F(BackupExportTest, SilentExportWritesTheFileAndShowsNothing)
{
    writeBook();
    EXPECT_TRUE(QCoro::waitFor(controller->exportCompleteDatabase(false)));
    clock.advance(1);
    EXPECT_TRUE(QFileInfo::exists(backupPath()));
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Both exports run at the same fake-clock time and so share one file name. The second must
// overwrite the first, which shows in the added category raising the count from 3 to 4.
TEST_F(BackupExportTest, ALaterExportOfTheSameSecondReplacesTheFile)
{
    writeBook();
    const QByteArray first = exportBook();
    db().addCategory({.name = QStringLiteral("New"), .order = 9, .createdAt = at(1)});
    const QByteArray second = exportBook();
    EXPECT_NE(first, second);
    EXPECT_EQ(parseJson(second)["counts"]["categories"].GetInt64(), 4);
}

// An export that fails part way must report one error that starts with the export-failed prefix
// and no success. The earlier file of the same name must stay unchanged, and be alone.
TEST_F(BackupExportTest, AFailureHalfWayIsReportedAndLeavesTheOldFileWhole)
{
    writeBook();
    const QByteArray before = exportBook();
    // JSON cannot carry an infinite stock, so the write stops in the middle of the document.
    db().connection().exec("UPDATE products SET current_stock = 9e999");
    EXPECT_FALSE(QCoro::waitFor(controller->exportCompleteDatabase(true)));
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith(ImportExport::exportFailedPrefix))
        << notices.errors()[0].toStdString();
    EXPECT_TRUE(notices.successes().isEmpty());
    QFile file(backupPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_SAME_LINES(file.readAll(), before);
    // Only one file matching the backup name filter remains, so no partial or temporary file is
    // left beside it.
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files).filter(QStringLiteral("drevi")).size(), 1);
}

// A disk that fills up: the export fails with the cause, and leaves no new file and the previous
// backup of the same name as it was. (Qt's own saved file renamed a cut file into place and said so
// as a success.)
TEST_F(BackupExportTest, AnExportThatCannotWriteEveryByteFailsWithItsCauseAndLeavesTheOldFile)
{
    writeBook();
    const QByteArray before = exportBook();
    // The new category makes this export differ from the saved one, so an overwritten file would
    // show in the comparison.
    db().addCategory({.name = QStringLiteral("New"), .order = 9, .createdAt = at(1)});
    // Passes writes through to the real file system until room bytes have been taken in total. The
    // write that crosses the limit is cut to what fits, and the next is refused with ENOSPC. With
    // room 2000 and writes of 1500 each: the first passes, the second is cut to 500 and the third
    // fails. taken sits behind a shared pointer so that the const lambda can keep the total across
    // calls.
    const auto fullDisk = [](qint64 room) {
        auto taken = std::make_shared<qint64>(0);
        WholeFile::System system = WholeFile::System::real();
        system.write = [room, taken, real = system.write](int fd, const char *data, qint64 size) -> qint64 {
            // Short writes of what fits, then the disk's refusal.
            const qint64 fits = std::min(size, room - *taken);
            if (fits <= 0) {
                errno = ENOSPC;
                return -1;
            }
            *taken += fits;
            return real(fd, data, fits);
        };
        return system;
    };
    // Each case installs its failure, exports once with the summary, and removes the failure
    // before any check, so a failing expectation cannot leave the limit in place for later cases.
    const struct
    {
        const char *name;
        std::function<void()> fillDisk;
        std::function<void()> emptyDisk;
        const char *cause;
    } cases[] = {
        {"no room at all", [&] { controller->setExportFileSystem(fullDisk(0)); },
         [&] { controller->setExportFileSystem(WholeFile::System::real()); }, "No space left on device"},
        {"room for 2,000 bytes", [&] { controller->setExportFileSystem(fullDisk(2000)); },
         [&] { controller->setExportFileSystem(WholeFile::System::real()); }, "No space left on device"},
        // The system's own refusal half way: a file size limit cuts the write short and refuses the
        // next, as a disk that fills up does.
        {"a file size limit of 2,000 bytes",
         [] {
             // SIGXFSZ is ignored, so going past the limit makes write fail with EFBIG instead of
             // ending the process.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             // Only the soft limit is lowered, so raising it back to rlim_max afterwards needs no
             // privilege.
             limit.rlim_cur = 2000;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [] {
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = limit.rlim_max;
             setrlimit(RLIMIT_FSIZE, &limit);
             // The signal returns to its default only after the limit is lifted.
             std::signal(SIGXFSZ, SIG_DFL);
         },
         "File too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.notices.clear();
        c.fillDisk();
        const bool written = QCoro::waitFor(controller->exportCompleteDatabase(true));
        c.emptyDisk();
        EXPECT_FALSE(written);
        // The notice carries the C library's text for the errno of the failure after the prefix:
        // the text for ENOSPC for the two fake disks and for EFBIG for the size limit.
        EXPECT_EQ(notices.errors(), QStringList{ImportExport::exportFailedPrefix +
                                                "The file could not be written: " + c.cause});
        EXPECT_TRUE(notices.successes().isEmpty());
        // backupPath uses the same clock time as before, so this reads the very file that the
        // failed export was going to replace.
        EXPECT_SAME_LINES(contentOf(backupPath()), before);
        EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files).filter(QStringLiteral("drevi")).size(), 1);
    }
}

// The upload's document waits in a temporary file rather than in memory: only this user may read it,
// and it is gone once the upload lets go of it.
TEST_F(BackupExportTest, TheUploadDocumentIsCompactPrivateAndLeavesNoFile)
{
    // buildUploadDocument returns an open device over a temporary file that holds the compact
    // document.
    writeBook();
    std::shared_ptr<QIODevice> file = controller->buildUploadDocument();
    ASSERT_TRUE(file);
    const QByteArray document = file->readAll();
    // No newline anywhere shows the compact form.
    EXPECT_FALSE(document.contains('\n'));
    EXPECT_TRUE(document.startsWith("{\"app_name\":\"Drevi Offline\",\"backup_type\":\"complete_database\""));
    EXPECT_EQ(parseJson(document)["counts"]["sales"].GetInt64(), 1);
    // The upload document is not written into the documents folder.
    EXPECT_TRUE(QDir(documents.path()).entryList({QStringLiteral("*.json")}).isEmpty());
    const QString name = qobject_cast<QFile *>(file.get())->fileName();
    // Every group and other permission bit is gathered, so the check requires that only the owner
    // has any access to the file.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(name) & others, QFileDevice::Permissions()) << "readable by others";
    // Resetting the pointer must remove the temporary file.
    file.reset();
    EXPECT_FALSE(QFile::exists(name));

    // Once signed out, no document is built and the sign-in notice is shown.
    secureStore.remove(ImportExport::userIdKey);
    EXPECT_FALSE(controller->buildUploadDocument());
    EXPECT_EQ(notices.errors(), QStringList{ImportExport::signInToExportText});
}

} // namespace
