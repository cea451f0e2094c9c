// The book's day, month and total figures, its view filters and the listing the book screen shows.

#include "book/book_listing.h"
#include "book_fixture.h"

class BookFiguresTest : public BookTest
{
protected:
    // Builds a local date-time that defaults to noon, so each entry can be placed on the exact
    // second at the edge of a day or a month.
    static QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min, s));
    }
};

TEST_F(BookFiguresTest, DayWindowRunsFromMidnightTo235959Local)
{
    // Only the two entries at 00:00:00 on the 10th and the 11th carry the wallet; the others have
    // none.
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 0, true);
    addEntryRow(10, true, at(2025, 3, 10, 0, 0, 0), cash);
    addEntryRow(20, true, at(2025, 3, 10, 23, 59, 59));
    addEntryRow(40, false, at(2025, 3, 10, 12));
    addEntryRow(80, true, at(2025, 3, 11, 0, 0, 0), cash);
    addEntryRow(160, true, at(2025, 3, 9, 23, 59, 59));
    reloadAll();

    // Of the five rows, 10 and 20 fall inside 10 March and add up to 30 income, and 40 is the
    // day's only expense. The 80 at the next midnight and the 160 one second before the day starts
    // stay out, so the three rows of the 10th are the ones listed.
    book->toggleSummaryView(QStringLiteral("today"));
    book->changeSelectedDay(at(2025, 3, 10, 0));
    EXPECT_DOUBLE_EQ(book->todayIncome(), 30);
    EXPECT_DOUBLE_EQ(book->todayExpense(), 40);
    EXPECT_EQ(book->getFilteredTransactionsByMonth().size(), 3);

    // The wallet filter drops entries without a wallet from the list but not from the figures.
    book->setSelectedWalletId(cash);
    // Only the 10 at midnight remains, since the 80 carrying the same wallet lies on another day.
    EXPECT_EQ(book->getFilteredTransactionsByMonth().size(), 1);
    // A category id that names no category takes nothing out of the figures: recomputing after it
    // still gives 30 and 40.
    book->setSelectedCategoryId(12345);
    book->calculateTodaySummary();
    EXPECT_DOUBLE_EQ(book->todayIncome(), 30);
    EXPECT_DOUBLE_EQ(book->todayExpense(), 40);
    // A search that matches nothing builds an empty listing and leaves the controller's figures as
    // they were.
    const BookListing searched = BookListing::build(*book, QStringLiteral("zzz"));
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_DOUBLE_EQ(book->todayIncome(), 30);
}

TEST_F(BookFiguresTest, MonthEdgesAndTheTotalViewKeepsLastFigures)
{
    // Each row sits one second inside or outside a month: 5 and 7 are March's last and first
    // second, 11 is April's first and 13 is February's last.
    addEntryRow(5, true, at(2025, 3, 31, 23, 59, 59));
    addEntryRow(7, false, at(2025, 3, 1, 0, 0, 0));
    addEntryRow(11, true, at(2025, 4, 1, 0, 0, 0));
    addEntryRow(13, false, at(2025, 2, 28, 23, 59, 59));
    reloadAll();

    book->toggleSummaryView(QStringLiteral("month"));
    book->changeSelectedMonth(at(2025, 3, 1, 0));
    EXPECT_DOUBLE_EQ(book->monthIncome(), 5);
    EXPECT_DOUBLE_EQ(book->monthExpense(), 7);
    book->changeSelectedMonth(at(2025, 4, 1, 0));
    EXPECT_DOUBLE_EQ(book->monthIncome(), 11);
    EXPECT_DOUBLE_EQ(book->monthExpense(), 0);

    // The total view lists all four rows, while the month figure stays at April's 11 from the last
    // month chosen.
    book->toggleSummaryView(QStringLiteral("total"));
    EXPECT_DOUBLE_EQ(book->monthIncome(), 11);
    EXPECT_EQ(book->getFilteredTransactionsByMonth().size(), 4);

    // Choosing a month moves the day view to the first of it.
    book->changeSelectedMonth(at(2025, 3, 1, 0));
    book->toggleSummaryView(QStringLiteral("today"));
    EXPECT_EQ(book->selectedDate().date(), QDate(2025, 3, 1));
    // The 7 expense at 00:00:00 on 1 March is the only row of that day.
    EXPECT_DOUBLE_EQ(book->todayExpense(), 7);
    EXPECT_DOUBLE_EQ(book->todayIncome(), 0);
}

TEST_F(BookFiguresTest, ReloadRecomputesTheFiguresOfTheCurrentView)
{
    reloadAll();
    book->toggleSummaryView(QStringLiteral("month"));
    book->changeSelectedMonth(at(2025, 1, 1, 0));
    // The row is written straight to the database after the month is chosen, so only
    // loadTransactions brings it in, and that reload alone recomputes January's figure to 300.
    addEntryRow(300, true, at(2025, 1, 20));
    book->loadTransactions();
    EXPECT_DOUBLE_EQ(book->monthIncome(), 300);
}

TEST_F(BookFiguresTest, NamesComeFromTheLoadedListsAndFiltersSurviveReloads)
{
    const qint64 food = addCategoryRow(QStringLiteral("Food"));
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 0, true);
    reloadAll();
    EXPECT_EQ(book->getCategoryName(food), QStringLiteral("Food"));
    EXPECT_EQ(book->getWalletName(cash), QStringLiteral("Cash"));
    EXPECT_EQ(book->getCategoryName(std::nullopt), std::nullopt);

    book->setSelectedCategoryId(food);
    // After the category is trashed and the list reloaded, the filter keeps its id, while the name
    // lookup, which reads the loaded list, no longer finds it.
    db.softDeleteCategory(food);
    book->loadCategories();
    EXPECT_EQ(book->selectedCategoryId(), food);
    EXPECT_EQ(book->getCategoryName(food), std::nullopt);
}

TEST_F(BookFiguresTest, ListingGroupsByDayWithWholeDayTotals)
{
    addEntryRow(100, true, at(2025, 3, 5, 9), std::nullopt, QStringLiteral("Salary"));
    addEntryRow(40, false, at(2025, 3, 5, 18), std::nullopt, QStringLiteral("Dinner"));
    addEntryRow(25, false, at(2025, 3, 4, 20), std::nullopt, QStringLiteral("Bus"));
    reloadAll();

    // Rows are listed newest first: Dinner at 18:00 and Salary at 9:00 on the 5th, then Bus on the
    // 4th. The 5th totals 100 income and 40 expense, the 4th 25 expense, and the whole listing
    // sums to 100 and 65.
    const BookListing listing = BookListing::build(*book, QString());
    ASSERT_EQ(listing.size(), 3);
    EXPECT_EQ(listing.entry(0).title, QStringLiteral("Dinner"));
    EXPECT_EQ(listing.day(0), QDate(2025, 3, 5));
    EXPECT_EQ(listing.day(1), QDate(2025, 3, 5));
    EXPECT_EQ(listing.day(2), QDate(2025, 3, 4));
    EXPECT_DOUBLE_EQ(listing.dayTotals(QDate(2025, 3, 5)).income, 100);
    EXPECT_DOUBLE_EQ(listing.dayTotals(QDate(2025, 3, 5)).expense, 40);
    EXPECT_DOUBLE_EQ(listing.dayTotals(QDate(2025, 3, 4)).expense, 25);
    EXPECT_DOUBLE_EQ(listing.income(), 100);
    EXPECT_DOUBLE_EQ(listing.expense(), 65);
}

TEST_F(BookFiguresTest, SearchPutsTitlesStartingWithTheQueryFirst)
{
    const qint64 food = addCategoryRow(QStringLiteral("Food"));
    addEntryRow(1500, false, at(2025, 3, 4), std::nullopt, QStringLiteral("Rent"));
    addEntryRow(12.5, false, at(2025, 3, 5), std::nullopt, QStringLiteral("Bus rent"));
    addEntryRow(7, true, at(2025, 3, 6), std::nullopt, QStringLiteral("Tips"), food);
    addEntryRow(8, true, at(2025, 3, 7));
    reloadAll();

    // Entries without a title show as "-".
    auto titles = [](const BookListing &l) {
        QStringList out;
        for (qsizetype i = 0; i < l.size(); ++i)
            out << l.entry(i).title.value_or(QStringLiteral("-"));
        return out;
    };
    // The match ignores case: "Rent" starts with "rent" and comes first, while "Bus rent" only
    // holds it. For "0" below, no title starts with it, so the amounts 8, 7 and 1500 match and
    // keep newest-first order.
    EXPECT_EQ(titles(BookListing::build(*book, QStringLiteral("rent"))),
              (QStringList{QStringLiteral("Rent"), QStringLiteral("Bus rent")}));
    // Whole amounts read "1500.0", so "0" finds them, and grouping separators find nothing.
    EXPECT_EQ(titles(BookListing::build(*book, QStringLiteral("0"))),
              (QStringList{QStringLiteral("-"), QStringLiteral("Tips"), QStringLiteral("Rent")}));
    // A query with a trailing space is not trimmed, so "rent " matches no title and no amount.
    EXPECT_TRUE(BookListing::build(*book, QStringLiteral("1,500")).isEmpty());
    EXPECT_TRUE(BookListing::build(*book, QStringLiteral("rent ")).isEmpty());
    // Only 12.5 reads as "12.5"; 1500 reads as "1500.0".
    EXPECT_EQ(BookListing::build(*book, QStringLiteral("12.5")).size(), 1);

    book->setSelectedCategoryId(food);
    // The category filter leaves only Tips, the single entry in Food.
    EXPECT_EQ(titles(BookListing::build(*book, QString())), QStringList{QStringLiteral("Tips")});
    EXPECT_EQ(BookListing::amountSearchText(1500), QStringLiteral("1500.0"));
    EXPECT_EQ(BookListing::amountSearchText(12.5), QStringLiteral("12.5"));
}
