/*
 * Keeps product returns and their items, and ties them to product stock and wallets. Each item
 * added moves stock in the direction of its return type, in one transaction with the insert;
 * moving a return to the trash walks its items and refund the other way, once, in one transaction
 * with the status change. The remaining queries sum what active returns took back from one
 * original sale or purchase, per product or per product and unit price.
 */
#include "db/app_database.h"
#include "db/companions.h"
#include "db/query_errors.h"
#include "db/query_helpers.h"

namespace {

const QString kSaleReturn = QStringLiteral("sale_return");
const QString kPurchaseReturn = QStringLiteral("purchase_return");

// A sale return brings goods back into stock, a purchase return sends them out; other types move
// nothing. Answers 0 for those.
double stockDirection(const QString &returnType)
{
    if (returnType == kSaleReturn)
        return 1.0;
    if (returnType == kPurchaseReturn)
        return -1.0;
    return 0.0;
}

QString returnTypeOfDocument(const QString &documentKind)
{
    // Any kind other than "sale" maps to purchase_return, so an unknown kind reads purchase
    // returns.
    return documentKind == QLatin1String("sale") ? kSaleReturn : kPurchaseReturn;
}

} // namespace

QList<ProductReturn> AppDatabase::getAllProductReturns(const QString &returnType)
{
    return selectRecords<ProductReturn>(
        connection(),
        QStringLiteral("SELECT * FROM product_returns WHERE status = ?"
                       " AND return_type = ? ORDER BY return_date DESC, id DESC"),
        kStatusActive, returnType);
}

QList<ProductReturn> AppDatabase::getSaleReturns()
{
    return getAllProductReturns(kSaleReturn);
}

QList<ProductReturn> AppDatabase::getPurchaseReturns()
{
    return getAllProductReturns(kPurchaseReturn);
}

std::optional<ProductReturn> AppDatabase::getProductReturnById(qint64 id)
{
    return selectRecord<ProductReturn>(connection(),
                                       QStringLiteral("SELECT * FROM product_returns WHERE id = ?"), id);
}

qint64 AppDatabase::addProductReturn(const ProductReturnsCompanion &productReturn)
{
    return write([&] { return insertInto(connection(), productReturn); });
}

QList<ProductReturnItem> AppDatabase::getProductReturnItems(qint64 returnId)
{
    return selectRecords<ProductReturnItem>(
        connection(),
        QStringLiteral("SELECT * FROM product_return_items WHERE return_id = ? ORDER BY created_at, id"),
        returnId);
}

qint64 AppDatabase::addProductReturnItem(const ProductReturnItemsCompanion &item, const QString &returnType)
{
    // A sale return item of 2 units adds 2 to its product's stock and a purchase return item
    // removes 2; the insert and the stock change happen together or not at all.
    return transaction([&] {
        const qint64 id = insertInto(connection(), item);
        const double direction = stockDirection(returnType);
        // value() needs productId and quantity present; for a type with direction 0 the item is
        // stored without touching stock.
        if (direction != 0.0)
            updateProductStock(item.productId.value(), direction > 0, item.quantity.value());
        return id;
    });
}

int AppDatabase::softDeleteProductReturn(qint64 id)
{
    return transaction([&] {
        const std::optional<ProductReturn> productReturn = getProductReturnById(id);
        // A return already in the trash has had its stock and refund reversed once.
        if (!productReturn || productReturn->status != kStatusActive)
            return 0;
        // Items are undone with the sign flipped: for a sale return of 4 units direction is 1, so
        // add is false and stock falls by 4; a purchase return gives its stock back.
        const double direction = stockDirection(productReturn->returnType);
        if (direction != 0.0) {
            for (const ProductReturnItem &item : getProductReturnItems(id))
                updateProductStock(item.productId, direction < 0, item.quantity);
            // The refund goes the other way too: a sale return adds its refund back to the wallet,
            // a purchase return takes it out. A return type with direction 0 reverses no refund
            // either.
            if (productReturn->walletId && productReturn->refundAmount > 0)
                updateWalletBalance(*productReturn->walletId, direction > 0, productReturn->refundAmount);
        }
        return execBound(connection(), QStringLiteral("UPDATE product_returns SET status = ? WHERE id = ?"),
                         kStatusDeleted, id);
    });
}

QList<ProductReturn> AppDatabase::getReturnsByTransaction(const QString &documentKind, qint64 documentId)
{
    // The kind picks the return type, so a sale and a purchase that share an id never see each
    // other's returns.
    return selectRecords<ProductReturn>(
        connection(),
        QStringLiteral("SELECT * FROM product_returns WHERE return_type = ?"
                       " AND original_transaction_id = ? AND status = ? ORDER BY id"),
        returnTypeOfDocument(documentKind), documentId, kStatusActive);
}

double AppDatabase::getTotalReturnedQuantity(qint64 productId, const QString &documentKind, qint64 documentId)
{
    // TOTAL() answers 0.0 when nothing was returned; returns in the trash do not count.
    return selectDouble(
        connection(),
        QStringLiteral("SELECT TOTAL(product_return_items.quantity) FROM product_return_items"
                       " JOIN product_returns ON product_returns.id = product_return_items.return_id"
                       " WHERE product_returns.return_type = ?"
                       " AND product_returns.original_transaction_id = ?"
                       " AND product_returns.status = ? AND product_return_items.product_id = ?"),
        returnTypeOfDocument(documentKind), documentId, kStatusActive, productId);
}

QList<ReturnedQuantity> AppDatabase::getReturnedQuantitiesByLine(const QString &documentKind,
                                                                 qint64 documentId)
{
    // One row per product and unit price: a product returned as 2 at 10.0 and 1 at 12.0 against
    // the same sale gives two rows, (id, 10.0, 2.0) and (id, 12.0, 1.0).
    SQLite::Statement query = boundStatement(
        connection(),
        QStringLiteral("SELECT product_return_items.product_id, product_return_items.unit_price,"
                       " TOTAL(product_return_items.quantity) FROM product_return_items"
                       " JOIN product_returns ON product_returns.id = product_return_items.return_id"
                       " WHERE product_returns.return_type = ?"
                       " AND product_returns.original_transaction_id = ? AND product_returns.status = ?"
                       " GROUP BY product_return_items.product_id, product_return_items.unit_price"
                       " ORDER BY product_return_items.product_id, product_return_items.unit_price"),
        returnTypeOfDocument(documentKind), documentId, kStatusActive);
    QList<ReturnedQuantity> returned;
    while (query.executeStep())
        returned.append(
            {query.getColumn(0).getInt64(), query.getColumn(1).getDouble(), query.getColumn(2).getDouble()});
    return returned;
}

ProductReturnWithDetails AppDatabase::getProductReturnWithDetails(qint64 id)
{
    const std::optional<ProductReturn> productReturn = getProductReturnById(id);
    // A missing return throws, while a missing party link just leaves the party empty;
    // getPartyById does not filter on status, so a party in the trash still shows.
    if (!productReturn)
        throw RecordNotFoundException(QStringLiteral("Return not found"));
    std::optional<Party> party =
        productReturn->partyId ? getPartyById(*productReturn->partyId) : std::nullopt;
    QList<ProductReturnItemWithProduct> items = itemsWithProducts<ProductReturnItemWithProduct>(
        connection(), QStringLiteral("product_return_items"), QStringLiteral("return_id"), id);
    return {std::move(party), std::move(items)};
}
