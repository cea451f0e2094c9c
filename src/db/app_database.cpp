#include "db/app_database.h"

#include "core/documents_folder.h"
#include "db/indexes.h"
#include "db/migrations.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

const char *const kDatabaseFileName = "income_expense.sqlite";

std::string savepointName(int level)
{
    return "tolven_savepoint_" + std::to_string(level);
}

} // namespace

AppDatabase &AppDatabase::instance()
{
    static AppDatabase db;
    return db;
}

AppDatabase::AppDatabase() = default;
AppDatabase::~AppDatabase() = default;

SQLite::Database &AppDatabase::connection()
{
    if (!m_connection)
        open();
    return *m_connection;
}

void AppDatabase::open()
{
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);

    if (m_filePath.isEmpty()) {
        const QString folder = documentsFolder();
        if (folder.isEmpty()) {
            m_openFailure =
                std::make_exception_ptr(std::runtime_error("The documents folder is not available"));
            std::rethrow_exception(m_openFailure);
        }
        m_filePath = QDir(folder).filePath(QLatin1String(kDatabaseFileName));
    }

    // A folder that cannot be made shows up as SQLite's open error just below, which the next
    // statement retries.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    auto db = std::make_unique<SQLite::Database>(QFile::encodeName(m_filePath).toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    try {
        sqlite3_extended_result_codes(db->getHandle(), 1);
        if (m_openObserver)
            m_openObserver(*db);
        const int version = db->execAndGet("PRAGMA user_version;").getInt();
        SchemaMigrator migrator(*db);
        if (version == 0)
            migrator.create();
        else if (version != kSchemaVersion)
            migrator.upgrade(version, kSchemaVersion);
        migrator.beforeOpen();
        // Written last, so that an upgrade cut short runs again from the old version next time.
        if (version != kSchemaVersion)
            db->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
        // One commit for all indexes: a new file would otherwise pay a sync for each.
        SQLite::Transaction indexes(*db);
        createIndexes(*db);
        indexes.commit();
        // The list screens read large books whole; keep the pages in memory instead of reading
        // them from the file again for every list. Neither setting changes the file.
        db->exec("PRAGMA cache_size = -65536");
        db->exec("PRAGMA mmap_size = 268435456");
    } catch (...) {
        m_openFailure = std::current_exception();
        throw;
    }
    m_connection = std::move(db);
}

void AppDatabase::resetForTesting()
{
    AppDatabase &db = instance();
    db.m_connection.reset();
    db.m_openFailure = nullptr;
    db.m_filePath.clear();
    db.m_transactionDepth = 0;
    db.m_openObserver = nullptr;
}

void AppDatabase::setOpenObserverForTesting(std::function<void(SQLite::Database &)> observer)
{
    instance().m_openObserver = std::move(observer);
}

void AppDatabase::beginTransaction()
{
    SQLite::Database &db = connection();
    if (m_transactionDepth == 0)
        db.exec("BEGIN");
    else
        db.exec("SAVEPOINT " + savepointName(m_transactionDepth));
    ++m_transactionDepth;
}

void AppDatabase::commitTransaction()
{
    const int level = m_transactionDepth - 1;
    if (level == 0)
        m_connection->exec("COMMIT");
    else
        m_connection->exec("RELEASE SAVEPOINT " + savepointName(level));
    m_transactionDepth = level;
}

void AppDatabase::rollbackTransaction()
{
    const int level = --m_transactionDepth;
    if (!m_connection)
        return;
    // The error that brought us here is the one the caller must see; a failing rollback (SQLite may
    // already have undone the transaction by itself) must not replace it.
    try {
        if (level == 0) {
            if (!sqlite3_get_autocommit(m_connection->getHandle()))
                m_connection->exec("ROLLBACK");
        } else {
            m_connection->exec("ROLLBACK TO SAVEPOINT " + savepointName(level));
            m_connection->exec("RELEASE SAVEPOINT " + savepointName(level));
        }
    } catch (const std::exception &) {
    }
}
