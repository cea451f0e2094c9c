#include "db/app_database.h"

#include "core/documents_folder.h"
#include "core/next_turn.h"
#include "core/private_files.h"
#include "core/work_slices.h"
#include "core/worker_thread.h"
#include "db/book_file.h"
#include "db/indexes.h"
#include "db/migrations.h"
#include "db/schema.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

const char *const kDatabaseFileName = "income_expense.sqlite";
// Long enough to outlast another program's short write, short enough that a file held for good
// does not freeze the window for long at each statement.
const int kBusyTimeoutMs = 3000;

bool isLockError(const SQLite::Exception &e)
{
    const int code = e.getErrorCode() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString reasonFor(const SQLite::Exception &e)
{
    const QString sqliteText = QString::fromUtf8(e.getErrorStr());
    switch (e.getErrorCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program holds it locked");
    case SQLITE_NOTADB:
        return QStringLiteral("it is damaged or not a book at all (%1)").arg(sqliteText);
    case SQLITE_CORRUPT:
        return QStringLiteral("it is damaged (%1)").arg(sqliteText);
    default:
        return QStringLiteral("it cannot be opened (%1)").arg(QString::fromUtf8(e.what()));
    }
}

// Tables that no version of the book ever had: the file belongs to another program.
bool holdsForeignTables(SQLite::Database &db)
{
    SQLite::Statement tables(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (tables.executeStep()) {
        const QString name = QString::fromStdString(tables.getColumn(0).getString());
        const auto &known = schemaTables();
        if (std::none_of(known.begin(), known.end(), [&](const TableDef &t) { return t.name == name; }))
            return true;
    }
    return false;
}

std::string savepointName(int level)
{
    return "tolven_savepoint_" + std::to_string(level);
}

// A transaction that syncs the log once after its COMMIT runs without SQLite's own syncs: answers
// the connection's level, set aside, or nothing when there is none to set aside (no log, or no
// syncs anyway). Outside a transaction only.
std::optional<int> setSyncAside(SQLite::Database &db)
{
    if (db.execAndGet("PRAGMA journal_mode").getString() != "wal")
        return std::nullopt;
    const int level = db.execAndGet("PRAGMA synchronous").getInt();
    if (level == 0)
        return std::nullopt;
    db.exec("PRAGMA synchronous = OFF");
    return level;
}

void setSyncLevel(SQLite::Database &db, int level)
{
    db.exec("PRAGMA synchronous = " + std::to_string(level));
}

// setSyncLevel() once the transaction has ended; false, with a warning, when it failed.
bool setSyncLevelBack(SQLite::Database &db, int level)
{
    try {
        setSyncLevel(db, level);
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "The book's sync level could not be set back: " << e.what();
        return false;
    }
}

// Puts the log on the disk, as a COMMIT does at the level set aside: through SQLite's own file
// (it syncs the folder too after the log was made). A failure cannot undo what is committed; it
// is reported, and the next checkpoint syncs the log before it copies it.
void syncLog(SQLite::Database &db)
{
    sqlite3_file *log = nullptr;
    const int found = sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (found != SQLITE_OK || !log || !log->pMethods)
        return;
    if (const int synced = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); synced != SQLITE_OK)
        qWarning().noquote() << "The book's log could not be synced after a commit: "
                             << sqlite3_errstr(synced);
}

} // namespace

AppDatabase &AppDatabase::instance()
{
    static AppDatabase db;
    return db;
}

AppDatabase::AppDatabase() : m_changes(std::make_unique<BookChanges>())
{
    // Without its memory statistics SQLite takes no process-wide lock around each allocation it
    // makes or frees: with it, every statement on this thread waited behind the workers' long reads
    // (each of their rows allocates), which hold that lock most of the time. Nothing here reads the
    // statistics. Only possible before SQLite's first use, which the instance comes before.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
AppDatabase::AppDatabase(std::unique_ptr<SQLite::Database> connection, const QString &path)
    : m_filePath(path), m_connection(std::move(connection)), m_readOnly(true), m_snapshot(true),
      m_changes(std::make_unique<BookChanges>())
{
}
AppDatabase::~AppDatabase() = default;

AppDatabase::Snapshot::Snapshot(const QString &path) : m_book(nullptr, [](AppDatabase *book) { delete book; })
{
    auto db = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                 SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
    db->setBusyTimeout(kBusyTimeoutMs);
    sqlite3_extended_result_codes(db->getHandle(), 1);
    db->exec("BEGIN");
    m_book.reset(new AppDatabase(std::move(db), path));
}

AppDatabase::Snapshot::~Snapshot()
{
    // Ending the read lets the book's log be checkpointed past it; closing would end it as well.
    try {
        m_book->m_connection->exec("COMMIT");
    } catch (const std::exception &) {
    }
}

QString AppDatabase::snapshotPath()
{
    const char *file = sqlite3_db_filename(connection().getHandle(), "main");
    return file && !fileHasMoved() ? QString::fromUtf8(file) : QString();
}

SQLite::Database &AppDatabase::connection()
{
    // A transaction's statements all run on the connection it began on.
    if (tx().depth > 0 && tx().connection)
        return *tx().connection;
    if (m_lentUntil.valid()) {
        // A commit on a worker thread holds the connection until it ends; meanwhile the book as last
        // committed is read elsewhere, for this thread never waits on a worker.
        if (m_lentUntil.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            m_lentUntil = {};
            takeBackTransaction();
        } else if (SQLite::Database *reader = lastCommitReader())
            return *reader;
        else
            reclaimConnection();
    }
    if (!m_connection)
        open();
    return *m_connection;
}

void AppDatabase::reclaimConnection()
{
    if (!m_lentUntil.valid())
        return;
    m_lentUntil.wait();
    m_lentUntil = {};
    takeBackTransaction();
}

void AppDatabase::takeBackTransaction()
{
    // Only between this thread's own transactions: a lent one is taken back before anything here
    // begins on the book's connection.
    if (!m_lentTransaction || m_tx.depth > 0)
        return;
    m_tx = std::move(*m_lentTransaction);
    m_lentTransaction.reset();
}

SQLite::Database *AppDatabase::lastCommitReader()
{
    if (m_lastCommitReader || m_filePath.isEmpty())
        return m_lastCommitReader.get();
    try {
        auto reader = std::make_unique<SQLite::Database>(QFile::encodeName(m_filePath).toStdString(),
                                                         SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        reader->setBusyTimeout(kBusyTimeoutMs);
        sqlite3_extended_result_codes(reader->getHandle(), 1);
        m_lastCommitReader = std::move(reader);
    } catch (const SQLite::Exception &e) {
        qWarning().noquote() << "The book cannot be read beside its commit: " << e.what();
    }
    return m_lastCommitReader.get();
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

    // A folder or file that cannot be made shows up as SQLite's open error just below, which the
    // next statement retries. SQLite makes the book's -wal and -shm with the book's own mode, so a
    // new book is made 0600 before SQLite sees it (an empty file is a new database to it).
    PrivateFiles::makeFolder(QFileInfo(m_filePath).absolutePath());
    const bool hadContent = QFileInfo(m_filePath).size() > 0;
    PrivateFiles::createFile(m_filePath);
    std::unique_ptr<SQLite::Database> db;
    try {
        // The connection is used on the event loop's thread only, so SQLite need not lock it around
        // every call; a long list reads each of its values through one call.
        db = std::make_unique<SQLite::Database>(QFile::encodeName(m_filePath).toStdString(),
                                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                    SQLite::OPEN_NOMUTEX);
    } catch (const SQLite::Exception &e) {
        throw BookFileException(m_filePath, reasonFor(e), e.getErrorCode());
    }
    db->setBusyTimeout(kBusyTimeoutMs);
    // SQLite falls back to reading when the file cannot be written (permissions, read-only media).
    const bool readOnly = sqlite3_db_readonly(db->getHandle(), "main") == 1;
    const auto refuse = [this](const QString &reason, int resultCode = SQLITE_ERROR) {
        m_openFailure = std::make_exception_ptr(BookFileException(m_filePath, reason, resultCode));
        std::rethrow_exception(m_openFailure);
    };
    try {
        sqlite3_extended_result_codes(db->getHandle(), 1);
        if (m_openObserver)
            m_openObserver(*db);

        // Everything up to the decision below only reads, so a file refused here stays as it was.
        int version = 0;
        try {
            version = db->execAndGet("PRAGMA user_version;").getInt();
            if (version > kSchemaVersion) {
                // Stamping it down would make the newer program skip its own upgrades next time.
                refuse(QStringLiteral("it was written by a newer version of Tolven (book version %1, this "
                                      "version reads up to %2); update Tolven to open it")
                           .arg(version)
                           .arg(kSchemaVersion));
            }
            // A file without a version is new, or one whose creation was cut short, or someone else's.
            if (version == 0 && hadContent && holdsForeignTables(*db))
                refuse(QStringLiteral("it holds another program's tables, not a book"));
        } catch (const SQLite::Exception &e) {
            if (dynamic_cast<const BookFileException *>(&e) || isLockError(e))
                throw;
            refuse(reasonFor(e), e.getErrorCode());
        }
        if (readOnly && version != kSchemaVersion)
            refuse(QStringLiteral("it is read-only, and this version of Tolven would have to upgrade it"));

        SchemaMigrator migrator(*db);
        if (version == 0)
            migrator.create();
        else if (version != kSchemaVersion)
            migrator.upgrade(version, kSchemaVersion);
        if (readOnly) {
            // Only what changes nothing in the file; its indexes are those it has.
            db->exec("PRAGMA foreign_keys=ON");
        } else {
            migrator.beforeOpen();
            // Written last, so that an upgrade cut short runs again from the old version next time.
            if (version != kSchemaVersion)
                db->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
            // One commit for all indexes: a new file would otherwise pay a sync for each.
            SQLite::Transaction indexes(*db);
            createIndexes(*db);
            indexes.commit();
        }
        // The long lists are mostly read on workers' connections; this one reads rows and short
        // lists, and writes. A bulk write (an import, Restore All) touches pages all over the
        // book: a page cache of its own keeps what that holds in memory bounded, where pages read
        // through a mapping of the file would each stay in the process. Neither setting changes the
        // file.
        db->exec("PRAGMA cache_size = -16384");
        db->exec("PRAGMA mmap_size = 0");
    } catch (const SQLite::Exception &e) {
        if (m_openFailure)
            throw;
        // Another program's lock passes; the next statement tries the opening again.
        if (isLockError(e))
            throw BookFileException(m_filePath, reasonFor(e), e.getErrorCode());
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            refuse(reasonFor(e), e.getErrorCode());
        m_openFailure = std::current_exception();
        throw;
    } catch (...) {
        if (!m_openFailure)
            m_openFailure = std::current_exception();
        throw;
    }
    m_readOnly = readOnly;
    // Installed after the opening, so that migrations and indexes are never announced.
    sqlite3_update_hook(db->getHandle(), &AppDatabase::noteWrite, this);
    // In place of SQLite's own checkpoint, which would run inside a commit on this thread. Setting
    // wal_autocheckpoint again would replace this hook.
    sqlite3_wal_autocheckpoint(db->getHandle(), 0);
    m_logPages = 0;
    if (!readOnly)
        sqlite3_wal_hook(db->getHandle(), &AppDatabase::noteLogSize, this);
    m_connection = std::move(db);
}

thread_local AppDatabase *AppDatabase::s_lentBook = nullptr;
thread_local AppDatabase::TransactionState *AppDatabase::s_lentTransaction = nullptr;

void AppDatabase::noteWrite(void *self, int, const char *, const char *table, long long rowId)
{
    TransactionState &tx = static_cast<AppDatabase *>(self)->tx();
    // A statement outside transaction() and write() (a test's raw write, never the query layer) is
    // not announced.
    if (tx.depth == 0 && !tx.inSingleWrite)
        return;
    // A reset announced already says more than any row could.
    if (tx.pending.reset)
        return;
    // Imports write many rows of one table in a row: look the part up once per table change.
    if (tx.lastTable != table) {
        tx.lastTable = table;
        tx.lastTableName = QString::fromUtf8(table);
        tx.lastTablePart = bookPartOfTable(tx.lastTableName);
    }
    tx.pending.parts |= tx.lastTablePart;
    tx.pending.rows.note(tx.lastTableName, rowId);
}

int AppDatabase::noteLogSize(void *self, sqlite3 *, const char *, int pages)
{
    // Runs inside the COMMIT, on whichever thread ends it (commitApart's worker too): only noted.
    static_cast<AppDatabase *>(self)->m_logPages = pages;
    return SQLITE_OK;
}

void AppDatabase::checkpointIfDue()
{
    if (m_checkpointing || m_logPages < checkpointPages || !m_connection)
        return;
    const char *file = sqlite3_db_filename(m_connection->getHandle(), "main");
    if (!file || !*file)
        return;
    // Started here and left to run on its own; the next commit past the size starts another.
    QCoro::Task<> checkpoint = checkpointAside(this, file);
}

QCoro::Task<> AppDatabase::checkpointAside(AppDatabase *db, std::string path)
{
    db->m_checkpointing = true;
    db->m_logPages = 0;
    auto done = std::make_shared<std::promise<void>>();
    db->m_checkpointDone = done->get_future().share();
    try {
        // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
        QCoro::Task<> copying = runOnWorkerThread([path, done] {
            struct MarkDone
            {
                std::promise<void> &done;
                ~MarkDone() { done.set_value(); }
            } markDone{*done};
            // A connection of its own: the book's stays with this thread. PASSIVE copies what no
            // reader still needs and waits for nobody; it never blocks a writer.
            SQLite::Database connection(path, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
            connection.setBusyTimeout(kBusyTimeoutMs);
            connection.exec("PRAGMA wal_checkpoint(PASSIVE)");
        });
        co_await copying;
    } catch (const std::exception &e) {
        // The log only grows meanwhile; a later commit tries again.
        qWarning().noquote() << "Checkpoint on a worker failed: " << e.what();
    }
    db->m_checkpointing = false;
}

bool AppDatabase::checkpointLog()
{
    reclaimConnection();
    if (!m_connection || m_readOnly || tx().depth > 0 || !sqlite3_get_autocommit(m_connection->getHandle()))
        return false;
    // Another checkpoint holds the checkpoint lock, and SQLite answers busy at once, whatever the
    // busy timeout: a worker's is waited for; another program's leaves the log as it is.
    if (m_checkpointDone.valid())
        m_checkpointDone.wait();
    SQLite::Statement checkpoint(*m_connection, "PRAGMA wal_checkpoint(TRUNCATE)");
    // One row: whether it was kept from finishing, the log's pages, the pages copied. Busy is no
    // error of the statement.
    return checkpoint.executeStep() && checkpoint.getColumn(0).getInt() == 0;
}

void AppDatabase::announceReset(ResetReason reason)
{
    if (tx().depth > 0) {
        tx().pending.reset = reason;
        return;
    }
    ++m_announcedCommits;
    m_changes->emitReset(reason);
}

void AppDatabase::publishChanges()
{
    if (tx().depth > 0)
        return;
    announce(std::exchange(tx().pending, PendingChanges{}));
    checkpointIfDue();
}

void AppDatabase::announce(const PendingChanges &committed)
{
    if (committed.reset) {
        ++m_announcedCommits;
        m_changes->emitReset(*committed.reset);
    } else if (committed.parts) {
        ++m_announcedCommits;
        m_changes->emitChanged(committed.parts, committed.rows);
    }
}

QCoro::Task<> AppDatabase::TransactionScope::commitApart()
{
    AppDatabase &db = m_db;
    if (db.m_tx.depth != 1 || !db.m_connection || db.m_tx.connection != db.m_connection.get()) {
        commit();
        co_return;
    }
    db.refuseWriteToMovedFile();
    // Opened before the lending, so that the first read during it finds it ready.
    db.lastCommitReader();
    // From here this thread is outside the transaction: the worker ends it, whichever way.
    PendingChanges committed = std::exchange(db.m_tx.pending, PendingChanges{});
    // Set back by the worker, which syncs the log after the COMMIT; kept aside should it fail.
    std::optional<int> syncLevel;
    if (db.m_syncAside && db.m_syncAside->connection == db.m_connection.get())
        syncLevel = std::exchange(db.m_syncAside, std::nullopt)->level;
    auto syncLevelBack = std::make_shared<bool>(false);
    db.m_tx.depth = 0;
    db.m_tx.connection = nullptr;
    m_open = false;
    auto returned = std::make_shared<std::promise<void>>();
    db.m_lentUntil = returned->get_future().share();
    const quint64 lending = ++db.m_lendings;
    const std::shared_future<void> lentUntil = db.m_lentUntil;
    SQLite::Database *connection = db.m_connection.get();
    std::exception_ptr failure;
    try {
        // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
        QCoro::Task<> committing = runOnWorkerThread([connection, returned, syncLevel, syncLevelBack] {
            // The connection is back however the COMMIT ends.
            struct GiveBack
            {
                std::promise<void> &returned;
                ~GiveBack() { returned.set_value(); }
            } giveBack{*returned};
            try {
                connection->exec("COMMIT");
            } catch (...) {
                // Undone here, before the connection goes back: a write that waited for it must not
                // land in a transaction that is about to be rolled back, and no rollback of that
                // thread's may later meet a transaction of someone else's.
                if (!sqlite3_get_autocommit(connection->getHandle())) {
                    try {
                        connection->exec("ROLLBACK");
                    } catch (const std::exception &) {
                    }
                }
                if (syncLevel)
                    *syncLevelBack = setSyncLevelBack(*connection, *syncLevel);
                throw;
            }
            if (syncLevel) {
                syncLog(*connection);
                *syncLevelBack = setSyncLevelBack(*connection, *syncLevel);
            }
        });
        co_await committing;
    } catch (...) {
        failure = std::current_exception();
    }
    // Done by now; the wait orders what the worker wrote before what this thread reads next, as a
    // checker of threads can see (the resumption came through Qt's own locks).
    lentUntil.wait();
    if (syncLevel && !*syncLevelBack)
        db.m_syncAside = SyncAside{connection, *syncLevel};
    if (db.m_lendings == lending)
        db.m_lentUntil = {};
    // On a later turn: after this commit's announcement and what its caller does right after it.
    for (const std::coroutine_handle<> waiting : std::exchange(db.m_awaitingConnection, {}))
        onNextTurn(nullptr, [waiting] { waiting.resume(); });
    if (failure)
        std::rethrow_exception(failure);
    db.announce(committed);
    db.checkpointIfDue();
}

QCoro::Task<> AppDatabase::TransactionScope::runApart(std::function<void()> work)
{
    AppDatabase &db = m_db;
    if (!m_open || db.m_tx.depth != 1 || !db.m_connection || db.m_tx.connection != db.m_connection.get()) {
        work();
        co_return;
    }
    // Opened before the lending, so that the first read during it finds it ready.
    db.lastCommitReader();
    auto lent = std::make_shared<TransactionState>(std::exchange(db.m_tx, TransactionState{}));
    db.m_lentTransaction = lent;
    auto returned = std::make_shared<std::promise<void>>();
    db.m_lentUntil = returned->get_future().share();
    const quint64 lending = ++db.m_lendings;
    const std::shared_future<void> lentUntil = db.m_lentUntil;
    std::exception_ptr failure;
    try {
        // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
        QCoro::Task<> running = runOnWorkerThread([&db, lent, returned, work = std::move(work)] {
            // The connection is back however the work ends, and the worker holds the transaction
            // no longer by then.
            struct GiveBack
            {
                std::promise<void> &returned;
                ~GiveBack() { returned.set_value(); }
            } giveBack{*returned};
            struct Hold
            {
                Hold(AppDatabase &book, TransactionState &state)
                {
                    s_lentBook = &book;
                    s_lentTransaction = &state;
                }
                ~Hold()
                {
                    s_lentBook = nullptr;
                    s_lentTransaction = nullptr;
                }
            } hold(db, *lent);
            work();
        });
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    // Done by now; the wait orders what the worker wrote before what this thread reads next, as a
    // checker of threads can see (the resumption came through Qt's own locks).
    lentUntil.wait();
    if (db.m_lendings == lending)
        db.m_lentUntil = {};
    db.takeBackTransaction();
    // On a later turn, as after a lent commit; a write begun then is part of the transaction.
    for (const std::coroutine_handle<> waiting : std::exchange(db.m_awaitingConnection, {}))
        onNextTurn(nullptr, [waiting] { waiting.resume(); });
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AppDatabase::TransactionScope::runSlicesApart(std::function<bool()> step,
                                                            std::function<void()> beforeTurn)
{
    WorkSlices slices;
    bool more = true;
    while (more) {
        // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
        QCoro::Task<> slice = runApart([&] {
            // Counted from the worker's start: on a busy machine the hand-over alone may take a
            // slice's time, and the slice would then do one step per turn.
            slices.restart();
            while ((more = step()) && !slices.usedUp()) {
            }
        });
        co_await slice;
        if (!more)
            break;
        if (beforeTurn)
            beforeTurn();
        co_await slices.turn();
    }
}

QCoro::Task<> AppDatabase::untilWritable()
{
    struct ConnectionBack
    {
        AppDatabase &db;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { db.m_awaitingConnection.push_back(waiting); }
        void await_resume() const noexcept {}
    };
    // Another lending may have begun before the turn that resumes this one.
    while (m_lentUntil.valid()) {
        ConnectionBack back{*this};
        co_await back;
    }
}

void AppDatabase::resetForTesting()
{
    AppDatabase &db = instance();
    // A commit on a worker thread still holds the connection.
    if (db.m_lentUntil.valid())
        db.m_lentUntil.wait();
    db.m_lastCommitReader.reset();
    db.m_tx = TransactionState{};
    db.m_lentTransaction.reset();
    db.m_connection.reset();
    db.m_openFailure = nullptr;
    db.m_filePath.clear();
    db.m_openObserver = nullptr;
    db.m_readOnly = false;
    db.m_lentUntil = {};
    db.m_syncAside.reset();
    // Left waiting: the book they would write is gone.
    db.m_awaitingConnection.clear();
    // A checkpoint still running works on the file of before; the next book starts afresh.
    db.m_checkpointing = false;
    db.m_checkpointDone = {};
    db.m_logPages = 0;
}

BookFileState AppDatabase::fileState()
{
    try {
        connection();
    } catch (const BookFileException &e) {
        return {BookFileState::Kind::Unreadable, e.path(), e.reason(), QString::fromUtf8(e.what())};
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        return {BookFileState::Kind::Unreadable, m_filePath, reason,
                m_filePath.isEmpty() ? reason
                                     : QStringLiteral("The book file %1 could not be opened: %2")
                                           .arg(QDir::toNativeSeparators(m_filePath), reason)};
    }
    reopenIfWritableAgain();
    if (fileHasMoved()) {
        if (QFileInfo::exists(m_filePath))
            return {BookFileState::Kind::Moved, m_filePath, QStringLiteral("another file took its place"),
                    BookMovedException::replacedTextFor(m_filePath)};
        return {BookFileState::Kind::Moved, m_filePath, QStringLiteral("the file was moved or deleted"),
                BookMovedException::textFor(m_filePath)};
    }
    if (m_readOnly)
        return {BookFileState::Kind::ReadOnly, m_filePath, QStringLiteral("the file is read-only"),
                BookReadOnlyException::textFor(m_filePath)};
    return {BookFileState::Kind::Writable, m_filePath, {}, {}};
}

bool AppDatabase::fileHasMoved()
{
    int moved = 0;
    // A file system or VFS that cannot tell (SQLITE_NOTFOUND) counts as unmoved.
    return sqlite3_file_control(connection().getHandle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) ==
               SQLITE_OK &&
           moved != 0;
}

void AppDatabase::refuseWriteToMovedFile()
{
    if (!fileHasMoved())
        return;
    m_changes->emitFileStateChanged();
    throw BookMovedException(m_filePath, QFileInfo::exists(m_filePath));
}

void AppDatabase::refuseWriteToReadOnlyFile()
{
    if (!m_readOnly)
        return;
    m_changes->emitFileStateChanged();
    throw BookReadOnlyException(m_filePath);
}

void AppDatabase::reopenIfWritableAgain()
{
    if (!m_readOnly || m_snapshot || !m_connection || tx().depth > 0 || m_lentUntil.valid() ||
        !QFileInfo(m_filePath).isWritable() || fileHasMoved())
        return;
    // Nothing is pending on the read-only connection, and the file is the one it reads: opening
    // it again loses nothing. Should the opening fail, the book stays as it was.
    std::unique_ptr<SQLite::Database> readOnly = std::move(m_connection);
    try {
        open();
    } catch (const std::exception &e) {
        m_openFailure = nullptr;
        m_connection = std::move(readOnly);
        qWarning().noquote() << "The book could not be opened again for writing: " << e.what();
        return;
    }
    m_changes->emitFileStateChanged();
}

void AppDatabase::setOpenObserverForTesting(std::function<void(SQLite::Database &)> observer)
{
    instance().m_openObserver = std::move(observer);
}

void AppDatabase::beginTransaction(Lock lock, LogSync sync)
{
    if (lock == Lock::Write && tx().depth == 0) {
        reclaimConnection();
        reopenIfWritableAgain();
    }
    SQLite::Database &db = connection();
    refuseWriteToReadOnlyFile();
    if (tx().depth == 0) {
        if (lock == Lock::Write) {
            // A level that could not be set back at the end of its transaction: no write goes
            // without it.
            if (m_syncAside) {
                if (m_syncAside->connection == &db)
                    setSyncLevel(db, m_syncAside->level);
                m_syncAside.reset();
            }
            if (sync == LogSync::AfterCommit)
                if (const std::optional<int> level = setSyncAside(db))
                    m_syncAside = SyncAside{&db, *level};
        }
        try {
            db.exec(lock == Lock::Write ? "BEGIN IMMEDIATE" : "BEGIN");
        } catch (...) {
            if (m_syncAside && setSyncLevelBack(db, m_syncAside->level))
                m_syncAside.reset();
            throw;
        }
        tx().pending = PendingChanges{};
        tx().connection = &db;
    } else {
        db.exec("SAVEPOINT " + savepointName(tx().depth));
        tx().savepointPending.push_back(tx().pending);
    }
    ++tx().depth;
}

void AppDatabase::commitTransaction()
{
    const int level = tx().depth - 1;
    if (level == 0) {
        refuseWriteToMovedFile();
        tx().connection->exec("COMMIT");
        if (m_syncAside && m_syncAside->connection == tx().connection) {
            syncLog(*tx().connection);
            if (setSyncLevelBack(*tx().connection, m_syncAside->level))
                m_syncAside.reset();
        }
        tx().connection = nullptr;
    } else {
        tx().connection->exec("RELEASE SAVEPOINT " + savepointName(level));
        tx().savepointPending.pop_back();
    }
    tx().depth = level;
}

void AppDatabase::rollbackTransaction()
{
    const int level = --tx().depth;
    if (level == 0) {
        tx().pending = PendingChanges{};
    } else if (!tx().savepointPending.empty()) {
        tx().pending = tx().savepointPending.back();
        tx().savepointPending.pop_back();
    }
    SQLite::Database *const transactionConnection = tx().connection;
    if (level == 0)
        tx().connection = nullptr;
    if (!transactionConnection)
        return;
    // The error that brought us here is the one the caller must see; a failing rollback (SQLite may
    // already have undone the transaction by itself) must not replace it.
    try {
        if (level == 0) {
            if (!sqlite3_get_autocommit(transactionConnection->getHandle()))
                transactionConnection->exec("ROLLBACK");
            if (m_syncAside && m_syncAside->connection == transactionConnection &&
                setSyncLevelBack(*transactionConnection, m_syncAside->level))
                m_syncAside.reset();
        } else {
            transactionConnection->exec("ROLLBACK TO SAVEPOINT " + savepointName(level));
            transactionConnection->exec("RELEASE SAVEPOINT " + savepointName(level));
        }
    } catch (const std::exception &) {
    }
}
