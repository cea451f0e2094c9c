// A long book is listed from its newest whole days first and read whole right after; nothing shown
// in between is a figure over part of the book.

#include "app/app_controllers.h"
#include "book/book_fixture.h"
#include "book/book_listing.h"
#include "book/ui/book_list_model.h"
#include "book/ui/drevi_screen.h"
#include "core/first_frame_loads.h"
#include "core/format.h"
#include "services/calculator_controller.h"
#include "widgets/calculator_text_field.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

namespace {

class BookFirstScreenTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Handed to the fields as the window's keyboard frame hands it.
        CalculatorTextField::useCalculator(registry().put<CalculatorController>(true));
        // The clock is fixed so that the forty days writeBook reaches back cross from the clock's
        // month into the month before. With seven entries a day at hours 9 to 15, none is later
        // than the clock.
        clock.setNow(QDateTime(QDate(2025, 1, 31), QTime(18, 0)));
    }
    void TearDown() override
    {
        // Lifts any start-up hold a test left on, then runs the event loop once so that posted
        // work ends before the base fixture takes the book down.
        FirstFrameLoads::release();
        processEvents();
        BookTest::TearDown();
    }

    // `perDay` entries on each of `days` days back from the clock's day, at 9:00, 10:00, ...;
    // incomes and expenses by turns. The oldest is titled "Oldest".
    void writeBook(int days, int perDay)
    {
        // All rows go in one database transaction, so the book sees a single commit rather than
        // hundreds.
        db.transaction([&] {
            // Days run oldest first, with d counting down to 0 for the clock's own day. With days
            // = 40 and perDay = 7 that is 280 rows.
            for (int d = days - 1; d >= 0; --d)
                for (int i = 0; i < perDay; ++i) {
                    const QDateTime at(clock.now().date().addDays(-d), QTime(9 + i, 0));
                    // Kinds alternate on d + i, so consecutive days start with opposite kinds. For
                    // example, d = 0, i = 0 is income and d = 1, i = 0 is an expense.
                    const bool income = (d + i) % 2 == 0;
                    // Every entry of a day gets a distinct amount, and days differ by 7. For
                    // example, d = 3, i = 2 gives 10 + 21 + 2 = 33, so a sum over the wrong
                    // entries shows.
                    const double amount = 10 + d * 7 + i;
                    addEntryRow(amount, income, at, std::nullopt,
                                d == days - 1 && i == 0 ? QStringLiteral("Oldest") : QStringLiteral("Entry"));
                    // Only entries in month 1, the clock's month, go into the expected month
                    // figures. With forty days back, the oldest fall in the month before and are
                    // left out.
                    if (at.date().month() == 1)
                        (income ? januaryIncome : januaryExpense) += amount;
                }
        });
    }
    // A fresh book controller, as the home screen registers it at start-up.
    void openBook()
    {
        // The registered controller is removed first so that putBook registers a new one that
        // starts from an empty book. The book member then points at that new controller.
        registry().remove<TransactionController>();
        book = putBook();
    }
    // Lists are compared by entry id alone, which checks membership and order without comparing
    // every field.
    static QList<qint64> ids(const QList<Transaction> &entries)
    {
        QList<qint64> result;
        for (const Transaction &t : entries)
            result << t.id;
        return result;
    }

    // Sums of the month-1 incomes and expenses writeBook wrote; the month figures must equal them.
    double januaryIncome = 0;
    double januaryExpense = 0;
};

TEST_F(BookFirstScreenTest, ALongBookListsItsNewestWholeDaysFirstThenEveryEntry)
{
    writeBook(40, 7); // 280 entries; the 100th newest falls on the 15th day back
    openBook();
    const QList<Transaction> all = db.getAllTransactions();
    ASSERT_EQ(all.size(), 280);
    EXPECT_FALSE(book->hasAllEntries());
    // The first screen is only part of the book, yet the controller does not report itself as
    // loading.
    EXPECT_FALSE(book->isLoading());
    // Reading stops at a day boundary, not at an entry count. The 15th day back is taken whole,
    // giving 15 * 7 = 105 entries rather than 100.
    ASSERT_EQ(book->transactions().size(), 15 * 7) << "whole days, the oldest of them whole too";
    // The partial list must be the head of the full read, in the same order.
    EXPECT_EQ(ids(book->transactions()), ids(all.mid(0, 15 * 7)))
        << "the start of the full list, in its order";

    // No further call is made: the rest arrives on its own while qWaitFor spins the event loop, or
    // the wait times out.
    ASSERT_TRUE(QTest::qWaitFor([this] { return book->hasAllEntries(); }));
    EXPECT_EQ(ids(book->transactions()), ids(all));
}

TEST_F(BookFirstScreenTest, ABookOfAFirstScreenOrLessIsWholeAtOnce)
{
    // One below the count and the count itself are both tried, so the boundary must also come
    // whole without a second read.
    for (int count :
         {TransactionController::firstEntriesCount - 1, TransactionController::firstEntriesCount}) {
        SCOPED_TRACE(count);
        // Empties the book and then writes count entries an hour apart going back from now, in one
        // commit.
        db.transaction([&] {
            for (const Transaction &t : db.getAllTransactions())
                db.permanentlyDeleteTransaction(t.id);
            for (int i = 0; i < count; ++i)
                addEntryRow(5, true, clock.now().addSecs(-3600 * i));
        });
        openBook();
        EXPECT_TRUE(book->hasAllEntries());
        EXPECT_EQ(book->transactions().size(), count);
    }
}

TEST_F(BookFirstScreenTest, FiguresOverEveryEntryReadTheRestFirst)
{
    writeBook(40, 7);
    openBook();
    ASSERT_FALSE(book->hasAllEntries());
    // Switching to the month view has to read the rest before giving a figure. The sums therefore
    // cover every month-1 entry, not just those on the first screen.
    book->toggleSummaryView(QStringLiteral("month"));
    EXPECT_TRUE(book->hasAllEntries());
    EXPECT_DOUBLE_EQ(book->monthIncome(), januaryIncome);
    EXPECT_DOUBLE_EQ(book->monthExpense(), januaryExpense);

    openBook();
    ASSERT_FALSE(book->hasAllEntries());
    // The first screen's 15 days all lie in the clock's month, so any nonzero sum for the month
    // before shows that the rest was read.
    book->changeSelectedMonth(QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    EXPECT_TRUE(book->hasAllEntries());
    EXPECT_GT(book->monthIncome() + book->monthExpense(), 0) << "December lies past the first screen";
}

TEST_F(BookFirstScreenTest, TheScreenShowsTheFirstEntriesWithFiguresLoadingAndASearchFindsOlderOnes)
{
    // A wallet of 250 gives the balance figure a whole value while the entry figures wait.
    addWalletRow(QStringLiteral("Cash"), 250, true);
    writeBook(40, 7);
    openBook();
    book->loadWallets();
    {
        DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
        EXPECT_FALSE(book->hasAllEntries());
        EXPECT_EQ(screen.listModel()->listing().size(), 15 * 7);
        // While only part of the book is in, the figures show an ellipsis rather than a sum over
        // part of it.
        EXPECT_EQ(screen.incomeFigure()->text(), QStringLiteral("…"));
        EXPECT_EQ(screen.expenseFigure()->text(), QStringLiteral("…"));
        EXPECT_EQ(screen.balanceFigure()->text(), QStringLiteral("250")) << "wallets are read whole";

        // A search needs every entry, so typing it reads the rest at once. Only the oldest entry's
        // title matches the lower-case text.
        screen.searchField()->setText(QStringLiteral("oldest"));
        EXPECT_TRUE(book->hasAllEntries());
        ASSERT_EQ(screen.listModel()->listing().size(), 1);
        EXPECT_EQ(screen.listModel()->listing().entry(0).title, QStringLiteral("Oldest"));
        // With the whole book in, the figures replace the ellipsis.
        EXPECT_NE(screen.incomeFigure()->text(), QStringLiteral("…"));
    }

    // A second fresh controller, this time left to read the rest by itself.
    openBook();
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    ASSERT_EQ(screen.incomeFigure()->text(), QStringLiteral("…"));
    // A listing of 280 rows means the background read arrived. The income figure must then be the
    // listing's income, formatted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.listModel()->listing().size() == 280; }));
    EXPECT_EQ(screen.incomeFigure()->text(), toFormattedString(screen.listModel()->listing().income()));
}

TEST_F(BookFirstScreenTest, WhileStartUpHoldsLoadsTheRestWaitsForTheRelease)
{
    writeBook(40, 7);
    // With first-frame loads held, openBook still gives the first screen, but the read of the rest
    // must not start.
    FirstFrameLoads::hold();
    openBook();
    EXPECT_EQ(book->transactions().size(), 15 * 7);
    // Two event-loop passes show that the held read does not run by itself.
    processEvents();
    processEvents();
    EXPECT_FALSE(book->hasAllEntries());
    FirstFrameLoads::release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return book->hasAllEntries(); }));
    EXPECT_EQ(book->transactions().size(), 280);
}

// The book read whole on a worker comes with its listing worked out there, taken once while the
// change is told, and only where the view lists every entry; it lists what a build here lists.
TEST_F(BookFirstScreenTest, TheListingOfEveryEntryComesWithTheEntriesReadApart)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 250, true);
    const qint64 food = addCategoryRow(QStringLiteral("খাবার"));
    writeBook(40, 7);
    // An extra expense three days back carries the wallet and category. The category and wallet
    // views below therefore have an entry to select, and the listings get a category name to
    // compare.
    addEntryRow(77, false, clock.now().addDays(-3), cash, QStringLiteral("বাজার"), food);
    // A taken listing must match one built on the spot: the same entries in the same order, the
    // same day at each position, the same day totals and the same overall sums.
    const auto expectSameListing = [](const BookListing &taken, const BookListing &built) {
        ASSERT_EQ(taken.size(), built.size());
        for (qsizetype i = 0; i < built.size(); ++i) {
            ASSERT_EQ(taken.entry(i).id, built.entry(i).id) << i;
            ASSERT_EQ(taken.day(i), built.day(i)) << i;
            EXPECT_DOUBLE_EQ(taken.dayTotals(built.day(i)).income, built.dayTotals(built.day(i)).income) << i;
            EXPECT_DOUBLE_EQ(taken.dayTotals(built.day(i)).expense, built.dayTotals(built.day(i)).expense)
                << i;
        }
        EXPECT_DOUBLE_EQ(taken.income(), built.income());
        EXPECT_DOUBLE_EQ(taken.expense(), built.expense());
    };
    // What a screen would find on each change told: a listing to take, and whether a second take
    // found one too.
    struct Found
    {
        bool listing = false;
        bool again = false;
    };
    QList<Found> found;
    // On each told change, the handler takes the listing, tries a second take at once and records
    // both. A listing it got is then checked against a build with an empty search.
    const auto watch = [&] {
        return QObject::connect(book, &TransactionController::transactionsChanged, book, [&] {
            const std::shared_ptr<BookListing> taken = book->takeListingOfEveryEntry();
            found.append({taken != nullptr, book->takeListingOfEveryEntry() != nullptr});
            if (taken)
                expectSameListing(*taken, BookListing::build(*book, QString()));
        });
    };

    openBook();
    ASSERT_FALSE(book->hasAllEntries());
    // Connected only after openBook, so the first screen's change is not counted and found holds
    // only the change that brings the rest.
    QMetaObject::Connection watching = watch();
    ASSERT_TRUE(QTest::qWaitFor([this] { return book->hasAllEntries(); }));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].listing) << "the rest of the first screen";
    EXPECT_FALSE(found[0].again);
    // Once the change is told, the listing is gone from the controller: this take must return
    // nothing.
    EXPECT_EQ(book->takeListingOfEveryEntry(), nullptr) << "once the change was told";

    // Each view, and whether a reload in it comes with a ready listing. Only the total view lists
    // every entry.
    const struct
    {
        const char *view;
        std::function<void()> set;
        bool listing;
    } cases[] = {
        {"total", [] {}, true},
        {"category", [&] { book->setSelectedCategoryId(food); }, false},
        {"wallet", [&] { book->setSelectedWalletId(cash); }, false},
        {"month", [&] { book->toggleSummaryView(QStringLiteral("month")); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        openBook();
        ASSERT_TRUE(QTest::qWaitFor([this] { return book->hasAllEntries(); }));
        // The view is set after the book is whole, so the reload below is the only read watched.
        c.set();
        found.clear();
        watching = watch();
        // reloadEntries returns a coroutine task; waitFor runs the event loop until the task ends.
        QCoro::waitFor(book->reloadEntries());
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].listing, c.listing);
        EXPECT_FALSE(found[0].again);
    }
    QObject::disconnect(watching);
}

} // namespace
