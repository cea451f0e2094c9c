/*
 * Posts sales, purchases and their returns to the database: each creation, edit or deletion runs
 * inside one database transaction that checks the input, writes the document and its lines, moves
 * the paid amount through the wallet-effect helper and writes the mirror entries in the
 * transactions and ledger books. Sales and purchases share one path keyed by DocumentKind, both
 * read into a StoredDocument. An edit first undoes the stored money effects with unpostMoney, then
 * rewrites the row and replaces its lines, then posts again with postMoney. Checks come in two
 * layers: checkDocument throws a plain TradeError, while checkPosting names the form part, and the
 * line, it refuses through PostingRefused.
 */
#include "trade/trade_writer.h"

#include "core/input_limits.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "db/entry_owners.h"
#include "db/query_helpers.h"
#include "db/wallet_effects.h"
#include "trade/document_totals.h"
#include "trade/return_limits.h"

#include <QDebug>
#include <QHash>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The stored return_type values; deleteReturn compares with kSaleReturn to tell which side a
// stored return belongs to.
const QString kSaleReturn = QStringLiteral("sale_return");
const QString kPurchaseReturn = QStringLiteral("purchase_return");

AppDatabase &db()
{
    return AppDatabase::instance();
}

// Creation times come from the clock port, not from the document's own date, so createdAt records
// when the posting ran.
Timestamp postingTime()
{
    return Timestamp::fromDateTime(Ports::clock().now());
}

// ---- the one place where trade postings move money and goods -------------------------------------

// Every wallet effect of a posting goes through the books' one wallet-effect helper: a payment into a
// wallet that is not active is refused, and taking a payment back never touches a missing wallet. A
// posting without money names its wallet only for the record, so nothing is checked or moved.
void applyPayment(const std::optional<qint64> &walletId, bool into, double amount)
{
    if (amount > 0)
        WalletEffects::apply({.walletId = walletId, .into = into, .amount = amount});
}

// The same positive-amount guard as applyPayment, so a document that paid nothing reverses
// nothing.
void reversePayment(const std::optional<qint64> &walletId, bool into, double amount)
{
    if (amount > 0)
        WalletEffects::reverse({.walletId = walletId, .into = into, .amount = amount});
}

// Gives back a payment that an edit took out and keeps as it was stored: the wallet got it while
// active, so a wallet moved to the trash since does not refuse it.
void restorePayment(const std::optional<qint64> &walletId, bool into, double amount)
{
    // postMoney uses this instead of applyPayment when an edit keeps the stored wallet and paid
    // amount, right after unpostMoney reversed that same amount.
    if (amount > 0)
        WalletEffects::reapply({.walletId = walletId, .into = into, .amount = amount});
}

// Whether a sale-side (sale, sale return) movement brings goods in: a sale sends goods out and money
// in; a purchase the other way round.
bool documentAddsToWallet(DocumentKind kind)
{
    // Only a sale pays into its wallet and a purchase pays out of it; createReturn passes the
    // negation so that refunds flow the other way.
    return kind == DocumentKind::Sale;
}

// ---- the two document kinds as one -------------------------------------------------------------------

// The stored columns a posting needs of a sale or a purchase.
struct StoredDocument
{
    qint64 id = 0;
    QString invoiceNumber;
    // Compared with kStatusActive by every posting: a document in the trash is treated as missing.
    QString status;
    std::optional<qint64> walletId;
    // The amount its posting moved; unpostMoney reverses exactly this with walletId.
    double paidAmount = 0.0;
    // The mirror entries its links name that are its own; a link may name someone else's row.
    DocumentMirrors mirrors;
};

// The owner kind EntryOwners takes to find which mirror entries belong to the document.
OwningDocument::Kind ownerKind(DocumentKind kind)
{
    return kind == DocumentKind::Sale ? OwningDocument::Kind::Sale : OwningDocument::Kind::Purchase;
}

// Reads the sale or purchase row with this id and its own mirror entries; empty only when no row
// has that id, whatever its status.
std::optional<StoredDocument> readDocument(DocumentKind kind, qint64 id)
{
    if (kind == DocumentKind::Sale) {
        const auto sale = db().getSaleById(id);
        if (!sale)
            return std::nullopt;
        return StoredDocument{sale->id,         sale->invoiceNumber,
                              sale->status,     sale->walletId,
                              sale->paidAmount, EntryOwners::mirrorsOf(db(), ownerKind(kind), id)};
    }
    const auto purchase = db().getPurchaseById(id);
    if (!purchase)
        return std::nullopt;
    return StoredDocument{purchase->id,         purchase->invoiceNumber,
                          purchase->status,     purchase->walletId,
                          purchase->paidAmount, EntryOwners::mirrorsOf(db(), ownerKind(kind), id)};
}

QString documentName(DocumentKind kind)
{
    return kind == DocumentKind::Sale ? QStringLiteral("Sale") : QStringLiteral("Purchase");
}

// Thrown both for a missing id and for a document that is not active, so either reads the same,
// e.g. "Sale not found".
TradeNotFound notFound(DocumentKind kind)
{
    return TradeNotFound(documentName(kind) + QStringLiteral(" not found"));
}

// Writes each line in input order, all with the same createdAt; the stored total is
// DocumentTotals::lineWorth, the same worth checkPosting bounds.
void insertLines(DocumentKind kind, qint64 documentId, const QList<TradeLineData> &items, Timestamp createdAt)
{
    for (const TradeLineData &line : items) {
        if (kind == DocumentKind::Sale)
            db().addSaleItem(
                SaleItemsCompanion{.saleId = documentId,
                                   .productId = line.productId,
                                   .quantity = line.quantity,
                                   .unitPrice = line.unitPrice,
                                   .totalPrice = DocumentTotals::lineWorth(line.quantity, line.unitPrice),
                                   .createdAt = createdAt});
        else
            db().addPurchaseItem(
                PurchaseItemsCompanion{.purchaseId = documentId,
                                       .productId = line.productId,
                                       .quantity = line.quantity,
                                       .unitPrice = line.unitPrice,
                                       .totalPrice = DocumentTotals::lineWorth(line.quantity, line.unitPrice),
                                       .createdAt = createdAt});
    }
}

// Pays the document into (sale) or out of (purchase) its wallet and mirrors it into the book and the
// ledger; answers the ids of the two mirror entries. The payment-history row is written only at
// creation: an edit changes no payment history.
struct Mirrors
{
    std::optional<qint64> transactionId;
    std::optional<qint64> ledgerTransactionId;
};

// writePaymentHistory is true only at creation, and both callers pass !sale as logIds, so only
// purchases log the new ids. The wallet moves first; a transactions entry follows only for a
// positive paid amount and a ledger entry only for a positive due with a ledger person, and the
// row's links are then set to whatever ids were made.
Mirrors postMoney(DocumentKind kind, qint64 documentId, const DocumentInput &input,
                  const DocumentAmounts &amounts, bool writePaymentHistory, bool logIds,
                  bool paymentAsStored = false)
{
    const bool sale = kind == DocumentKind::Sale;
    // The mirrors carry the document's own date rather than the posting time, so the books show
    // them on the day of the sale or purchase.
    const Timestamp date = Timestamp::fromDateTime(input.date);
    Mirrors mirrors;
    if (paymentAsStored)
        restorePayment(input.walletId, documentAddsToWallet(kind), input.paidAmount);
    else
        applyPayment(input.walletId, documentAddsToWallet(kind), input.paidAmount);
    if (input.paidAmount > 0) {
        if (writePaymentHistory)
            db().addPaymentHistoryWithoutUpdate(
                PaymentHistoryCompanion{.transactionType = TradeWriter::kindText(kind),
                                        .transactionId = documentId,
                                        .amount = input.paidAmount,
                                        .paymentMethod = input.paymentMethod,
                                        .paymentDate = date,
                                        .notes = std::optional<QString>(),
                                        .createdAt = postingTime()});
        // The title is the kind plus the invoice number; a sale is booked as income and a purchase
        // as an expense.
        TransactionsCompanion entry{
            .title = std::optional<QString>((sale ? QStringLiteral("Sale: ") : QStringLiteral("Purchase: ")) +
                                            input.invoiceNumber),
            .amount = input.paidAmount,
            .isIncome = sale,
            .date = date,
            .status = kStatusActive};
        // The wallet column is set only when a wallet is named.
        if (input.walletId)
            entry.walletId = input.walletId;
        mirrors.transactionId = db().addTransactionAndGetId(entry);
        if (logIds)
            qInfo().noquote() << (writePaymentHistory ? "Linked Transaction created with ID:"
                                                      : "New linked transaction created:")
                              << *mirrors.transactionId;
    }
    // A sale books its due as "given" and a purchase as "received" against the ledger person; a
    // due of 0, which DocumentAmounts gives whenever the paid amount covers the total, writes no
    // ledger entry.
    if (amounts.due > 0 && input.ledgerPersonId) {
        mirrors.ledgerTransactionId = db().addLedgerTransactionAndGetId(LedgerTransactionsCompanion{
            .personId = *input.ledgerPersonId,
            .amount = amounts.due,
            .type = sale ? QStringLiteral("given") : QStringLiteral("received"),
            .description = std::optional<QString>(
                (sale ? QStringLiteral("Sale Due: ") : QStringLiteral("Purchase Due: ")) +
                input.invoiceNumber),
            .date = date,
            .createdAt = postingTime()});
        if (logIds)
            qInfo().noquote() << (writePaymentHistory ? "Linked Ledger Transaction created with ID:"
                                                      : "New linked ledger transaction created:")
                              << *mirrors.ledgerTransactionId;
    }
    // Runs even when neither entry was written, passing the ids this posting made, either of which
    // may be empty.
    if (sale)
        db().updateSaleLinkedIds(documentId, mirrors.transactionId, mirrors.ledgerTransactionId);
    else
        db().updatePurchaseLinkedIds(documentId, mirrors.transactionId, mirrors.ledgerTransactionId);
    return mirrors;
}

// Removes the document's mirror entries and takes its paid amount back out of (sale) or into
// (purchase) its wallet: what its posting did to money, undone once.
void unpostMoney(DocumentKind kind, const StoredDocument &stored)
{
    // Only the entries mirrorsOf found to be the document's own are named here, so a link that
    // names someone else's row does not take that row with it.
    db().deleteLinkedTransaction(stored.mirrors.entryId);
    db().deleteLinkedLedgerTransaction(stored.mirrors.ledgerEntryId);
    reversePayment(stored.walletId, documentAddsToWallet(kind), stored.paidAmount);
}

QString returnTypeOf(DocumentKind kind)
{
    // The return_type string a return against this kind of document is stored and looked up under.
    return kind == DocumentKind::Sale ? kSaleReturn : kPurchaseReturn;
}

// Quantity per product over the document's lines, in line order.
QHash<qint64, double> quantitiesByProduct(DocumentKind kind, qint64 documentId)
{
    // Lines of the same product add up, e.g. two lines of 3 and 2 of one product give 5.
    QHash<qint64, double> quantities;
    if (kind == DocumentKind::Sale) {
        for (const SaleItem &item : db().getSaleItems(documentId))
            quantities[item.productId] += item.quantity;
    } else {
        for (const PurchaseItem &item : db().getPurchaseItems(documentId))
            quantities[item.productId] += item.quantity;
    }
    return quantities;
}

QHash<qint64, double> quantitiesByProduct(const QList<TradeLineData> &items)
{
    QHash<qint64, double> quantities;
    for (const TradeLineData &line : items)
        quantities[line.productId] += line.quantity;
    return quantities;
}

QString productName(qint64 productId)
{
    const auto product = db().getProductById(productId);
    // A product id without a row still gets a name, e.g. "product 7", so the refusal message can
    // name it.
    return product ? product->name : QStringLiteral("product %1").arg(productId);
}

QString quantityText(double quantity)
{
    // Up to 15 significant digits with no trailing zeros, e.g. 2.5 as "2.5" and 3 as "3".
    return QString::number(quantity, 'g', 15);
}

bool withinBound(double value)
{
    return InputLimits::acceptsNumber(value);
}

void checkAmount(double value, const QString &what)
{
    // Zero passes for an amount; a line's quantity, by contrast, must be above zero.
    if (!withinBound(value) || value < 0)
        throw TradeError(QStringLiteral("Enter a valid %1").arg(what));
}

// Adds the lines in input order, so a subtotal here is the one DocumentAmounts::of gives for the
// same items.
DocumentTotals linesOf(const QList<TradeLineData> &items)
{
    DocumentTotals totals;
    for (const TradeLineData &line : items)
        totals.addLine(line.quantity, line.unitPrice);
    return totals;
}

void checkLines(const QList<TradeLineData> &items)
{
    // An empty list and a line with a bad quantity get the same message.
    if (items.isEmpty())
        throw TradeError(QStringLiteral("Please add at least one item with valid quantity"));
    for (const TradeLineData &line : items) {
        if (!withinBound(line.quantity) || line.quantity <= 0)
            throw TradeError(QStringLiteral("Please add at least one item with valid quantity"));
        checkAmount(line.unitPrice, QStringLiteral("price"));
    }
}

// A return takes no more than its document still holds of each product and of each line, a
// purchase return no more than the stock on hand, and its refund no more than was paid for its goods.
void checkReturnable(DocumentKind kind, const ReturnInput &input)
{
    const ReturnLimits limits = ReturnLimits::read(db(), kind, input.documentId);
    const QHash<qint64, double> asked = quantitiesByProduct(input.items);
    for (auto it = asked.begin(); it != asked.end(); ++it) {
        const qint64 productId = it.key();
        const std::optional<double> stock = limits.stock(productId);
        // The stock limit applies only when the stock is known and lower than what the document
        // holds of the product. E.g. the document holds 10, stock is 4 and 6 are asked: refused
        // with "Only 4"; with stock 12 the check below decides instead. A negative stock is shown
        // as 0.
        if (stock && it.value() > *stock && *stock < limits.documentProduct(productId))
            throw TradeError(QStringLiteral("Only %1 of %2 is in stock to send back")
                                 .arg(quantityText(std::max(*stock, 0.0)), productName(productId)));
        // Then the total asked of the product against what the document still holds of it.
        if (it.value() > limits.product(productId))
            throw TradeError(QStringLiteral("Only %1 of %2 can be returned")
                                 .arg(quantityText(limits.product(productId)), productName(productId)));
    }
    // Lines are grouped by product and unit price, so two lines of one product at different prices
    // are checked against different limits; std::map keeps the pairs sorted, so the first refused
    // pair is the same on every run.
    std::map<std::pair<qint64, double>, double> perLine;
    for (const TradeLineData &line : input.items)
        perLine[{line.productId, line.unitPrice}] += line.quantity;
    for (const auto &[key, quantity] : perLine) {
        const auto &[productId, unitPrice] = key;
        if (quantity > limits.line(productId, unitPrice))
            throw TradeError(QStringLiteral("Only %1 of %2 at %3 each can be returned")
                                 .arg(quantityText(limits.line(productId, unitPrice)), productName(productId),
                                      quantityText(unitPrice)));
    }
    // The refund is checked against the items' subtotal and their total quantity, both summed in
    // input order.
    double quantity = 0.0;
    for (const TradeLineData &line : input.items)
        quantity += line.quantity;
    if (const std::optional<QString> problem =
            limits.refundProblem(input.refundAmount, linesOf(input.items).subtotal(), quantity))
        throw TradeError(*problem);
}

using Part = PostingRefusal::Part;

// A line of -1 means the refusal names no line.
[[noreturn]] void refuse(Part part, const QString &message, int line = -1)
{
    throw PostingRefused({.part = part, .line = line, .message = message});
}

void checkPart(double value, Part part, const QString &what)
{
    if (!withinBound(value) || value < 0)
        refuse(part, QStringLiteral("Enter a valid %1").arg(what));
}

// An edit that keeps the stored wallet and paid amount moves no money on balance.
bool paymentAsStored(const StoredDocument &stored, const DocumentInput &input)
{
    // Compared exactly: any change of wallet or amount, however small, counts as moving money and
    // brings back the wallet checks.
    return input.walletId == stored.walletId && input.paidAmount == stored.paidAmount;
}

// The first input line holding the product, or -1 when the edit dropped the product.
int firstLineOf(const QList<TradeLineData> &items, qint64 productId)
{
    for (int line = 0; line < items.size(); ++line)
        if (items[line].productId == productId)
            return line;
    return -1;
}

// The columns a sale and a purchase share, as the edit form left them.
template <class Document>
void takeEditedFields(Document &row, const DocumentInput &input, const DocumentAmounts &amounts)
{
    // Copies over a row read from the database, so every column the form does not edit, such as
    // the creation time and status, keeps its stored value; the caller sets the date and party,
    // whose column names differ between the two kinds.
    row.invoiceNumber = input.invoiceNumber;
    row.totalAmount = amounts.total;
    row.discountAmount = input.discountAmount;
    row.paidAmount = input.paidAmount;
    row.dueAmount = amounts.due;
    row.shippingCost = input.shippingCost;
    row.otherCost = input.otherCost;
    row.vatAmount = input.vatAmount;
    row.paymentMethod = input.paymentMethod;
    row.walletId = input.walletId;
    row.notes = input.notes;
}

} // namespace

QString TradeWriter::kindText(DocumentKind kind)
{
    // Also the transaction type stored on payment history and the type under which returns name
    // their original document, e.g. "sale".
    return kind == DocumentKind::Sale ? QStringLiteral("sale") : QStringLiteral("purchase");
}

DocumentAmounts DocumentAmounts::of(const DocumentInput &input)
{
    DocumentAmounts amounts;
    const DocumentTotals totals = linesOf(input.items);
    amounts.subtotal = totals.subtotal();
    amounts.total = totals.grandTotal({.shipping = input.shippingCost,
                                       .other = input.otherCost,
                                       .vat = input.vatAmount,
                                       .discount = input.discountAmount});
    // Due is clamped at zero: e.g. a total of 100 with 120 paid gives due 0, not -20, so an
    // overpayment never becomes a ledger entry.
    const double due = amounts.total - input.paidAmount;
    amounts.due = due < 0 ? 0.0 : due;
    return amounts;
}

void TradeWriter::checkDocument(const DocumentInput &input)
{
    // Throws at the first problem, in this order: the lines, then each amount, then the sums.
    checkLines(input.items);
    checkAmount(input.discountAmount, QStringLiteral("discount"));
    checkAmount(input.otherCost, QStringLiteral("other cost"));
    checkAmount(input.paidAmount, QStringLiteral("paid amount"));
    checkAmount(input.shippingCost, QStringLiteral("shipping cost"));
    checkAmount(input.vatAmount, QStringLiteral("VAT amount"));
    // Each part within the bound can still add up beyond it.
    const DocumentAmounts amounts = DocumentAmounts::of(input);
    if (!withinBound(amounts.subtotal) || !withinBound(amounts.total))
        throw TradeError(QStringLiteral("The total is too large"));
}

void TradeWriter::checkPosting(DocumentKind kind, std::optional<qint64> id, const DocumentInput &input)
{
    // checkDocument's checks in its order, each named by the part of the form that holds it.
    for (int line = 0; line < input.items.size(); ++line) {
        const TradeLineData &item = input.items[line];
        if (!withinBound(item.quantity) || item.quantity <= 0)
            refuse(Part::Quantity, QStringLiteral("Please add at least one item with valid quantity"), line);
        if (!withinBound(item.unitPrice) || item.unitPrice < 0)
            refuse(Part::Price, QStringLiteral("Enter a valid price"), line);
        // A line can pass both bounds and still be worth more than the bound, e.g. a quantity and
        // a price each just under it; that is blamed on the price.
        if (!withinBound(DocumentTotals::lineWorth(item.quantity, item.unitPrice)))
            refuse(Part::Price, QStringLiteral("The total is too large"), line);
    }
    checkPart(input.discountAmount, Part::Discount, QStringLiteral("discount"));
    checkPart(input.otherCost, Part::Other, QStringLiteral("other cost"));
    checkPart(input.paidAmount, Part::Paid, QStringLiteral("paid amount"));
    checkPart(input.shippingCost, Part::Shipping, QStringLiteral("shipping cost"));
    checkPart(input.vatAmount, Part::Vat, QStringLiteral("VAT amount"));
    const DocumentAmounts amounts = DocumentAmounts::of(input);
    if (!withinBound(amounts.subtotal) || !withinBound(amounts.total))
        refuse(Part::Total, QStringLiteral("The total is too large"));
    // Whatever else it refuses has no field of its own.
    checkDocument(input);

    std::optional<StoredDocument> stored;
    // Only an edit has a stored document; a creation goes straight to the wallet check.
    if (id) {
        stored = readDocument(kind, *id);
        // A document in the trash has had its effects reversed already; changing it would move its
        // wallet and stock a second time.
        if (!stored || stored->status != kStatusActive)
            throw notFound(kind);
        // Returns took goods back against the stored lines; the new lines must still hold them.
        if (!db().getReturnsByTransaction(kindText(kind), *id).isEmpty()) {
            const QHash<qint64, double> newQuantities = quantitiesByProduct(input.items);
            // Products are visited in id order, so the first refused product is the same every
            // time.
            QList<qint64> products = quantitiesByProduct(kind, *id).keys();
            std::sort(products.begin(), products.end());
            for (const qint64 productId : products) {
                const double returned = db().getTotalReturnedQuantity(productId, kindText(kind), *id);
                // E.g. 5 of a product were returned: an edit keeping 4 is refused, one keeping 5
                // passes. A product the edit dropped counts as 0 and is blamed on the whole
                // document, since no line holds it.
                if (returned > 0 && newQuantities.value(productId) < returned) {
                    const int line = firstLineOf(input.items, productId);
                    refuse(line < 0 ? Part::Document : Part::Quantity,
                           QStringLiteral("%1 cannot go below the %2 already returned")
                               .arg(productName(productId), quantityText(returned)),
                           line);
                }
            }
        }
    }

    // The wallet is checked only when the posting moves money through it: a positive paid amount
    // with a wallet named, except for an edit keeping the stored wallet and paid amount, which
    // restorePayment gives back unchecked.
    if (input.paidAmount > 0 && input.walletId && !(stored && paymentAsStored(*stored, input))) {
        const std::optional<Wallet> wallet = db().getWalletById(*input.walletId);
        // A missing wallet gets the wallet-effect helper's refusal text.
        if (!wallet)
            refuse(Part::Wallet, WalletEffects::refusalText());
        if (wallet->status != kStatusActive)
            refuse(
                Part::Wallet,
                QStringLiteral("The wallet \"%1\" is in the trash; choose another wallet").arg(wallet->name));
    }
}

void TradeWriter::checkReturn(const ReturnInput &input)
{
    // Checks only the input itself; what the document still holds is checked by checkReturnable
    // inside the transaction.
    checkLines(input.items);
    checkAmount(input.refundAmount, QStringLiteral("refund amount"));
    if (!withinBound(linesOf(input.items).subtotal()))
        throw TradeError(QStringLiteral("The total is too large"));
}

qint64 TradeWriter::createDocument(DocumentKind kind, const DocumentInput &input)
{
    // checkDocument refuses bad input before a transaction is opened; checkPosting repeats its
    // checks inside with the form parts named, and reads the wallet in the same transaction that
    // then writes to it.
    checkDocument(input);
    const DocumentAmounts amounts = DocumentAmounts::of(input);
    const bool sale = kind == DocumentKind::Sale;
    return db().transaction([&] {
        checkPosting(kind, std::nullopt, input);
        const Timestamp createdAt = postingTime();
        qint64 id = 0;
        if (sale)
            id = db().addSale(SalesCompanion{.invoiceNumber = input.invoiceNumber,
                                             .saleDate = Timestamp::fromDateTime(input.date),
                                             .customerId = input.partyId,
                                             .totalAmount = amounts.total,
                                             .discountAmount = input.discountAmount,
                                             .paidAmount = input.paidAmount,
                                             .dueAmount = amounts.due,
                                             .shippingCost = input.shippingCost,
                                             .otherCost = input.otherCost,
                                             .vatAmount = input.vatAmount,
                                             .paymentMethod = input.paymentMethod,
                                             .walletId = input.walletId,
                                             .notes = input.notes,
                                             .createdAt = createdAt,
                                             .status = kStatusActive});
        else
            id = db().addPurchase(PurchasesCompanion{.invoiceNumber = input.invoiceNumber,
                                                     .purchaseDate = Timestamp::fromDateTime(input.date),
                                                     .supplierId = input.partyId,
                                                     .totalAmount = amounts.total,
                                                     .discountAmount = input.discountAmount,
                                                     .paidAmount = input.paidAmount,
                                                     .dueAmount = amounts.due,
                                                     .shippingCost = input.shippingCost,
                                                     .otherCost = input.otherCost,
                                                     .vatAmount = input.vatAmount,
                                                     .paymentMethod = input.paymentMethod,
                                                     .walletId = input.walletId,
                                                     .notes = input.notes,
                                                     .createdAt = createdAt,
                                                     .status = kStatusActive});
        // The lines go in before the money; postMoney writes the payment history (true) and logs
        // the ids only for a purchase (!sale).
        insertLines(kind, id, input.items, createdAt);
        postMoney(kind, id, input, amounts, true, !sale);
        return id;
    });
}

void TradeWriter::updateDocument(DocumentKind kind, qint64 id, const DocumentInput &input)
{
    checkDocument(input);
    const DocumentAmounts amounts = DocumentAmounts::of(input);
    const bool sale = kind == DocumentKind::Sale;
    db().transaction([&] {
        checkPosting(kind, id, input);
        // checkPosting has already thrown unless the document exists and is active, so stored
        // holds a value here.
        const auto stored = readDocument(kind, id);

        if (stored->mirrors.entryId)
            qInfo().noquote() << "Deleted old linked transaction:" << *stored->mirrors.entryId;
        if (stored->mirrors.ledgerEntryId)
            qInfo().noquote() << "Deleted old linked ledger transaction:" << *stored->mirrors.ledgerEntryId;
        // The old money effects are undone before anything is rewritten, so the wallet is back
        // where it stood before this document's payment and the old mirrors are gone.
        unpostMoney(kind, *stored);

        if (sale) {
            Sale row = *db().getSaleById(id);
            row.saleDate = Timestamp::fromDateTime(input.date);
            row.customerId = input.partyId;
            takeEditedFields(row, input, amounts);
            db().updateSale(row);
            // The old lines are deleted and the input lines inserted anew, with a fresh creation
            // time.
            db().deleteSaleItems(id);
        } else {
            Purchase row = *db().getPurchaseById(id);
            row.purchaseDate = Timestamp::fromDateTime(input.date);
            row.supplierId = input.partyId;
            takeEditedFields(row, input, amounts);
            db().updatePurchase(row);
            db().deletePurchaseItems(id);
        }
        insertLines(kind, id, input.items, postingTime());
        // An edit writes no payment history; when the wallet and paid amount are unchanged the
        // payment goes back through restorePayment, so a wallet trashed since does not refuse it.
        postMoney(kind, id, input, amounts, false, !sale, paymentAsStored(*stored, input));
    });
}

bool TradeWriter::deleteDocument(DocumentKind kind, qint64 id)
{
    return db().transaction([&] {
        const auto stored = readDocument(kind, id);
        // A missing or trashed document answers false rather than throwing, so a second delete
        // only answers false.
        if (!stored || stored->status != kStatusActive)
            return false;
        // Refused while the document has returns on record; the message names the document by kind
        // and invoice number.
        if (!db().getReturnsByTransaction(kindText(kind), id).isEmpty())
            throw TradeError(QStringLiteral("%1 %2 has returns; delete its returns first")
                                 .arg(documentName(kind), stored->invoiceNumber));
        // The links stay on the row: the trash's restore reads them to know which entries the
        // document had.
        db().deleteLinkedTransaction(stored->mirrors.entryId);
        db().deleteLinkedLedgerTransaction(stored->mirrors.ledgerEntryId);
        // The soft delete reverses the paid amount and the stock itself, guarded by the status.
        if (kind == DocumentKind::Sale)
            db().softDeleteSale(id);
        else
            db().softDeletePurchase(id);
        return true;
    });
}

double TradeWriter::returnableQuantity(qint64 productId, DocumentKind kind, qint64 documentId)
{
    // What the document's lines hold of the product less what returns already took back, e.g. 10
    // sold and 3 returned gives 7; a product not on the document starts from 0.
    return quantitiesByProduct(kind, documentId).value(productId) -
           db().getTotalReturnedQuantity(productId, kindText(kind), documentId);
}

qint64 TradeWriter::createReturn(DocumentKind kind, const ReturnInput &input)
{
    checkReturn(input);
    const bool saleReturn = kind == DocumentKind::Sale;
    const QString type = returnTypeOf(kind);
    const Timestamp date = Timestamp::fromDateTime(input.date);
    // The return's total is its lines' subtotal; no shipping, VAT or discount enters it.
    const double total = linesOf(input.items).subtotal();
    return db().transaction([&] {
        // The document must still exist and be active when the return is written; checkReturnable
        // then reads its limits in the same transaction.
        const auto document = readDocument(kind, input.documentId);
        if (!document || document->status != kStatusActive)
            throw notFound(kind);
        checkReturnable(kind, input);

        const Timestamp createdAt = postingTime();
        // The refund method is stored as "Cash" whatever wallet is named.
        const qint64 id =
            db().addProductReturn(ProductReturnsCompanion{.returnNumber = input.returnNumber,
                                                          .returnType = type,
                                                          .originalTransactionId = input.documentId,
                                                          .partyId = input.partyId,
                                                          .returnDate = date,
                                                          .totalAmount = total,
                                                          .refundAmount = input.refundAmount,
                                                          .refundMethod = QStringLiteral("Cash"),
                                                          .walletId = input.walletId,
                                                          .reason = input.reason,
                                                          .notes = input.notes,
                                                          .createdAt = createdAt,
                                                          .status = kStatusActive});
        // Each line stores its worth from lineWorth and is passed the return's type as well.
        for (const TradeLineData &line : input.items)
            db().addProductReturnItem(ProductReturnItemsCompanion{.returnId = id,
                                                                  .productId = line.productId,
                                                                  .quantity = line.quantity,
                                                                  .unitPrice = line.unitPrice,
                                                                  .totalPrice = DocumentTotals::lineWorth(
                                                                      line.quantity, line.unitPrice),
                                                                  .createdAt = createdAt},
                                      type);
        // Money goes back the other way than the document moved it.
        applyPayment(input.walletId, !documentAddsToWallet(kind), input.refundAmount);
        // A sale return's refund is booked as an expense and a purchase return's as income. The
        // entry's id is not kept on the return, which is why deleteReturn finds it again by title,
        // amount, date and side.
        if (input.refundAmount > 0) {
            TransactionsCompanion entry{
                .title = std::optional<QString>(
                    (saleReturn ? QStringLiteral("Sale Return: ") : QStringLiteral("Purchase Return: ")) +
                    input.returnNumber),
                .amount = input.refundAmount,
                .isIncome = !saleReturn,
                .date = date,
                .status = kStatusActive};
            if (input.walletId)
                entry.walletId = input.walletId;
            db().addTransactionAndGetId(entry);
            qInfo().noquote() << (saleReturn ? "✅ [SaleReturn] Transaction added to আয়-ব্যয় ✅"
                                             : "✅ [PurchaseReturn] Transaction added to আয়-ব্যয় ✅");
        }
        return id;
    });
}

bool TradeWriter::deleteReturn(qint64 id)
{
    return db().transaction([&] {
        const auto stored = db().getProductReturnById(id);
        // A missing or trashed return answers false.
        if (!stored || stored->status != kStatusActive)
            return false;
        // The return does not store its entry's id; its entry is the one active entry with its title,
        // refund and date. With none or several of them nothing is removed, so that no unrelated
        // entry goes.
        if (stored->refundAmount > 0) {
            const bool saleReturn = stored->returnType == kSaleReturn;
            const QString title =
                (saleReturn ? QStringLiteral("Sale Return: ") : QStringLiteral("Purchase Return: ")) +
                stored->returnNumber;
            SQLite::Statement query(db().connection(),
                                    "SELECT id FROM transactions WHERE status = 'active' AND title = ? AND "
                                    "amount = ? AND date = ? AND is_income = ? LIMIT 2");
            query.bind(1, title.toStdString());
            query.bind(2, stored->refundAmount);
            // The date is matched in whole seconds, as createReturn stored it from the same return
            // date.
            query.bind(3, static_cast<int64_t>(stored->returnDate.secs()));
            // is_income is the inverse of the sale-return flag, as createReturn set it.
            query.bind(4, saleReturn ? 0 : 1);
            QList<qint64> matches;
            while (query.executeStep())
                matches << query.getColumn(0).getInt64();
            if (matches.size() == 1)
                db().deleteLinkedTransaction(matches.first());
        }
        // The return goes to the trash whether or not its entry was found.
        db().softDeleteProductReturn(id);
        return true;
    });
}
