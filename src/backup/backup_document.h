#pragma once

// The backup document: one JSON object that carries every table of the book, bound to the signed-in
// account by a hash of its user id. The export streams it straight from the tables into a file (or
// into the compact text the online backup uploads); the merge reads it back.

#include "core/whole_file.h"
#include "db/row_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>

class AppDatabase;
class QIODevice;

namespace BackupDocument {

inline constexpr const char *appName = "Drevi Offline";
inline constexpr const char *backupType = "complete_database";
inline constexpr int version = 2;

// The sixteen data keys in document order ("data" and "counts").
inline constexpr std::array<const char *, 16> dataKeys = {
    "transactions",        "categories",   "wallets",         "persons",
    "ledger_transactions", "parties",      "products",        "purchases",
    "purchase_items",      "sales",        "sale_items",      "payment_history",
    "invoice_settings",    "app_settings", "product_returns", "product_return_items",
};
// The position of a key in dataKeys, -1 for an unknown key.
int keyIndex(const QString &key);

// Rows per data key; the two settings keys count 1 when their row exists, else 0.
struct Counts
{
    std::array<qint64, 16> values{};

    qint64 of(const char *key) const { return values[size_t(keyIndex(QLatin1String(key)))]; }
    // Nothing worth a backup: no entry, category, wallet, person, ledger entry, party, product,
    // purchase or sale and no invoice settings (lines, payments, returns and the app settings alone
    // do not count).
    bool isEmptyBook() const;
    // The "counts" object as the dialogs take it: key to integer.
    QVariantMap toVariantMap() const;
};

// The account-binding text of this build (a CMake cache setting). It must never change once backups
// exist: files hashed with another text are refused as another account's.
QString bindingText();

// SHA-256 of the binding text followed by the user id (UTF-8), as 64 lower-case hex digits. It keeps
// one account's backup out of another account's book; anyone who knows the text and an id can forge
// it, so it is no protection against a deliberately edited file.
QString userHash(const QString &userId, const QString &binding = bindingText());

// "export_date": local time, ISO 8601 without zone, with milliseconds ("2025-03-05T14:07:09.120").
QString exportDateText(const QDateTime &time);
// "drevi_complete_backup_20250305_140709.json".
QString fileName(const QDateTime &time);

// The number of rows each key would carry now.
Counts countRows(AppDatabase &db);

// Streams the document of the book's current rows to `sink`, piece by piece and in order; answers the
// counts it wrote. Call it inside one read transaction so that every table shows the same moment.
Counts write(AppDatabase &db, const QString &userHash, const QDateTime &exportDate, JsonWriter::Style style,
             const std::function<void(const QByteArray &)> &sink);

// What exportToFile did: the counts it wrote, or that the book was empty and no file was begun.
struct FileExport
{
    Counts counts;
    bool empty = false;
    // Whether the finished file is in place after its commit.
    bool written = false;
};

// Writes the indented document of the book file `bookPath` to `filePath`, reading through a
// connection of its own in one read transaction, so that it may run on a thread of its own while
// the application's connection goes on writing: the document shows the book as it was when the
// reading began. The file is written whole or not at all (WholeFile, through `system`). Throws
// when the book cannot be read or the file cannot be written whole, with the cause (a full disk:
// "No space left on device"); an empty book writes nothing.
FileExport exportToFile(const QString &bookPath, const QString &filePath, const QString &userHash,
                        const QDateTime &exportDate, WholeFile::System system = WholeFile::System::real());

// Streams the compact document that the online backup uploads to `out`, piece by piece, so that a
// large book's document never sits in memory whole. Call it inside one read transaction. Throws when
// a piece cannot be written (a full disk).
Counts writeCompact(AppDatabase &db, const QString &userHash, const QDateTime &exportDate, QIODevice &out);

} // namespace BackupDocument
