#pragma once

// A long book with every book's controller registered and following the change hub, for tests of
// how the books follow writes and reloads: lists long enough (over 4,096 rows) that a reload patches
// them rather than putting a new list in their place.

#include "app/initial_bindings.h"
#include "backup/backup_fixture.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "ledger/ledger_controller.h"
#include "trade/purchase_sales_controller.h"

#include <QList>
#include <QStringList>
#include <SQLiteCpp/Statement.h>
#include <string>

// The first row at which two lists part (rows compared whole, named by the id `idOf` reads), in a
// line: empty when they are equal.
template <class Row, class Id> std::string apart(const QList<Row> &shown, const QList<Row> &read, Id idOf)
{
    qsizetype at = 0;
    while (at < shown.size() && at < read.size() && shown.at(at) == read.at(at))
        ++at;
    if (at == shown.size() && at == read.size())
        return {};
    const auto idAt = [&](const QList<Row> &rows) {
        return at < rows.size() ? std::to_string(idOf(rows.at(at))) : std::string("none");
    };
    return "shown " + std::to_string(shown.size()) + " rows, read " + std::to_string(read.size()) +
           "; first apart at " + std::to_string(at) + ": shown id " + idAt(shown) + ", read id " + idAt(read);
}

inline const auto rowId = [](const auto &row) { return row.id; };

// Every list and figure the shop shows.
struct ShopShown
{
    QList<Party> customers, suppliers;
    QList<Product> products, lowStock;
    QList<Sale> sales;
    QList<Purchase> purchases;
    QList<ProductReturn> saleReturns, purchaseReturns;
    std::optional<StockSummary> stock;
    std::optional<PurchaseSalesSummary> sums;
    std::optional<TodayStatistics> today;
    std::optional<MonthStatistics> month;
    double profit = 0.0;
    double loss = 0.0;

    ShopShown() = default;
    explicit ShopShown(const PurchaseSalesController &shop)
        : customers(shop.customers()), suppliers(shop.suppliers()), products(shop.products()),
          lowStock(shop.lowStockProducts()), sales(shop.sales()), purchases(shop.purchases()),
          saleReturns(shop.saleReturns()), purchaseReturns(shop.purchaseReturns()),
          stock(shop.stockSummary()), sums(shop.purchaseSalesSummary()), today(shop.todayStatistics()),
          month(shop.monthStatistics()), profit(shop.totalProfit()), loss(shop.totalLoss())
    {
    }
    bool operator==(const ShopShown &) const = default;
};

class LongBookTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // The reload tables of the application follow the hub's resets.
        StateHolderBinder::bindReloads();
        wallets = registry().put<WalletController>(true);
        book = registry().put<TransactionController>([this] { return new TransactionController(*wallets); });
        ledger = registry().put<LedgerController>();
        trade = registry().put<PurchaseSalesController>();
    }

    // `count` copies of the first row of `table`, three to a second, an hour apart, before it.
    void copyFirstRow(const char *table, const char *dateColumn, int count)
    {
        QStringList columns;
        QStringList values;
        SQLite::Statement info(db().connection(), std::string("PRAGMA table_info(") + table + ")");
        while (info.executeStep()) {
            const QString column = QString::fromStdString(info.getColumn(1).getString());
            if (column == QLatin1String("id"))
                continue;
            columns << QLatin1Char('"') + column + QLatin1Char('"');
            values << (column == QLatin1String(dateColumn)
                           ? QStringLiteral("t.\"%1\" - (n.i / 3) * 3600 - 3600")
                           : QStringLiteral("t.\"%1\""))
                          .arg(column);
        }
        db().connection().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i + 1 < %1) INSERT INTO %2 (%3) SELECT %4 FROM %2 AS t, n "
                           "WHERE t.id = (SELECT MIN(id) FROM %2)")
                .arg(count)
                .arg(QLatin1String(table), columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
                .toStdString());
    }

    // The test book with 5,000 more entries and sales (and `purchases` more purchases), loaded into
    // the books.
    void writeLongBook(int purchases = 0)
    {
        writeBook();
        db().transaction([&] {
            copyFirstRow("transactions", "date", 5000);
            copyFirstRow("sales", "sale_date", 5000);
            if (purchases > 0)
                copyFirstRow("purchases", "purchase_date", purchases);
        });
        book->loadTransactions();
        trade->loadAllData();
        ledger->loadAllPersons();
    }

    // A bulk rewrite, announced as the trash's is.
    void rewrite(const QString &statement)
    {
        db().transaction([&] {
            db().connection().exec(statement.toStdString());
            db().announceReset(ResetReason::RestoreAllFromTrash);
        });
    }

    WalletController *wallets = nullptr;
    TransactionController *book = nullptr;
    LedgerController *ledger = nullptr;
    PurchaseSalesController *trade = nullptr;
};
