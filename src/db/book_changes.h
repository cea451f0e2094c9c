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
//   when `parts` holds one of their parts. A controller whose list is long may instead patch it from
//   `rows`, the ids the transaction wrote, reading those rows again; where `rows` does not know a
//   table's ids (too many were written) it reloads the table whole. They do not react to `reset`: the ordered
//   reloads after a bulk operation live in one table in the application layer (book_reloader), which connects
//   `reset`. A reload that reads its long lists on a worker thread (import, restore) holds the reset
//   (ResetHold) until it is done; the bulk operation awaits settled() before it reports.
// - Slots run synchronously, after the commit, on the database's thread; they may read and write
//   (a write of a slot is announced by its own emission). They must not throw.

#include <QCoroTask>
#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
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

// The rows one transaction inserted, updated or deleted, by table: the ids SQLite reports for each row
// written. A table with more rows written than a patch is worth (a bulk write) names none: its ids
// are unknown and a subscriber reloads it whole. Rows written in a savepoint that was rolled back are
// forgotten with it; a row named may also be unchanged in the end (written and written back), so a
// subscriber reads each named row again instead of trusting the name alone.
class ChangedRows
{
public:
    // Beyond this many rows of one table the table's ids are not kept.
    static constexpr qsizetype kMostRowsPerTable = 256;

    // Whether the ids of `table` are known: true for a table the transaction did not write (no ids).
    bool known(const QString &table) const
    {
        const Table *found = find(table);
        return !found || !found->unknown;
    }
    // The ids written in `table`; empty when it wrote none there or when they are unknown.
    QSet<qint64> rowsOf(const QString &table) const
    {
        const Table *found = find(table);
        return found ? found->ids : QSet<qint64>();
    }

    // Called for every row a transaction writes, so the table last written is looked at first.
    void note(const QString &table, qint64 id)
    {
        if (m_last >= m_tables.size() || m_tables[m_last].name != table) {
            const Table *found = find(table);
            if (found) {
                m_last = found - m_tables.data();
            } else {
                m_tables.push_back({table, {}, false});
                m_last = m_tables.size() - 1;
            }
        }
        Table &current = m_tables[m_last];
        if (current.unknown)
            return;
        current.ids.insert(id);
        if (current.ids.size() > kMostRowsPerTable) {
            current.ids.clear();
            current.unknown = true;
        }
    }

    // Makes the ids of `table` unknown for the rest of the transaction: for a write whose effect a
    // patch of the named rows would miss.
    void forget(const QString &table)
    {
        note(table, 0);
        Table &current = m_tables[m_last];
        current.ids.clear();
        current.unknown = true;
    }

private:
    struct Table
    {
        QString name;
        QSet<qint64> ids;
        bool unknown = false;
    };
    const Table *find(const QString &table) const
    {
        for (const Table &t : m_tables)
            if (t.name == table)
                return &t;
        return nullptr;
    }

    // A transaction writes a handful of tables: a short list beats a hash here.
    QList<Table> m_tables;
    qsizetype m_last = 0;
};

class BookChanges : public QObject
{
    Q_OBJECT

public:
    explicit BookChanges(QObject *parent = nullptr) : QObject(parent) {}

    // A reload after `reset` that reads across turns of the event loop holds the reset for as long
    // as the hold lives; settled() lets the bulk operation wait for every such reload before it
    // reports that it is done.
    class ResetHold
    {
    public:
        explicit ResetHold(BookChanges &changes) : m_changes(&changes) { ++changes.m_resetHolds; }
        ResetHold(const ResetHold &) = delete;
        ResetHold &operator=(const ResetHold &) = delete;
        ~ResetHold()
        {
            if (--m_changes->m_resetHolds == 0)
                emit m_changes->resetSettled();
        }

    private:
        BookChanges *m_changes;
    };
    // Resumes once no reload holds a reset; at once when none does.
    QCoro::Task<> settled();

signals:
    // Emitted once after the outermost commit of a transaction that wrote these parts, with the rows
    // it wrote.
    void changed(BookParts parts, const ChangedRows &rows);
    // Emitted after the commit of a bulk operation (or at once outside a transaction).
    void reset(ResetReason reason);
    // The last hold on a reset ended.
    void resetSettled();
    // A write was refused because of the book's file (moved, deleted, replaced or read-only), or the
    // file was opened afresh for writing: the notice of the file's state tells how it stands now.
    void fileStateChanged();

private:
    friend class AppDatabase;
    void emitChanged(BookParts parts, const ChangedRows &rows) { emit changed(parts, rows); }
    void emitReset(ResetReason reason) { emit reset(reason); }
    void emitFileStateChanged() { emit fileStateChanged(); }

    int m_resetHolds = 0;
};

Q_DECLARE_METATYPE(BookParts)
Q_DECLARE_METATYPE(ChangedRows)
Q_DECLARE_METATYPE(ResetReason)
