#include "db/trade_fixture.h"
#include "support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Copying the write-ahead log into the book file (and syncing it) takes long on a large book; a
// commit on the window's thread must never do it. A worker's connection does, after the commit.
class CheckpointTest : public TradeTest
{
protected:
    // One transaction that leaves the log past the checkpoint size.
    void writeMuchInOneCommit()
    {
        db.transaction([&] {
            for (int i = 0; i < 50'000; ++i)
                db.addTransaction(TransactionsCompanion{
                    .title =
                        std::optional<QString>(QStringLiteral("A long enough title for entry %1").arg(i)),
                    .amount = 10.0 + i,
                    .isIncome = i % 2 == 0,
                    .date = day(1 + i % 28)});
        });
    }
    qint64 bookFileSize() { return QFileInfo(db.snapshotPath()).size(); }
    qint64 logPages()
    {
        const qint64 pageSize = db.connection().execAndGet("PRAGMA page_size").getInt64();
        return QFileInfo(db.snapshotPath() + QStringLiteral("-wal")).size() / pageSize;
    }
};

} // namespace

TEST_F(CheckpointTest, ACommitLeavesTheCheckpointToAWorker)
{
    // Every commit still waits until the log is on the disk.
    ASSERT_EQ(db.connection().execAndGet("PRAGMA synchronous").getInt(), 2) << "FULL";
    // The book's own connection never copies the log: SQLite's automatic checkpoint is off on it.
    // (Its book file size right after the commit says nothing: the worker may already have copied.)
    EXPECT_EQ(db.connection().execAndGet("PRAGMA wal_autocheckpoint").getInt(), 0)
        << "a commit would copy the log into the book file itself";
    const qint64 before = bookFileSize();
    writeMuchInOneCommit();
    ASSERT_GT(logPages(), AppDatabase::checkpointPages);
    EXPECT_TRUE(waitUntil([&] { return bookFileSize() > before; }, 60'000)) << "no worker copied the log";
    // Everything written is in the book, read through a connection of its own.
    SQLite::Database reader(db.snapshotPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM transactions").getInt64(), 50'000);
}

// The file is handed on without its log (a tool moves it, a copy or a sync takes it after a quit):
// the closing checkpoint must not be answered busy by the worker's checkpoint that the last commit
// started, and must not count as done when it was.
TEST_F(CheckpointTest, TheClosingCheckpointWaitsForTheWorkersAndLeavesTheBookWholeInItsFile)
{
    const qint64 before = bookFileSize();
    writeMuchInOneCommit();
    ASSERT_GT(logPages(), AppDatabase::checkpointPages);
    // Until the worker copies pages, and so holds the checkpoint lock (it may have let go again).
    QElapsedTimer deadline;
    deadline.start();
    while (bookFileSize() == before && deadline.elapsed() < 30'000)
        QThread::usleep(200);
    EXPECT_TRUE(db.checkpointLog());
    EXPECT_EQ(logPages(), 0);

    const QString alone = QFileInfo(db.snapshotPath()).dir().filePath(QStringLiteral("alone.sqlite"));
    ASSERT_TRUE(QFile::copy(db.snapshotPath(), alone));
    SQLite::Database copy(alone.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM transactions").getInt64(), 50'000);
}

TEST_F(CheckpointTest, TheClosingCheckpointSaysWhenItCouldNotEmptyTheLog)
{
    // The reader's wait is the connection's; a short one keeps the test quick.
    AppDatabase::resetForTesting();
    AppDatabase::setOpenObserverForTesting([](SQLite::Database &c) { c.setBusyTimeout(20); });
    EXPECT_FALSE(db.checkpointLog()) << "no book open";
    EXPECT_FALSE(QFileInfo::exists(QDir(documents.path()).filePath(QStringLiteral("income_expense.sqlite"))))
        << "it opened a book to checkpoint";

    db.addCategory(CategoriesCompanion{.name = "Rent", .order = 0, .createdAt = day(1)});
    db.transaction([&] { EXPECT_FALSE(db.checkpointLog()) << "inside a transaction"; });

    // A reader of the state before the next write needs the log's pages until it ends.
    SQLite::Database reader(db.snapshotPath().toStdString(), SQLite::OPEN_READONLY);
    reader.exec("BEGIN");
    EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM categories").getInt(), 1);
    db.addCategory(CategoriesCompanion{.name = "Food", .order = 1, .createdAt = day(2)});
    EXPECT_FALSE(db.checkpointLog()) << "a reader holds an older state";
    EXPECT_GT(logPages(), 0);

    reader.exec("COMMIT");
    EXPECT_TRUE(db.checkpointLog());
    EXPECT_EQ(logPages(), 0);
}
