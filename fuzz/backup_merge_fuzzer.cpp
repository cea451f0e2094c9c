// libFuzzer target: each input is a backup file, read by the backup file reader and merged into a
// small book as the import merges it, inside a transaction that is rolled back afterwards, so that
// every input meets the same book. After each merge the book must keep what the merge promises:
// - a merge that fails changes nothing;
// - every row of a table is counted once, as added, replaced or skipped;
// - the book exports again, and every row of that export reads back (nothing the import stored is
//   unreadable, no real is infinite or not a number);
// - no foreign key points nowhere, and at most one active wallet is the default;
// - the invoice counters never go down.
// A broken promise aborts with its reason. Build and run: scripts/fuzz.

#include "backup/backup_document.h"
#include "backup/backup_file_reader.h"
#include "backup/backup_merge.h"
#include "db/app_database.h"
#include "db/row_json.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char *promise, const QString &detail = QString())
{
    std::fprintf(stderr, "Broken promise of the merge: %s %s\n", promise, qPrintable(detail));
    std::abort();
}

struct Fuzzing
{
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/tolven-fuzz-XXXXXX")};
    QString input;
    QByteArray bookBefore;
    InvoiceSetting countersBefore;
};
Fuzzing *fuzzing = nullptr;

// The book as the export writes it (the same time and hash every time): equal texts, equal books.
QByteArray bookText(AppDatabase &db)
{
    QByteArray text;
    BackupDocument::write(db, QStringLiteral("fuzz"), QDateTime::fromMSecsSinceEpoch(0), JsonWriter::Compact,
                          [&text](const QByteArray &piece) { text += piece; });
    return text;
}

// A small book with a row of most kinds, so that file rows with low ids replace rows.
void writeBook(AppDatabase &db)
{
    const Timestamp at = Timestamp::fromSecs(1'700'000'000);
    db.transaction([&] {
        db.addWallet({.name = QStringLiteral("Cash"),
                      .balance = 100.0,
                      .isDefault = true,
                      .order = 0,
                      .createdAt = at});
        db.addWallet({.name = QStringLiteral("Bank"),
                      .balance = 5.5,
                      .isDefault = false,
                      .order = 1,
                      .createdAt = at});
        db.addCategory({.name = QStringLiteral("Food"), .order = 0, .createdAt = at});
        db.addPartyWithSync(
            {.name = QStringLiteral("Karim"), .type = QStringLiteral("customer"), .createdAt = at});
        db.addPerson({.name = QStringLiteral("Rahim"), .createdAt = at});
        db.addProduct({.name = QStringLiteral("Rice"),
                       .sellingPrice = 60.0,
                       .purchasePrice = 50.0,
                       .currentStock = 10.0,
                       .createdAt = at});
        db.updateInvoiceSettings({.companyName = QStringLiteral("Shop"), .saleInvoiceNextNumber = qint64(5)});
    });
}

template <class R> void readsBack(const rapidjson::Value &rows)
{
    for (const rapidjson::Value &row : rows.GetArray()) {
        try {
            R::fromJson(row);
        } catch (const std::exception &e) {
            broken("every row of the export reads back:", QString::fromUtf8(e.what()));
        }
    }
}

void checkMergedBook(AppDatabase &db, const BackupMerge &merge, const BackupFileSource &source)
{
    for (const auto &[key, step] : BackupMerge::tableSteps) {
        const int index = BackupDocument::keyIndex(QLatin1String(key));
        const ImportCounters &counters = merge.stats().of(key);
        if (counters.added + counters.replaced + counters.skipped != source.rowsHandedOn(index))
            broken("every row is counted once:", QLatin1String(key));
    }
    QByteArray text;
    try {
        text = bookText(db);
    } catch (const std::exception &e) {
        broken("the merged book exports again:", QString::fromUtf8(e.what()));
    }
    const rapidjson::Document document = parseJson(text);
    const rapidjson::Value &data = document["data"];
    readsBack<Transaction>(data["transactions"]);
    readsBack<Category>(data["categories"]);
    readsBack<Wallet>(data["wallets"]);
    readsBack<Person>(data["persons"]);
    readsBack<LedgerTransaction>(data["ledger_transactions"]);
    readsBack<Party>(data["parties"]);
    readsBack<Product>(data["products"]);
    readsBack<Purchase>(data["purchases"]);
    readsBack<PurchaseItem>(data["purchase_items"]);
    readsBack<Sale>(data["sales"]);
    readsBack<SaleItem>(data["sale_items"]);
    readsBack<PaymentHistoryData>(data["payment_history"]);
    readsBack<ProductReturn>(data["product_returns"]);
    readsBack<ProductReturnItem>(data["product_return_items"]);

    SQLite::Statement dangling(db.connection(), "PRAGMA foreign_key_check");
    if (dangling.executeStep())
        broken("no foreign key points nowhere:", QString::fromStdString(dangling.getColumn(0).getString()));
    int defaults = 0;
    for (const Wallet &wallet : db.getAllWallets())
        defaults += wallet.isDefault ? 1 : 0;
    if (defaults > 1)
        broken("at most one active wallet is the default");
    const InvoiceSetting counters = db.getInvoiceSettings().value();
    const InvoiceSetting &before = fuzzing->countersBefore;
    if (counters.saleInvoiceNextNumber < before.saleInvoiceNextNumber ||
        counters.purchaseInvoiceNextNumber < before.purchaseInvoiceNextNumber ||
        counters.returnInvoiceNextNumber < before.returnInvoiceNextNumber)
        broken("the invoice counters never go down");
}

QCoro::Task<> mergeInput(AppDatabase &db, const BackupFileReader::Outline &outline)
{
    BackupMerge merge(db, ResetReason::Import);
    bool merged = false;
    {
        BackupFileSource source(fuzzing->input, outline);
        try {
            QCoro::Task<> merging = merge.run(
                source, [](double) {}, false);
            co_await merging;
            merged = true;
        } catch (const std::exception &) {
        }
        if (merged)
            checkMergedBook(db, merge, source);
    }
    if (!merged && bookText(db) != fuzzing->bookBefore)
        broken("a merge that fails changes nothing");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The merge logs each skipped row; at thousands of inputs a second that is all the output.
    qSetMessagePattern(QString());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg)
            broken("Qt:", message);
    });
    fuzzing = new Fuzzing;
    if (!fuzzing->folder.isValid())
        broken("a folder for the book");
    qputenv("TOLVEN_DOCUMENTS_DIR", fuzzing->folder.path().toUtf8());
    fuzzing->input = fuzzing->folder.filePath(QStringLiteral("input.json"));
    AppDatabase &db = AppDatabase::instance();
    writeBook(db);
    fuzzing->bookBefore = bookText(db);
    fuzzing->countersBefore = db.getInvoiceSettings().value();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        QFile file(fuzzing->input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            broken("the input is written to its file");
    }
    BackupFileReader::Outline outline;
    try {
        outline = BackupFileReader::outline(fuzzing->input);
    } catch (const std::exception &) {
        return 0;
    }
    if (!outline.isObject || !outline.hasData)
        return 0;
    AppDatabase &db = AppDatabase::instance();
    {
        // Rolled back whatever the merge did: the merge's own transaction is a savepoint of it.
        AppDatabase::TransactionScope input(db);
        QCoro::waitFor(mergeInput(db, outline));
    }
    QCoreApplication::processEvents();
    return 0;
}
