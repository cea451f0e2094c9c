/*
 * Checks the wallet queries: balance moves, choice of the default wallet, name checks, listing and
 * reordering, and how writes behave on unknown ids and refused input. Wallets are added through a
 * helper with fixed defaults and a fixed creation time. Two helpers bypass the query layer with
 * raw SQLite statements: one inserts rows the query layer would not produce, and one lists every
 * flagged id whatever its status. A StatementCounter on the same connection counts the statements
 * a call runs, so the tests can check that a balance change is a single UPDATE. Several tests make
 * a write throw, sometimes inside a caller's transaction, and then check that nothing partial
 * stayed behind.
 */
#include "db/app_database.h"
#include "db/statement_counter.h"
#include "support/database_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <exception>
#include <optional>

namespace {

// The last test compares createdAt against this value exactly.
const Timestamp kWalletCreated = Timestamp::fromSecs(1'700'000'000);

class WalletQueriesTest : public DatabaseTest
{
protected:
    // By default a wallet has balance 0, no default flag and order 0.
    qint64 addWallet(const QString &name, double balance = 0.0, bool isDefault = false, qint64 order = 0)
    {
        return db.addWallet(WalletsCompanion{.name = name,
                                             .balance = balance,
                                             .isDefault = isDefault,
                                             .order = order,
                                             .createdAt = kWalletCreated});
    }
    // Unwraps with value(), so call it only for ids known to exist.
    Wallet wallet(qint64 id) { return db.getWalletById(id).value(); }
    // Writes a wallet row directly, as an older file or another program may have left it.
    qint64 insertRaw(const char *name, bool isDefault, const char *status)
    {
        // Column names are quoted because "order" is an SQL keyword; balance, order and created_at
        // are fixed at 0.
        SQLite::Statement insert(db.connection(),
                                 R"(INSERT INTO "wallets" ("name", "balance", "is_default", "order",)"
                                 R"( "created_at", "status") VALUES (?, 0, ?, 0, 0, ?))");
        // SQLite bind positions count from 1.
        insert.bind(1, name);
        insert.bind(2, isDefault ? 1 : 0);
        insert.bind(3, status);
        insert.exec();
        // The rowid of the insert just run on this connection, which is the new wallet's id.
        return db.connection().getLastInsertRowid();
    }
    // Reads the flag straight from the table, deleted wallets included, sorted by id so
    // comparisons with expected lists are stable.
    QList<qint64> defaultIds()
    {
        SQLite::Statement query(db.connection(),
                                R"(SELECT "id" FROM "wallets" WHERE "is_default" = 1 ORDER BY "id")");
        QList<qint64> ids;
        while (query.executeStep())
            ids << query.getColumn(0).getInt64();
        return ids;
    }
};

} // namespace

TEST_F(WalletQueriesTest, BalanceChangesAddOrSubtractWithoutBounds)
{
    struct Case
    {
        const char *what;
        double start;
        bool isIncome;
        double amount;
        double expected;
    };
    // There is no floor at zero: 100 − 150 = −50, and −50 + 20.5 = −29.5.
    const Case cases[] = {
        {"income adds", 100, true, 50, 150},
        {"expense subtracts", 100, false, 30, 70},
        {"expense may go below zero", 100, false, 150, -50},
        {"negative balance grows back", -50, true, 20.5, -29.5},
        {"zero amount changes nothing", 10, false, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses two fresh wallets, so both balance methods are checked on the same
        // numbers without affecting each other.
        const qint64 id = addWallet(QStringLiteral("W"), c.start);
        db.updateWalletBalance(id, c.isIncome, c.amount);
        EXPECT_DOUBLE_EQ(wallet(id).balance, c.expected);
        const qint64 ledgerId = addWallet(QStringLiteral("L"), c.start);
        db.updateWalletBalanceForLedger(ledgerId, c.isIncome, c.amount);
        EXPECT_DOUBLE_EQ(wallet(ledgerId).balance, c.expected);
    }
}

TEST_F(WalletQueriesTest, ADeletedWalletStillMovesAndAMissingOneIsNoError)
{
    const qint64 id = addWallet(QStringLiteral("Old"), 100);
    ASSERT_EQ(db.softDeleteWallet(id), 1);
    // Status does not stop balance moves: 100 − 40 + 15 = 75.
    db.updateWalletBalance(id, false, 40);
    db.updateWalletBalanceForLedger(id, true, 15);
    EXPECT_DOUBLE_EQ(wallet(id).balance, 75);

    // An unknown id throws nothing, creates no row and leaves the existing wallet unchanged.
    EXPECT_NO_THROW(db.updateWalletBalance(999, true, 10));
    EXPECT_NO_THROW(db.updateWalletBalanceForLedger(999, false, 10));
    EXPECT_FALSE(db.getWalletById(999).has_value());
    EXPECT_DOUBLE_EQ(wallet(id).balance, 75);
}

// A read followed by a write lets another change of the same wallet land in between and be lost;
// the balance moves in one UPDATE statement instead.
TEST_F(WalletQueriesTest, ABalanceChangeIsOneUpdateStatement)
{
    const qint64 id = addWallet(QStringLiteral("Cash"), 100);
    {
        // The inner braces limit the counter to these two calls: 100 − 150 + 25 = −25.
        StatementCounter counter(db.connection());
        db.updateWalletBalance(id, false, 150);
        db.updateWalletBalanceForLedger(id, true, 25);
        // On failure, the message lists the statements that actually ran.
        EXPECT_EQ(counter.count(), 2) << counter.statements().join('\n').toStdString();
        EXPECT_EQ(counter.countStartingWith(QStringLiteral("UPDATE")), 2);
    }
    EXPECT_DOUBLE_EQ(wallet(id).balance, -25);
}

TEST_F(WalletQueriesTest, DefaultWalletIsTheActiveFlaggedOne)
{
    // An empty book has no default wallet.
    EXPECT_FALSE(db.getDefaultWallet().has_value());
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0, true);
    addWallet(QStringLiteral("Bank"));
    EXPECT_EQ(db.getDefaultWallet()->id, cash);

    // The flag stays set, but the read considers only active wallets; Bank was never flagged, so
    // it is not promoted either.
    db.softDeleteWallet(cash);
    EXPECT_TRUE(wallet(cash).isDefault) << "a status write leaves the flag";
    EXPECT_FALSE(db.getDefaultWallet().has_value()) << "a deleted wallet's flag no longer counts";
}

// Files written elsewhere may hold several active default wallets; the choice is fixed instead of
// failing the read.
TEST_F(WalletQueriesTest, SeveralFlaggedWalletsGiveTheActiveOneWithTheLowestId)
{
    // Raw inserts allow two active flagged wallets, which addWallet would not leave, since adding
    // a default clears the others. The deleted flagged row has the lowest id and must be skipped.
    insertRaw("Deleted default", true, "deleted");
    const qint64 first = insertRaw("First", true, "active");
    insertRaw("Second", true, "active");
    insertRaw("Plain", false, "active");
    std::optional<Wallet> found;
    // Several active flagged rows must not make the read fail.
    ASSERT_NO_THROW(found = db.getDefaultWallet());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, first);
}

TEST_F(WalletQueriesTest, AddingADefaultWalletTakesTheFlagOffTheOtherActiveOnes)
{
    const qint64 deleted = addWallet(QStringLiteral("Deleted"), 0, true);
    db.softDeleteWallet(deleted);
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0, true);
    const qint64 plain = addWallet(QStringLiteral("Plain"), 0, false);
    // Deleted was soft-deleted before Cash was added with the flag; only active wallets lose the
    // flag, so both stay flagged.
    EXPECT_EQ(defaultIds(), (QList<qint64>{deleted, cash}))
        << "a wallet added without the flag changes no other";

    // Adding Bank as default clears Cash but leaves the deleted wallet's flag.
    const qint64 bank = addWallet(QStringLiteral("Bank"), 0, true);
    EXPECT_EQ(defaultIds(), (QList<qint64>{deleted, bank})) << "deleted wallets keep their flag";
    EXPECT_EQ(db.getDefaultWallet()->id, bank);
    EXPECT_FALSE(wallet(plain).isDefault);
}

TEST_F(WalletQueriesTest, UpdatingAWalletToDefaultTakesTheFlagOffTheOtherActiveOnes)
{
    const qint64 deleted = addWallet(QStringLiteral("Deleted"), 0, true);
    db.softDeleteWallet(deleted);
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0, true);
    const qint64 bank = addWallet(QStringLiteral("Bank"), 5);

    Wallet changed = wallet(bank);
    changed.isDefault = true;
    changed.name = QStringLiteral("Bank account");
    // The update clears Cash's flag and stores the new name together with the flag.
    EXPECT_TRUE(db.updateWallet(changed));
    EXPECT_EQ(defaultIds(), (QList<qint64>{deleted, bank}));
    EXPECT_EQ(wallet(bank), changed);

    // Taking the flag off the default leaves no default and changes no other wallet.
    changed.isDefault = false;
    EXPECT_TRUE(db.updateWallet(changed));
    EXPECT_EQ(defaultIds(), QList<qint64>{deleted});
    EXPECT_FALSE(db.getDefaultWallet().has_value());
    EXPECT_FALSE(wallet(cash).isDefault);

    Wallet missing = changed;
    missing.id = 999;
    missing.isDefault = true;
    // An update of an unknown id returns false, even with the default flag set.
    EXPECT_FALSE(db.updateWallet(missing));
}

// The flag comes off the other wallets and the wallet is written in one transaction: a refused
// write leaves the previous default in place instead of leaving the book without one.
TEST_F(WalletQueriesTest, ARefusedDefaultWalletWriteKeepsThePreviousDefault)
{
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0, true);
    const qint64 bank = addWallet(QStringLiteral("Bank"));
    // A 101-character name, which the write refuses.
    const QString tooLong(101, QLatin1Char('x'));

    // All three refused writes ask for the default flag: a new wallet with an overlong name, a new
    // wallet reusing Cash's id, and an update with an overlong name.
    EXPECT_THROW(addWallet(tooLong, 0, true), std::exception);
    EXPECT_THROW(db.addWallet(WalletsCompanion{.id = cash,
                                               .name = QStringLiteral("Clash"),
                                               .balance = 0.0,
                                               .isDefault = true,
                                               .order = 0,
                                               .createdAt = kWalletCreated}),
                 std::exception)
        << "an id that exists already";

    Wallet changed = wallet(bank);
    changed.isDefault = true;
    changed.name = tooLong;
    EXPECT_THROW(db.updateWallet(changed), std::exception);

    // After the refusals, only Cash is flagged and only two wallets exist, so each refusal also
    // undid its clearing of the other flags.
    EXPECT_EQ(defaultIds(), QList<qint64>{cash});
    EXPECT_EQ(db.getAllWallets().size(), 2);
}

TEST_F(WalletQueriesTest, AWalletWriteJoinsTheCallersTransaction)
{
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0, true);
    // The insert and its flag clearing are undone along with the caller's transaction, so the
    // wallet write does not commit on its own.
    EXPECT_THROW(db.transaction([&] {
        addWallet(QStringLiteral("Bank"), 0, true);
        throw std::runtime_error("caller fails later");
    }),
                 std::runtime_error);
    EXPECT_EQ(defaultIds(), QList<qint64>{cash});
    EXPECT_EQ(db.getAllWallets().size(), 1);
}

TEST_F(WalletQueriesTest, NameChecksAreExactAndCountOnlyActiveWallets)
{
    const qint64 cash = addWallet(QStringLiteral("Cash"));
    const qint64 old = addWallet(QStringLiteral("Old"));
    db.softDeleteWallet(old);
    addWallet(QStringLiteral("Twin"));
    // Two active wallets with the same name can be added; uniqueness rests on walletNameExists
    // being checked before the write.
    const qint64 twin2 = addWallet(QStringLiteral("Twin"));

    struct Case
    {
        const char *name;
        std::optional<qint64> excludeId;
        bool expected;
    };
    // Matching is exact (case and trailing space count) and excludeId skips only that row, so 999
    // skips nothing. Twin excluding twin2 is still true through the other Twin, deleted Old does
    // not count, and the empty name matches nothing.
    const Case cases[] = {
        {"Cash", std::nullopt, true}, {"cash", std::nullopt, false}, {"Cash ", std::nullopt, false},
        {"Cash", cash, false},        {"Cash", 999, true},           {"Old", std::nullopt, false},
        {"Twin", twin2, true},        {"", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.walletNameExists(QString::fromUtf8(c.name), c.excludeId), c.expected);
    }
}

TEST_F(WalletQueriesTest, ListsActiveWalletsByOrderAndReordersByPosition)
{
    // Orders 5, 7, 9; the deleted Gone has order 1 and would come first if deleted wallets were
    // listed.
    const qint64 a = addWallet(QStringLiteral("A"), 0, false, 5);
    const qint64 b = addWallet(QStringLiteral("B"), 0, false, 7);
    const qint64 c = addWallet(QStringLiteral("C"), 0, false, 9);
    const qint64 gone = addWallet(QStringLiteral("Gone"), 0, false, 1);
    db.softDeleteWallet(gone);

    auto names = [&] {
        QStringList out;
        for (const Wallet &w : db.getAllWallets())
            out << w.name;
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));

    // Each wallet's order becomes its index in the list (0, 1, 2), whatever its earlier value.
    db.updateWalletsOrder({wallet(c), wallet(a), wallet(b)});
    EXPECT_EQ(wallet(c).order, 0);
    EXPECT_EQ(wallet(a).order, 1);
    EXPECT_EQ(wallet(b).order, 2);
    EXPECT_EQ(wallet(gone).order, 1) << "a wallet not in the list keeps its position";
    EXPECT_EQ(names(), (QStringList{"C", "A", "B"}));

    StatementCounter counter(db.connection());
    // An empty list runs no UPDATE.
    db.updateWalletsOrder({});
    EXPECT_EQ(counter.countStartingWith(QStringLiteral("UPDATE")), 0);
}

TEST_F(WalletQueriesTest, AReorderLandsWhollyOrNotAtAll)
{
    const qint64 a = addWallet(QStringLiteral("A"), 0, false, 0);
    const qint64 b = addWallet(QStringLiteral("B"), 0, false, 1);
    // Makes the second position's write fail after the first one has run.
    db.connection().exec(
        QStringLiteral(
            R"(CREATE TEMP TRIGGER "refuse_b" BEFORE UPDATE OF "order" ON "wallets" WHEN NEW."id" = %1)"
            R"( BEGIN SELECT RAISE(ABORT, 'refused'); END)")
            .arg(b)
            .toStdString());
    // The throw must undo any position already written, so both wallets keep their old orders.
    EXPECT_THROW(db.updateWalletsOrder({wallet(b), wallet(a)}), std::exception);
    EXPECT_EQ(wallet(a).order, 0);
    EXPECT_EQ(wallet(b).order, 1);
}

TEST_F(WalletQueriesTest, ReadsAndStatusWritesOfMissingRowsAreNoErrors)
{
    // Reading and soft-deleting an unknown id give an empty optional and 0, not errors.
    EXPECT_FALSE(db.getWalletById(42).has_value());
    EXPECT_EQ(db.softDeleteWallet(42), 0);
    // Each field given to addWallet must come back unchanged, with status starting as "active".
    const qint64 id = addWallet(QStringLiteral("Cash"), 12.5, true, 3);
    const Wallet stored = wallet(id);
    EXPECT_EQ(stored.name, QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(stored.balance, 12.5);
    EXPECT_TRUE(stored.isDefault);
    EXPECT_EQ(stored.order, 3);
    EXPECT_EQ(stored.createdAt, kWalletCreated);
    EXPECT_EQ(stored.status, QStringLiteral("active"));
    EXPECT_EQ(db.softDeleteWallet(id), 1);
    EXPECT_EQ(wallet(id).status, QStringLiteral("deleted"));
}
