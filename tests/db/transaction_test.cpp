#include "support/database_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <atomic>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

namespace {

class TransactionTest : public DatabaseTest
{
protected:
    void addCategory(const char *name)
    {
        SQLite::Statement insert(db.connection(),
                                 "INSERT INTO categories (name, \"order\", created_at) VALUES (?, 0, 0)");
        insert.bind(1, name);
        insert.exec();
    }
    QStringList categories()
    {
        SQLite::Statement query(db.connection(), "SELECT name FROM categories ORDER BY id");
        QStringList names;
        while (query.executeStep())
            names << QString::fromStdString(query.getColumn(0).getString());
        return names;
    }
};

} // namespace

TEST_F(TransactionTest, CommitsAndReturnsTheBodysResult)
{
    const qint64 id = db.transaction([&] {
        addCategory("Food");
        addCategory("Rent");
        return db.connection().getLastInsertRowid();
    });
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(categories(), (QStringList{"Food", "Rent"}));
}

TEST_F(TransactionTest, AnExceptionUndoesEverythingAndReachesTheCaller)
{
    EXPECT_THROW(db.transaction([&] {
        addCategory("Food");
        db.transaction([&] { addCategory("Rent"); });
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(categories().isEmpty());
    // The connection is usable afterwards and not stuck inside a transaction.
    addCategory("Salary");
    EXPECT_EQ(categories(), QStringList{"Salary"});
}

TEST_F(TransactionTest, ANestedFailureCaughtInsideUndoesOnlyItsSavepoint)
{
    db.transaction([&] {
        addCategory("Food");
        try {
            db.transaction([&] {
                addCategory("Rent");
                EXPECT_TRUE(db.inTransaction());
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error &) {
        }
        addCategory("Salary");
    });
    EXPECT_EQ(categories(), (QStringList{"Food", "Salary"}));
}

TEST_F(TransactionTest, ASqlErrorInsideRollsBackWithSqlitesError)
{
    try {
        db.transaction([&] {
            addCategory("Food");
            db.connection().exec("INSERT INTO transactions (amount, is_income, date) VALUES (1, 2, 0)");
        });
        FAIL() << "the CHECK clause should have refused is_income = 2";
    } catch (const SQLite::Exception &e) {
        EXPECT_EQ(e.getErrorCode() & 0xff, SQLITE_CONSTRAINT);
        EXPECT_EQ(e.getExtendedErrorCode(), SQLITE_CONSTRAINT_CHECK);
    }
    EXPECT_TRUE(categories().isEmpty());
}

TEST_F(TransactionTest, VoidBodiesAndDeepNesting)
{
    db.transaction([&] {
        db.transaction([&] {
            db.transaction([&] { addCategory("A"); });
            addCategory("B");
        });
    });
    EXPECT_EQ(categories(), (QStringList{"A", "B"}));
}

namespace {

// Another program's write on the book: holds the write lock, with a row written, from the moment
// holding() answers until it is released (or the test ends).
class OtherWriter
{
public:
    explicit OtherWriter(const QString &path)
        : m_thread([this, file = path.toStdString()] {
              SQLite::Database other(file, SQLite::OPEN_READWRITE);
              other.exec("BEGIN IMMEDIATE");
              other.exec("INSERT INTO categories (name, \"order\", created_at) VALUES ('Other', 0, 0)");
              m_holding.set_value();
              m_released.get_future().wait();
              other.exec("COMMIT");
          })
    {
        m_holding.get_future().wait();
    }
    ~OtherWriter()
    {
        release();
        m_thread.join();
    }
    void release()
    {
        if (!m_done.exchange(true))
            m_released.set_value();
    }

private:
    std::promise<void> m_holding;
    std::promise<void> m_released;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

// A transaction that read before it wrote began as a reader: it could not wait for the other
// program's lock and failed at once ("database is locked"), while one that wrote first waited.
TEST_F(TransactionTest, AReadThenWriteWaitsOutAnotherProgramsWriteLock)
{
    addCategory("Food");
    OtherWriter other(db.snapshotPath());
    // Released while this thread waits in the transaction below, well inside the busy timeout.
    std::thread releaser([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.release();
    });
    QString failure;
    try {
        db.transaction([&] {
            const QStringList before = categories();
            addCategory(QStringLiteral("After %1").arg(before.size()).toUtf8().constData());
        });
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    releaser.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(categories(), (QStringList{"Food", "Other", "After 2"}));
}

// Reads that only read take no write lock: while another program writes, they read the book as it
// was, neither waiting nor failing.
TEST_F(TransactionTest, ReadsAndSnapshotsGoOnWhileAnotherProgramHoldsTheWriteLock)
{
    addCategory("Food");
    OtherWriter other(db.snapshotPath());
    EXPECT_EQ(db.readTransaction([&] { return categories(); }), QStringList{"Food"});
    AppDatabase::Snapshot snapshot(db.snapshotPath());
    EXPECT_EQ(snapshot.book().getAllCategories().size(), 1);
    // A write meanwhile waits out the busy timeout and fails with SQLite's text.
    db.connection().setBusyTimeout(50);
    try {
        db.transaction([&] { addCategory("Rent"); });
        ADD_FAILURE() << "a write went through another program's lock";
    } catch (const SQLite::Exception &e) {
        EXPECT_EQ(e.getErrorCode() & 0xff, SQLITE_BUSY) << e.what();
    }
    EXPECT_EQ(categories(), QStringList{"Food"});
}
