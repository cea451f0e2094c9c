// The wallet effects of income and expense entries and transfers: every balance on file after
// each operation, against what the entry rules say it must be.

#include "book_fixture.h"
#include "db/wallet_effects.h"

#include <QRandomGenerator>
#include <map>

namespace {

// None gives the entry no wallet, Active puts it in wallet A, and Deleted trashes wallet A before
// the reload.
enum class WalletSetup
{
    None,
    Active,
    Deleted
};

// One parameter row; name becomes the test's suffix and its printed form.
struct MoneyCase
{
    const char *name;
    bool isIncome;
    WalletSetup wallet;
};

// Lets googletest print a failing parameter by its name.
std::ostream &operator<<(std::ostream &os, const MoneyCase &c)
{
    return os << c.name;
}

// Every entry in these tests uses this one timestamp.
const QDateTime kDay(QDate(2025, 3, 10), QTime(9, 30));

} // namespace

class MoneyRulesTest : public BookTest, public ::testing::WithParamInterface<MoneyCase>
{
protected:
    // Wallet A starts at 1000 and B at 200. A is trashed for the Deleted setup before reloadAll,
    // so the controllers see that state, and expected starts from both balances.
    void SetUp() override
    {
        BookTest::SetUp();
        walletA = addWalletRow(QStringLiteral("A"), 1000, true, 0);
        walletB = addWalletRow(QStringLiteral("B"), 200, false, 1);
        if (GetParam().wallet == WalletSetup::Deleted)
            db.softDeleteWallet(walletA);
        reloadAll();
        expected = {{walletA, 1000.0}, {walletB, 200.0}};
    }

    std::optional<qint64> entryWallet() const
    {
        return GetParam().wallet == WalletSetup::None ? std::nullopt : std::optional<qint64>(walletA);
    }
    // What an entry does to the expected balances: +1 applies it, -1 undoes it.
    void effect(std::optional<qint64> wallet, bool isIncome, double amount, int sign)
    {
        // Income adds the amount and expense subtracts it; a sign of -1 reverses that. For
        // example, undoing a 500 expense adds 500. An entry with no wallet moves nothing.
        if (wallet)
            expected[*wallet] += sign * (isIncome ? amount : -amount);
    }
    // Checks the stored balance of every wallet in expected, and labels a failure with the step
    // name and wallet id.
    void expectBalances(const char *step)
    {
        for (const auto &[id, balance] : expected)
            EXPECT_DOUBLE_EQ(balanceOf(id), balance) << step << ", wallet " << id;
    }

    qint64 walletA = 0;
    qint64 walletB = 0;
    // The balances each wallet must hold, keyed by wallet id and kept in step by effect.
    std::map<qint64, double> expected;
};

// One entry goes through add, three edits, a return edit, a delete and two acts on the trashed
// row. Each edit is modelled as undoing the old effect and applying the new one.
TEST_P(MoneyRulesTest, AddEditAndDeleteMoveTheRightWalletsOnce)
{
    const bool income = GetParam().isIncome;
    const auto wallet = entryWallet();

    // A wallet in the trash takes no new entry: refused, nothing written, nothing moved.
    if (GetParam().wallet == WalletSetup::Deleted) {
        EXPECT_FALSE(book->addTransaction(QStringLiteral("Rent"), 500, income, kDay, std::nullopt, wallet));
        // Only the end of the error is fixed, so any prefix before the refusal text passes.
        EXPECT_TRUE(notices.lastError().endsWith(WalletEffects::refusalText()));
        EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());
        expectBalances("refused add");
        return;
    }

    ASSERT_TRUE(book->addTransaction(QStringLiteral("Rent"), 500, income, kDay, std::nullopt, wallet));
    effect(wallet, income, 500, +1);
    expectBalances("add");
    EXPECT_EQ(notices.lastSuccess(),
              income ? QStringLiteral("Income added") : QStringLiteral("Expense added"));
    // lastEntryId is read right after the add, so it names this entry for the following edits.
    const qint64 id = lastEntryId();
    ASSERT_EQ(book->transactions().size(), 1);

    // Amount changed.
    ASSERT_TRUE(book->updateTransaction(id, QStringLiteral("Rent"), 350, income, kDay, std::nullopt, wallet));
    // For an income in A this takes 1500 to 1000 and then to 1350, a net change of -150.
    effect(wallet, income, 500, -1);
    effect(wallet, income, 350, +1);
    expectBalances("edit amount");
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Updated successfully"));

    // Kind changed.
    ASSERT_TRUE(
        book->updateTransaction(id, QStringLiteral("Rent"), 350, !income, kDay, std::nullopt, wallet));
    // For an income turned expense in A, 1350 loses 350 and then 350 more, ending at 650; a kind
    // change moves the balance by twice the amount.
    effect(wallet, income, 350, -1);
    effect(wallet, !income, 350, +1);
    expectBalances("edit kind");

    // Wallet changed to B.
    ASSERT_TRUE(
        book->updateTransaction(id, QStringLiteral("Rent"), 350, !income, kDay, std::nullopt, walletB));
    // The old wallet gets the entry's effect back and B takes it. In the no-wallet cases only B
    // moves.
    effect(wallet, !income, 350, -1);
    effect(walletB, !income, 350, +1);
    expectBalances("edit wallet");

    // Back to the case's own wallet (or none).
    ASSERT_TRUE(book->updateTransaction(id, std::nullopt, 120, income, kDay, std::nullopt, wallet));
    effect(walletB, !income, 350, -1);
    effect(wallet, income, 120, +1);
    expectBalances("edit back");

    ASSERT_TRUE(book->deleteTransaction(id));
    effect(wallet, income, 120, -1);
    expectBalances("delete");
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Moved to trash"));
    EXPECT_TRUE(book->transactions().isEmpty());
    // After the delete, expected is back at the starting balances, so the add and edits leave no
    // remainder.
    EXPECT_DOUBLE_EQ(expected[walletA], 1000.0);
    EXPECT_DOUBLE_EQ(expected[walletB], 200.0);

    // A second delete finds the entry in the trash and undoes nothing again.
    EXPECT_FALSE(book->deleteTransaction(id));
    // The trashed row stays trashed, and the balances do not move a second time.
    expectBalances("second delete");
    // Changing an entry in the trash changes nothing either.
    EXPECT_FALSE(book->updateTransaction(id, std::nullopt, 999, income, kDay, std::nullopt, walletB));
    expectBalances("edit in trash");
    // The refused edit leaves the stored amount at 120 and the status at deleted.
    EXPECT_DOUBLE_EQ(db.getTransactionById(id)->amount, 120);
    EXPECT_EQ(db.getTransactionById(id)->status, QStringLiteral("deleted"));
}

// The six cases cover income and expense in each wallet setup. The name generator gives each case
// its MoneyCase name.
INSTANTIATE_TEST_SUITE_P(Book, MoneyRulesTest,
                         ::testing::Values(MoneyCase{"IncomeNoWallet", true, WalletSetup::None},
                                           MoneyCase{"ExpenseNoWallet", false, WalletSetup::None},
                                           MoneyCase{"IncomeWallet", true, WalletSetup::Active},
                                           MoneyCase{"ExpenseWallet", false, WalletSetup::Active},
                                           MoneyCase{"IncomeDeletedWallet", true, WalletSetup::Deleted},
                                           MoneyCase{"ExpenseDeletedWallet", false, WalletSetup::Deleted}),
                         [](const auto &info) { return std::string(info.param.name); });

class BookMoneyTest : public BookTest
{
};

// The expense of 500 in A becomes an income of 300 in B: A goes to -500 and back to 0, and B rises
// by 300.
TEST_F(BookMoneyTest, ExpenseInAChangedToIncomeInB)
{
    const qint64 a = addWalletRow(QStringLiteral("A"), 0, true, 0);
    const qint64 b = addWalletRow(QStringLiteral("B"), 0, false, 1);
    reloadAll();
    book->addTransaction(std::nullopt, 500, false, kDay, std::nullopt, a);
    const qint64 id = lastEntryId();
    book->updateTransaction(id, std::nullopt, 300, true, kDay, std::nullopt, b);
    EXPECT_DOUBLE_EQ(balanceOf(a), 0); // -500 then +500
    EXPECT_DOUBLE_EQ(balanceOf(b), 300);

    // Expense 500 into income 500 in the same wallet raises it by 1,000.
    book->addTransaction(std::nullopt, 500, false, kDay, std::nullopt, a);
    const double before = balanceOf(a);
    // Undoing the 500 expense adds 500 and the new 500 income adds 500 more, hence before + 1000.
    book->updateTransaction(lastEntryId(), std::nullopt, 500, true, kDay, std::nullopt, a);
    EXPECT_DOUBLE_EQ(balanceOf(a), before + 1000);
}

// The entry's wallet is trashed after the entry was written.
TEST_F(BookMoneyTest, DeletingAnEntryOfADeletedWalletStillGivesItsAmountBack)
{
    const qint64 a = addWalletRow(QStringLiteral("A"), 100, true, 0);
    reloadAll();
    book->addTransaction(std::nullopt, 40, false, kDay, std::nullopt, a);
    const qint64 id = lastEntryId();
    db.softDeleteWallet(a);
    reloadAll();
    // After the reload the book no longer names the trashed wallet, yet the delete below still
    // returns the 40 to it: 100 - 40 = 60, then back to 100.
    EXPECT_EQ(book->getWalletName(a), std::nullopt);
    book->deleteTransaction(id);
    EXPECT_DOUBLE_EQ(balanceOf(a), 100);
}

TEST_F(BookMoneyTest, UnknownIdsWriteNothing)
{
    // An edit says so: its form stays open.
    EXPECT_FALSE(book->updateTransaction(4242, std::nullopt, 5, true, kDay, std::nullopt, std::nullopt));
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Transaction not found")});
    // The delete keeps its old answer for an id that was never there.
    book->deleteTransaction(4242);
    // The unknown id reports success, yet the table stays empty.
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Moved to trash"));
    EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());
}

// The 30 expense takes A from 100 to 70.
TEST_F(BookMoneyTest, AFailedEditLeavesEntryAndWalletAsTheyWere)
{
    const qint64 a = addWalletRow(QStringLiteral("A"), 100, true, 0);
    reloadAll();
    book->addTransaction(QStringLiteral("Tea"), 30, false, kDay, std::nullopt, a);
    const qint64 id = lastEntryId();
    ASSERT_DOUBLE_EQ(balanceOf(a), 70);

    // The undo of the old effect runs before the refused replace: the transaction takes it back.
    EXPECT_FALSE(
        book->updateTransaction(id, QString(201, QLatin1Char('x')), 50, true, kDay, std::nullopt, a));
    // The 201-character title makes the write fail, and the balance and title show that nothing of
    // the edit stayed.
    EXPECT_DOUBLE_EQ(balanceOf(a), 70);
    EXPECT_EQ(db.getTransactionById(id)->title, QStringLiteral("Tea"));
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to update transaction: ")));

    // The add with an over-long title also fails, with no row added and no balance moved.
    EXPECT_FALSE(book->addTransaction(QString(201, QLatin1Char('y')), 10, true, kDay, std::nullopt, a));
    EXPECT_DOUBLE_EQ(balanceOf(a), 70);
    EXPECT_EQ(db.getAllTransactionsWithoutFilter().size(), 1);
}

// What the entry form refuses, the controller refuses too, on a new entry and on an edit: the file
// stays as it was. An invalid date was stored as 1970-01-01, a tiny amount as one that shows 0.00,
// and a NUL cut the title where it stood.
TEST_F(BookMoneyTest, EntriesTheFormRefusesAreRefusedByTheController)
{
    const qint64 a = addWalletRow(QStringLiteral("A"), 100, true, 0);
    reloadAll();
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Tea"), 30, false, kDay, std::nullopt, a));
    const qint64 id = lastEntryId();
    struct Case
    {
        const char *what;
        std::optional<QString> title;
        double amount;
        QDateTime date;
        QString notice;
    };
    const QString amount = QStringLiteral("Please enter a valid amount");
    const QString date = QStringLiteral("Enter a valid date");
    const QString description = QStringLiteral("The description cannot hold control characters");
    // Each case pairs a bad input with the single notice it must raise: amounts up to 0.0049,
    // 1e13, dates outside 1900..9999, and titles holding NUL or ESC.
    const QList<Case> cases{
        {"zero", std::nullopt, 0.0, kDay, amount},
        {"negative", std::nullopt, -5.0, kDay, amount},
        {"not a number", std::nullopt, std::nan(""), kDay, amount},
        {"infinite", std::nullopt, std::numeric_limits<double>::infinity(), kDay, amount},
        {"1e-300", std::nullopt, 1e-300, kDay, amount},
        {"the smallest double", std::nullopt, 4.9e-324, kDay, amount},
        {"below half a paisa", std::nullopt, 0.0049, kDay, amount},
        {"beyond the bound", std::nullopt, 1e13, kDay,
         QStringLiteral("Amount is too large (the limit is 10,000,000,000,000)")},
        {"an invalid date", std::nullopt, 10, QDateTime(), date},
        {"the year 10000", std::nullopt, 10, QDateTime(QDate(10000, 1, 1), QTime(0, 0)), date},
        {"the year 1", std::nullopt, 10, QDateTime(QDate(1, 1, 1), QTime(0, 0)), date},
        {"a NUL in the title", QStringLiteral("Rent") + QChar(0) + QStringLiteral("hidden"), 10, kDay,
         description},
        {"an escape in the title", QStringLiteral("Rent\x1b[2J"), 10, kDay, description},
    };
    // A snapshot of every row, compared after each case to show that the table stayed as it was.
    const QList<Transaction> entries = db.getAllTransactionsWithoutFilter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing before each call leaves errors() holding only that call's notice.
        notices.notices.clear();
        EXPECT_FALSE(book->addTransaction(c.title, c.amount, true, c.date, std::nullopt, a));
        EXPECT_EQ(notices.errors(), QStringList{c.notice});
        notices.notices.clear();
        // The edit uses the same inputs on the Tea entry, so both paths apply the same checks.
        EXPECT_FALSE(book->updateTransaction(id, c.title, c.amount, true, c.date, std::nullopt, a));
        EXPECT_EQ(notices.errors(), QStringList{c.notice});
        EXPECT_EQ(db.getAllTransactionsWithoutFilter(), entries);
        // 70 is 100 less the Tea expense, so no refused call moved the wallet.
        EXPECT_DOUBLE_EQ(balanceOf(a), 70);
    }

    // What the form lets through: half a paisa shows as 0.01, a title of several lines, 1900 and 9999.
    EXPECT_TRUE(book->addTransaction(QStringLiteral("Rent\nMarch\tpaid"), 0.005, true,
                                     QDateTime(QDate(9999, 12, 31), QTime(23, 59)), std::nullopt, a));
    // The newline and tab reach the stored title unchanged, while the NUL and escape cases above
    // are refused.
    EXPECT_EQ(db.getTransactionById(lastEntryId())->title, QStringLiteral("Rent\nMarch\tpaid"));
    // The year 1900 is accepted as an edit date.
    EXPECT_TRUE(book->updateTransaction(id, QStringLiteral("Tea"), 30, false,
                                        QDateTime(QDate(1900, 1, 1), QTime(0, 0)), std::nullopt, a));
}

// ---- transfers ------------------------------------------------------------------------------------

TEST_F(BookMoneyTest, TransfersMoveBothWalletsOrNothing)
{
    // A holds 500 and B holds 20. Gone is trashed before the reload, so only A and B can take part
    // in a transfer.
    const qint64 a = addWalletRow(QStringLiteral("A"), 500, true, 0);
    const qint64 b = addWalletRow(QStringLiteral("B"), 20, false, 1);
    const qint64 gone = addWalletRow(QStringLiteral("Gone"), 0, false, 2);
    db.softDeleteWallet(gone);
    reloadAll();

    struct Refusal
    {
        qint64 from;
        qint64 to;
        double amount;
        QString notice;
    };
    // Each refusal has its expected notice. a to a with -1 raises the same-wallet notice, so that
    // check wins over the amount check. 500.01 is one cent over A's balance. An unknown id and a
    // trashed target get the same notice.
    const QList<Refusal> refusals{
        {a, a, -1, QStringLiteral("From এবং To একই wallet হতে পারবে না")},
        {a, b, 0, QStringLiteral("সঠিক amount দিন")},
        {a, b, -3, QStringLiteral("সঠিক amount দিন")},
        {a, b, std::nan(""), QStringLiteral("সঠিক amount দিন")},
        {a, b, std::numeric_limits<double>::infinity(), QStringLiteral("সঠিক amount দিন")},
        {a, b, 4.9e-324, QStringLiteral("সঠিক amount দিন")},
        {a, b, 0.0049, QStringLiteral("সঠিক amount দিন")},
        {a, b, 1e13, QStringLiteral("Amount is too large (the limit is 10,000,000,000,000)")},
        {a, b, 500.01, QStringLiteral("পর্যাপ্ত balance নেই")},
        {a, 9999, 10, QStringLiteral("Wallet not found")},
        {a, gone, 10, QStringLiteral("Wallet not found")},
    };
    for (const Refusal &r : refusals) {
        notices.notices.clear();
        // Each refusal must leave all three balances as they were.
        EXPECT_FALSE(wallets->transferFunds(r.from, r.to, r.amount)) << r.notice.toStdString();
        EXPECT_EQ(notices.errors(), QStringList{r.notice});
        EXPECT_DOUBLE_EQ(balanceOf(a), 500);
        EXPECT_DOUBLE_EQ(balanceOf(b), 20);
        EXPECT_DOUBLE_EQ(balanceOf(gone), 0);
    }

    // A source that names no wallet says so, as the transfer's dialog stays open.
    notices.notices.clear();
    EXPECT_FALSE(wallets->transferFunds(9999, b, 10));
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Wallet not found")});

    // 500 - 120.5 = 379.5 in A and 20 + 120.5 = 140.5 in B.
    EXPECT_TRUE(wallets->transferFunds(a, b, 120.5));
    EXPECT_DOUBLE_EQ(balanceOf(a), 379.5);
    EXPECT_DOUBLE_EQ(balanceOf(b), 140.5);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Transfer সফল হয়েছে"));
    // The first wallet in the controller's list already holds A's new balance, with no reload.
    EXPECT_DOUBLE_EQ(wallets->wallets().at(0).balance, 379.5);

    // The whole balance may go.
    EXPECT_TRUE(wallets->transferFunds(a, b, 379.5));
    // An amount equal to the balance passes: 379.5 leaves A at 0 and takes B to 140.5 + 379.5 =
    // 520.
    EXPECT_DOUBLE_EQ(balanceOf(a), 0);
    EXPECT_DOUBLE_EQ(balanceOf(b), 520);
    // Transfers move balances only; they write no entries.
    EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());
}

// ---- a long random run against a model of the balances ---------------------------------------------

TEST_F(BookMoneyTest, ThousandRandomOperationsEndWithTheModelsBalances)
{
    // A fixed seed makes the 1000 steps the same on every run.
    QRandomGenerator random(20250310);
    std::map<qint64, double> model;
    QList<qint64> walletIds;
    for (int i = 0; i < 4; ++i) {
        // W0 to W3 start at 0, 100, 200 and 300, and the model starts the same.
        const qint64 id = addWalletRow(QStringLiteral("W%1").arg(i), 100.0 * i, i == 0, i);
        walletIds << id;
        model[id] = 100.0 * i;
    }
    reloadAll();

    // The model's copy of one entry; active turns false once the entry is trashed.
    struct ModelEntry
    {
        double amount;
        bool isIncome;
        std::optional<qint64> wallet;
        bool active;
    };
    std::map<qint64, ModelEntry> entries;
    auto apply = [&](const ModelEntry &e, int sign) {
        if (e.wallet)
            model[*e.wallet] += sign * (e.isIncome ? e.amount : -e.amount);
    };
    // Draws one of five outcomes, where the fifth (index 4) means no wallet.
    auto randomWallet = [&]() -> std::optional<qint64> {
        const int pick = random.bounded(int(walletIds.size()) + 1);
        if (pick == walletIds.size())
            return std::nullopt;
        return walletIds.at(pick);
    };
    // No wallet counts as active. Wallets are only trashed in this test, so getWalletById always
    // finds them.
    auto isActiveWallet = [&](std::optional<qint64> id) {
        return !id || db.getWalletById(*id)->status == QLatin1String("active");
    };
    // Whole cents from 0.01 to 1000.00.
    auto randomAmount = [&] { return (1 + random.bounded(100000)) / 100.0; };
    // With no entries yet, it returns an id that no row in this run has.
    auto randomEntryId = [&]() -> qint64 {
        if (entries.empty())
            return 777777;
        auto it = entries.begin();
        std::advance(it, random.bounded(int(entries.size())));
        return it->first;
    };

    // op splits each step as 40% add, 25% edit, 20% delete, 12% transfer and 3% wallet delete.
    // Dates fall within 60 days after kDay.
    for (int step = 0; step < 1000; ++step) {
        const int op = random.bounded(100);
        const QDateTime when = kDay.addSecs(random.bounded(86400 * 60));
        if (op < 40) {
            const ModelEntry e{randomAmount(), random.bounded(2) == 0, randomWallet(), true};
            const bool written =
                book->addTransaction(std::nullopt, e.amount, e.isIncome, when, std::nullopt, e.wallet);
            // A wallet in the trash takes no new entry.
            ASSERT_EQ(written, isActiveWallet(e.wallet)) << "step " << step;
            if (!written)
                continue;
            // Keyed by the new row's id, so later edits and deletes can find it.
            entries[lastEntryId()] = e;
            apply(e, +1);
        } else if (op < 65) {
            const qint64 id = randomEntryId();
            const ModelEntry e{randomAmount(), random.bounded(2) == 0, randomWallet(), true};
            const bool written =
                book->updateTransaction(id, std::nullopt, e.amount, e.isIncome, when, std::nullopt, e.wallet);
            auto it = entries.find(id);
            // An edit must succeed only for a known, untrashed entry whose new wallet is active or
            // absent.
            EXPECT_EQ(written, it != entries.end() && it->second.active && isActiveWallet(e.wallet))
                << "step " << step;
            if (written) {
                // The old effect is undone before the new one is applied, as the book does.
                apply(it->second, -1);
                it->second = e;
                apply(e, +1);
            }
        } else if (op < 85) {
            const qint64 id = randomEntryId();
            // The result is not checked. The model changes only for a known entry that is still
            // active, so a second delete moves nothing.
            book->deleteTransaction(id);
            auto it = entries.find(id);
            if (it != entries.end() && it->second.active) {
                apply(it->second, -1);
                it->second.active = false;
            }
        } else if (op < 97) {
            const qint64 from = walletIds.at(random.bounded(int(walletIds.size())));
            const qint64 to = walletIds.at(random.bounded(int(walletIds.size())));
            const double amount = randomAmount();
            const bool done = wallets->transferFunds(from, to, amount);
            // A transfer is expected to pass only between two different active wallets, with an
            // amount no larger than the model's source balance.
            const bool expectedDone = from != to && amount <= model[from] &&
                                      db.getWalletById(from)->status == QLatin1String("active") &&
                                      db.getWalletById(to)->status == QLatin1String("active");
            EXPECT_EQ(done, expectedDone) << "step " << step;
            if (done) {
                model[from] -= amount;
                model[to] += amount;
            }
        } else {
            // A wallet goes to deleted now and then; its entries still give their amounts back to it.
            wallets->deleteWallet(walletIds.at(random.bounded(int(walletIds.size()))));
        }
    }

    // Sums of cent amounts in doubles drift slightly, hence a tolerance instead of exact equality.
    for (const auto &[id, balance] : model)
        EXPECT_NEAR(balanceOf(id), balance, 1e-6) << "wallet " << id;
    qsizetype active = 0;
    for (const auto &[id, e] : entries)
        active += e.active ? 1 : 0;
    // The book's list must hold exactly the entries the model still counts as active.
    EXPECT_EQ(book->transactions().size(), active);
}
