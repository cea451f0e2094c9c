#include "db/trade_fixture.h"
#include "support/wait_until.h"

#include <QFileInfo>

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
