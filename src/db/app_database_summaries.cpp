/*
 * Computes totals over active purchases, sales and products, each result coming from a single
 * aggregate query.
 */
#include "db/app_database.h"
#include "db/query_helpers.h"

// ?1 is bound once and read by both subqueries; the two one-row subqueries are cross-joined into a
// single row.
PurchaseSalesSummary AppDatabase::getPurchaseSalesSummary()
{
    // One statement, one pass over each table; TOTAL() is 0.0 over no rows.
    SQLite::Statement statement = boundStatement(
        connection(),
        QStringLiteral(
            "SELECT p.total, p.due, s.total, s.due, p.vat, s.vat FROM"
            " (SELECT TOTAL(total_amount) AS total, TOTAL(due_amount) AS due, TOTAL(vat_amount) AS vat"
            " FROM purchases WHERE status = ?1) AS p,"
            " (SELECT TOTAL(total_amount) AS total, TOTAL(due_amount) AS due, TOTAL(vat_amount) AS vat"
            " FROM sales WHERE status = ?1) AS s"),
        kStatusActive);
    // An aggregate without GROUP BY always yields one row, so the step's result needs no check.
    statement.executeStep();
    return {.totalPurchases = statement.getColumn(0).getDouble(),
            .purchaseDue = statement.getColumn(1).getDouble(),
            .totalSales = statement.getColumn(2).getDouble(),
            .salesDue = statement.getColumn(3).getDouble(),
            .purchaseVat = statement.getColumn(4).getDouble(),
            .salesVat = statement.getColumn(5).getDouble()};
}

StockSummary AppDatabase::getStockSummary()
{
    // Adds current_stock of every active product into one number, whatever unit each product
    // counts in.
    return {.totalStock = selectDouble(
                connection(), QStringLiteral("SELECT TOTAL(current_stock) FROM products WHERE status = ?"),
                kStatusActive)};
}
