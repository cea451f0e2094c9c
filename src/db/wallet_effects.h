#pragma once

// The one place where entries move wallet balances ("money moves once", docs/architecture.md).
//
// Every writer that stores something with a wallet (book entries, ledger entries, trash restore, the
// trade postings) describes the money it moves as a WalletEffect and calls, inside its transaction:
//   - apply()   when it writes a new or changed row: the wallet must be active, else WalletRefused
//               (nothing is written, the caller's transaction rolls back);
//   - reverse() when it edits, deletes or trashes that row: takes back exactly what apply() put in;
//   - reapply() when the trash gives the row back: puts back what reverse() took out.
//
// Why reverse() and reapply() ask less than apply(): a wallet moved to the trash got the effect
// while it was active, so it must get the reversal too (its balance is right again if it is ever
// restored). A wallet id that names no row at all moved nothing, and neither direction moves anything.
// That is only possible for rows brought in by an import (the writers refuse such ids), and
// nextWalletId() makes sure no wallet created later takes such an id and inherits a reversal that
// was never applied.
//
// Each move is a single `UPDATE wallets SET balance = balance + ?` statement.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

// A refused wallet; what() is the text the user sees.
class WalletRefused : public std::runtime_error
{
public:
    explicit WalletRefused(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct WalletEffect
{
    // No wallet: the row moves no money.
    std::optional<qint64> walletId;
    // True: the amount goes into the wallet (income, "received", a sale's payment); false: out of it.
    bool into = false;
    double amount = 0.0;
};

namespace WalletEffects {

// The text of WalletRefused for an id that names no active wallet.
QString refusalText();

// Refuses (WalletRefused) an id that names no active wallet.
void requireActiveWallet(qint64 walletId);

// Applies the effect of a row being written; refuses a wallet that is not active.
void apply(const WalletEffect &effect);
// Takes an applied effect back; a wallet id naming no row moves nothing.
void reverse(const WalletEffect &effect);
// Gives a reversed effect back (trash restore); a wallet id naming no row moves nothing.
void reapply(const WalletEffect &effect);

// The id the next new wallet gets: above every wallet id ever used and every wallet id that a stored
// entry, ledger entry, document or return names.
qint64 nextWalletId();

} // namespace WalletEffects
