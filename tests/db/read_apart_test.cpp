// Reads and commits taken off the event loop: a read on a worker thread answers the book as it
// stands when the answer arrives, and a commit on a worker thread lends the connection without
// letting this thread's statements run into it or wait for it.

#include "db/read_apart.h"
#include "db/trade_fixture.h"

#include <QCoroTask>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>
#include <chrono>
#include <future>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace {

class ReadApartTest : public TradeTest
{
protected:
    ReadApartTest()
    {
        QObject::connect(&db.changes(), &BookChanges::changed, &context, [this](BookParts parts) {
            heard << QStringLiteral("changed ") + describeBookParts(parts);
        });
        QObject::connect(&db.changes(), &BookChanges::reset, &context, [this](ResetReason reason) {
            heard << QStringLiteral("reset ") + describeResetReason(reason);
        });
    }

    QStringList walletNames(AppDatabase &book)
    {
        QStringList names;
        for (const Wallet &w : book.getAllWallets())
            names << w.name;
        return names;
    }

    // A row straight into the connection, inside whatever transaction is open.
    void insertWalletRaw(const char *name)
    {
        db.connection().exec(
            std::string("INSERT INTO wallets (name, balance, is_default, \"order\", created_at) "
                        "VALUES ('") +
            name + "', 0, 0, 0, 0)");
    }

    QObject context;
    QStringList heard;
};

// What a task threw, waited for here; null when it ended well. (Waiting for a task that throws
// would never return: the wait does not pass exceptions on.)
template <class T> std::exception_ptr thrownBy(QCoro::Task<T> task)
{
    struct Failure
    {
        std::exception_ptr error;
    };
    return QCoro::waitFor([](QCoro::Task<T> running) -> QCoro::Task<Failure> {
               try {
                   co_await running;
               } catch (...) {
                   co_return Failure{std::current_exception()};
               }
               co_return Failure{};
           }(std::move(task)))
        .error;
}

template <class E> bool threw(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

TEST_F(ReadApartTest, AWorkerReadsTheCommittedBookAndAWriteDuringItsReadIsReadAgainThere)
{
    addWallet(QStringLiteral("নগদ"), 100.0);

    // Untouched while it reads: the answer is the worker's.
    auto threads = std::make_shared<std::vector<QThread *>>();
    const auto readWallets = [this, threads](AppDatabase &book) {
        threads->push_back(QThread::currentThread());
        return walletNames(book);
    };
    EXPECT_EQ(QCoro::waitFor(readApart(db, readWallets)), QStringList{QStringLiteral("নগদ")});
    ASSERT_EQ(threads->size(), 1u);
    EXPECT_NE(threads->front(), QThread::currentThread());

    // A wallet added after the worker took its snapshot and before it answered: read again, on the
    // worker again (a long book's read would hold the window).
    auto snapshotTaken = std::make_shared<std::promise<void>>();
    auto written = std::make_shared<std::promise<void>>();
    auto firstCall = std::make_shared<bool>(true);
    auto onWorker = std::make_shared<std::vector<bool>>();
    QCoro::Task<QStringList> reading =
        readApart(db, [this, snapshotTaken, written, firstCall, onWorker](AppDatabase &book) {
            onWorker->push_back(QThread::currentThread() != QCoreApplication::instance()->thread());
            QStringList names = walletNames(book);
            if (std::exchange(*firstCall, false)) {
                snapshotTaken->set_value();
                written->get_future().wait();
                names = walletNames(book);
            }
            return names;
        });
    snapshotTaken->get_future().wait();
    addWallet(QStringLiteral("বিকাশ"), 0.0);
    written->set_value();
    const QStringList names = QCoro::waitFor(reading);
    EXPECT_TRUE(names.contains(QStringLiteral("বিকাশ"))) << names.join(u',').toStdString();
    EXPECT_EQ(*onWorker, (std::vector<bool>{true, true}));
}

// The book's file taken away under the open book, or another file put in its place: a worker's
// snapshot would fail to open the path in SQLite's words, or read the other file. The read is taken
// here, from the book as it was.
TEST_F(ReadApartTest, ABookWhoseFileIsAwayOrReplacedIsReadHereAsItWas)
{
    addWallet(QStringLiteral("নগদ"), 100.0);
    const QString path = documents.filePath(QStringLiteral("income_expense.sqlite"));
    const QString elsewhere = documents.filePath(QStringLiteral("elsewhere.sqlite"));
    auto onWorker = std::make_shared<std::vector<bool>>();
    const auto readNames = [this, onWorker] {
        return QCoro::waitFor([](QCoro::Task<QStringList> reading) -> QCoro::Task<QStringList> {
            try {
                co_return co_await reading;
            } catch (const std::exception &e) {
                co_return QStringList{QStringLiteral("threw: ") + QString::fromUtf8(e.what())};
            }
        }(readApart(db, [this, onWorker](AppDatabase &book) {
                                  onWorker->push_back(QThread::currentThread() !=
                                                      QCoreApplication::instance()->thread());
                                  return walletNames(book);
                              })));
    };

    ASSERT_TRUE(QFile::rename(path, elsewhere));
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("নগদ")});

    // Made apart and then moved in, as a sync tool would: opened at the book's path, another
    // connection would share the open book's log.
    const QString other = documents.filePath(QStringLiteral("other.sqlite"));
    ASSERT_TRUE(QFile::copy(elsewhere, other));
    SQLite::Database(other.toStdString(), SQLite::OPEN_READWRITE)
        .exec("INSERT INTO wallets (name, balance, is_default, \"order\", created_at) "
              "VALUES ('অন্য খাতা', 0, 0, 1, 0)");
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("নগদ")});
    EXPECT_EQ(*onWorker, (std::vector<bool>{false, false}));
}

TEST_F(ReadApartTest, InsideAnOpenTransactionTheReadIsTakenHereAndSeesItsRows)
{
    db.transaction([&] {
        insertWalletRaw("খাতা");
        const QStringList names =
            QCoro::waitFor(readApart(db, [this](AppDatabase &book) { return walletNames(book); }));
        EXPECT_EQ(names, QStringList{QStringLiteral("খাতা")});
    });
}

TEST_F(ReadApartTest, AReadThatThrowsOnTheWorkerThrowsToTheCaller)
{
    db.getAllWallets();
    EXPECT_TRUE(threw<std::runtime_error>(
        thrownBy(readApart(db, [](AppDatabase &) -> int { throw std::runtime_error("no"); }))));
    const auto writeThroughSnapshot = [](AppDatabase &book) {
        return book.addWallet(WalletsCompanion{.name = QStringLiteral("x"),
                                               .balance = 0.0,
                                               .isDefault = false,
                                               .order = 0,
                                               .createdAt = day(1)});
    };
    EXPECT_TRUE(threw<std::exception>(thrownBy(readApart(db, writeThroughSnapshot))))
        << "a snapshot writes nothing";
    EXPECT_TRUE(db.getAllWallets().isEmpty());
}

namespace {

// Holds the connection's next COMMIT on its worker until the test lets it go.
struct HeldCommit
{
    std::promise<void> reached;
    std::promise<void> letGo;
    std::shared_future<void> letGoFuture = letGo.get_future().share();
    bool passed = false; // the commits after the held one pass at once
    int answer = 0;      // the held one's: non-zero refuses it

    static int hold(void *self)
    {
        auto *held = static_cast<HeldCommit *>(self);
        if (std::exchange(held->passed, true))
            return 0;
        held->reached.set_value();
        // Only a guard against hanging: a read of the other thread that waited for this commit would
        // meet it, and then fail its expectation below.
        held->letGoFuture.wait_for(std::chrono::minutes(2));
        return held->answer;
    }
};

} // namespace

TEST_F(ReadApartTest, ACommitLentToAWorkerIsAnnouncedAfterItAndThisThreadReadsTheLastCommitMeanwhile)
{
    addWallet(QStringLiteral("বিকাশ"), 0.0);
    heard.clear();
    sqlite3 *handle = db.connection().getHandle();
    HeldCommit held;
    {
        AppDatabase::TransactionScope transaction(db);
        insertWalletRaw("নগদ");
        db.announceReset(ResetReason::Import);
        sqlite3_commit_hook(handle, &HeldCommit::hold, &held);
        QCoro::Task<> committing = transaction.commitApart();
        held.reached.get_future().wait();
        // The COMMIT stands on the worker: this thread's reads answer the book as last committed,
        // without waiting for it, inside a read transaction too.
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(walletNames(db), QStringList{QStringLiteral("বিকাশ")});
        EXPECT_EQ(db.readTransaction([&] { return walletNames(db); }), QStringList{QStringLiteral("বিকাশ")});
        EXPECT_TRUE(heard.isEmpty());
        held.letGo.set_value();
        // A write waits for the connection and is a transaction of its own.
        addWallet(QStringLiteral("রকেট"), 0.0);
        EXPECT_FALSE(db.inTransaction());
        QCoro::waitFor(committing);
        sqlite3_commit_hook(handle, nullptr, nullptr);
    }
    EXPECT_EQ(heard, (QStringList{"changed wallets", "reset import"}));
    EXPECT_EQ(walletNames(db).size(), 3);
    SQLite::Database other(db.snapshotPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM wallets").getInt(), 3);
}

TEST_F(ReadApartTest, AFailedCommitOnTheWorkerIsUndoneThereAndThrows)
{
    db.getAllWallets();
    {
        AppDatabase::TransactionScope transaction(db);
        // A product line of a sale that does not exist: checked at the commit.
        db.connection().exec("PRAGMA defer_foreign_keys = ON");
        insertWalletRaw("নগদ");
        db.connection().exec(
            "INSERT INTO sale_items (sale_id, product_id, quantity, unit_price, total_price, created_at) "
            "VALUES (999, 999, 1, 1, 1, 0)");
        db.announceReset(ResetReason::Import);
        EXPECT_TRUE(threw<SQLite::Exception>(thrownBy(transaction.commitApart())));
        EXPECT_FALSE(db.inTransaction()) << "the connection came back outside the transaction";
        EXPECT_TRUE(sqlite3_get_autocommit(db.connection().getHandle()));
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(db.getAllWallets().isEmpty());
    // The connection works on as before.
    addWallet(QStringLiteral("বিকাশ"), 0.0);
    EXPECT_EQ(walletNames(db), QStringList{QStringLiteral("বিকাশ")});
}

// A write of this thread made while the lent COMMIT fails: it waits until the connection is back
// outside the transaction, so what is announced is what the book keeps, and the failed commit undoes
// nobody's later transaction. The COMMIT fails either leaving the transaction open (a deferred
// foreign key, as a full disk may) or having undone it itself (a commit hook's veto).
namespace {

enum class CommitFailure
{
    LeavesTransactionOpen,
    UndoneBySqlite
};
enum class WindowWrite
{
    SingleWrite,
    Transaction,
    ScopeOverTheFailure
};

// Refuses as many commits as it is told, and lets the rest pass.
int vetoCommits(void *refusalsLeft)
{
    return (*static_cast<int *>(refusalsLeft))-- > 0 ? 1 : 0;
}

} // namespace

class FailedCommitApartTest : public ReadApartTest,
                              public testing::WithParamInterface<std::tuple<CommitFailure, WindowWrite>>
{
};

TEST_P(FailedCommitApartTest, AWriteDuringTheFailedCommitIsKeptAsAnnounced)
{
    const auto [failure, write] = GetParam();
    db.getAllWallets();
    sqlite3 *handle = db.connection().getHandle();
    int refusalsLeft = 1;
    const auto addCategory = [this] {
        db.addCategory(CategoriesCompanion{.name = QStringLiteral("বিকাশ"), .order = 0, .createdAt = day(1)});
    };
    std::unique_ptr<AppDatabase::TransactionScope> later;
    {
        AppDatabase::TransactionScope transaction(db);
        insertWalletRaw("নগদ");
        if (failure == CommitFailure::LeavesTransactionOpen) {
            db.connection().exec("PRAGMA defer_foreign_keys = ON");
            db.connection().exec("INSERT INTO sale_items (sale_id, product_id, quantity, unit_price, "
                                 "total_price, created_at) VALUES (999, 999, 1, 1, 1, 0)");
        } else {
            sqlite3_commit_hook(handle, &vetoCommits, &refusalsLeft);
        }
        db.announceReset(ResetReason::Import);
        QCoro::Task<> committing = transaction.commitApart();
        switch (write) {
        case WindowWrite::SingleWrite:
            addCategory();
            break;
        case WindowWrite::Transaction:
            db.transaction(addCategory);
            break;
        case WindowWrite::ScopeOverTheFailure:
            later = std::make_unique<AppDatabase::TransactionScope>(db);
            addCategory();
            break;
        }
        EXPECT_TRUE(threw<SQLite::Exception>(thrownBy(std::move(committing))));
        sqlite3_commit_hook(handle, nullptr, nullptr);
    }
    if (later) {
        EXPECT_TRUE(db.inTransaction()) << "the later transaction is still its own scope's";
        later->commit();
        later.reset();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(heard, QStringList{"changed categories"});
    SQLite::Database other(db.snapshotPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(other.execAndGet("SELECT group_concat(name) FROM categories").getString(), "বিকাশ");
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM wallets").getInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachFailureAndWrite, FailedCommitApartTest,
                         testing::Combine(testing::Values(CommitFailure::LeavesTransactionOpen,
                                                          CommitFailure::UndoneBySqlite),
                                          testing::Values(WindowWrite::SingleWrite, WindowWrite::Transaction,
                                                          WindowWrite::ScopeOverTheFailure)));

// A wipe that begins after turns of the event loop (a sign-out's, once its upload is done) while a
// commit is lent to a worker: it waits for the connection with the event loop turning, and begins
// once the commit has ended either way and its end has been announced, in a transaction of its own.
// Before, it waited on this thread until the worker's COMMIT was done, the window standing still.
class WriteAfterLendingTest : public ReadApartTest, public testing::WithParamInterface<bool>
{
};

TEST_P(WriteAfterLendingTest, AWipeBegunDuringALentCommitWaitsWithTheEventLoopTurning)
{
    const bool commitKept = GetParam();
    addWallet(QStringLiteral("বিকাশ"), 0.0);
    heard.clear();
    sqlite3 *handle = db.connection().getHandle();
    HeldCommit held;
    held.answer = commitKept ? 0 : 1;
    bool turned = false;
    std::exception_ptr commitFailure;
    {
        AppDatabase::TransactionScope transaction(db);
        insertWalletRaw("নগদ");
        db.announceReset(ResetReason::Import);
        sqlite3_commit_hook(handle, &HeldCommit::hold, &held);
        QCoro::Task<> committing = transaction.commitApart();
        held.reached.get_future().wait();
        QCoro::Task<> wiping = db.deleteFullDatabaseInSlices();
        QTimer::singleShot(0, [&] {
            turned = true;
            // The wipe has not begun: no transaction of its own, nothing gone from the last commit.
            EXPECT_FALSE(db.inTransaction());
            EXPECT_EQ(walletNames(db), QStringList{QStringLiteral("বিকাশ")});
            EXPECT_TRUE(heard.isEmpty());
            held.letGo.set_value();
        });
        commitFailure = thrownBy(std::move(committing));
        QCoro::waitFor(wiping);
        sqlite3_commit_hook(handle, nullptr, nullptr);
    }
    EXPECT_TRUE(turned) << "the event loop stood still while the wipe waited";
    EXPECT_EQ(commitFailure == nullptr, commitKept);
    const QStringList announced =
        commitKept ? QStringList{"reset import", "reset wipe"} : QStringList{"reset wipe"};
    EXPECT_EQ(heard, announced);
    EXPECT_FALSE(db.inTransaction());
    SQLite::Database other(db.snapshotPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM wallets").getInt(), 0) << "the wipe was kept";
}

INSTANTIATE_TEST_SUITE_P(CommitKeptOrRefused, WriteAfterLendingTest, testing::Bool());

// Work of an open transaction lent to a worker (a slice of the import's merge): its statements run
// there, in the transaction; this thread reads the book as last committed meanwhile, without waiting;
// a write of this thread made meanwhile waits for the work and is part of the transaction, kept or
// undone with it, never announced as a commit of its own.
class WorkApartTest : public ReadApartTest, public testing::WithParamInterface<bool>
{
};

TEST_P(WorkApartTest, TheWorkWritesIntoTheTransactionAndAWriteMeanwhileJoinsIt)
{
    const bool commits = GetParam();
    addWallet(QStringLiteral("বিকাশ"), 0.0);
    heard.clear();
    std::promise<void> reached;
    std::promise<void> letGo;
    std::thread::id workedOn;
    {
        AppDatabase::TransactionScope transaction(db);
        insertWalletRaw("নগদ");
        QCoro::Task<> working = transaction.runApart([&] {
            workedOn = std::this_thread::get_id();
            insertWalletRaw("রকেট");
            reached.set_value();
            // Only a guard against hanging.
            letGo.get_future().wait_for(std::chrono::minutes(2));
        });
        reached.get_future().wait();
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(walletNames(db), QStringList{QStringLiteral("বিকাশ")});
        EXPECT_EQ(db.readTransaction([&] { return walletNames(db); }), QStringList{QStringLiteral("বিকাশ")});
        letGo.set_value();
        db.addCategory(CategoriesCompanion{.name = QStringLiteral("বাজার"), .order = 0, .createdAt = day(1)});
        EXPECT_TRUE(db.inTransaction()) << "the write took the transaction back";
        QCoro::waitFor(working);
        EXPECT_NE(workedOn, std::this_thread::get_id());
        EXPECT_TRUE(db.inTransaction());
        EXPECT_EQ(walletNames(db).size(), 3) << "this thread reads inside the transaction again";
        EXPECT_TRUE(heard.isEmpty());
        if (commits)
            transaction.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(heard, commits ? QStringList{"changed categories|wallets"} : QStringList{});
    SQLite::Database other(db.snapshotPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM wallets").getInt(), commits ? 3 : 1);
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM categories").getInt(), commits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(CommittedOrRolledBack, WorkApartTest, testing::Bool());

TEST_F(ReadApartTest, WorkApartThatThrowsGivesTheOpenTransactionBack)
{
    db.getAllWallets();
    {
        AppDatabase::TransactionScope transaction(db);
        insertWalletRaw("নগদ");
        EXPECT_TRUE(threw<std::runtime_error>(thrownBy(transaction.runApart([&] {
            insertWalletRaw("রকেট");
            throw std::runtime_error("refused");
        }))));
        EXPECT_TRUE(db.inTransaction());
        EXPECT_EQ(walletNames(db).size(), 2);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(db.getAllWallets().isEmpty());
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(ReadApartTest, SettledWaitsForEveryHoldOnAReset)
{
    auto first = std::make_unique<BookChanges::ResetHold>(db.changes());
    auto second = std::make_unique<BookChanges::ResetHold>(db.changes());
    QCoro::Task<> settling = db.changes().settled();
    bool settled = false;
    QCoro::Task<> watching = [](QCoro::Task<> &task, bool &done) -> QCoro::Task<> {
        co_await task;
        done = true;
    }(settling, settled);
    first.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(settled);
    second.reset();
    QCoro::waitFor(watching);
    EXPECT_TRUE(settled);
    // Nothing held: at once.
    QCoro::waitFor(db.changes().settled());
}
