/*
 * Reads and writes sales and purchases with their line items and payments, keeping product stock,
 * paid and due amounts and wallet balances in step with each change. Single-row changes go through
 * write(), while changes that touch more than one table are wrapped in transaction(). Adding or
 * deleting items moves stock in opposite directions for sales and purchases. A soft delete undoes
 * a document's wallet payment and stock once and then marks it deleted. The detail getters combine
 * a document with its party and its items, and throw when the document is missing.
 */
#include "db/app_database.h"
#include "db/companions.h"
#include "db/query_errors.h"
#include "db/query_helpers.h"
#include "db/wallet_effects.h"

namespace {

// Only active rows, newest date first; id breaks ties between sales on the same date so the order
// stays stable.
const QString kAllSales =
    QStringLiteral("SELECT * FROM sales WHERE status = ? ORDER BY sale_date DESC, id DESC");
const QString kAllPurchases =
    QStringLiteral("SELECT * FROM purchases WHERE status = ? ORDER BY purchase_date DESC, id DESC");

} // namespace

QList<Sale> AppDatabase::getAllSales()
{
    return selectRecords<Sale>(connection(), kAllSales, kStatusActive);
}

QList<Purchase> AppDatabase::getAllPurchases()
{
    return selectRecords<Purchase>(connection(), kAllPurchases, kStatusActive);
}

// Passes each active sale to take as it is read, instead of returning a list like getAllSales.
void AppDatabase::readAllSales(const std::function<void(Sale &&)> &take)
{
    readRecords<Sale>(connection(), take, kAllSales, kStatusActive);
}

void AppDatabase::readAllPurchases(const std::function<void(Purchase &&)> &take)
{
    readRecords<Purchase>(connection(), take, kAllPurchases, kStatusActive);
}

// Not filtered by status, so deleted sales are returned too; softDeleteSale relies on this to see
// the status.
std::optional<Sale> AppDatabase::getSaleById(qint64 id)
{
    return selectRecord<Sale>(connection(), QStringLiteral("SELECT * FROM sales WHERE id = ?"), id);
}

std::optional<Purchase> AppDatabase::getPurchaseById(qint64 id)
{
    return selectRecord<Purchase>(connection(), QStringLiteral("SELECT * FROM purchases WHERE id = ?"), id);
}

namespace {

// One statement stepped once for each id.
QHash<qint64, QString> invoiceNumbersOf(SQLite::Database &db, const QString &sql, const QSet<qint64> &ids)
{
    // Ids with no matching row are left out of the map, so callers must not assume every requested
    // id has an entry.
    QHash<qint64, QString> numbers;
    // An empty set returns before any statement is prepared.
    if (ids.isEmpty())
        return numbers;
    numbers.reserve(ids.size());
    // Prepared once and reused for every id.
    RowCursor cursor(db, sql);
    for (const qint64 id : ids) {
        // The statement has to be reset after each step before it can be bound and stepped again;
        // without this the second id would not be looked up.
        sqlite3_reset(cursor.statement());
        cursor.bind(1, id);
        // The text is read with its byte count, so the conversion does not depend on a terminator.
        if (cursor.next())
            numbers.insert(id, QString::fromUtf8(
                                   reinterpret_cast<const char *>(sqlite3_column_text(cursor.statement(), 0)),
                                   sqlite3_column_bytes(cursor.statement(), 0)));
    }
    return numbers;
}

} // namespace

QHash<qint64, QString> AppDatabase::getSaleInvoiceNumbers(const QSet<qint64> &ids)
{
    return invoiceNumbersOf(connection(), QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"),
                            ids);
}

QHash<qint64, QString> AppDatabase::getPurchaseInvoiceNumbers(const QSet<qint64> &ids)
{
    return invoiceNumbersOf(connection(), QStringLiteral("SELECT invoice_number FROM purchases WHERE id = ?"),
                            ids);
}

qint64 AppDatabase::addSale(const SalesCompanion &sale)
{
    // Returns whatever insertInto returns for the new row.
    return write([&] { return insertInto(connection(), sale); });
}

qint64 AppDatabase::addPurchase(const PurchasesCompanion &purchase)
{
    return write([&] { return insertInto(connection(), purchase); });
}

bool AppDatabase::updateSale(const Sale &sale)
{
    return write([&] { return replaceRow(connection(), sale); });
}

bool AppDatabase::updatePurchase(const Purchase &purchase)
{
    return write([&] { return replaceRow(connection(), purchase); });
}

QList<SaleItem> AppDatabase::getSaleItems(qint64 saleId)
{
    return selectRecords<SaleItem>(
        connection(), QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY created_at, id"),
        saleId);
}

QList<PurchaseItem> AppDatabase::getPurchaseItems(qint64 purchaseId)
{
    return selectRecords<PurchaseItem>(
        connection(),
        QStringLiteral("SELECT * FROM purchase_items WHERE purchase_id = ? ORDER BY created_at, id"),
        purchaseId);
}

// Newest first, across every purchase of the product, unlike the per-document item lists, which
// are in creation order.
QList<PurchaseItem> AppDatabase::getPurchaseItemsByProductId(qint64 productId)
{
    return selectRecords<PurchaseItem>(
        connection(),
        QStringLiteral("SELECT * FROM purchase_items WHERE product_id = ? ORDER BY created_at DESC, id DESC"),
        productId);
}

qint64 AppDatabase::addSaleItem(const SaleItemsCompanion &item)
{
    // The insert and the stock change run in one transaction() call. The companion must have
    // productId and quantity set, since both are read with value(). A sale passes false to
    // updateProductStock and a purchase passes true.
    return transaction([&] {
        const qint64 id = insertInto(connection(), item);
        updateProductStock(item.productId.value(), false, item.quantity.value());
        return id;
    });
}

qint64 AppDatabase::addPurchaseItem(const PurchaseItemsCompanion &item)
{
    return transaction([&] {
        const qint64 id = insertInto(connection(), item);
        updateProductStock(item.productId.value(), true, item.quantity.value());
        return id;
    });
}

void AppDatabase::deleteSaleItems(qint64 saleId)
{
    transaction([&] {
        // Stock is restored from the items before they are deleted; after the DELETE this query
        // would find nothing to restore. Each item passes the flag opposite to the one used when
        // it was added.
        for (const SaleItem &item : getSaleItems(saleId))
            updateProductStock(item.productId, true, item.quantity);
        execBound(connection(), QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), saleId);
    });
}

void AppDatabase::deletePurchaseItems(qint64 purchaseId)
{
    transaction([&] {
        for (const PurchaseItem &item : getPurchaseItems(purchaseId))
            updateProductStock(item.productId, false, item.quantity);
        execBound(connection(), QStringLiteral("DELETE FROM purchase_items WHERE purchase_id = ?"),
                  purchaseId);
    });
}

// For type "purchase" or "sale", the matching document's paid amount rises by the payment and its
// due amount falls, clamped at zero. Any other type is only inserted.
qint64 AppDatabase::addPaymentHistory(const PaymentHistoryCompanion &payment)
{
    return transaction([&] {
        const qint64 id = insertInto(connection(), payment);
        const QString type = payment.transactionType.value();
        // %1 only ever receives one of these two literals, never the caller's string.
        const char *table = type == QLatin1String("purchase") ? "purchases"
                            : type == QLatin1String("sale")   ? "sales"
                                                              : nullptr;
        if (table) {
            const double amount = payment.amount.value();
            // Example: due 30, paid 20, payment 50 gives paid 70 and due MAX(0, -20) = 0.
            execBound(connection(),
                      QStringLiteral("UPDATE %1 SET paid_amount = paid_amount + ?,"
                                     " due_amount = MAX(0.0, due_amount - ?) WHERE id = ?")
                          .arg(QLatin1String(table)),
                      amount, amount, payment.transactionId.value());
        }
        return id;
    });
}

// Inserts the payment but leaves the document's paid and due amounts as they are.
qint64 AppDatabase::addPaymentHistoryWithoutUpdate(const PaymentHistoryCompanion &payment)
{
    return write([&] { return insertInto(connection(), payment); });
}

void AppDatabase::updateSaleLinkedIds(qint64 saleId, std::optional<qint64> transactionId,
                                      std::optional<qint64> ledgerTransactionId)
{
    // The companion sets only the two linked fields, matched by the sale's id.
    write([&] {
        updateWhere(connection(),
                    SalesCompanion{.linkedTransactionId = transactionId,
                                   .linkedLedgerTransactionId = ledgerTransactionId},
                    QStringLiteral("id = ?"), saleId);
    });
}

void AppDatabase::updatePurchaseLinkedIds(qint64 purchaseId, std::optional<qint64> transactionId,
                                          std::optional<qint64> ledgerTransactionId)
{
    write([&] {
        updateWhere(connection(),
                    PurchasesCompanion{.linkedTransactionId = transactionId,
                                       .linkedLedgerTransactionId = ledgerTransactionId},
                    QStringLiteral("id = ?"), purchaseId);
    });
}

void AppDatabase::deleteLinkedTransaction(std::optional<qint64> transactionId)
{
    // The document owns the wallet effect of its paid amount and moves the wallet itself; the entry
    // is only its mirror in the book, so removing it must not move the wallet a second time.
    if (transactionId)
        permanentlyDeleteTransaction(*transactionId);
}

void AppDatabase::deleteLinkedLedgerTransaction(std::optional<qint64> ledgerTransactionId)
{
    if (!ledgerTransactionId)
        return;
    // The entry is read before deletion because its wallet, type and amount are needed to undo its
    // wallet effect. A missing entry leaves everything unchanged.
    transaction([&] {
        const std::optional<LedgerTransaction> entry = getLedgerTransactionById(*ledgerTransactionId);
        if (!entry)
            return;
        // Only type "received" counts as incoming for the reversal; any other type is treated as
        // outgoing.
        WalletEffects::reverse({entry->walletId, entry->type == QLatin1String("received"), entry->amount});
        permanentlyDeleteLedgerTransaction(*ledgerTransactionId);
    });
}

int AppDatabase::softDeleteSale(qint64 id)
{
    // Returns execBound's result for the status update, or 0 when the sale is missing or not
    // active.
    return transaction([&] {
        const std::optional<Sale> sale = getSaleById(id);
        // A sale already in the trash has had its effects reversed once.
        if (!sale || sale->status != kStatusActive)
            return 0;
        // A sale's payment went into the wallet, so passing false subtracts it back out. Nothing
        // is done when there is no wallet or the paid amount is zero or less.
        if (sale->walletId && sale->paidAmount > 0)
            updateWalletBalance(*sale->walletId, false, sale->paidAmount);
        // Sold quantities go back into stock.
        for (const SaleItem &item : getSaleItems(id))
            updateProductStock(item.productId, true, item.quantity);
        return execBound(connection(), QStringLiteral("UPDATE sales SET status = ? WHERE id = ?"),
                         kStatusDeleted, id);
    });
}

int AppDatabase::softDeletePurchase(qint64 id)
{
    return transaction([&] {
        const std::optional<Purchase> purchase = getPurchaseById(id);
        if (!purchase || purchase->status != kStatusActive)
            return 0;
        // A purchase's payment left the wallet, so passing true adds it back.
        if (purchase->walletId && purchase->paidAmount > 0)
            updateWalletBalance(*purchase->walletId, true, purchase->paidAmount);
        // Purchased quantities are taken out of stock again.
        for (const PurchaseItem &item : getPurchaseItems(id))
            updateProductStock(item.productId, false, item.quantity);
        return execBound(connection(), QStringLiteral("UPDATE purchases SET status = ? WHERE id = ?"),
                         kStatusDeleted, id);
    });
}

SaleWithDetails AppDatabase::getSaleWithDetails(qint64 id)
{
    std::optional<Sale> sale = getSaleById(id);
    // Throws RecordNotFoundException instead of returning an empty value.
    if (!sale)
        throw RecordNotFoundException(QStringLiteral("Sale not found"));
    // The customer is looked up only when the sale has a customerId; otherwise the result carries
    // no party.
    std::optional<Party> customer = sale->customerId ? getPartyById(*sale->customerId) : std::nullopt;
    QList<SaleItemWithProduct> items = itemsWithProducts<SaleItemWithProduct>(
        connection(), QStringLiteral("sale_items"), QStringLiteral("sale_id"), id);
    return {std::move(*sale), std::move(customer), std::move(items)};
}

PurchaseWithDetails AppDatabase::getPurchaseWithDetails(qint64 id)
{
    std::optional<Purchase> purchase = getPurchaseById(id);
    if (!purchase)
        throw RecordNotFoundException(QStringLiteral("Purchase not found"));
    std::optional<Party> supplier = purchase->supplierId ? getPartyById(*purchase->supplierId) : std::nullopt;
    QList<PurchaseItemWithProduct> items = itemsWithProducts<PurchaseItemWithProduct>(
        connection(), QStringLiteral("purchase_items"), QStringLiteral("purchase_id"), id);
    return {std::move(*purchase), std::move(supplier), std::move(items)};
}
