/*
 * Gives each book test an empty database in a temporary documents folder, with the wallet
 * controller registered first and the book controller built from it. The add helpers write rows
 * straight to the database, stamped with the fixture clock, without going through either
 * controller. reloadAll then pulls entries, categories and wallets into the book controller. The
 * database is reset both before and after each test, so no rows carry over from one test to the
 * next.
 */
#pragma once

#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "support/recording_ports.h"
#include "support/temp_documents.h"
#include "support/usual_controllers.h"

// A fresh database in a temporary documents folder, recording ports, and the two book controllers
// registered as the home screen registers them.
class BookTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        AppDatabase::resetForTesting();
        wallets = registry().put<WalletController>(true);
        // The factory dereferences wallets, so the wallet controller must be registered before
        // this line.
        book = registry().put<TransactionController>([this] { return new TransactionController(*wallets); });
    }
    void TearDown() override
    {
        PortsTest::TearDown();
        AppDatabase::resetForTesting();
    }

    qint64 addWalletRow(const QString &name, double balance, bool isDefault = false, qint64 order = 0)
    {
        WalletsCompanion row;
        row.name = name;
        row.balance = balance;
        row.isDefault = isDefault;
        row.order = order;
        // Stamped from the fixture's clock, not the wall clock.
        row.createdAt = Timestamp::fromDateTime(clock.now());
        return db.addWallet(row);
    }
    qint64 addCategoryRow(const QString &name, qint64 order = 0)
    {
        CategoriesCompanion row;
        row.name = name;
        row.order = order;
        row.createdAt = Timestamp::fromDateTime(clock.now());
        return db.addCategory(row);
    }
    qint64 addEntryRow(double amount, bool isIncome, const QDateTime &date,
                       std::optional<qint64> walletId = {}, std::optional<QString> title = {},
                       std::optional<qint64> categoryId = {})
    {
        TransactionsCompanion row;
        row.title = title;
        row.amount = amount;
        row.isIncome = isIncome;
        row.date = Timestamp::fromDateTime(date);
        row.categoryId = categoryId;
        row.walletId = walletId;
        return db.addTransaction(row);
    }
    // Dereferences the lookup, so the wallet must exist in the database.
    double balanceOf(qint64 walletId) { return db.getWalletById(walletId)->balance; }
    // The id of the newest entry on file.
    qint64 lastEntryId()
    {
        // Reads trashed rows too, and returns 0 when the book holds no entry at all.
        qint64 id = 0;
        for (const Transaction &t : db.getAllTransactionsWithoutFilter())
            id = std::max(id, t.id);
        return id;
    }
    void reloadAll()
    {
        book->loadTransactions();
        book->loadCategories();
        book->loadWallets();
    }

    TempDocumentsFolder documents;
    AppDatabase &db = AppDatabase::instance();
    WalletController *wallets = nullptr;
    TransactionController *book = nullptr;
};
