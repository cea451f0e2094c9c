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

// How many rows the statement `sql` answered when it was last read as a list (0 at first), on any
// thread: a reload on a worker reads what the application's thread read last.
qsizetype expectedRowCount(const QString &sql);
// Notes how many rows `sql` answered as a list.
void noteRowCount(const QString &sql, qsizetype rows);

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
