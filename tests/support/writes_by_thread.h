#pragma once

#include <QByteArray>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

// Counts the writing statements (INSERT, UPDATE, DELETE) a connection runs, on the thread that made
// the counter and on any other, from attach() until the counter goes. Statements that name
// `skipped` (a table written on purpose on the window's thread) are not counted.
class WritesByThread
{
public:
    explicit WritesByThread(QByteArray skipped = {}) : m_skipped(std::move(skipped)) {}
    ~WritesByThread()
    {
        if (m_connection)
            sqlite3_trace_v2(m_connection, 0, nullptr, nullptr);
    }
    WritesByThread(const WritesByThread &) = delete;
    WritesByThread &operator=(const WritesByThread &) = delete;

    void attach(sqlite3 *connection)
    {
        m_connection = connection;
        sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &WritesByThread::note, this);
    }
    int here() const { return m_here; }
    int elsewhere() const { return m_elsewhere; }

private:
    static int note(unsigned, void *self, void *, void *sql)
    {
        auto *writes = static_cast<WritesByThread *>(self);
        const QByteArray text(static_cast<const char *>(sql));
        const bool writing =
            text.startsWith("INSERT") || text.startsWith("UPDATE") || text.startsWith("DELETE");
        if (!writing || (!writes->m_skipped.isEmpty() && text.contains(writes->m_skipped)))
            return 0;
        ++(QThread::currentThreadId() == writes->m_thread ? writes->m_here : writes->m_elsewhere);
        return 0;
    }

    const QByteArray m_skipped;
    const Qt::HANDLE m_thread = QThread::currentThreadId();
    sqlite3 *m_connection = nullptr;
    std::atomic<int> m_here = 0;
    std::atomic<int> m_elsewhere = 0;
};
