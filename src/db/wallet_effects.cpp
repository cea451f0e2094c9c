/*
 * Moves wallet balances for stored entries. apply checks that the wallet is active before moving
 * money, while reverse and reapply move money without that check. All three skip an effect that
 * has no wallet id. nextWalletId picks an id above every wallet id that the sequence or any table
 * names.
 */
#include "db/wallet_effects.h"

#include "db/app_database.h"
#include "db/query_helpers.h"

namespace {

void move(const WalletEffect &effect, bool into)
{
    // With no wallet id, no statement runs and no balance changes.
    if (!effect.walletId)
        return;
    // updateWalletBalance is one statement and leaves a missing wallet alone.
    AppDatabase::instance().updateWalletBalance(*effect.walletId, into, effect.amount);
}

} // namespace

namespace WalletEffects {

QString refusalText()
{
    return QStringLiteral("The selected wallet no longer exists; choose another wallet");
}

void requireActiveWallet(qint64 walletId)
{
    const std::optional<Wallet> wallet = AppDatabase::instance().getWalletById(walletId);
    if (!wallet || wallet->status != kStatusActive)
        throw WalletRefused(refusalText());
}

void apply(const WalletEffect &effect)
{
    // The check comes before the move, so a refused wallet throws while its balance is still
    // untouched.
    if (effect.walletId)
        requireActiveWallet(*effect.walletId);
    move(effect, effect.into);
}

void reverse(const WalletEffect &effect)
{
    // Only the direction flips, never the amount: an effect of 50 into the wallet is taken back as
    // 50 out.
    move(effect, !effect.into);
}

void reapply(const WalletEffect &effect)
{
    move(effect, effect.into);
}

qint64 nextWalletId()
{
    // Takes the maximum of the autoincrement counter and every wallet_id column. Each part is
    // COALESCEd to 0, so an empty table or a missing sequence row counts as 0. On an empty
    // database the answer is 1.
    SQLite::Statement statement = boundStatement(
        AppDatabase::instance().connection(),
        QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'wallets'), 0),"
                       " COALESCE((SELECT MAX(id) FROM wallets), 0),"
                       " COALESCE((SELECT MAX(wallet_id) FROM transactions), 0),"
                       " COALESCE((SELECT MAX(wallet_id) FROM ledger_transactions), 0),"
                       " COALESCE((SELECT MAX(wallet_id) FROM sales), 0),"
                       " COALESCE((SELECT MAX(wallet_id) FROM purchases), 0),"
                       " COALESCE((SELECT MAX(wallet_id) FROM product_returns), 0)) + 1"));
    // An aggregate SELECT always yields exactly one row, so the first step lands on the answer.
    statement.executeStep();
    return statement.getColumn(0).getInt64();
}

} // namespace WalletEffects
