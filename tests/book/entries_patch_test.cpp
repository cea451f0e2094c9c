// The book follows a change that names its entries by patching its list: after each kind of write the
// patched list and figures must equal those of a full load.

#include "book_fixture.h"
#include "db/statement_counter.h"

#include <QDate>
#include <QTime>
#include <functional>
#include <stdexcept>

namespace {

QDateTime at(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

class EntriesPatchTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Selecting 15 March with the month view makes the six March rows the month's list and
        // leaves the February and April rows outside it.
        book->changeSelectedMonth(at(3, 15));
        book->toggleSummaryView(QStringLiteral("month"));
        // Same dates in a row, so the order among equal dates is tested too.
        for (int i = 0; i < 6; ++i)
            addEntryRow(10.0 + i, i % 2 == 0, at(3, 10 + i / 2));
        // These two rows lie one month before and one month after March, so moves across the month
        // border have rows on both sides.
        addEntryRow(7.5, false, at(2, 27));
        addEntryRow(9.25, true, at(4, 2));
    }

    // The result of getTransactionById is dereferenced unchecked, so the id must name a stored
    // row.
    Transaction entry(qint64 id) { return *db.getTransactionById(id); }
    // Picks by position in the book's list as it stands when called, so after earlier cases have
    // changed the list the same index can name a different row.
    qint64 someEntry(int index) { return book->transactions().at(index).id; }
};

} // namespace

// The cases run in order against one book, each starting where the previous one left it.
TEST_F(EntriesPatchTest, APatchedListAndItsFiguresEqualAFullLoadAfterEveryKindOfWrite)
{
    struct Case
    {
        const char *name;
        std::function<void()> write;
        bool patched; // false where the change cannot name its rows
    };
    // Carries the id from the trash case to the restore case, so those two cases must keep their
    // order.
    qint64 trashed = 0;
    const std::vector<Case> cases = {
        {"an entry added at a date others have", [&] { addEntryRow(3.0, true, at(3, 11)); }, true},
        {"an entry added in another month", [&] { addEntryRow(4.0, false, at(1, 5)); }, true},
        {"an amount edited in place",
         [&] {
             Transaction t = entry(someEntry(3));
             t.amount = 99.5;
             db.updateTransaction(t);
         },
         true},
        {"an entry moved across months",
         [&] {
             Transaction t = entry(someEntry(0));
             t.date = Timestamp::fromDateTime(at(3, 10));
             db.updateTransaction(t);
         },
         true},
        {"an entry moved out of the month and turned into income",
         [&] {
             Transaction t = entry(someEntry(4));
             t.date = Timestamp::fromDateTime(at(5, 1));
             t.isIncome = !t.isIncome;
             db.updateTransaction(t);
         },
         true},
        {"an entry moved to the trash",
         [&] {
             trashed = someEntry(2);
             db.softDeleteTransaction(trashed);
         },
         true},
        {"an entry back from the trash", [&] { db.restoreTransaction(trashed); }, true},
        {"an entry removed for good", [&] { db.permanentlyDeleteTransaction(someEntry(1)); }, true},
        {"several writes in one transaction",
         [&] {
             db.transaction([&] {
                 addEntryRow(1.0, true, at(3, 12));
                 db.softDeleteTransaction(someEntry(5));
                 Transaction t = entry(someEntry(0));
                 t.date = Timestamp::fromDateTime(at(3, 1));
                 db.updateTransaction(t);
             });
         },
         true},
        {"a transaction rolled back after writing",
         [&] {
             // The throw aborts the transaction after its insert, so the patched list must not
             // keep the row that was never committed.
             EXPECT_THROW(db.transaction([&] {
                 addEntryRow(1.0, true, at(3, 12));
                 throw std::runtime_error("refused");
             }),
                          std::runtime_error);
         },
         true},
        {"a bulk write",
         [&] {
             db.transaction([&] {
                 // The loop runs with i from 0 up to and including kMostRowsPerTable, one row past
                 // that bound; the case expects a full load instead of a patch.
                 for (qsizetype i = 0; i <= ChangedRows::kMostRowsPerTable; ++i)
                     addEntryRow(1.0 + double(i), i % 3 == 0, at(3, 1 + int(i % 28)));
             });
         },
         false},
    };
    // For each case, the statements run during the write are recorded. The case's list and figures
    // are then snapshotted, and a forced full load is compared against that snapshot.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StatementCounter statements(db.connection());
        c.write();
        // A full load is recognised only by a statement whose text holds that ORDER BY clause.
        const bool fullLoad =
            statements.statements().filter(QStringLiteral("ORDER BY \"date\" DESC")).size() > 0;
        // On a mismatch the message prints every statement the write ran.
        EXPECT_EQ(fullLoad, !c.patched) << statements.statements().join(QLatin1Char('\n')).toStdString();
        const QList<Transaction> patched = book->transactions();
        const std::pair figures{book->monthIncome(), book->monthExpense()};
        book->loadTransactions();
        EXPECT_EQ(patched, book->transactions());
        EXPECT_EQ(figures, std::pair(book->monthIncome(), book->monthExpense()));
    }
}

TEST_F(EntriesPatchTest, TheTodayFiguresFollowAPatchToo)
{
    book->changeSelectedDay(at(3, 11));
    book->toggleSummaryView(QStringLiteral("today"));
    addEntryRow(12.25, true, at(3, 11, 23));
    // From the setup rows, 11 March holds 12.0 as income (i = 2) and 13.0 as expense (i = 3). The
    // new 12.25 income at 23:00 on that day makes the income 24.25.
    EXPECT_DOUBLE_EQ(book->todayIncome(), 12.0 + 12.25);
    // Trashes whichever row sits at position 2 of the day's list, then checks the patched day
    // figures against a full load.
    db.softDeleteTransaction(book->transactions().at(2).id);
    const std::pair patched{book->todayIncome(), book->todayExpense()};
    book->loadTransactions();
    EXPECT_EQ(patched, std::pair(book->todayIncome(), book->todayExpense()));
}
