// A long book's listing follows the patches of the controller's list through its blocks: after each
// write it lists what a fresh build lists, on the same days, and its day totals and sums are the
// fresh build's to the last bit, whatever order the writes came in. The amounts are such that adding
// them in another order changes the last bits.

#include "book/book_fixture.h"
#include "book/book_listing.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Counts minutes from 06:00. QTime wraps past midnight, so minute 2000 gives 15:20 on the same
// day, and each seeded minute up to 149 lands before 08:30.
QDateTime at(const QDate &day, int minute)
{
    return QDateTime(day, QTime(6, 0).addSecs(60 * minute));
}

const QDate firstDay(2026, 2, 18);
// Twenty days of 150 entries make 3000 seeded rows.
constexpr int seededDays = 20;
constexpr int entriesPerDay = 150;

// Compares the bytes of the two doubles, which is stricter than ==: 0.0 and -0.0 differ here.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One test parameter: name becomes the test's suffix, query is handed to every build, and show
// puts the controller into its view before the first build.
struct View
{
    const char *name;
    QString query;
    std::function<void(TransactionController &)> show;
};

class BookListingFollowTest : public BookTest, public testing::WithParamInterface<View>
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Thousands of entries, so that the listing holds them in several blocks; "Tea" starts with
        // the search "te", "Hotel" holds it, "Rice" does not.
        const QString titles[3] = {QStringLiteral("Tea"), QStringLiteral("Hotel"), QStringLiteral("Rice")};
        // All 3000 rows go in as one database transaction. Row i lands on day i / 150 at minute i
        // % 150; it is a Tea expense when i % 3 is 0 and income otherwise. ids keeps the ids in
        // that order, so ids[1500] is the first row of day 10.
        db.transaction([&] {
            for (int i = 0; i < seededDays * entriesPerDay; ++i)
                ids.append(addEntryRow(amountOf(i), i % 3 != 0,
                                       at(firstDay.addDays(i / entriesPerDay), i % entriesPerDay),
                                       std::nullopt, titles[i % 3]));
        });
        reloadAll();
    }

    // Tenths, now and then a large amount: sums that depend on the order of their additions.
    static double amountOf(int i) { return 0.1 * (1 + i % 9) + (i % 97 == 0 ? 1e9 + 0.3 : 0.0); }

    // Reads the stored row, lets change alter the copy, and writes the copy back; the id must
    // exist, since the lookup is dereferenced.
    void edit(qint64 id, const std::function<void(Transaction &)> &change)
    {
        Transaction t = *db.getTransactionById(id);
        change(t);
        db.updateTransaction(t);
    }
    // `count` new entries on `day`, in batches as large as one patch names.
    void addOn(const QDate &day, int count, const QString &title)
    {
        // done only advances inside the inner loop, so each db.transaction writes at most 200
        // rows: 1100 entries take five full batches and one of 100. Rows alternate income and
        // expense, and minutes 600 to 899 place them between 16:00 and 20:59.
        for (int done = 0; done < count;) {
            db.transaction([&] {
                for (int k = 0; k < 200 && done < count; ++k, ++done)
                    addEntryRow(amountOf(done + 7), done % 2 == 0, at(day, 600 + done % 300), std::nullopt,
                                title);
            });
        }
    }
    void trash(const QList<qint64> &which)
    {
        // Trashes in the same batches of at most 200 per transaction.
        for (qsizetype done = 0; done < which.size();) {
            db.transaction([&] {
                for (int k = 0; k < 200 && done < which.size(); ++k, ++done)
                    db.softDeleteTransaction(which.at(done));
            });
        }
    }

    QList<qint64> ids;
};

QList<qint64> listedIds(const BookListing &listing)
{
    QList<qint64> listed;
    for (qsizetype i = 0; i < listing.size(); ++i)
        listed.append(listing.entry(i).id);
    return listed;
}

} // namespace

TEST_P(BookListingFollowTest, EachWriteLeavesTheListingAndItsSumsThoseOfAFreshBuild)
{
    GetParam().show(*book);
    BookListing listing = BookListing::build(*book, GetParam().query);
    // What a view holds, moved row by row as the listing tells it.
    QList<qint64> shown = listedIds(listing);
    // Only aboutToRemove and inserted change shown. inserted reads the row from listing, so the
    // listing must already hold it at i, and replaced checks that a row edited in place keeps its
    // id.
    const BookListing::Observer observer{
        .aboutToRemove = [&](qsizetype i) { shown.remove(i); },
        .removed = [](qsizetype) {},
        .aboutToInsert = [](qsizetype) {},
        .inserted = [&](qsizetype i) { shown.insert(i, listing.entry(i).id); },
        .replaced = [&](qsizetype i) { EXPECT_EQ(shown.at(i), listing.entry(i).id); },
    };
    // The connection is tied to this object, which is declared after listing and shown, so it is
    // destroyed first and no patch reaches them once they are gone.
    const QObject following;
    QObject::connect(book, &TransactionController::transactionsPatched, &following,
                     [&](const QList<EntryStep> &steps) { listing.follow(steps, observer); });

    const QDate lastDay = firstDay.addDays(seededDays - 1);
    struct Write
    {
        const char *name;
        std::function<void()> run;
    };
    // The writes run in order and lean on each other: ids[20] is restored after the first three
    // days, which hold it, were trashed. ids[1500] is a Tea expense whose amount becomes 1e9 +
    // 0.7, and ids[1501], a Hotel income, becomes Tent, which starts with "te" and so changes
    // group in the Search view.
    const std::vector<Write> writes = {
        {"the newest entry added",
         [&] { addEntryRow(2.7, true, at(lastDay, 2000), std::nullopt, QStringLiteral("Tea")); }},
        {"the oldest entry added",
         [&] {
             // One day before the first seeded day, a day the listing has not yet held.
             addEntryRow(0.7, false, at(firstDay.addDays(-1), 0), std::nullopt, QStringLiteral("Hotel"));
         }},
        {"an entry added inside a busy day",
         [&] { addEntryRow(1.3, false, at(firstDay.addDays(9), 75), std::nullopt, QStringLiteral("Tea")); }},
        {"many entries added to one day, more than a block holds",
         [&] { addOn(firstDay.addDays(12), 1100, QStringLiteral("Teapot")); }},
        {"an amount edited in place", [&] { edit(ids[1500], [](Transaction &t) { t.amount = 1e9 + 0.7; }); }},
        {"a title edited into the other search group",
         [&] { edit(ids[1501], [](Transaction &t) { t.title = QStringLiteral("Tent"); }); }},
        {"the newest entry moved to the oldest day",
         [&] {
             // ids.last() is row 2999, on the last seeded day; it moves to minute 1 of the first.
             edit(ids.last(), [](Transaction &t) { t.date = Timestamp::fromDateTime(at(firstDay, 1)); });
         }},
        {"an old entry moved to a day of its own",
         [&] {
             // Row 10 moves 40 days on, to a day no other entry has.
             edit(ids[10],
                  [](Transaction &t) { t.date = Timestamp::fromDateTime(at(firstDay.addDays(40), 1)); });
         }},
        {"the oldest days trashed, blocks emptied", [&] { trash(ids.mid(0, 3 * entriesPerDay)); }},
        {"a trashed entry restored", [&] { db.restoreTransaction(ids[20]); }},
        {"an entry removed for good", [&] { db.permanentlyDeleteTransaction(ids[2000]); }},
    };
    // Each write is checked against a fresh build before the next runs, both through the listing's
    // own ids and through shown, which only the observer calls change.
    for (const Write &write : writes) {
        SCOPED_TRACE(write.name);
        write.run();

        const BookListing fresh = BookListing::build(*book, GetParam().query);
        const QList<qint64> freshIds = listedIds(fresh);
        ASSERT_EQ(listedIds(listing), freshIds);
        ASSERT_EQ(shown, freshIds);
        for (qsizetype i = 0; i < fresh.size(); ++i)
            ASSERT_EQ(listing.day(i), fresh.day(i)) << "at " << i;
        // Days from two before the first seeded day to 42 after it cover the added day at -1 and
        // the moved entry at +40.
        for (QDate day = firstDay.addDays(-2); day <= firstDay.addDays(42); day = day.addDays(1)) {
            const BookListing::DayTotals followed = listing.dayTotals(day);
            const BookListing::DayTotals built = fresh.dayTotals(day);
            EXPECT_TRUE(sameBits(followed.income, built.income) && sameBits(followed.expense, built.expense))
                << day.toString(Qt::ISODate).toStdString() << ": " << followed.income << " "
                << followed.expense << " against " << built.income << " " << built.expense;
        }
        EXPECT_TRUE(sameBits(listing.income(), fresh.income())) << listing.income() << " " << fresh.income();
        EXPECT_TRUE(sameBits(listing.expense(), fresh.expense()))
            << listing.expense() << " " << fresh.expense();
    }
}

// The Month view picks March 2026. Seeded days run from 18 February to 9 March, so that view holds
// only the last nine seeded days.
INSTANTIATE_TEST_SUITE_P(Views, BookListingFollowTest,
                         testing::Values(View{"Total", {}, [](TransactionController &) {}},
                                         View{"Search", QStringLiteral("te"), [](TransactionController &) {}},
                                         View{"Month",
                                              {},
                                              [](TransactionController &book) {
                                                  book.changeSelectedMonth(at(QDate(2026, 3, 1), 0));
                                                  book.toggleSummaryView(QStringLiteral("month"));
                                              }}),
                         [](const testing::TestParamInfo<View> &info) {
                             // Each instance takes the View's name, such as Total, Search or
                             // Month.
                             return std::string(info.param.name);
                         });
