/*
 * Wraps one SQLite prepared statement for stepping rows. It also keeps a process-wide,
 * mutex-guarded table of row counts for long list reads, keyed by statement text plus bound
 * values, so a later read of the same list, on any thread, can look up its last size.
 */
#include "db/row_cursor.h"

#include <QHash>
#include <QMutex>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

RowCursor::RowCursor(SQLite::Database &db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(db.getHandle(), utf8.constData(), int(utf8.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        // When the constructor throws, the destructor does not run, so the statement is finalized
        // here; finalizing a null statement does nothing.
        sqlite3_finalize(m_statement);
        throw SQLite::Exception(db.getHandle(), rc);
    }
}

RowCursor::~RowCursor()
{
    sqlite3_finalize(m_statement);
}

bool RowCursor::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other step result becomes an exception built from the connection that owns the
    // statement.
    throw SQLite::Exception(sqlite3_db_handle(m_statement), rc);
}

namespace {

// The long lists of the query layer only: a few dozen keys.
struct RowCounts
{
    QMutex mutex;
    QHash<QString, qsizetype> counts;
};

RowCounts &rowCounts()
{
    // A function-local static is built on first use, so its construction is thread-safe and does
    // not depend on static initialization order.
    static RowCounts counts;
    return counts;
}

} // namespace

qsizetype expectedRowCount(const QString &key)
{
    RowCounts &known = rowCounts();
    const QMutexLocker lock(&known.mutex);
    // value() gives 0 for a key never noted or removed as short.
    return known.counts.value(key);
}

void noteRowCount(const QString &key, qsizetype rows)
{
    // A short list grows to its size at the cost of a few short copies.
    constexpr qsizetype kLongList = 1024;
    RowCounts &known = rowCounts();
    const QMutexLocker lock(&known.mutex);
    // With kLongList at 1024, a read of 1023 rows drops any stored count while a read of 5000 rows
    // is stored.
    if (rows < kLongList)
        known.counts.remove(key);
    else
        known.counts.insert(key, rows);
}

int resultColumn(sqlite3_stmt *statement, const char *name)
{
    int index = -1;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i)
        if (qstrcmp(sqlite3_column_name(statement, i), name) == 0)
            index = i;
    return index;
}
