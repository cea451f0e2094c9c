#pragma once

// How a committed change reaches the screens.
//
// AppDatabase owns the one BookChanges object (AppDatabase::changes()) and is the only one that emits
// its signals. Writers and the query layer never emit anything themselves: AppDatabase watches which
// tables a transaction wrote and, after the outermost COMMIT, emits `changed` once with the parts
// those tables belong to. Nothing is emitted inside a transaction, after a rollback, or for a
// transaction that wrote nothing. A single write of the query layer outside a transaction (for
// example `AppDatabase::addCategory` on its own) is its own transaction and emits right after it.
//
// Bulk operations that rewrite whole books (wipe, empty trash, import, restore) call
// `AppDatabase::announceReset(reason)` from inside their transaction; after its commit `reset(reason)`
// is emitted instead of `changed` (a reset stands for every part). Outside a transaction the
// announcement is emitted at once.
//
// Subscribers:
// - Controllers connect `changed` in onInit, with themselves as context, and reload what they show
//   when `parts` holds one of their parts. They do not react to `reset`: the ordered reloads after a
//   bulk operation live in one table in the application layer (book_reloader), which connects `reset`.
// - Slots run synchronously, after the commit, on the database's thread; they may read and write
//   (a write of a slot is announced by its own emission). They must not throw.

#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QString>

enum class BookPart : unsigned
{
    Entries = 1u << 0,       // transactions
    Categories = 1u << 1,    // categories
    Wallets = 1u << 2,       // wallets (balances, names, default mark, order)
    Persons = 1u << 3,       // persons
    LedgerEntries = 1u << 4, // ledger_transactions
    Parties = 1u << 5,       // parties
    Products = 1u << 6,      // products (stock too)
    Documents = 1u << 7,     // sales, purchases, their items and payments
    Returns = 1u << 8,       // product_returns and their items
    Settings = 1u << 9,      // app_settings, invoice_settings
};
Q_DECLARE_FLAGS(BookParts, BookPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(BookParts)

// Every part at once.
inline constexpr BookParts kAllBookParts = BookParts::fromInt(0x3ffu);

// Why whole books were rewritten.
enum class ResetReason
{
    Wipe,                // every table emptied from the settings screen
    EmptyTrash,          // every row in the trash removed for good
    RestoreAllFromTrash, // every row in the trash made active again
    Import,              // a backup file merged in
    Restore,             // the online backup downloaded and merged in
};

// The part a schema table belongs to; no part for a table outside the books (none today).
BookParts bookPartOfTable(const QString &table);
// "entries|wallets" for logs and test messages.
QString describeBookParts(BookParts parts);
QString describeResetReason(ResetReason reason);

class BookChanges : public QObject
{
    Q_OBJECT

public:
    explicit BookChanges(QObject *parent = nullptr) : QObject(parent) {}

signals:
    // Emitted once after the outermost commit of a transaction that wrote these parts.
    void changed(BookParts parts);
    // Emitted after the commit of a bulk operation (or at once outside a transaction).
    void reset(ResetReason reason);

private:
    friend class AppDatabase;
    void emitChanged(BookParts parts) { emit changed(parts); }
    void emitReset(ResetReason reason) { emit reset(reason); }
};

Q_DECLARE_METATYPE(BookParts)
Q_DECLARE_METATYPE(ResetReason)
