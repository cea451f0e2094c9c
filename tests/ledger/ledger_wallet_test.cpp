/*
 * Tests how LedgerWriter's adds, edits and deletes move the wallet an entry names, and how they
 * are refused or rolled back. Each test starts with Rahim and wallets A (the default) and B, each
 * holding 1000. A given entry takes its amount from its wallet and a received entry adds it; an
 * edit undoes the stored effect before applying the new one. A SQL trigger forces write failures
 * to show that wallet moves roll back with the entry. Later tests drive PersonDetailController
 * through confirms and notices, compare 400 random writes against an in-memory model, and check
 * how person writes trim and refuse input.
 */
#include "core/app_colors.h"
#include "db/wallet_effects.h"
#include "ledger/ledger_controller.h"
#include "ledger/ledger_writer.h"
#include "ledger/person_detail_controller.h"
#include "ledger_fixture.h"

#include <QRandomGenerator>
#include <SQLiteCpp/SQLiteCpp.h>
#include <map>

namespace {

class LedgerWalletTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        person = addPerson(QStringLiteral("Rahim"));
        walletA = addWallet(QStringLiteral("A"), 1000, true);
        walletB = addWallet(QStringLiteral("B"), 1000);
    }

    LedgerEntryInput input(double amount, const QString &type, std::optional<qint64> wallet)
    {
        return entryInput(person, amount, type, wallet);
    }

    // Makes the next write of `operation` ("INSERT" or "UPDATE") on the ledger table fail.
    void failNextLedger(const char *operation)
    {
        // The temporary trigger stays on this connection until stopFailing drops it, so every
        // matching write on the ledger table aborts until then.
        db().connection().exec(std::string("CREATE TEMP TRIGGER fail_ledger BEFORE ") + operation +
                               " ON ledger_transactions BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    }
    // IF EXISTS makes this call harmless when no trigger was created.
    void stopFailing() { db().connection().exec("DROP TRIGGER IF EXISTS fail_ledger"); }

    int activeEntries() { return int(db().getLedgerTransactionsByPerson(person).size()); }

    qint64 person = 0;
    qint64 walletA = 0;
    qint64 walletB = 0;
};

// Each row describes a stored entry, the edit applied to it, and the balances of A and B once the
// edit is done, counted from 1000 each.
struct EditCase
{
    const char *name;
    double oldAmount;
    const char *oldType;
    int oldWallet; // 0 none, 1 A, 2 B
    double newAmount;
    const char *newType;
    int newWallet;
    // expectA and expectB are computed as if the original add had never moved anything, because
    // the test resets both wallets to 1000 before the edit.
    double expectA;
    double expectB;
};

class LedgerEditEffects : public LedgerWalletTest, public ::testing::WithParamInterface<EditCase>
{
protected:
    // Maps the table's 0, 1 and 2 codes to no wallet, A and B.
    std::optional<qint64> wallet(int which)
    {
        return which == 1   ? std::optional<qint64>(walletA)
               : which == 2 ? std::optional<qint64>(walletB)
                            : std::nullopt;
    }
};

} // namespace

TEST_F(LedgerWalletTest, AddingMovesTheChosenWalletOnceAndNoWalletWithout)
{
    LedgerWriter::addEntry(input(300, QStringLiteral("given"), walletA));
    // A given 300 leaves A at 1000 − 300 = 700, and a received 200 lifts B to 1200; an entry
    // without a wallet touches neither.
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 700);
    LedgerWriter::addEntry(input(200, QStringLiteral("received"), walletB));
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 1200);
    const LedgerTransaction plain = LedgerWriter::addEntry(input(50, QStringLiteral("given"), std::nullopt));
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 700);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 1200);
    EXPECT_EQ(plain.status, QStringLiteral("active"));
    EXPECT_EQ(plain.personId, person);
    EXPECT_EQ(plain.description, QStringLiteral("note"));
    EXPECT_EQ(activeEntries(), 3);
}

TEST_P(LedgerEditEffects, ReversesTheStoredEffectThenAppliesTheNewOne)
{
    const EditCase &c = GetParam();
    const LedgerTransaction stored =
        LedgerWriter::addEntry(input(c.oldAmount, QString::fromLatin1(c.oldType), wallet(c.oldWallet)));
    // Balances as if the add had not happened, so the expectations read as the edit's net effect.
    db().connection().exec("UPDATE wallets SET balance = 1000");
    // For example, "given500_to_received300_same_wallet" first undoes the given 500 (A to 1500)
    // and then applies the received 300 (A to 1800).
    const LedgerTransaction changed = LedgerWriter::updateEntry(
        stored.id, input(c.newAmount, QString::fromLatin1(c.newType), wallet(c.newWallet)));
    EXPECT_DOUBLE_EQ(balanceOf(walletA), c.expectA);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), c.expectB);
    EXPECT_EQ(changed.amount, c.newAmount);
    EXPECT_EQ(changed.walletId, wallet(c.newWallet));
    // An edit keeps the stored person, creation time and active status, whatever the input
    // carries.
    EXPECT_EQ(changed.personId, stored.personId);
    EXPECT_EQ(changed.createdAt, stored.createdAt);
    EXPECT_EQ(changed.status, QStringLiteral("active"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LedgerEditEffects,
    ::testing::Values(
        EditCase{"given500_to_800_same_wallet", 500, "given", 1, 800, "given", 1, 700, 1000},
        EditCase{"given500_to_received300_same_wallet", 500, "given", 1, 300, "received", 1, 1800, 1000},
        EditCase{"received_moved_from_A_to_B", 200, "received", 1, 200, "received", 2, 800, 1200},
        EditCase{"given_wallet_removed", 400, "given", 1, 400, "given", 0, 1400, 1000},
        EditCase{"received_wallet_removed", 400, "received", 2, 400, "received", 0, 1000, 600},
        EditCase{"wallet_added", 100, "given", 0, 100, "given", 2, 1000, 900},
        EditCase{"no_wallet_either_side", 100, "given", 0, 900, "received", 0, 1000, 1000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LedgerWalletTest, DeletingReversesTheStoredEffectOnce)
{
    const LedgerTransaction given = LedgerWriter::addEntry(input(300, QStringLiteral("given"), walletA));
    const LedgerTransaction received =
        LedgerWriter::addEntry(input(100, QStringLiteral("received"), walletB));
    // Deleting the given 300 returns it to A, and deleting the received 100 takes it back from B,
    // so both wallets end at 1000.
    LedgerWriter::deleteEntry(given.id);
    LedgerWriter::deleteEntry(received.id);
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 1000);
    // Delete is a soft delete: the row stays, marked "deleted".
    EXPECT_EQ(db().getLedgerTransactionById(given.id)->status, QStringLiteral("deleted"));
    // Deletes check status: a second delete finds the entry in the trash and moves nothing.
    EXPECT_THROW(LedgerWriter::deleteEntry(given.id), LedgerError);
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);
}

TEST_F(LedgerWalletTest, EntriesThatAreNotActiveCannotBeChanged)
{
    const LedgerTransaction entry = LedgerWriter::addEntry(input(300, QStringLiteral("given"), walletA));
    LedgerWriter::deleteEntry(entry.id);
    // A trashed entry and an unknown id are both refused for edits, and 9999 is refused for delete
    // too. Nothing moves and the stored amount stays 300.
    EXPECT_THROW(LedgerWriter::updateEntry(entry.id, input(10, QStringLiteral("received"), walletB)),
                 LedgerError);
    EXPECT_THROW(LedgerWriter::updateEntry(9999, input(10, QStringLiteral("received"), walletB)),
                 LedgerError);
    EXPECT_THROW(LedgerWriter::deleteEntry(9999), LedgerError);
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 1000);
    EXPECT_EQ(db().getLedgerTransactionById(entry.id)->amount, 300);
}

TEST_F(LedgerWalletTest, AWalletGoneForGoodAfterTheWriteMovesNothingAndTheEntryStillGoes)
{
    const LedgerTransaction entry = LedgerWriter::addEntry(input(300, QStringLiteral("given"), walletB));
    // Raw SQL removes B outright instead of trashing it. The delete still succeeds and moves no
    // other wallet.
    db().connection().exec("DELETE FROM wallets WHERE id = " + std::to_string(walletB));
    LedgerWriter::deleteEntry(entry.id);
    EXPECT_EQ(db().getLedgerTransactionById(entry.id)->status, QStringLiteral("deleted"));
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);
}

TEST_F(LedgerWalletTest, AnEntryOfAWalletInTheTrashStillGivesItsAmountBack)
{
    // B first rises to 1250. Because B is only in the trash, deleting the entry still takes the
    // 250 back out, to 1000.
    const LedgerTransaction entry = LedgerWriter::addEntry(input(250, QStringLiteral("received"), walletB));
    db().softDeleteWallet(walletB);
    LedgerWriter::deleteEntry(entry.id);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 1000);
}

TEST_F(LedgerWalletTest, AFailedWriteUndoesItsWalletMove)
{
    const LedgerTransaction entry = LedgerWriter::addEntry(input(300, QStringLiteral("given"), walletA));
    // The soft delete is itself an UPDATE, so both the edit and the delete fail under this
    // trigger.
    failNextLedger("UPDATE");
    EXPECT_ANY_THROW(LedgerWriter::updateEntry(entry.id, input(800, QStringLiteral("given"), walletB)));
    EXPECT_ANY_THROW(LedgerWriter::deleteEntry(entry.id));
    stopFailing();
    // A remains at 700 from the original add and B is never credited, so each wallet move rolled
    // back with its failed ledger write.
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 700);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 1000);
    EXPECT_EQ(db().getLedgerTransactionById(entry.id)->amount, 300);

    failNextLedger("INSERT");
    // The failed insert leaves B at 1000 and the entry count at the single earlier entry.
    EXPECT_ANY_THROW(LedgerWriter::addEntry(input(50, QStringLiteral("received"), walletB)));
    stopFailing();
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 1000);
    EXPECT_EQ(activeEntries(), 1);
}

TEST_F(LedgerWalletTest, EntriesOfASaleOrPurchaseBelongToTheirDocument)
{
    // The due entries carry no wallet, so A must stay at 1000 through every refused write below.
    const qint64 saleDue =
        addDueEntry(person, 500, QStringLiteral("given"), QStringLiteral("Sale Due: S-07"));
    const qint64 purchaseDue =
        addDueEntry(person, 700, QStringLiteral("received"), QStringLiteral("Purchase Due: P-03"));
    addDueSale(saleDue, 500.0);
    addDuePurchase(purchaseDue, 700.0);

    EXPECT_EQ(LedgerWriter::owningDocument(saleDue), QStringLiteral("Sale S-07"));
    EXPECT_EQ(LedgerWriter::owningDocument(purchaseDue), QStringLiteral("Purchase P-03"));
    // The refusal's message must name the owning document as "Sale S-07".
    try {
        LedgerWriter::updateEntry(saleDue, input(1, QStringLiteral("given"), walletA));
        FAIL() << "a sale's entry was changed";
    } catch (const LedgerError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Sale S-07")));
    }
    EXPECT_THROW(LedgerWriter::deleteEntry(purchaseDue), LedgerError);
    EXPECT_EQ(db().getLedgerTransactionById(saleDue)->amount, 500);
    EXPECT_EQ(db().getLedgerTransactionById(purchaseDue)->status, QStringLiteral("active"));
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);

    // The detail screen's delete says which document owns the entry and asks nothing.
    auto *detail = registry().put<PersonDetailController>([&] {
        return new PersonDetailController(PersonWithBalance{*db().getPersonById(person), 0, 0});
    });
    // The delete stops before any confirmation and shows the owner in an error notice.
    detail->deleteTransaction(saleDue);
    EXPECT_TRUE(dialogs.confirms.isEmpty());
    EXPECT_TRUE(notices.lastError().contains(QStringLiteral("Sale S-07")));
}

TEST_F(LedgerWalletTest, DetailDeleteReversesTheWalletReloadsAndReports)
{
    const LedgerTransaction entry = LedgerWriter::addEntry(input(300, QStringLiteral("given"), walletA));
    LedgerWriter::addEntry(input(100, QStringLiteral("received"), std::nullopt));
    auto *ledger = registry().put<LedgerController>();
    auto *detail = registry().put<PersonDetailController>([&] {
        return new PersonDetailController(PersonWithBalance{*db().getPersonById(person), 0, 0});
    });
    // Given 300 minus received 100 makes Rahim's balance 200.
    EXPECT_DOUBLE_EQ(detail->currentBalance(), 200);
    EXPECT_DOUBLE_EQ(ledger->summary().totalToReceive, 200);

    // The first confirm is declined, so A stays at 700; the second is accepted.
    answerConfirms({false, true});
    detail->deleteTransaction(entry.id);
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 700);
    detail->deleteTransaction(entry.id);
    EXPECT_EQ(
        dialogs.confirms.last().message,
        QStringLiteral(
            "Are you sure you want to delete this transaction?\n(You can restore it from Trash later)"));
    EXPECT_EQ(dialogs.confirms.last().confirmColor, AppColors::appRed);
    // Once the given 300 is gone, only the received 100 is left: one entry, a balance of −100 and
    // 100 to give. The declined attempt produced no success notice.
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);
    EXPECT_EQ(detail->allTransactions().size(), 1);
    EXPECT_DOUBLE_EQ(detail->currentBalance(), -100);
    EXPECT_DOUBLE_EQ(ledger->summary().totalToGive, 100);
    EXPECT_EQ(notices.successes(), QStringList{"Transaction moved to Trash"});
}

TEST_F(LedgerWalletTest, WalletFilterChangesTheHistoryButNeverTheBalance)
{
    LedgerWriter::addEntry(input(300, QStringLiteral("given"), walletA));
    LedgerWriter::addEntry(input(100, QStringLiteral("received"), walletB));
    LedgerWriter::addEntry(input(50, QStringLiteral("given"), std::nullopt));
    auto *detail = registry().put<PersonDetailController>([&] {
        return new PersonDetailController(PersonWithBalance{*db().getPersonById(person), 0, 0});
    });
    EXPECT_EQ(detail->transactions().size(), 3);
    // Filtering by A leaves only the entry that names A; a wallet with no entries leaves none.
    detail->filterByWallet(walletA);
    ASSERT_EQ(detail->transactions().size(), 1);
    EXPECT_EQ(detail->transactions().first().walletId, walletA);
    detail->filterByWallet(addWallet(QStringLiteral("Unused"), 0));
    EXPECT_TRUE(detail->transactions().isEmpty());
    // The balance still counts all three entries, 300 − 100 + 50 = 250, while the filter is on.
    EXPECT_DOUBLE_EQ(detail->currentBalance(), 250);
    // Reloading keeps the current wallet filter, so the history stays empty until the filter is
    // cleared with nullopt.
    detail->loadTransactions();
    EXPECT_TRUE(detail->transactions().isEmpty());
    detail->filterByWallet(std::nullopt);
    EXPECT_EQ(detail->transactions().size(), 3);
}

TEST_F(LedgerWalletTest, EntriesAreNewestDateFirst)
{
    auto in = input(1, QStringLiteral("given"), std::nullopt);
    // Dates are added out of order, so a list that came back in insertion order would fail.
    for (qint64 secs : {1710000000, 1730000000, 1720000000}) {
        in.date = Timestamp::fromSecs(secs);
        LedgerWriter::addEntry(in);
    }
    auto *detail = registry().put<PersonDetailController>([&] {
        return new PersonDetailController(PersonWithBalance{*db().getPersonById(person), 0, 0});
    });
    ASSERT_EQ(detail->transactions().size(), 3);
    EXPECT_EQ(detail->transactions().at(0).date.secs(), 1730000000);
    EXPECT_EQ(detail->transactions().at(2).date.secs(), 1710000000);
}

TEST_F(LedgerWalletTest, RandomSequenceKeepsWalletsEqualToAModel)
{
    // A fixed seed makes the 400-step sequence the same on every run.
    QRandomGenerator random(20240611);
    // 777 is meant to name no wallet. The model tracks only A and B, so effect ignores entries
    // that name no wallet or 777.
    const std::vector<std::optional<qint64>> wallets{std::nullopt, walletA, walletB, 777};
    std::map<qint64, double> model{{walletA, 1000}, {walletB, 1000}};
    struct Live
    {
        double amount;
        bool received;
        std::optional<qint64> wallet;
    };
    std::map<qint64, Live> live;
    // A received entry adds to its wallet and a given one subtracts; sign −1 undoes a stored
    // effect.
    const auto effect = [&](const Live &e, int sign) {
        if (e.wallet && model.count(*e.wallet))
            model[*e.wallet] += sign * (e.received ? e.amount : -e.amount);
    };
    for (int step = 0; step < 400; ++step) {
        // 0 adds, 1 edits and 2 deletes. With no live entries the step is always an add, so edits
        // and deletes always have a target.
        const int op = live.empty() ? 0 : random.bounded(3);
        // Amounts run from 1.00 to 1000.99 in steps of 0.01.
        const double amount = 1 + random.bounded(100000) / 100.0;
        const bool received = random.bounded(2) == 1;
        const auto wallet = wallets[random.bounded(int(wallets.size()))];
        const QString type = received ? QStringLiteral("received") : QStringLiteral("given");
        // A wallet id that names no wallet is refused and moves nothing.
        if (wallet == 777 && op != 2) {
            if (op == 0) {
                EXPECT_THROW(LedgerWriter::addEntry(input(amount, type, wallet)), WalletRefused);
            } else {
                EXPECT_THROW(LedgerWriter::updateEntry(live.begin()->first, input(amount, type, wallet)),
                             WalletRefused);
            }
            continue;
        }
        if (op == 0) {
            const LedgerTransaction added = LedgerWriter::addEntry(input(amount, type, wallet));
            live[added.id] = {amount, received, wallet};
            effect(live[added.id], +1);
        } else {
            auto it = live.begin();
            std::advance(it, random.bounded(int(live.size())));
            if (op == 1) {
                // Like the writer, the model undoes the old entry's effect before applying the new
                // one.
                LedgerWriter::updateEntry(it->first, input(amount, type, wallet));
                effect(it->second, -1);
                it->second = {amount, received, wallet};
                effect(it->second, +1);
            } else {
                LedgerWriter::deleteEntry(it->first);
                effect(it->second, -1);
                live.erase(it);
            }
        }
    }
    // The tolerance absorbs rounding from hundreds of floating-point sums.
    EXPECT_NEAR(balanceOf(walletA), model[walletA], 1e-6);
    EXPECT_NEAR(balanceOf(walletB), model[walletB], 1e-6);
    double balance = 0;
    for (const auto &[id, e] : live)
        balance += e.received ? -e.amount : e.amount;
    auto *detail = registry().put<PersonDetailController>([&] {
        return new PersonDetailController(PersonWithBalance{*db().getPersonById(person), 0, 0});
    });
    EXPECT_EQ(detail->allTransactions().size(), qsizetype(live.size()));
    EXPECT_NEAR(detail->currentBalance(), balance, 1e-6);
}

TEST_F(LedgerWalletTest, PersonWritesKeepStatusAndPartyLinkAndRefuseBadNames)
{
    PersonInput in;
    in.name = QStringLiteral("  Salam  ");
    in.phoneNumber = QStringLiteral("  0171  ");
    in.address = QStringLiteral("   ");
    in.imageUrl = std::nullopt;
    in.createdAt = Timestamp::fromSecs(1700000000);
    const qint64 id = LedgerWriter::addPerson(in);
    auto stored = *db().getPersonById(id);
    // The name and phone are stored trimmed, and a blank address is stored as no value.
    EXPECT_EQ(stored.name, QStringLiteral("Salam"));
    EXPECT_EQ(stored.phoneNumber, QStringLiteral("0171"));
    EXPECT_EQ(stored.address, std::nullopt);

    in.phoneNumber = QString();
    in.createdAt = Timestamp::fromSecs(1710000000);
    // An empty phone clears the stored one, and the update takes createdAt from the input.
    const Person changed = LedgerWriter::updatePerson(id, in);
    EXPECT_EQ(changed.phoneNumber, std::nullopt);
    EXPECT_EQ(changed.createdAt.secs(), 1710000000);
    EXPECT_EQ(changed.status, QStringLiteral("active"));

    PartiesCompanion party;
    party.name = QStringLiteral("Supplier Co");
    party.type = QStringLiteral("supplier");
    party.createdAt = Timestamp::fromSecs(1700000000);
    // Adding the party this way also creates a person mirror, which getPersonByPartyId finds.
    const qint64 partyId = db().addPartyWithSync(party);
    const Person mirror = *db().getPersonByPartyId(partyId);
    in.name = QStringLiteral("Renamed");
    // Editing the mirror keeps its party link and leaves the party's own name unchanged.
    EXPECT_EQ(LedgerWriter::updatePerson(mirror.id, in).partyId, partyId);
    EXPECT_EQ(db().getPartyById(partyId)->name, QStringLiteral("Supplier Co"));

    // A 201-character name and a blank name are both refused, so the person count stays at Rahim,
    // Salam and the mirror.
    in.name = QString(201, QLatin1Char('x'));
    EXPECT_THROW(LedgerWriter::addPerson(in), LedgerError);
    EXPECT_THROW(LedgerWriter::updatePerson(id, in), LedgerError);
    in.name = QStringLiteral("   ");
    EXPECT_THROW(LedgerWriter::addPerson(in), LedgerError);
    EXPECT_EQ(db().getAllPersons().size(), 3);
}
