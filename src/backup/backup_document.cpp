/*
 * Counts and writes the book's complete backup as one JSON document. write emits the header
 * fields, then every data key as an array of rows (an object or null for the two settings), then a
 * counts object. It hands the text to a sink in pieces as the writer fills, and each row written
 * also bumps its key's count. writeCompact sends the pieces to a device and throws when a write
 * falls short. exportToFile first counts rows on a snapshot of the book and stops on an empty
 * book; otherwise it writes an indented document through a WholeFile and commits it at the end.
 */
#include "backup/backup_document.h"

#include "db/app_database.h"
#include "db/backup_rows.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace BackupDocument {

namespace {

// Pieces handed to the sink: large enough that a file gets few writes, small enough that the
// document never sits in memory whole.
constexpr qsizetype kPieceBytes = 256 * 1024;

// Writes one array of rows of type R and counts each row into `count`. It passes on the writer's
// text each time that text reaches kPieceBytes, so one array may be split across several sink
// calls; the closing bracket stays in the writer for a later piece.
template <class R>
void writeRows(AppDatabase &db, JsonWriter &writer, qint64 &count,
               const std::function<void(const QByteArray &)> &sink)
{
    writer.startArray();
    BackupRows::forEach<R>(db, [&](const R &row) {
        row.toJson(writer);
        ++count;
        if (writer.size() >= kPieceBytes)
            sink(writer.takeText());
    });
    writer.endArray();
}

} // namespace

int keyIndex(const QString &key)
{
    // Linear search of dataKeys; an unknown key gives -1. Callers here cast the result straight to
    // an index, so each key they pass must be one of dataKeys.
    for (size_t i = 0; i < dataKeys.size(); ++i)
        if (key == QLatin1String(dataKeys[i]))
            return int(i);
    return -1;
}

bool Counts::isEmptyBook() const
{
    // The same ten keys as the dialog's export total; a book holding only item lines, payments,
    // returns or app settings counts as empty.
    for (const char *key : {"transactions", "categories", "wallets", "persons", "ledger_transactions",
                            "parties", "products", "purchases", "sales", "invoice_settings"})
        if (of(key) > 0)
            return false;
    return true;
}

QVariantMap Counts::toVariantMap() const
{
    QVariantMap map;
    // Every data key goes in, zeros included.
    for (size_t i = 0; i < dataKeys.size(); ++i)
        map.insert(QLatin1String(dataKeys[i]), values[i]);
    return map;
}

QString bindingText()
{
    return QStringLiteral(TOLVEN_BACKUP_BINDING_TEXT);
}

QString userHash(const QString &userId, const QString &binding)
{
    // SHA-256 of the binding text followed by the user id, encoded as UTF-8 and given as 64
    // lowercase hex characters.
    return QString::fromLatin1(
        QCryptographicHash::hash((binding + userId).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString exportDateText(const QDateTime &time)
{
    // Local time with milliseconds and no zone offset.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString fileName(const QDateTime &time)
{
    // Second precision in local time, so two exports within one second get the same name.
    return QStringLiteral("drevi_complete_backup_%1.json")
        .arg(time.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

Counts countRows(AppDatabase &db)
{
    Counts counts;
    // Each count lands in its key's slot; the two settings count 1 when present, else 0.
    auto set = [&](const char *key, qint64 n) { counts.values[size_t(keyIndex(QLatin1String(key)))] = n; };
    set("transactions", BackupRows::count<Transaction>(db));
    set("categories", BackupRows::count<Category>(db));
    set("wallets", BackupRows::count<Wallet>(db));
    set("persons", BackupRows::count<Person>(db));
    set("ledger_transactions", BackupRows::count<LedgerTransaction>(db));
    set("parties", BackupRows::count<Party>(db));
    set("products", BackupRows::count<Product>(db));
    set("purchases", BackupRows::count<Purchase>(db));
    set("purchase_items", BackupRows::count<PurchaseItem>(db));
    set("sales", BackupRows::count<Sale>(db));
    set("sale_items", BackupRows::count<SaleItem>(db));
    set("payment_history", BackupRows::count<PaymentHistoryData>(db));
    set("invoice_settings", db.getInvoiceSettings() ? 1 : 0);
    set("app_settings", db.getAppSettings() ? 1 : 0);
    set("product_returns", BackupRows::count<ProductReturn>(db));
    set("product_return_items", BackupRows::count<ProductReturnItem>(db));
    return counts;
}

Counts write(AppDatabase &db, const QString &userHash, const QDateTime &exportDate, JsonWriter::Style style,
             const std::function<void(const QByteArray &)> &sink)
{
    Counts counts;
    // Returns a reference to the key's count, so writeRows counts straight into `counts`.
    auto slot = [&](const char *key) -> qint64 & {
        return counts.values[size_t(keyIndex(QLatin1String(key)))];
    };
    JsonWriter writer(style);
    writer.startObject();
    writer.key("app_name");
    writer.string(QLatin1String(appName));
    writer.key("backup_type");
    writer.string(QLatin1String(backupType));
    writer.key("export_date");
    writer.string(exportDateText(exportDate));
    writer.key("version");
    writer.integer(version);
    writer.key("user_hash");
    writer.string(userHash);
    writer.key("account_locked");
    // account_locked is written as true in every document.
    writer.boolean(true);

    writer.key("data");
    writer.startObject();
    // Generic lambda: the tag's type selects the row type R; the tag value itself is not used.
    const auto rows = [&](const char *key, auto tag) {
        using R = decltype(tag);
        writer.key(key);
        writeRows<R>(db, writer, slot(key), sink);
    };
    rows("transactions", Transaction{});
    rows("categories", Category{});
    rows("wallets", Wallet{});
    rows("persons", Person{});
    rows("ledger_transactions", LedgerTransaction{});
    rows("parties", Party{});
    rows("products", Product{});
    rows("purchases", Purchase{});
    rows("purchase_items", PurchaseItem{});
    rows("sales", Sale{});
    rows("sale_items", SaleItem{});
    rows("payment_history", PaymentHistoryData{});
    // The settings are single objects, not arrays: each is written as an object with count 1, or
    // as JSON null with count 0.
    writer.key("invoice_settings");
    if (const auto invoice = db.getInvoiceSettings()) {
        invoice->toJson(writer);
        slot("invoice_settings") = 1;
    } else {
        writer.null();
    }
    writer.key("app_settings");
    if (const auto settings = db.getAppSettings()) {
        settings->toJson(writer);
        slot("app_settings") = 1;
    } else {
        writer.null();
    }
    // Returns are written after the two settings objects.
    rows("product_returns", ProductReturn{});
    rows("product_return_items", ProductReturnItem{});
    writer.endObject();

    writer.key("counts");
    writer.startObject();
    // The counts are known only once the data is written, so they come last in the document.
    for (size_t i = 0; i < dataKeys.size(); ++i) {
        writer.key(dataKeys[i]);
        writer.integer(counts.values[i]);
    }
    writer.endObject();
    writer.endObject();
    // The final piece carries everything not yet handed over, so the sink has the whole document
    // only after this call.
    sink(writer.takeText());
    return counts;
}

Counts writeCompact(AppDatabase &db, const QString &userHash, const QDateTime &exportDate, QIODevice &out)
{
    return write(db, userHash, exportDate, JsonWriter::Compact, [&out](const QByteArray &piece) {
        // A short write throws, which leaves write with the document only partly sent.
        if (out.write(piece) != piece.size())
            throw std::runtime_error(out.errorString().toStdString());
    });
}

FileExport exportToFile(const QString &bookPath, const QString &filePath, const QString &userHash,
                        const QDateTime &exportDate, WholeFile::System system)
{
    FileExport result;
    // The application's connection keeps the book in WAL mode, so it writes on meanwhile and the
    // snapshot goes on seeing the book as it was at its first read.
    AppDatabase::Snapshot snapshot(bookPath);
    // Counts come from the same snapshot that is later written, so the emptiness check and the
    // document see the same rows.
    result.counts = countRows(snapshot.book());
    if (result.counts.isEmptyBook()) {
        // An empty book writes no file.
        result.empty = true;
        return result;
    }
    // Written beside the old file and renamed over it only when whole: a failed export (a full disk
    // included) leaves the previous backup of the same name as it was.
    WholeFile file(filePath, std::move(system));
    // The counts made while writing replace those from countRows.
    result.counts = write(snapshot.book(), userHash, exportDate, JsonWriter::Indented,
                          [&file](const QByteArray &piece) { file.write(piece); });
    file.commit();
    // written reports whether a file exists at the path after the commit.
    result.written = QFileInfo::exists(filePath);
    return result;
}

} // namespace BackupDocument
