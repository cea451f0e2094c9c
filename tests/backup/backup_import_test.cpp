/*
 * Exercises the import of a complete-database backup document from end to end. Each test builds or
 * exports a document and feeds it through the import-export controller. It then checks the book's
 * rows, the per-table counters, the notices, the dialogs shown and, where a failure must leave no
 * trace, the raw bytes of the database file. Tests that call importCompleteDatabase directly first
 * enqueue the picked file for the file dialog and then the confirmation answer, because the import
 * asks for them in that order. The coroutine tasks are finished by turning the event loop with
 * driveUntil, so a merge that waits between its steps can be watched half-way, interrupted or left
 * to finish.
 */
#include "backup/backup_fixture.h"
#include "book/book_writer.h"
#include "core/worker_thread.h"
#include "db/row_json.h"
#include "ledger/ledger_writer.h"
#include "services/settings_controller.h"
#include "support/writes_by_thread.h"
#include "trade/trade_writer.h"

#include <QCoroTask>
#include <QFile>

namespace {

// The fourteen row tables whose counters must match the length of the same-named array under the
// document's "data". invoice_settings and app_settings are single objects, so they are checked on
// their own.
const QStringList kTables = {"transactions",    "categories",          "wallets",
                             "persons",         "ledger_transactions", "parties",
                             "products",        "purchases",           "purchase_items",
                             "sales",           "sale_items",          "payment_history",
                             "product_returns", "product_return_items"};

// Adds two helpers to the backup fixture: a builder for hand-made documents and a reader of the
// raw database file for byte-for-byte comparisons.
class BackupImportTest : public BackupTest
{
protected:
    // A locked document of the signed-in account with `data` (a JSON object text).
    static QByteArray documentWith(const QByteArray &data, const QString &owner = QStringLiteral("user-42"),
                                   const QByteArray &locked = "true")
    {
        // `data` and `locked` are spliced in as raw JSON text, unescaped. A caller can therefore
        // pass deliberately broken text, as the deep-nesting case does, and the result is valid
        // JSON only when both pieces are. The hash is BackupDocument::userHash of `owner`, and
        // "counts" is left as an empty object.
        return "{\"app_name\":\"Drevi Offline\",\"backup_type\":\"complete_database\",\"version\":2,"
               "\"user_hash\":\"" +
               BackupDocument::userHash(owner).toUtf8() + "\",\"account_locked\":" + locked +
               ",\"data\":" + data + ",\"counts\":{}}";
    }

    // The whole database file, after every change has reached it.
    QByteArray fileBytes()
    {
        AppDatabase::resetForTesting();
        QFile file(documents.filePath(QStringLiteral("income_expense.sqlite")));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void. A failed open makes readAll return empty bytes, so the later
        // comparison fails visibly.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// Exports a written book, wipes it, then imports the file twice: first into the empty book, then
// over its own rows.
TEST_F(BackupImportTest, RoundTripIntoAnEmptyBookAddsEveryRowAndASecondImportReplacesThem)
{
    writeBook();
    const QStringList before = bookRows();
    const std::optional<InvoiceSetting> invoiceBefore = db().getInvoiceSettings();
    const QByteArray text = exportBook();
    const rapidjson::Document document = parseJson(text);

    db().deleteFullDatabase();
    // The two backup switches are set to offline off and online on, the reverse of what the import
    // must restore, so the values checked after the import can only have come from the file.
    db().updateAppSettings({.autoOfflineBackup = false, .autoOnlineBackup = true});
    ASSERT_TRUE(bookRows().isEmpty());

    importText(text);
    EXPECT_EQ(notices.errors(), QStringList());
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::importedText});
    // The counters read as {added, replaced, skipped}. Into an empty book, every row of each table
    // is added, so the first figure equals the array's length.
    for (const QString &key : kTables)
        EXPECT_EQ(counters(key), (QList<int>{int(document["data"][key.toUtf8().constData()].Size()), 0, 0}))
            << key.toStdString();
    EXPECT_EQ(counters(QStringLiteral("invoice_settings")), (QList<int>{1, 0, 0}));

    // Every row back with its id: stock, balances, paid and due amounts and the persons' mirror links
    // (the persons come before their parties in the merge).
    EXPECT_SAME_LINES(bookRows(), before);
    EXPECT_EQ(db().getPersonByPartyId(customer).value().name, QStringLiteral("করিম"));
    EXPECT_EQ(db().getPersonByPartyId(supplier).value().name, QStringLiteral("Supplier Ltd"));
    // 20 bought, 2 sold and 1 returned gives 19, which must come back as the product's stock.
    EXPECT_EQ(db().getProductById(oil).value().currentStock, 20.0 - 2.0 + 1.0);
    const InvoiceSetting invoice = db().getInvoiceSettings().value();
    EXPECT_EQ(invoice.companyName, invoiceBefore->companyName);
    EXPECT_EQ(invoice.companyLogoUrl, invoiceBefore->companyLogoUrl);
    EXPECT_EQ(invoice.saleInvoiceNextNumber, 2);
    EXPECT_TRUE(db().getAutoOfflineBackup());
    EXPECT_FALSE(db().getAutoOnlineBackup());

    // Clears what the first round recorded, so the second round's checks see only its own dialogs
    // and notices.
    dialogs.shown.clear();
    notices.notices.clear();
    importText(text);
    // The same text again: every row now meets a row with its id, so each table moves its whole
    // count to the "replaced" figure, with none added. The rows still match the book as it was
    // written.
    for (const QString &key : kTables)
        EXPECT_EQ(counters(key), (QList<int>{0, int(document["data"][key.toUtf8().constData()].Size()), 0}))
            << key.toStdString();
    EXPECT_EQ(counters(QStringLiteral("invoice_settings")), (QList<int>{0, 1, 0}));
    EXPECT_SAME_LINES(bookRows(), before);
}

// A local row the file does not name must survive the import, while a local row whose id the file
// names must take the file's values.
TEST_F(BackupImportTest, RowsTheDocumentLacksStayAndRowsWithItsIdsAreOverwritten)
{
    writeBook();
    const QByteArray text = exportBook();
    const qint64 extra =
        db().addCategory({.name = QStringLiteral("Local only"), .order = 7, .createdAt = at(5)});
    Wallet changed = db().getWalletById(bank).value();
    changed.balance = 99999.0;
    db().updateWallet(changed);

    importText(text);
    EXPECT_EQ(db().getCategoryById(extra).value().name, QStringLiteral("Local only"));
    // The balance edited to 99999 after the export goes back to the 500.25 the file holds for that
    // id.
    EXPECT_EQ(db().getWalletById(bank).value().balance, 500.25);
}

// Pins the visible course of one successful import: progress values, the importing flag and the
// order of the dialogs.
TEST_F(BackupImportTest, TheImportGoesThroughItsStepsAndDialogsInOrder)
{
    writeBook();
    const QByteArray text = exportBook();
    QList<double> progress;
    QObject::connect(controller, &ImportExport::importProgressChanged, [&](double p) { progress << p; });
    QList<bool> importing;
    QObject::connect(controller, &ImportExport::isImportingChanged, [&](bool on) { importing << on; });

    importText(text);
    // The whole sequence of progress values is compared, ending with the reset to 0.0. Adding,
    // removing or reordering a step of the import changes this list.
    EXPECT_EQ(progress, (QList<double>{0.1, 0.2,  0.25, 0.3,  0.35, 0.4,  0.5,  0.55, 0.6,  0.65, 0.7, 0.75,
                                       0.8, 0.85, 0.9,  0.93, 0.97, 0.98, 0.96, 0.99, 0.98, 1.0,  0.0}));
    // The importing flag changes exactly twice: on at the start and off at the end.
    EXPECT_EQ(importing, (QList<bool>{true, false}));
    EXPECT_EQ(shownKinds(), (QStringList{ImportExport::importConfirmKind, ImportExport::importProgressKind,
                                         ImportExport::importSummaryKind}));
    // The first file-dialog request carries "json" as its second value.
    EXPECT_EQ(fileDialogs.requests.value(0).value(1), QStringLiteral("json"));
    // The confirmation shows the file's counts as stored.
    EXPECT_EQ(dialogs.shown[0]
                  .arguments.value(QStringLiteral("counts"))
                  .toMap()
                  .value(QStringLiteral("sales"))
                  .toInt(),
              1);
}

// Calls importCompleteDatabase directly, so the task can be looked at before the event loop has
// turned.
TEST_F(BackupImportTest, TheImportKeepsTheEventLoopTurningWhileItMerges)
{
    writeBook();
    const QByteArray text = exportBook();
    fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
    dialogs.dialogAnswers[ImportExport::importConfirmKind].enqueue(true);
    auto task = controller->importCompleteDatabase();
    // Merging waits on the clock between its steps: it has not finished on its own.
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(controller->isImporting());
    // Only turning the loop, here for at most 100 rounds of driveUntil, lets the merge finish. The
    // flag drops once the task is ready.
    EXPECT_TRUE(driveUntil([&] { return task.isReady(); }, 100));
    EXPECT_FALSE(controller->isImporting());
}

// Every document here is refused before the confirmation dialog, and the book's rows must be
// exactly as written.
TEST_F(BackupImportTest, ChecksBeforeTheConfirmationEndTheImportWithoutWriting)
{
    writeBook();
    const QStringList before = bookRows();
    const QByteArray other = documentWith("{\"categories\":[{\"id\":50,\"name\":\"X\",\"order\":0,"
                                          "\"createdAt\":1,\"status\":\"active\"}]}",
                                          QStringLiteral("user-43"));
    // The first two cases open only the account-mismatch dialog, with no notice. One is a locked
    // document hashed for "user-43" while the fixture's account is signed in (notLoggedIn false).
    // The other is a locked document with nobody signed in (notLoggedIn true). Each other case
    // ends with one error notice that starts with its expected text, and with no dialog.
    const struct
    {
        const char *name;
        QByteArray text;
        bool signedIn;
        QString notice;                          // error notice, or empty
        std::optional<bool> mismatchNotLoggedIn; // the mismatch dialog, when it opens
    } cases[] = {
        {"another account", other, true, {}, false},
        {"signed out", documentWith("{}"), false, {}, true},
        {"wrong type",
         "{\"backup_type\":\"partial\",\"data\":{},\"counts\":{}}",
         true,
         ImportExport::notBackupFileText,
         {}},
        {"no type", "{\"data\":{},\"counts\":{}}", true, ImportExport::notBackupFileText, {}},
        {"not json", "{\"backup_type\": \"complete_database\",", true, ImportExport::importFailedPrefix, {}},
        {"an array", "[1, 2]", true, ImportExport::importFailedPrefix, {}},
        // Refused before any check, with the reason and where, rather than overflowing the stack of
        // the reading thread.
        {"50,000 brackets",
         QByteArray(50'000, '['),
         true,
         ImportExport::importFailedPrefix +
             "FormatException: The text nests deeper than 16 levels (at offset 17)",
         {}},
        {"a row nested deep",
         documentWith(R"({"categories":[)" + QByteArray(50'000, '[')),
         true,
         ImportExport::importFailedPrefix + "FormatException: The text nests deeper than 16 levels",
         {}},
        {"no counts",
         "{\"backup_type\":\"complete_database\",\"data\":{}}",
         true,
         ImportExport::importFailedPrefix,
         {}},
    };
    // Each case starts from cleared notices and dialogs and sets the sign-in state it needs in the
    // secure store, so an earlier case cannot leak into it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.notices.clear();
        dialogs.shown.clear();
        if (c.signedIn)
            secureStore.write(ImportExport::userIdKey, userId);
        else
            secureStore.remove(ImportExport::userIdKey);
        importText(c.text, std::nullopt);
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(notices.notices.isEmpty());
        } else {
            ASSERT_EQ(notices.errors().size(), 1);
            // Compared by prefix, because the failure text goes on after it, as the nesting cases
            // show.
            EXPECT_TRUE(notices.errors()[0].startsWith(c.notice)) << notices.errors()[0].toStdString();
        }
        if (c.mismatchNotLoggedIn) {
            ASSERT_EQ(shownKinds(), QStringList{ImportExport::accountMismatchKind});
            EXPECT_EQ(dialogs.shown[0].arguments.value(QStringLiteral("notLoggedIn")).toBool(),
                      *c.mismatchNotLoggedIn);
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty());
        }
        // After every refusal the importing flag is off and progress is back to 0.0.
        EXPECT_FALSE(controller->isImporting());
        EXPECT_EQ(controller->importProgress(), 0.0);
    }
    // Checked once after all the cases: none of them wrote a row.
    EXPECT_SAME_LINES(bookRows(), before);
}

// account_locked is false here, so a document hashed for another owner goes through without the
// mismatch dialog and its category lands.
TEST_F(BackupImportTest, AnUnlockedDocumentOfAnotherAccountImports)
{
    importText(documentWith("{\"categories\":[{\"id\":50,\"name\":\"X\",\"order\":0,\"createdAt\":1000,"
                            "\"status\":\"active\"}]}",
                            QStringLiteral("someone-else"), "false"));
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::importedText});
    EXPECT_EQ(db().getCategoryById(50).value().name, QStringLiteral("X"));
}

TEST_F(BackupImportTest, CancelledChoiceAndDeclinedConfirmationWriteNothing)
{
    // No answer is queued for the file dialog, so the import ends without a notice or a dialog.
    runImport();
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    const QByteArray text =
        documentWith("{\"categories\":[{\"id\":50,\"name\":\"X\",\"order\":0,\"createdAt\":1,"
                     "\"status\":\"active\"}]}");
    // Two ways of not confirming: an explicit false, and an empty answer queue for the
    // confirmation. Either way the confirmation is the only dialog shown, and category 50 is not
    // written.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        dialogs.shown.clear();
        fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
        if (answer)
            dialogs.dialogAnswers[ImportExport::importConfirmKind].enqueue(*answer);
        runImport();
        EXPECT_EQ(shownKinds(), QStringList{ImportExport::importConfirmKind});
        EXPECT_FALSE(db().getCategoryById(50));
        EXPECT_TRUE(notices.notices.isEmpty());
    }
}

TEST_F(BackupImportTest, AFileOverTheSizeLimitIsRefusedBeforeItIsRead)
{
    // A 64-byte limit is well below this document's length. The import must fail with an error
    // notice, before any dialog and without writing.
    controller->setMaxImportBytes(64);
    importText(documentWith("{\"categories\":[{\"id\":50,\"name\":\"X\",\"order\":0,\"createdAt\":1,"
                            "\"status\":\"active\"}]}"));
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith(ImportExport::importFailedPrefix));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(db().getCategoryById(50));
}

// Four categories: one with no id, one with a 101-character name, one whose order is the string
// "first", and one that is valid. There is also a sale item naming sale 999 and product 999, which
// are not in the book.
TEST_F(BackupImportTest, BadRowsAreSkippedAndCountedAndTheRestMerge)
{
    const QString longName(101, QLatin1Char('n'));
    importText(documentWith(
        "{\"categories\":["
        "{\"name\":\"no id\",\"order\":0,\"createdAt\":1,\"status\":\"active\"},"
        "{\"id\":51,\"name\":\"" +
        longName.toUtf8() +
        "\",\"order\":0,\"createdAt\":1,\"status\":\"active\"},"
        "{\"id\":52,\"name\":\"ok\",\"order\":\"first\",\"createdAt\":1,\"status\":\"active\"},"
        "{\"id\":53,\"name\":\"kept\",\"order\":1,\"createdAt\":1,\"status\":\"active\"}],"
        "\"sale_items\":[{\"id\":7,\"saleId\":999,\"productId\":999,\"quantity\":1,\"unitPrice\":2,"
        "\"totalPrice\":2,\"createdAt\":1}]}"));
    // Only id 53 is added and the other three are skipped, giving {1, 0, 3}. The sale item with
    // its missing parents is skipped too, and the import still reports success.
    EXPECT_EQ(counters(QStringLiteral("categories")), (QList<int>{1, 0, 3}));
    EXPECT_EQ(counters(QStringLiteral("sale_items")), (QList<int>{0, 0, 1}));
    EXPECT_EQ(db().getCategoryById(53).value().name, QStringLiteral("kept"));
    EXPECT_FALSE(db().getCategoryById(51));
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::importedText});
}

// Each number reaches the book as the nearest double to what the file spells, whatever the spelling;
// a number no double can hold is a bad row, skipped and counted.
TEST_F(BackupImportTest, NumbersOfAwkwardSpellingsReachTheBookExactly)
{
    // Nine spellings of a balance. Seven hold a double and two do not.
    const struct
    {
        const char *balance;
        std::optional<double> stored; // nullopt: the row is skipped
    } cases[] = {
        {"0.00000000000000000000000000000000000000000000000000", 0.0},
        {"0.0000000000000000000000000", 0.0},
        {"0e262", 0.0},
        {"0.0e300", 0.0},
        {"-0", 0.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"1234567.89012345678901234567890", 1234567.89012345678901234567890},
        {"10e308", std::nullopt},
        {"1e-400", std::nullopt},
    };
    // Wallet i+1 gets case i's spelling as raw JSON text, so the parser sees the digits exactly as
    // written. A comma goes before every object but the first.
    QByteArray wallets;
    for (size_t i = 0; i < std::size(cases); ++i)
        wallets += QStringLiteral(R"(%1{"id":%2,"name":"W%2","balance":%3,"isDefault":false,"order":0,)"
                                  R"("createdAt":1000,"status":"active"})")
                       .arg(i ? "," : "")
                       .arg(i + 1)
                       .arg(QLatin1String(cases[i].balance))
                       .toUtf8();
    importText(documentWith(R"({"wallets":[)" + wallets + "]}"));
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::importedText});
    // "10e308" is beyond the largest double and "1e-400" is below the smallest positive one. Those
    // two are skipped and the other seven are added: {7, 0, 2}.
    EXPECT_EQ(counters(QStringLiteral("wallets")), (QList<int>{7, 0, 2}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].balance);
        const std::optional<Wallet> wallet = db().getWalletById(qint64(i + 1));
        ASSERT_EQ(wallet.has_value(), cases[i].stored.has_value());
        if (wallet) {
            // The comparison is exact. Since -0.0 == 0.0 in C++, the "-0" case passes whichever
            // sign of zero is stored.
            EXPECT_EQ(wallet->balance, *cases[i].stored);
        }
    }
}

// Only a row's own faults are skipped: while another program holds the file's write lock, the rows
// cannot be written, and an import that went on without them would report a partial book as
// imported.
TEST_F(BackupImportTest, ALockedFileFailsTheWholeImportAndLeavesTheBookAsItWas)
{
    writeBook();
    const QByteArray text = exportBook();
    db().deleteFullDatabase();
    db().addCategory({.name = QStringLiteral("Local"), .order = 0, .createdAt = at(1)});
    const QStringList before = bookRows();
    // Each write waits this long for the lock before it fails.
    db().connection().setBusyTimeout(20);

    // A second connection to the same file plays the other program.
    SQLite::Database other(documents.filePath(QStringLiteral("income_expense.sqlite")).toStdString(),
                           SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes SQLite's write lock at once. The import's writes then wait the 20 ms
    // busy timeout and fail while the lock is held.
    other.exec("BEGIN IMMEDIATE");
    fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
    dialogs.dialogAnswers[ImportExport::importConfirmKind].enqueue(true);
    auto task = controller->importCompleteDatabase();
    // The other program lets go after the first table: the rest could be written.
    ASSERT_TRUE(driveUntil([&] { return task.isReady() || controller->importProgress() >= 0.35; }, 10));
    other.exec("ROLLBACK");
    // Even though the lock is released part-way, the finished import must have undone what it
    // began. No summary dialog, no success notice, one error notice.
    ASSERT_TRUE(driveUntil([&] { return task.isReady(); }));

    EXPECT_SAME_LINES(bookRows(), before);
    EXPECT_TRUE(notices.successes().isEmpty());
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith(ImportExport::importFailedPrefix));
    EXPECT_FALSE(shownKinds().contains(ImportExport::importSummaryKind));

    // With the lock gone the same file imports whole.
    notices.notices.clear();
    importText(text);
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::importedText});
    // With nothing holding the lock, the file's three categories are all added and none are
    // replaced.
    EXPECT_EQ(counters(QStringLiteral("categories")), (QList<int>{3, 0, 0}));
}

// Each case breaks one value's type deep in an exported document, so the error is found only after
// the merge has begun.
TEST_F(BackupImportTest, AStructuralErrorHalfWayLeavesTheBookFileByteIdentical)
{
    writeBook();
    const QByteArray text = exportBook();
    const struct
    {
        const char *name;
        std::function<void(rapidjson::Document &)> edit;
    } cases[] = {
        {"a table that is not an array", [](rapidjson::Document &d) { d["data"]["products"].SetObject(); }},
        {"a switch that is not a boolean",
         [](rapidjson::Document &d) { d["data"]["app_settings"]["autoOnlineBackup"].SetInt(1); }},
        {"app settings that are not an object",
         [](rapidjson::Document &d) { d["data"]["app_settings"].SetInt(3); }},
        {"data that is not an object", [](rapidjson::Document &d) { d["data"].SetArray(); }},
    };
    // Rows of the file that differ from the book, so that a merge that went through would show.
    db().deleteFullDatabase();
    db().addCategory({.name = QStringLiteral("Local"), .order = 0, .createdAt = at(1)});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.notices.clear();
        dialogs.shown.clear();
        // The bytes are read again for every case, so each case is compared with the file exactly
        // as it stood just before its own import.
        const QByteArray before = fileBytes();
        importText(edited(text, c.edit));
        // The comparison runs over the whole file, not its rows, so a change that leaves the rows
        // alike but touches the file still fails.
        EXPECT_SAME_LINES(fileBytes(), before);
        ASSERT_EQ(notices.errors().size(), 1);
        EXPECT_TRUE(notices.errors()[0].startsWith(ImportExport::importFailedPrefix));
        EXPECT_TRUE(notices.successes().isEmpty());
        EXPECT_FALSE(shownKinds().contains(ImportExport::importSummaryKind));
        EXPECT_FALSE(controller->isImporting());
    }
}

TEST_F(BackupImportTest, InvoiceSettingsFallBacksAndTheirRefusals)
{
    // Local settings that the file's values will meet: a logo, purchase counter 3 and sale counter
    // 9.
    db().updateInvoiceSettings(
        {.companyName = QStringLiteral("Local"),
         .companyLogoUrl = std::optional<QString>(QStringLiteral("https://x.test/logo.png")),
         .purchaseInvoiceNextNumber = qint64(3),
         .saleInvoiceNextNumber = qint64(9)});
    const qint64 localId = db().getInvoiceSettings()->id;

    // A counter of 5.0 is not an integer: the whole settings merge is skipped, the rest goes on.
    importText(
        documentWith("{\"categories\":[{\"id\":50,\"name\":\"X\",\"order\":0,\"createdAt\":1,"
                     "\"status\":\"active\"}],"
                     "\"invoice_settings\":{\"companyName\":\"File\",\"saleInvoiceNextNumber\":5.0}}"));
    // saleInvoiceNextNumber 5.0 makes the settings object a skipped row {0, 0, 1}. The local
    // company name stays, yet category 50 from the same file is written.
    EXPECT_EQ(counters(QStringLiteral("invoice_settings")), (QList<int>{0, 0, 1}));
    EXPECT_EQ(db().getInvoiceSettings()->companyName, QStringLiteral("Local"));
    EXPECT_TRUE(db().getCategoryById(50));

    // A null logo keeps the local one, "defaultTaxRate" stands in for the VAT rate, and a counter
    // never goes down: the file's 5 loses to the local 9, its 12 wins over the local 3.
    importText(documentWith(
        "{\"invoice_settings\":{\"id\":77,\"companyName\":\"File\",\"companyLogoUrl\":null,"
        "\"defaultTaxRate\":7.5,\"saleInvoiceNextNumber\":5,\"purchaseInvoiceNextNumber\":12}}"));
    // This time the settings count as one replacement.
    EXPECT_EQ(counters(QStringLiteral("invoice_settings")), (QList<int>{0, 1, 0}));
    const InvoiceSetting merged = db().getInvoiceSettings().value();
    // The file's id 77 is ignored, and the local row keeps its id.
    EXPECT_EQ(merged.id, localId);
    EXPECT_EQ(merged.companyName, QStringLiteral("File"));
    EXPECT_EQ(merged.companyLogoUrl, QStringLiteral("https://x.test/logo.png"));
    EXPECT_EQ(merged.defaultVatRate, 7.5);
    EXPECT_EQ(merged.saleInvoiceNextNumber, 9);
    EXPECT_EQ(merged.purchaseInvoiceNextNumber, 12);
    // Neither the file nor the local update gives these two fields. They are expected at 1 and
    // "Tk".
    EXPECT_EQ(merged.returnInvoiceNextNumber, 1);
    EXPECT_EQ(merged.currency, QStringLiteral("Tk"));
}

// Each case imports only an app_settings object and checks both the stored switches and the two
// services that hold them.
TEST_F(BackupImportTest, AppSettingsSwitchesFromEitherNameOrTheirDefaults)
{
    // Registers the settings controller so its copy of the offline switch can be checked after
    // each import.
    registry().put<SettingsController>();
    const struct
    {
        const char *object;
        bool offline;
        bool online;
    } cases[] = {
        {"{\"autoOfflineBackup\":true,\"autoOnlineBackup\":false}", true, false},
        {"{\"auto_offline_backup\":true,\"auto_online_backup\":false}", true, false},
        {"{\"autoOfflineBackup\":null,\"auto_offline_backup\":true}", true, true},
        {"{}", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object);
        importText(documentWith(QByteArray("{\"app_settings\":") + c.object + "}"));
        EXPECT_EQ(db().getAutoOfflineBackup(), c.offline);
        EXPECT_EQ(db().getAutoOnlineBackup(), c.online);
        // Their holders read them again.
        EXPECT_EQ(registry().find<SettingsController>()->autoBackupEnabled(), c.offline);
        EXPECT_EQ(registry().find<OnlineBackupService>()->autoOnlineBackup(), c.online);
        // The switches are stored, but they are never counted as a row.
        EXPECT_EQ(counters(QStringLiteral("app_settings")), (QList<int>{0, 0, 0}));
    }
}

TEST_F(BackupImportTest, PersonLinksFollowThePartiesThatArrive)
{
    // A person that names a party of the file gets its link once the parties are in; one that names a
    // party nobody has is written without a link.
    importText(
        documentWith("{\"persons\":["
                     "{\"id\":3,\"name\":\"Mirror\",\"createdAt\":1,\"status\":\"active\",\"partyId\":8},"
                     "{\"id\":4,\"name\":\"Orphan\",\"createdAt\":1,\"status\":\"active\",\"partyId\":99}],"
                     "\"parties\":[{\"id\":8,\"name\":\"Shop\",\"type\":\"customer\",\"createdAt\":1,"
                     "\"status\":\"active\"}]}"));
    // Both persons are added, including the one whose party is missing.
    EXPECT_EQ(counters(QStringLiteral("persons")), (QList<int>{2, 0, 0}));
    EXPECT_EQ(db().getPersonById(3).value().partyId, std::optional<qint64>(8));
    EXPECT_EQ(db().getPersonById(4).value().partyId, std::nullopt);
    // The link is also found from the party's side: party 8 leads back to person 3.
    EXPECT_EQ(db().getPersonByPartyId(8).value().id, 3);
}

// Starts one import and leaves it mid-merge, then tries to start a second import and an export.
TEST_F(BackupImportTest, ASecondImportOrAnExportWhileOneRunsIsRefused)
{
    writeBook();
    const QByteArray text = exportBook();
    fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
    dialogs.dialogAnswers[ImportExport::importConfirmKind].enqueue(true);
    auto first = controller->importCompleteDatabase();
    ASSERT_TRUE(controller->isImporting());

    auto second = controller->importCompleteDatabase();
    // The refused import finishes at once.
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(QCoro::waitFor(controller->exportCompleteDatabase(false, true)));
    // Each refusal gives the same running notice. The second import never opens a file dialog, so
    // there is still only one request.
    EXPECT_EQ(notices.errors(), QStringList(2, ImportExport::importRunningText));
    EXPECT_EQ(fileDialogs.requests.size(), 1);

    // The first import is let finish, so its task does not outlive the test.
    EXPECT_TRUE(driveUntil([&] { return first.isReady(); }, 100));
}

// A file written by hand the way the format allows: ISO dates, integers in real columns, an
// unlocked document, settings under their other names.
TEST_F(BackupImportTest, AHandWrittenFileImports)
{
    // Dates come as ISO text with and without a "Z", as a bare day and as milliseconds; a balance
    // of 250 is an integer in a real column; no user_hash is given.
    const QByteArray text = R"({
  "app_name": "Drevi Offline",
  "backup_type": "complete_database",
  "export_date": "2025-03-05T14:07:09.120",
  "version": 2,
  "account_locked": false,
  "data": {
    "categories": [
      {"id": 1, "name": "Food", "order": 0, "createdAt": "2024-05-01T10:30:00", "status": "active"}
    ],
    "wallets": [
      {"id": 1, "name": "Cash", "balance": 250, "isDefault": true, "order": 0, "createdAt": 1714537800000, "status": "active"},
      {"id": 2, "name": "Bank", "balance": 10.5, "isDefault": false, "order": 1, "createdAt": "2024-05-01", "status": "active"}
    ],
    "transactions": [
      {"id": 1, "title": "Lunch", "amount": 120, "isIncome": false, "date": "2024-05-02T13:00:00Z", "status": "active", "categoryId": 1, "walletId": 1}
    ],
    "persons": [
      {"id": 1, "name": "Karim", "phoneNumber": null, "address": null, "imageUrl": null, "createdAt": 1714537800000, "status": "active", "partyId": 1}
    ],
    "parties": [
      {"id": 1, "name": "Karim", "type": "customer", "createdAt": 1714537800000, "status": "active"}
    ],
    "products": [
      {"id": 1, "name": "Rice", "sellingPrice": 60, "purchasePrice": 50, "currentStock": 12.5, "minimumStock": 2, "unit": "kg", "createdAt": 1714537800000, "status": "active"}
    ],
    "invoice_settings": {"companyName": "My Shop", "companyLogoUrl": null, "defaultTaxRate": 5, "saleInvoiceNextNumber": 4},
    "app_settings": {"auto_offline_backup": true}
  },
  "counts": {"categories": 1, "wallets": 2, "transactions": 1, "persons": 1, "parties": 1, "products": 1, "invoice_settings": 1}
})";
    importText(text);
    EXPECT_EQ(notices.successes(), QStringList{ImportExport::importedText});
    EXPECT_EQ(notices.errors(), QStringList());
    EXPECT_EQ(counters(QStringLiteral("wallets")), (QList<int>{2, 0, 0}));
    EXPECT_EQ(db().getWalletById(1).value().balance, 250.0);
    EXPECT_TRUE(db().getWalletById(1).value().isDefault);
    // The trailing "Z" marks that date as UTC, so it must equal the millisecond value given here.
    EXPECT_EQ(db().getTransactionById(1).value().date, Timestamp::fromMillis(1714654800000));
    EXPECT_EQ(db().getProductById(1).value().currentStock, 12.5);
    EXPECT_EQ(db().getPersonById(1).value().partyId, std::optional<qint64>(1));
    EXPECT_EQ(db().getInvoiceSettings().value().defaultVatRate, 5.0);
    EXPECT_EQ(db().getInvoiceSettings().value().saleInvoiceNextNumber, 4);
    EXPECT_TRUE(db().getAutoOfflineBackup());
    // The file has no online switch, so the default, on, applies.
    EXPECT_TRUE(db().getAutoOnlineBackup());
    // The confirmation dialog shows the file's "counts" object, here two wallets.
    const QVariantMap confirmCounts = dialogs.shown[0].arguments.value(QStringLiteral("counts")).toMap();
    EXPECT_EQ(confirmCounts.value(QStringLiteral("wallets")).toInt(), 2);
}

// A merge writes a whole book into the log; copying it into the file is a worker's (after every
// commit alike), never SQLite's own inside a commit on the window's thread, merged or refused.
TEST_F(BackupImportTest, AfterAMergeTheConnectionStillLeavesTheCheckpointToAWorker)
{
    writeBook();
    const QByteArray text = exportBook();
    // Reads SQLite's automatic checkpoint threshold, where 0 means the connection never
    // checkpoints on its own after a commit.
    const auto automaticCheckpoint = [this] {
        return db().connection().execAndGet("PRAGMA wal_autocheckpoint").getInt();
    };
    // A precondition: before any import the connection already has automatic checkpoints off.
    ASSERT_EQ(automaticCheckpoint(), 0);
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"merged", text},
        {"refused half-way",
         edited(text,
                [](rapidjson::Document &d) { d["data"]["app_settings"]["autoOnlineBackup"].SetInt(1); })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same connection is read after a merge that commits and after one refused half-way,
        // and it must still report 0 in both cases.
        importText(c.text);
        EXPECT_EQ(automaticCheckpoint(), 0);
    }
    // Across the two cases, exactly one success and one error.
    EXPECT_EQ(notices.successes(), (QStringList{ImportExport::importedText}));
    EXPECT_EQ(notices.errors().size(), 1);
}

// A large book's rows spill pages into the log as the merge writes them: no row of a table is written
// on the window's thread, which turns meanwhile.
TEST_F(BackupImportTest, TheMergeWritesItsRowsOffTheWindowsThread)
{
    writeBook();
    const QByteArray text = exportBook();
    // Another machine's empty book, whose statements are watched from its opening.
    AppDatabase::resetForTesting();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(documents.filePath(QStringLiteral("income_expense.sqlite") + QLatin1String(suffix)));
    // The settings rows are one each, written between the tables.
    WritesByThread writes("settings");
    // Every connection opened from here on is handed to `writes` by its raw handle, so statements
    // on any thread are seen from the moment the connection opens.
    AppDatabase::setOpenObserverForTesting([&](SQLite::Database &c) { writes.attach(c.getHandle()); });
    importText(text);
    ASSERT_EQ(notices.successes(), QStringList{ImportExport::importedText});
    // No counted write ran on the test's thread, while at least one ran on another.
    EXPECT_EQ(writes.here(), 0);
    EXPECT_GT(writes.elsewhere(), 0);
}

TEST_F(BackupImportTest, QuittingWhileItMergesLeavesTheBookAsItWas)
{
    // More entries than the reading keeps ahead of the merge, so that it is still reading.
    writeBook();
    // 5000 extra entries, written in one transaction of the book.
    db().transaction([&] {
        for (int i = 0; i < 5000; ++i)
            db().addTransaction({.title = std::optional<QString>(QStringLiteral("Entry")),
                                 .amount = 1.0,
                                 .isIncome = false,
                                 .date = at(1'700'000'000 + i),
                                 .status = QStringLiteral("active")});
    });
    const QByteArray text = exportBook();
    db().deleteFullDatabase();
    db().addCategory({.name = QStringLiteral("Local"), .order = 0, .createdAt = at(1)});
    // The reference bytes are taken after the local row is written and before the import starts.
    const QByteArray before = fileBytes();

    fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
    dialogs.dialogAnswers[ImportExport::importConfirmKind].enqueue(true);
    auto task = controller->importCompleteDatabase();
    // The categories are merged; the merge waits on the clock before the next table.
    ASSERT_TRUE(driveUntil([&] { return controller->importProgress() >= 0.35; }, 10));
    // What the application does as it quits.
    stopWorkerThreads();
    // With the worker threads stopped mid-merge, the task must still end, with an error and no
    // summary, and the file's bytes must be unchanged.
    ASSERT_TRUE(driveUntil([&] { return task.isReady(); }, 100));

    EXPECT_SAME_LINES(fileBytes(), before);
    EXPECT_TRUE(notices.successes().isEmpty());
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith(ImportExport::importFailedPrefix));
    EXPECT_FALSE(shownKinds().contains(ImportExport::importSummaryKind));
}

// The controller goes (its registry entry removed) while the import waits: before the merge, and
// while it merges. The merge, once begun, ends in its one transaction; nothing of the controller
// runs after it went (AddressSanitizer sees any use of it).
TEST_F(BackupImportTest, AControllerRemovedWhileItImportsIsNotTouchedAgain)
{
    writeBook();
    const QByteArray text = exportBook();
    // 0.3 is before the merge begins and 0.35 is while it runs, which covers both moments
    // described above.
    for (const double goneAt : {0.3, 0.35}) {
        SCOPED_TRACE(goneAt);
        fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
        dialogs.dialogAnswers[ImportExport::importConfirmKind].enqueue(true);
        auto task = controller->importCompleteDatabase();
        ASSERT_TRUE(driveUntil([&] { return controller->importProgress() >= goneAt; }, 1));
        // Removing the registry entry is what makes the controller go while its task is still
        // pending.
        registry().remove<UnifiedImportExportController>();
        ASSERT_TRUE(driveUntil([&] { return task.isReady(); }));
        // After the controller is gone nothing is reported, neither success nor failure.
        EXPECT_TRUE(notices.successes().isEmpty());
        EXPECT_TRUE(notices.errors().isEmpty());
        EXPECT_FALSE(shownKinds().contains(ImportExport::importSummaryKind));
        // A fresh controller is put in the registry for the next round, since the old pointer must
        // not be used again.
        controller = putImportExport();
    }
}

// A deleted sale keeps the ids of the entries its delete removed. A book made afresh from a file hands
// those ids to the user's next entries; restoring the sale and deleting it again must not take them.
TEST_F(BackupImportTest, ARestoredSaleLeavesTheEntriesThatTookItsOldIdsToTheirOwner)
{
    // The wallet starts at 1000.
    const qint64 wallet = BookWriter::addWallet(QStringLiteral("Cash"), 1000, true, 0);
    const qint64 party = db().addPartyWithSync({.name = QStringLiteral("Karim"),
                                                .type = QStringLiteral("customer"),
                                                .createdAt = at(1'700'000'000)});
    const qint64 person = db().getPersonByPartyId(party)->id;
    const qint64 product = db().addProduct({.name = QStringLiteral("Rice"),
                                            .sellingPrice = 60.0,
                                            .purchasePrice = 50.0,
                                            .currentStock = 10.0,
                                            .createdAt = at(1'700'000'000)});
    // Two units at 400 make 800. With 500 paid, 300 is due, as the restored entries below show.
    const qint64 sale =
        TradeWriter::createDocument(DocumentKind::Sale, {.partyId = party,
                                                         .invoiceNumber = QStringLiteral("S-01"),
                                                         .items = {{product, 2, 400}},
                                                         .ledgerPersonId = person,
                                                         .paidAmount = 500,
                                                         .paymentMethod = QStringLiteral("Cash"),
                                                         .date = at(1'700'100'000).toDateTime(),
                                                         .walletId = wallet});
    const Sale posted = db().getSaleById(sale).value();
    // Deleting the sale removes its two entries, and the exported file carries the deleted sale
    // with their ids still named.
    ASSERT_TRUE(TradeWriter::deleteDocument(DocumentKind::Sale, sale));
    const QByteArray text = exportBook();

    // Another machine: an empty book takes the file.
    AppDatabase::resetForTesting();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(documents.filePath(QStringLiteral("income_expense.sqlite") + QLatin1String(suffix)));
    importText(text);
    ASSERT_EQ(notices.successes(), QStringList{ImportExport::importedText});

    const qint64 lent = LedgerWriter::addEntry({.personId = person,
                                                .amount = 70,
                                                .type = QStringLiteral("received"),
                                                .description = QStringLiteral("Paid back"),
                                                .date = at(1'700'200'000),
                                                .walletId = wallet})
                            .id;
    const qint64 salary = BookWriter::addEntry({.title = QStringLiteral("Salary"),
                                                .amount = 2000,
                                                .isIncome = true,
                                                .date = at(1'700'200'000),
                                                .categoryId = std::nullopt,
                                                .walletId = wallet});
    BookWriter::addEntry({.title = QStringLiteral("Rent"),
                          .amount = 300,
                          .isIncome = false,
                          .date = at(1'700'200'000),
                          .categoryId = std::nullopt,
                          .walletId = wallet});
    // The ids the sale still names now belong to the user's entries.
    ASSERT_EQ(posted.linkedLedgerTransactionId, lent);
    ASSERT_EQ(posted.linkedTransactionId, salary);
    const QStringList users = rowsOf("transactions") + rowsOf("ledger_transactions");
    const double balance = db().getWalletById(wallet)->balance;
    // 1000 + 70 received + 2000 salary - 300 rent = 2770.
    ASSERT_EQ(balance, 1000 + 70 + 2000 - 300);

    // Restoring must create fresh entries rather than reuse the named ids. The new entries carry
    // the sale's titles and amounts, and the wallet gains the 500 paid.
    db().restoreSale(sale);
    const Sale restored = db().getSaleById(sale).value();
    ASSERT_TRUE(restored.linkedTransactionId);
    ASSERT_TRUE(restored.linkedLedgerTransactionId);
    const Transaction entry = db().getTransactionById(*restored.linkedTransactionId).value();
    EXPECT_EQ(entry.title, QStringLiteral("Sale: S-01"));
    EXPECT_EQ(entry.amount, 500);
    EXPECT_EQ(entry.walletId, wallet);
    const LedgerTransaction due = db().getLedgerTransactionById(*restored.linkedLedgerTransactionId).value();
    EXPECT_EQ(due.description, QStringLiteral("Sale Due: S-01"));
    EXPECT_EQ(due.amount, 300);
    EXPECT_EQ(due.personId, person);
    EXPECT_EQ(db().getWalletById(wallet)->balance, balance + 500);

    // Deleting the sale again must remove only its new entries. The user's rows and the balance
    // from before the restore stay exactly as they were.
    ASSERT_TRUE(TradeWriter::deleteDocument(DocumentKind::Sale, sale));
    EXPECT_SAME_LINES(rowsOf("transactions") + rowsOf("ledger_transactions"), users);
    EXPECT_EQ(db().getWalletById(wallet)->balance, balance);
}

} // namespace
