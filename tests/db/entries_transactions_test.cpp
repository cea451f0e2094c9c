/*
 * Checks the entry and category queries of the app database. Entries are added through a helper
 * that gives each one the title "Entry" and a date a whole number of days past a fixed base. They
 * are then read back through the filtered list, the unfiltered list, the by-id read and the
 * totals. The tests expect lists to hide soft-deleted rows and put the newest date first, and
 * writes to report how many rows changed. They also expect the totals to equal sums over the
 * loaded list, and category order and name checks to match exactly.
 */
#include "db/app_database.h"
#include "db/statement_counter.h"
#include "support/database_fixture.h"

#include <QRandomGenerator>
#include <exception>
#include <optional>

namespace {

// Day n is n times 86,400 seconds past a fixed base, so a larger n always sorts later; the qint64
// cast makes the multiplication 64-bit.
Timestamp day(int n)
{
    return Timestamp::fromSecs(1'700'000'000 + qint64(n) * 86'400);
}

class EntryQueriesTest : public DatabaseTest
{
protected:
    // Returns the id that addTransaction reports; with no wallet given, the entry is linked to
    // none.
    qint64 addEntry(double amount, bool isIncome, int dayNumber,
                    std::optional<qint64> walletId = std::nullopt)
    {
        return db.addTransaction(
            TransactionsCompanion{.title = std::optional<QString>(QStringLiteral("Entry")),
                                  .amount = amount,
                                  .isIncome = isIncome,
                                  .date = day(dayNumber),
                                  .walletId = walletId});
    }
    // Keeps list order, so comparing these lists checks both which rows came back and in what
    // order.
    static QList<qint64> ids(const QList<Transaction> &entries)
    {
        QList<qint64> out;
        for (const Transaction &t : entries)
            out << t.id;
        return out;
    }
};

} // namespace

TEST_F(EntryQueriesTest, ListsFilterByStatusAndPutTheNewestDateFirst)
{
    // The insertion order (days 1, 30, 15, 20) differs from date order, so the expected lists pass
    // only if the query sorts by date rather than by id.
    const qint64 oldest = addEntry(10, true, 1);
    const qint64 newest = addEntry(20, false, 30);
    const qint64 middle = addEntry(30, true, 15);
    const qint64 trashed = addEntry(40, true, 20);
    ASSERT_EQ(db.softDeleteTransaction(trashed), 1);

    // The filtered list drops the soft-deleted day-20 entry, while the unfiltered list keeps it
    // between day 30 and day 15.
    EXPECT_EQ(ids(db.getAllTransactions()), (QList<qint64>{newest, middle, oldest}));
    EXPECT_EQ(ids(db.getAllTransactionsWithoutFilter()), (QList<qint64>{newest, trashed, middle, oldest}));
    ASSERT_TRUE(db.getTransactionById(trashed).has_value()) << "a read by id finds a deleted entry";
    EXPECT_EQ(db.getTransactionById(trashed)->status, QStringLiteral("deleted"));
    // An id never issued gives an empty optional rather than an exception.
    EXPECT_FALSE(db.getTransactionById(999).has_value());
}

TEST_F(EntryQueriesTest, WritesReturnWhatChangedAndMissingRowsAreNoErrors)
{
    // Title, wallet and category are left out; the read-back below shows the stored defaults: null
    // title, null category and status "active".
    const qint64 id =
        db.addTransactionAndGetId(TransactionsCompanion{.amount = 5.5, .isIncome = true, .date = day(2)});
    Transaction stored = db.getTransactionById(id).value();
    EXPECT_EQ(stored.title, std::nullopt);
    EXPECT_EQ(stored.status, QStringLiteral("active"));
    EXPECT_EQ(stored.categoryId, std::nullopt);

    stored.title = QStringLiteral("Lunch");
    stored.amount = 7.25;
    stored.walletId = 3;
    // The whole record is written, so the read-back must equal the edited copy field for field.
    EXPECT_TRUE(db.updateTransaction(stored));
    EXPECT_EQ(db.getTransactionById(id), stored);

    Transaction missing = stored;
    missing.id = 999;
    // An update of an unknown id reports false, and the next check shows that it inserts no row.
    EXPECT_FALSE(db.updateTransaction(missing));
    EXPECT_FALSE(db.getTransactionById(999).has_value()) << "a replacement inserts nothing";
    // Both delete kinds return the number of rows changed, so an unknown id gives 0 and no error.
    EXPECT_EQ(db.softDeleteTransaction(999), 0);
    EXPECT_EQ(db.permanentlyDeleteTransaction(999), 0);

    EXPECT_EQ(db.softDeleteTransaction(id), 1);
    // A soft-deleted entry stays readable by id; only the permanent delete makes the by-id read
    // empty.
    const Transaction trashed = db.getTransactionById(id).value();
    EXPECT_EQ(trashed.status, QStringLiteral("deleted"));
    EXPECT_EQ(trashed.title, stored.title) << "a status write changes the status alone";
    EXPECT_EQ(db.permanentlyDeleteTransaction(id), 1);
    EXPECT_FALSE(db.getTransactionById(id).has_value());
}

TEST_F(EntryQueriesTest, WritingAnEntryMovesNoWallet)
{
    // The wallet starts at 100; adding, editing and soft-deleting a linked entry must leave it at
    // 100, so the entry writes do not adjust wallet balances.
    const qint64 wallet = db.addWallet(
        WalletsCompanion{.name = QStringLiteral("Cash"), .balance = 100.0, .order = 0, .createdAt = day(0)});
    const qint64 id = addEntry(50, true, 1, wallet);
    Transaction entry = db.getTransactionById(id).value();
    entry.amount = 80;
    db.updateTransaction(entry);
    db.softDeleteTransaction(id);
    EXPECT_DOUBLE_EQ(db.getWalletById(wallet)->balance, 100);
}

TEST_F(EntryQueriesTest, AnOverlongTitleIsRefusedAndWritesNothing)
{
    // The 201-character title is refused; the list check after the throw shows the refused add
    // left no row.
    const TransactionsCompanion entry{.title = std::optional<QString>(QString(201, QLatin1Char('t'))),
                                      .amount = 1.0,
                                      .isIncome = true,
                                      .date = day(1)};
    EXPECT_THROW(db.addTransaction(entry), std::exception);
    EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());
}

TEST_F(EntryQueriesTest, TotalsSumTheActiveEntries)
{
    // On an empty book each total is 0.0 rather than an error.
    EXPECT_DOUBLE_EQ(db.getTotalIncome(), 0.0);
    EXPECT_DOUBLE_EQ(db.getTotalExpense(), 0.0);
    EXPECT_DOUBLE_EQ(db.getTotalBalance(), 0.0);

    addEntry(500, true, 1);
    addEntry(200, true, 2);
    addEntry(300, false, 3);
    // Deleted entries count in no total: income 500 + 200 = 700, expense 300, balance 700 − 300 =
    // 400.
    db.softDeleteTransaction(addEntry(1000, true, 4));
    db.softDeleteTransaction(addEntry(1000, false, 5));
    EXPECT_DOUBLE_EQ(db.getTotalIncome(), 700.0);
    EXPECT_DOUBLE_EQ(db.getTotalExpense(), 300.0);
    EXPECT_DOUBLE_EQ(db.getTotalBalance(), 400.0);
}

// The totals are aggregates in SQL; they must equal the sums over the loaded list, one pass from 0.0.
TEST_F(EntryQueriesTest, TotalsEqualTheSumsOverTheListOnASeededBook)
{
    // Seed 7 makes the same 400 entries on every run.
    QRandomGenerator random(7);
    db.transaction([&] {
        // Amounts run from 0.25 to 99,999.75, and about one entry in five is soft-deleted
        // (bounded(5) == 0).
        for (int i = 0; i < 400; ++i) {
            // Quarters add up exactly whatever the order, so both sides must agree to the bit.
            const qint64 id =
                addEntry(random.bounded(1, 400'000) / 4.0, random.bounded(2) == 0, random.bounded(365));
            if (random.bounded(5) == 0)
                db.softDeleteTransaction(id);
        }
    });

    double income = 0.0, expense = 0.0, balance = 0.0;
    for (const Transaction &t : db.getAllTransactions()) {
        if (t.isIncome) {
            income += t.amount;
            balance += t.amount;
        } else {
            expense += t.amount;
            balance -= t.amount;
        }
    }
    // EXPECT_EQ rather than EXPECT_DOUBLE_EQ: the SQL aggregates must match the loop bit for bit.
    EXPECT_EQ(db.getTotalIncome(), income);
    EXPECT_EQ(db.getTotalExpense(), expense);
    EXPECT_EQ(db.getTotalBalance(), balance);

    // The counter sees only the three calls below, so a total that loaded the list and summed it
    // in C++ would show as more than one statement.
    StatementCounter counter(db.connection());
    db.getTotalIncome();
    db.getTotalExpense();
    db.getTotalBalance();
    EXPECT_EQ(counter.count(), 3) << "one query per figure";
}

TEST_F(EntryQueriesTest, CategoriesListByOrderAndNameChecksAreExact)
{
    auto add = [&](const char *name, qint64 order) {
        return db.addCategory(
            CategoriesCompanion{.name = QString::fromUtf8(name), .order = order, .createdAt = day(0)});
    };
    // Orders are given as 2, 0, 1, 3; with Old deleted, the list sorted by order gives Rent (0),
    // Food (2), Salary (3).
    const qint64 food = add("Food", 2);
    const qint64 rent = add("Rent", 0);
    const qint64 old = add("Old", 1);
    const qint64 salary = add("Salary", 3);
    ASSERT_EQ(db.softDeleteCategory(old), 1);
    EXPECT_EQ(db.softDeleteCategory(999), 0);

    auto names = [&] {
        QStringList out;
        for (const Category &c : db.getAllCategories())
            out << c.name;
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"Rent", "Food", "Salary"}));
    EXPECT_EQ(db.getCategoryById(old)->status, QStringLiteral("deleted"));
    EXPECT_FALSE(db.getCategoryById(999).has_value());

    struct Case
    {
        const char *name;
        std::optional<qint64> excludeId;
        bool expected;
    };
    // Case matters ("food" is false), excludeId skips only that row (Food excluding rent is still
    // true), deleted names do not count, and the non-Latin name is absent until the rename below.
    const Case cases[] = {
        {"Food", std::nullopt, true}, {"food", std::nullopt, false}, {"Food", food, false},
        {"Food", rent, true},         {"Old", std::nullopt, false},  {"খাবার", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.categoryNameExists(QString::fromUtf8(c.name), c.excludeId), c.expected);
    }

    // Each category's order becomes its list position: Salary 0, Food 1, Rent 2.
    db.updateCategoriesOrder({db.getCategoryById(salary).value(), db.getCategoryById(food).value(),
                              db.getCategoryById(rent).value()});
    EXPECT_EQ(names(), (QStringList{"Salary", "Food", "Rent"}));
    EXPECT_EQ(db.getCategoryById(salary)->order, 0);
    EXPECT_EQ(db.getCategoryById(rent)->order, 2);

    Category renamed = db.getCategoryById(food).value();
    renamed.name = QStringLiteral("খাবার");
    // After the rename the name check finds the new name; an update of an unknown id then returns
    // false.
    EXPECT_TRUE(db.updateCategory(renamed));
    EXPECT_TRUE(db.categoryNameExists(QStringLiteral("খাবার")));
    renamed.id = 999;
    EXPECT_FALSE(db.updateCategory(renamed));
}
