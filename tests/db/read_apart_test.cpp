// Reads and commits taken off the event loop: a read on a worker thread answers the book as it
// stands when the answer arrives, and a commit on a worker thread lends the connection without
// letting this thread's statements run into it.

#include "db/read_apart.h"
#include "db/trade_fixture.h"

#include <QCoroTask>
#include <QStringList>
#include <QThread>
#include <SQLiteCpp/SQLiteCpp.h>
#include <future>
#include <memory>
#include <stdexcept>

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
template <class T> std::exception_ptr failureOf(QCoro::Task<T> task)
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

TEST_F(ReadApartTest, AWorkerReadsTheCommittedBookAndAWriteDuringItsReadIsReadAgainHere)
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

    // A wallet added after the worker took its snapshot and before it answered: read again here.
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
    EXPECT_EQ(*onWorker, (std::vector<bool>{true, false}));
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
        failureOf(readApart(db, [](AppDatabase &) -> int { throw std::runtime_error("no"); }))));
    const auto writeThroughSnapshot = [](AppDatabase &book) {
        return book.addWallet(WalletsCompanion{.name = QStringLiteral("x"),
                                               .balance = 0.0,
                                               .isDefault = false,
                                               .order = 0,
                                               .createdAt = day(1)});
    };
    EXPECT_TRUE(threw<std::exception>(failureOf(readApart(db, writeThroughSnapshot))))
        << "a snapshot writes nothing";
    EXPECT_TRUE(db.getAllWallets().isEmpty());
}

TEST_F(ReadApartTest, ACommitLentToAWorkerIsAnnouncedAfterItAndThisThreadWaitsForTheConnection)
{
    db.getAllWallets();
    {
        AppDatabase::TransactionScope transaction(db);
        insertWalletRaw("নগদ");
        db.announceReset(ResetReason::Import);
        QCoro::Task<> committing = transaction.commitApart();
        // The commit is on its way on the worker: this thread's read waits for it and sees its row,
        // and a write now is a transaction of its own.
        EXPECT_EQ(walletNames(db), QStringList{QStringLiteral("নগদ")});
        addWallet(QStringLiteral("বিকাশ"), 0.0);
        EXPECT_FALSE(db.inTransaction());
        QCoro::waitFor(committing);
    }
    EXPECT_EQ(heard, (QStringList{"changed wallets", "reset import"}));
    SQLite::Database other(db.snapshotPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM wallets").getInt(), 2);
}

TEST_F(ReadApartTest, AFailedCommitOnTheWorkerThrowsAndTheScopeUndoesTheTransaction)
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
        EXPECT_TRUE(threw<SQLite::Exception>(failureOf(transaction.commitApart())));
        EXPECT_TRUE(db.inTransaction()) << "the scope still holds it";
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(db.getAllWallets().isEmpty());
    // The connection works on as before.
    addWallet(QStringLiteral("বিকাশ"), 0.0);
    EXPECT_EQ(walletNames(db), QStringList{QStringLiteral("বিকাশ")});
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
