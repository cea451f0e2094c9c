/*
 * Tests WalletEffects on a TradeTest database. apply moves an active wallet's balance and throws
 * WalletRefused for a trashed or unknown wallet. reverse and reapply still reach a trashed wallet
 * and silently skip a missing one. nextWalletId stays above every wallet id already named by
 * stored rows, transactions included.
 */
#include "db/trade_fixture.h"
#include "db/wallet_effects.h"

namespace {

class WalletEffectsTest : public TradeTest
{
protected:
    // An entry as an import writes it: any wallet id, no effect applied.
    void importEntry(qint64 walletId)
    {
        // Written straight through db.addTransaction, so walletId need not name an existing wallet
        // and no balance changes.
        db.addTransaction(TransactionsCompanion{
            .amount = 50.0, .isIncome = false, .date = day(1), .walletId = std::optional<qint64>(walletId)});
    }
};

} // namespace

TEST_F(WalletEffectsTest, ApplyRefusesAWalletThatIsNotActiveAndMovesNothing)
{
    const qint64 cash = addWallet(QStringLiteral("Cash"), 100.0);
    const qint64 trashed = addWallet(QStringLiteral("Old"), 10.0);
    db.softDeleteWallet(trashed);

    // 99 was never created.
    for (const qint64 id : {trashed, qint64(99)}) {
        SCOPED_TRACE(id);
        try {
            WalletEffects::apply({id, true, 5.0});
            ADD_FAILURE() << "no refusal";
        } catch (const WalletRefused &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), WalletEffects::refusalText());
        }
    }
    // The refused apply left the trashed wallet at 10 and created no wallet 99.
    EXPECT_EQ(balanceOf(trashed), 10.0);
    EXPECT_FALSE(db.getWalletById(99));

    // Income adds and expense subtracts: 100 + 5 − 30 = 75. An effect without a wallet id moves no
    // balance.
    WalletEffects::apply({cash, true, 5.0});
    WalletEffects::apply({cash, false, 30.0});
    WalletEffects::apply({std::nullopt, true, 1000.0});
    EXPECT_EQ(balanceOf(cash), 75.0);
}

TEST_F(WalletEffectsTest, ReversalAndRestoreReachATrashedWalletButNeverAMissingOne)
{
    const qint64 cash = addWallet(QStringLiteral("Cash"), 100.0);
    const WalletEffect expense{cash, false, 40.0};
    WalletEffects::apply(expense);
    EXPECT_EQ(balanceOf(cash), 60.0);

    // The wallet got the effect while active, so it gets the reversal while in the trash.
    db.softDeleteWallet(cash);
    WalletEffects::reverse(expense);
    EXPECT_EQ(balanceOf(cash), 100.0);
    WalletEffects::reapply(expense);
    EXPECT_EQ(balanceOf(cash), 60.0);

    // Wallet 77 does not exist: neither call throws, and neither creates it.
    EXPECT_NO_THROW(WalletEffects::reverse({77, false, 40.0}));
    EXPECT_NO_THROW(WalletEffects::reapply({77, true, 40.0}));
    EXPECT_FALSE(db.getWalletById(77));
}

TEST_F(WalletEffectsTest, ANewWalletNeverTakesAnIdThatStoredRowsAlreadyName)
{
    const qint64 first = addWallet(QStringLiteral("Cash"), 0.0);
    EXPECT_EQ(WalletEffects::nextWalletId(), first + 1);

    // The transaction names id first+4, so the next wallet skips to first+5.
    importEntry(first + 4);
    const qint64 next = addWallet(QStringLiteral("Bank"), 1000.0);
    EXPECT_EQ(next, first + 5);

    // The id sequence survives the wipe, and so does the rule.
    db.deleteFullDatabase();
    EXPECT_GT(addWallet(QStringLiteral("Cash"), 0.0), next);

    // An explicit id (an import) is kept as given.
    EXPECT_EQ(db.addWallet(WalletsCompanion{.id = qint64(500),
                                            .name = QStringLiteral("Imported"),
                                            .balance = 0.0,
                                            .order = 0,
                                            .createdAt = day(1)}),
              500);
}
