#pragma once

// The one-statement balance and stock changes, refused when their result would not be a finite
// number: an infinite balance can never be undone by deleting entries, and every later transfer
// out of it would create money.

#include <QString>
#include <stdexcept>

namespace SQLite {
class Database;
}

class NonFiniteResultException : public std::runtime_error
{
public:
    explicit NonFiniteResultException(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Adds delta to wallets.balance of the wallet, in one statement. A missing wallet is left alone;
// an existing one whose balance would stop being finite is left as it was and
// NonFiniteResultException is thrown.
void addToWalletBalance(SQLite::Database &db, qint64 walletId, double delta);
// The same for products.current_stock.
void addToProductStock(SQLite::Database &db, qint64 productId, double delta);
