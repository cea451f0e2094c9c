/*
 * Checks when SQLite syncs the write-ahead log around a transaction that spans event-loop turns,
 * using a wrapper file system that numbers every log write and log sync. LogWatch wraps the
 * default SQLite file system: each opened file holds the real file just after a small header, and
 * it uses a copied method table whose write and sync entries stamp a shared sequence number. The
 * fixture installs the wrapper before the connection first opens and shrinks the page cache so
 * that pages spill into the log mid-work. The test then compares the last write and last sync
 * stamps at the moment the change is announced.
 */
#include "db/companions.h"
#include "support/database_fixture.h"

#include <QCoroTask>
#include <QObject>
#include <SQLiteCpp/SQLiteCpp.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace {

// The order of the writes to the book's log and of its syncs, as SQLite does them, on any thread:
// a file system under SQLite that numbers each.
class LogWatch
{
public:
    static LogWatch &instance()
    {
        // The method-table entries are capture-less lambdas, so they reach this single instance
        // through instance().
        static LogWatch watch;
        return watch;
    }

    // Makes it the file system of every connection opened from here on.
    void install()
    {
        m_base = sqlite3_vfs_find(nullptr);
        // Starts from a copy of the default file system, so every entry not replaced below keeps
        // the real behaviour.
        m_vfs = *m_base;
        m_vfs.zName = "tolven-log-watch";
        // Each file SQLite allocates must hold the File header followed by the real file, which
        // real() finds just past the header.
        m_vfs.szOsFile = int(sizeof(File)) + m_base->szOsFile;
        m_vfs.xOpen = &LogWatch::open;
        // The 1 makes it the default, so connections opened without naming a file system use it.
        sqlite3_vfs_register(&m_vfs, 1);
        reset();
    }
    void uninstall()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_base, 1);
    }

    void reset()
    {
        // m_sequence keeps counting, so stamps rise across resets; after a reset everWritten stays
        // false until the next log write, and onTheDisk until the next log sync.
        m_syncs = 0;
        m_lastWrite = 0;
        m_lastSync = 0;
    }
    int syncs() const { return m_syncs; }
    // Whether the log has been synced since its last write.
    bool onTheDisk() const { return m_lastSync > m_lastWrite; }
    bool everWritten() const { return m_lastWrite > 0; }

private:
    struct File
    {
        sqlite3_file base;
        const sqlite3_io_methods *realMethods;
        bool isLog;
        // The real file starts right after this header, in the extra room that install reserved
        // through szOsFile.
        sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
    };

    static int open(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        LogWatch &watch = instance();
        auto *watched = reinterpret_cast<File *>(file);
        const int opened = watch.m_base->xOpen(watch.m_base, name, watched->real(), flags, outFlags);
        // Only files opened with SQLITE_OPEN_WAL count as logs; writes and syncs to other files
        // pass through uncounted.
        watched->isLog = (flags & SQLITE_OPEN_WAL) != 0;
        watched->realMethods = watched->real()->pMethods;
        // A failed open leaves the real methods null; the wrapper then shows null too, so SQLite
        // calls no method on the unopened file.
        watched->base.pMethods = watched->realMethods ? &watch.methodsFor(watched->realMethods) : nullptr;
        Q_UNUSED(vfs);
        return opened;
    }

    // The real file's methods with writes and syncs counted.
    const sqlite3_io_methods &methodsFor(const sqlite3_io_methods *real)
    {
        // The lock guards the one shared table when files are opened on several threads at once.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The table is rebuilt only when a file brings a method table other than the last one
        // seen.
        if (m_real != real) {
            m_real = real;
            m_methods = *real;
            // Each method passes on to the real file; the two counted note it first.
            m_methods.xClose = [](sqlite3_file *f) { return pass(f)->xClose(inner(f)); };
            m_methods.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) {
                return pass(f)->xRead(inner(f), b, n, o);
            };
            m_methods.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
                // The write is stamped before it goes out and the sync after it returns, so a sync
                // that follows a write always gets the larger number.
                if (reinterpret_cast<File *>(f)->isLog)
                    instance().m_lastWrite = ++instance().m_sequence;
                return pass(f)->xWrite(inner(f), b, n, o);
            };
            m_methods.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
                return pass(f)->xTruncate(inner(f), size);
            };
            m_methods.xSync = [](sqlite3_file *f, int flags) {
                const int synced = pass(f)->xSync(inner(f), flags);
                if (reinterpret_cast<File *>(f)->isLog) {
                    ++instance().m_syncs;
                    instance().m_lastSync = ++instance().m_sequence;
                }
                return synced;
            };
            m_methods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
                return pass(f)->xFileSize(inner(f), size);
            };
            m_methods.xLock = [](sqlite3_file *f, int l) { return pass(f)->xLock(inner(f), l); };
            m_methods.xUnlock = [](sqlite3_file *f, int l) { return pass(f)->xUnlock(inner(f), l); };
            m_methods.xCheckReservedLock = [](sqlite3_file *f, int *out) {
                return pass(f)->xCheckReservedLock(inner(f), out);
            };
            m_methods.xFileControl = [](sqlite3_file *f, int op, void *arg) {
                return pass(f)->xFileControl(inner(f), op, arg);
            };
            m_methods.xSectorSize = [](sqlite3_file *f) { return pass(f)->xSectorSize(inner(f)); };
            m_methods.xDeviceCharacteristics = [](sqlite3_file *f) {
                return pass(f)->xDeviceCharacteristics(inner(f));
            };
            m_methods.xShmMap = [](sqlite3_file *f, int page, int size, int extend, void volatile **out) {
                return pass(f)->xShmMap(inner(f), page, size, extend, out);
            };
            m_methods.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) {
                return pass(f)->xShmLock(inner(f), offset, n, flags);
            };
            m_methods.xShmBarrier = [](sqlite3_file *f) { pass(f)->xShmBarrier(inner(f)); };
            m_methods.xShmUnmap = [](sqlite3_file *f, int deleting) {
                return pass(f)->xShmUnmap(inner(f), deleting);
            };
            m_methods.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **out) {
                return pass(f)->xFetch(inner(f), o, n, out);
            };
            m_methods.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) {
                return pass(f)->xUnfetch(inner(f), o, p);
            };
        }
        return m_methods;
    }
    // The real method table saved at open, through which every wrapped call is passed.
    static const sqlite3_io_methods *pass(sqlite3_file *f)
    {
        return reinterpret_cast<File *>(f)->realMethods;
    }
    static sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real(); }

    sqlite3_vfs *m_base = nullptr;
    sqlite3_vfs m_vfs{};
    std::mutex m_mutex;
    const sqlite3_io_methods *m_real = nullptr;
    sqlite3_io_methods m_methods{};
    // Atomics, because SQLite may write and sync on any thread while the test reads these values.
    std::atomic<int> m_syncs = 0;
    std::atomic<long> m_sequence = 0;
    std::atomic<long> m_lastWrite = 0;
    std::atomic<long> m_lastSync = 0;
};

// Work spanning turns of the event loop (an import's merge, the deletion of the whole book) writes
// its pages to the log as they go, on the window's thread; the first write to a log that starts
// over would sync the log's header there. Its commit still reaches the disk before it is announced.
class LogSyncTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        LogWatch::instance().install();
        // Pages leave the cache for the log long before the commit.
        db.connection().exec("PRAGMA cache_size = 20");
        // Ten rows are written in a transaction of their own, so the book has content before each
        // case starts.
        db.transaction([&] { writeEntries(10); });
    }
    void TearDown() override
    {
        // The connection is closed while the watch is still installed, so every wrapped file
        // closes through its own method table.
        AppDatabase::resetForTesting();
        LogWatch::instance().uninstall();
    }

    void writeEntries(int count)
    {
        // Long titles fill pages quickly, so 3000 rows overflow the 20-page cache; each date
        // differs by one millisecond.
        for (int i = 0; i < count; ++i)
            db.addTransaction(TransactionsCompanion{
                .title =
                    std::optional<QString>(QStringLiteral("An entry with a title long enough %1").arg(i)),
                .amount = 10.0 + i,
                .isIncome = i % 2 == 0,
                .date = Timestamp::fromMillis(1'700'000'000'000 + i)});
    }
    int syncLevel() { return db.connection().execAndGet("PRAGMA synchronous").getInt(); }
    qint64 entries() { return db.connection().execAndGet("SELECT COUNT(*) FROM transactions").getInt64(); }
};

} // namespace

TEST_F(LogSyncTest, WorkSpanningTurnsSyncsTheLogOnceAfterItsCommitAndBeforeItIsAnnounced)
{
    enum class End
    {
        CommitApart,
        Commit,
        RollBack,
    };
    const struct
    {
        const char *name;
        End end;
    } cases[] = {{"committed on a worker", End::CommitApart},
                 {"committed here", End::Commit},
                 {"rolled back", End::RollBack}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Everything copied into the book file: the next write starts the log over.
        ASSERT_TRUE(db.checkpointLog());
        ASSERT_EQ(syncLevel(), 2) << "FULL";
        const qint64 before = entries();
        LogWatch &watch = LogWatch::instance();
        watch.reset();
        bool onTheDiskWhenAnnounced = false;
        int announced = 0;
        // Records, at the moment of the announcement, whether the log was synced after its last
        // write; e.g. last write 40 and last sync 41 give true.
        const QMetaObject::Connection listening = QObject::connect(&db.changes(), &BookChanges::changed, [&] {
            ++announced;
            onTheDiskWhenAnnounced = watch.onTheDisk();
        });
        {
            AppDatabase::TransactionScope scope(db);
            writeEntries(3000);
            ASSERT_TRUE(watch.everWritten()) << "nothing reached the log before the commit";
            EXPECT_EQ(watch.syncs(), 0) << "the log was synced in the middle of the work";
            // The rolled-back case calls neither commit, so the scope leaves the block
            // uncommitted.
            if (c.end == End::CommitApart)
                QCoro::waitFor(scope.commitApart());
            else if (c.end == End::Commit)
                scope.commit();
        }
        QObject::disconnect(listening);
        // The level is checked after the scope has ended, whichever way it ended.
        EXPECT_EQ(syncLevel(), 2) << "the connection's own level is not back";
        if (c.end == End::RollBack) {
            EXPECT_EQ(entries(), before);
            EXPECT_EQ(announced, 0);
        } else {
            EXPECT_EQ(entries(), before + 3000);
            EXPECT_EQ(announced, 1);
            EXPECT_TRUE(onTheDiskWhenAnnounced) << "the commit was announced before it was on the disk";
        }
        // A transaction of its own syncs as it always did.
        watch.reset();
        // The reset above cleared the marks, so onTheDisk below is true only if this plain
        // transaction synced the log after writing to it.
        db.transaction([&] { writeEntries(1); });
        EXPECT_TRUE(watch.onTheDisk());
    }
}
