/*
 * Suspends SQLite's automatic WAL checkpoint while an object lives: the constructor saves the
 * connection's page threshold and sets it to 0, and the destructor writes it back. checkpointApart
 * runs a passive checkpoint through its own connection.
 */
#include "db/held_checkpoint.h"

#include "db/app_database.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>

HeldCheckpoint::HeldCheckpoint(AppDatabase &db) : m_connection(db.connection())
{
    m_pages = m_connection.execAndGet("PRAGMA wal_autocheckpoint").getInt();
    m_connection.exec("PRAGMA wal_autocheckpoint = 0");
}

HeldCheckpoint::~HeldCheckpoint()
{
    // The error stops here because an exception leaving a destructor would end the program.
    try {
        m_connection.exec("PRAGMA wal_autocheckpoint = " + std::to_string(m_pages));
    } catch (const std::exception &e) {
        qWarning().noquote() << "Could not restore the automatic checkpoint: " << e.what();
    }
}

void HeldCheckpoint::checkpointApart(const std::string &path)
{
    try {
        SQLite::Database connection(path, SQLite::OPEN_READWRITE);
        connection.setBusyTimeout(5000);
        connection.exec("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const std::exception &e) {
        qWarning().noquote() << "Checkpoint after the merge failed: " << e.what();
    }
}
