#pragma once

#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

// Records the SQL text of every statement that runs on a connection while it lives, so tests can
// tell how many round trips an operation makes (one grouped query instead of one per row, one
// UPDATE instead of a read followed by a write).
class StatementCounter
{
public:
    explicit StatementCounter(SQLite::Database &db) : m_handle(db.getHandle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }

    StatementCounter(const StatementCounter &) = delete;
    StatementCounter &operator=(const StatementCounter &) = delete;

    qsizetype count() const { return m_statements.size(); }
    const QStringList &statements() const { return m_statements; }
    qsizetype countStartingWith(const QString &keyword) const
    {
        qsizetype n = 0;
        for (const QString &s : m_statements)
            if (s.trimmed().startsWith(keyword, Qt::CaseInsensitive))
                ++n;
        return n;
    }

private:
    static int onStatement(unsigned, void *self, void *, void *x)
    {
        const char *sql = static_cast<const char *>(x);
        // Statements run by triggers or nested programs start with "--"; only top-level ones count.
        if (sql && !(sql[0] == '-' && sql[1] == '-'))
            static_cast<StatementCounter *>(self)->m_statements.append(QString::fromUtf8(sql));
        return 0;
    }

    sqlite3 *m_handle;
    QStringList m_statements;
};
