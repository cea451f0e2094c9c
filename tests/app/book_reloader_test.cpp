// After a bulk rewrite the books reload in the fixed order of that operation, each step logged; the
// order and the lines are what the wipe has always printed.

#include "app/book_reloader.h"
#include "app/initial_bindings.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "ledger/ledger_controller.h"
#include "ledger/person_detail_controller.h"
#include "shell/home_controller.h"
#include "shell/home_fixture.h"
#include "trade/purchase_sales_controller.h"

#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// Fixture on top of HomeTest whose tests wipe or reset the database, then read back which
// controllers reloaded from the log lines and from the controllers' own state.
class BookReloaderTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // The reload hooks are bound once the base setup has run, so a wipe or reset in any test
        // reaches whichever controllers are registered at that moment.
        StateHolderBinder::bindReloads();
    }

    void registerEveryBook()
    {
        // The transaction controller from putBook is kept in book so tests can add entries to it
        // and connect to its signals.
        book = putBook();
        registry().put<LedgerController>();
        registry().put<PurchaseSalesController>();
        // The person detail controller is built from an empty person with both balances at zero;
        // the wipe removes it from the registry instead of reloading it.
        registry().put<PersonDetailController>([] {
            return new PersonDetailController(PersonWithBalance{Person{}, 0, 0});
        });
        home = putHome();
        // Starting on tab 2 makes the wipe's reset to tab 0 visible.
        home->setCurrentIndex(2);
    }

    // The reload lines only, in order.
    static QStringList reloadLines(const LogCapture &log)
    {
        // Keeps, in logged order, the lines that start with the success, warning or check mark,
        // the closing "All" line, and any line about a failed lookup; all other log output is
        // dropped.
        QStringList out;
        for (const QString &line : log.lines())
            if (line.startsWith(QStringLiteral("✅")) || line.startsWith(QStringLiteral("⚠️")) ||
                line.startsWith(QStringLiteral("✓")) ||
                line.contains(QStringLiteral("not found or reload")) ||
                line.startsWith(QStringLiteral("🔄 All")))
                out << line;
        return out;
    }

    // Both stay null until registerEveryBook runs, so tests that skip it must not touch them.
    TransactionController *book = nullptr;
    HomeController *home = nullptr;
};

} // namespace

TEST_F(BookReloaderTest, TheWipeReloadsEveryBookInItsFixedOrder)
{
    registerEveryBook();
    // One entry is added first, so an empty list afterwards shows the book was really reloaded
    // from the emptied database.
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Rent"), 10, false, QDateTime::currentDateTime(),
                                     std::nullopt, std::nullopt));

    LogCapture log;
    db().deleteFullDatabase();
    // The wipe logs exactly five lines in this order: three reloads, then the person detail
    // deletion, then the home reset.
    EXPECT_EQ(reloadLines(log),
              (QStringList{"✅ Transaction controller reloaded", "✅ Ledger controller reloaded",
                           "✅ Purchase Sales controller reloaded", "✅ Person Detail controller deleted",
                           "✅ Home controller reset to first tab"}));
    EXPECT_TRUE(book->transactions().isEmpty());
    EXPECT_FALSE(registry().isRegistered<PersonDetailController>());
    EXPECT_EQ(home->currentIndex(), 0);
}

TEST_F(BookReloaderTest, AWipeWithoutBooksLogsEachMissingOneAndGoesOn)
{
    // With nothing registered, each of the three looked-up controllers logs its own warning and
    // the wipe moves on to the next one; no person detail or home line appears.
    LogCapture log;
    db().deleteFullDatabase();
    EXPECT_EQ(
        reloadLines(log),
        (QStringList{"⚠️ Transaction controller not found: \"TransactionController\" not found. You "
                     "need to register it first.",
                     "⚠️ Ledger controller not found: \"LedgerController\" not found. You need to "
                     "register it first.",
                     "⚠️ Purchase Sales controller not found: \"PurchaseSalesController\" not found. "
                     "You need to register it first."}));
}

TEST_F(BookReloaderTest, AWipeThatFailsReloadsNothing)
{
    registerEveryBook();
    // A temporary trigger aborts any delete on wallets, and the wallet added below gives it a row
    // to fire on, so the wipe fails partway through.
    db().connection().exec("CREATE TEMP TRIGGER keep_wallets BEFORE DELETE ON wallets "
                           "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    db().addWallet(WalletsCompanion{
        .name = QStringLiteral("Cash"), .balance = 1.0, .order = 0, .createdAt = Timestamp::fromSecs(1)});
    LogCapture log;
    EXPECT_ANY_THROW(db().deleteFullDatabase());
    // A failed wipe reloads nothing, and the person detail controller stays registered.
    EXPECT_TRUE(reloadLines(log).isEmpty());
    EXPECT_TRUE(registry().isRegistered<PersonDetailController>());
}

TEST_F(BookReloaderTest, AMergeReloadsTheBooksInItsOwnOrder)
{
    registerEveryBook();
    LogCapture log;
    // An import reset reloads in its own order: person detail comes before purchase sales, is
    // reloaded rather than deleted, and a summary line closes the run.
    db().announceReset(ResetReason::Import);
    // The long lists are read on worker threads; the reset is held until the last step is done.
    QCoro::waitFor(db().changes().settled());
    EXPECT_EQ(reloadLines(log),
              (QStringList{"✓ TransactionController reloaded", "✓ LedgerController reloaded",
                           "✓ PersonDetailController reloaded", "✓ PurchaseSalesController reloaded",
                           "🔄 All available controllers reloaded successfully"}));
}

TEST_F(BookReloaderTest, TheTrashsReloadHandsEachLongListToTheScreensInAnEventOfItsOwn)
{
    registerEveryBook();
    // A call posted by each hand-over runs before the next one: the event loop turned in between.
    QStringList seen;
    // Records each signal's name and posts a zero-delay call on book. If the next signal were
    // emitted in the same event, its name would come before that call's "turn".
    const auto note = [this, &seen](const char *what) {
        seen << QString::fromLatin1(what);
        QTimer::singleShot(0, book, [&seen] { seen << QStringLiteral("turn"); });
    };
    QObject::connect(registry().find<PurchaseSalesController>(), &PurchaseSalesController::salesChanged, book,
                     [&note] { note("sales"); });
    QObject::connect(book, &TransactionController::transactionsChanged, book, [&note] { note("entries"); });
    QObject::connect(book, &TransactionController::categoriesChanged, book, [&note] { note("categories"); });
    QObject::connect(registry().find<LedgerController>(), &LedgerController::allPersonsChanged, book,
                     [&note] { note("persons"); });

    db().announceReset(ResetReason::RestoreAllFromTrash);
    QCoro::waitFor(db().changes().settled());
    // A zero wait turns the loop once more, so the last posted "turn" runs before the comparison.
    QTest::qWait(0);
    EXPECT_EQ(seen,
              (QStringList{"sales", "turn", "entries", "turn", "categories", "turn", "persons", "turn"}));
}
