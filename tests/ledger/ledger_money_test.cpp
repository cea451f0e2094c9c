// Money moves once in the ledger, the rule that documents own their mirrors read from the query layer, and
// the ledger's controllers following the forms' saves through the change hub.

#include "book/wallet_controller.h"
#include "db/entry_owners.h"
#include "db/wallet_effects.h"
#include "ledger/ledger_controller.h"
#include "ledger/ledger_writer.h"
#include "ledger/person_detail_controller.h"
#include "ledger_fixture.h"

#include <functional>

namespace {

// Every test here starts with the person Rahim and one default wallet "Cash" holding 1000, so each
// expected balance is counted from 1000.
class LedgerMoneyTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first because the seeding below writes through db(), which the base
        // setup provides.
        LedgerTest::SetUp();
        person = addPerson(QStringLiteral("Rahim"));
        cash = addWallet(QStringLiteral("Cash"), 1000, true);
    }

    // Builds the form's input for the fixture's person, so each test states only amount, type and
    // wallet.
    LedgerEntryInput input(double amount, const QString &type, std::optional<qint64> wallet)
    {
        return entryInput(person, amount, type, wallet);
    }

    qint64 person = 0;
    qint64 cash = 0;
};

} // namespace

TEST_F(LedgerMoneyTest, AnEntryNamingNoActiveWalletIsRefusedAndNothingMoves)
{
    // "Old" goes to the trash with 40 in it; each case then checks that the 40 never moves.
    const qint64 old = addWallet(QStringLiteral("Old"), 40);
    db().softDeleteWallet(old);
    // The entry every edit case targets takes 100 from Cash, leaving 900, which each case expects
    // to survive the refusal.
    const LedgerTransaction kept = LedgerWriter::addEntry(input(100, QStringLiteral("given"), cash));
    // No wallet is expected to carry this id, since only two wallets exist in this test.
    const qint64 missing = old + 10;

    struct Case
    {
        const char *name;
        std::function<void()> write;
    };
    // The edit onto a missing wallet keeps amount 100 and type "given", so only the wallet differs
    // from the stored entry.
    const std::vector<Case> cases = {
        {"add naming a missing wallet",
         [&] { LedgerWriter::addEntry(input(5, QStringLiteral("given"), missing)); }},
        {"add naming a wallet in the trash",
         [&] { LedgerWriter::addEntry(input(5, QStringLiteral("received"), old)); }},
        {"edit onto a missing wallet",
         [&] { LedgerWriter::updateEntry(kept.id, input(100, QStringLiteral("given"), missing)); }},
        {"edit onto a wallet in the trash",
         [&] { LedgerWriter::updateEntry(kept.id, input(70, QStringLiteral("given"), old)); }},
    };
    // After each refused write there must still be one entry, the kept entry must be unchanged
    // field for field, and both balances must be as before, so no partial wallet move survives.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            // This is a non-fatal failure, so the checks after the catch still run for this case.
            ADD_FAILURE() << "not refused";
        } catch (const WalletRefused &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), WalletEffects::refusalText());
        }
        EXPECT_EQ(db().getLedgerTransactionsByPerson(person).size(), 1);
        EXPECT_EQ(*db().getLedgerTransactionById(kept.id), kept);
        EXPECT_DOUBLE_EQ(balanceOf(cash), 900);
        EXPECT_DOUBLE_EQ(balanceOf(old), 40);
    }

    // The form's save says so and stays open.
    EXPECT_EQ(LedgerController::saveEntry(std::nullopt, input(5, QStringLiteral("given"), missing)),
              std::nullopt);
    // The form reports the writer's refusal text behind a fixed prefix, and saveEntry returns no
    // id.
    EXPECT_EQ(notices.lastError(), QStringLiteral("Something went wrong: ") + WalletEffects::refusalText());
}

TEST_F(LedgerMoneyTest, AnImportedEntryNamingAMissingWalletMovesNoWalletWhenDeleted)
{
    // The entry names an id one past Cash, which no wallet holds when the entry is written.
    const qint64 imported = addEntry(person, 300, QStringLiteral("received"), cash + 1);
    const qint64 later = addWallet(QStringLiteral("Bank"), 1000);
    // If Bank received that id, the entry would name a real wallet and the test would prove
    // nothing.
    EXPECT_NE(later, cash + 1);

    // Neither deleting nor restoring the entry moves Cash or the later Bank; the restore reports
    // 1.
    LedgerWriter::deleteEntry(imported);
    EXPECT_DOUBLE_EQ(balanceOf(cash), 1000);
    EXPECT_DOUBLE_EQ(balanceOf(later), 1000);
    EXPECT_EQ(db().restoreLedgerTransaction(imported), 1);
    EXPECT_DOUBLE_EQ(balanceOf(later), 1000);
}

TEST_F(LedgerMoneyTest, OnlyAnActiveDocumentOwnsItsLedgerEntry)
{
    struct Case
    {
        const char *status;
        bool owned;
    };
    // Each round writes a fresh due entry and a sale that links it; only the sale's status differs
    // between rounds.
    for (const Case c : {Case{"active", true}, Case{"deleted", false}}) {
        SCOPED_TRACE(c.status);
        const qint64 due =
            addDueEntry(person, 500, QStringLiteral("given"), QStringLiteral("Sale Due: S-07"));
        addDueSale(due, 500.0, QString::fromLatin1(c.status));

        // Both lookups must agree: a deleted sale no longer owns its entry, so the entry can be
        // deleted like any other.
        EXPECT_EQ(EntryOwners::ofLedgerEntry(due).has_value(), c.owned);
        EXPECT_EQ(LedgerWriter::owningDocument(due).has_value(), c.owned);
        if (c.owned) {
            EXPECT_THROW(LedgerWriter::deleteEntry(due), LedgerError);
        } else {
            EXPECT_NO_THROW(LedgerWriter::deleteEntry(due));
        }
    }
}

TEST_F(LedgerMoneyTest, TheLedgerAndTheWalletsFollowTheFormsSavesByThemselves)
{
    registry().put<WalletController>(true);
    auto *ledger = registry().put<LedgerController>();
    // The detail controller starts with zero balances, so the figures checked below come only from
    // its own reload after the save.
    auto *detail = registry().put<PersonDetailController>([&] {
        return new PersonDetailController(PersonWithBalance{*db().getPersonById(person), 0, 0});
    });
    auto *wallets = registry().find<WalletController>();

    // A given 250 from Cash shows in the detail as 250 and in the summary as 250 to receive, and
    // leaves Cash at 1000 − 250 = 750.
    const auto id = LedgerController::saveEntry(std::nullopt, input(250, QStringLiteral("given"), cash));
    ASSERT_TRUE(id);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Transaction added"));
    EXPECT_EQ(detail->transactions().size(), 1);
    EXPECT_DOUBLE_EQ(detail->currentBalance(), 250);
    EXPECT_EQ(detail->walletNames().value(cash), QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(ledger->summary().totalToReceive, 250);
    EXPECT_DOUBLE_EQ(wallets->wallets().first().balance, 750);

    // The edit first undoes the given 250 (Cash back to 1000) and then adds a received 100, so
    // Cash ends at 1100 and Rahim's balance at −100.
    ASSERT_EQ(LedgerController::saveEntry(id, input(100, QStringLiteral("received"), cash)), id);
    EXPECT_DOUBLE_EQ(detail->currentBalance(), -100);
    EXPECT_DOUBLE_EQ(wallets->wallets().first().balance, 1100);

    // Saving a new person through the controller is enough for the ledger's list to show two
    // persons.
    const auto added = LedgerController::savePerson(
        std::nullopt, PersonInput{QStringLiteral("Karim"), {}, {}, {}, Timestamp::fromSecs(1700000000)});
    ASSERT_TRUE(added);
    EXPECT_EQ(ledger->allPersons().size(), 2);
}
