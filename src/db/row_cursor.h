#pragma once

// A prepared statement stepped through SQLite's own calls, for the reads of long lists: SQLiteCpp's
// column objects share ownership of the statement, and taking one per value costs more than the value.

#include "db/column_value.h"

#include <QString>
#include <utility>

namespace SQLite {
class Database;
}

// The result column of that name (the last one when several share it, as SQLiteCpp's lookup by name
// has it), or -1.
int resultColumn(sqlite3_stmt *statement, const char *name);

// How many rows the list read under `key` (rowCountKey(): a statement with the values bound to it)
// answered when it was last read (0 at first, and for a short list), on any thread: a reload on a
// worker reads what the application's thread read last.
qsizetype expectedRowCount(const QString &key);
// Notes how many rows the list read under `key` answered. Only long lists are kept: a statement
// read for each of many ids would otherwise leave a count for every one of them.
void noteRowCount(const QString &key, qsizetype rows);

// The key a list's row count is noted under: the statement and every value bound to it, for one
// statement lists a table's active rows for the book and its deleted ones for the trash.
template <class... Values> QString rowCountKey(const QString &sql, const Values &...values)
{
    QString key = sql;
    ((key += QChar(u'\x1f') + columnValueText(toColumnValue(values))), ...);
    return key;
}

class RowCursor
{
public:
    // Prepares `sql` on the connection; throws SQLite::Exception as a statement would.
    RowCursor(SQLite::Database &db, const QString &sql);
    ~RowCursor();
    RowCursor(RowCursor &&other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}
    RowCursor(const RowCursor &) = delete;
    RowCursor &operator=(const RowCursor &) = delete;

    // Binds at a 1-based parameter index in the stored form of column_value.h.
    void bind(int index, const ColumnValue &value) { bindColumnValue(m_statement, index, value); }
    // Steps to the next row: false after the last one; a failed step throws SQLite::Exception.
    bool next();
    sqlite3_stmt *statement() const { return m_statement; }
    int columnIndex(const char *name) const { return resultColumn(m_statement, name); }

private:
    sqlite3_stmt *m_statement = nullptr;
};
