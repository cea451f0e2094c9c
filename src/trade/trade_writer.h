#pragma once

#include "db/records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// One line as an entry screen hands it over: the product, how many and at what price each. The line
// value is quantity × unitPrice.
struct TradeLineData
{
    qint64 productId = 0;
    double quantity = 0.0;
    double unitPrice = 0.0;

    friend bool operator==(const TradeLineData &, const TradeLineData &) = default;
};
using SaleItemData = TradeLineData;
using PurchaseItemData = TradeLineData;
using ReturnItemData = TradeLineData;

enum class DocumentKind
{
    Sale,
    Purchase
};

// A refused or failed trade write; what() is the text the user sees after the operation's prefix.
class TradeError : public std::runtime_error
{
public:
    explicit TradeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The sale, purchase or return that an operation names is not there (or no longer active).
class TradeNotFound : public TradeError
{
public:
    using TradeError::TradeError;
};

// What a posting refuses in its input and which part of the entry form holds it, so that the form
// can mark that part and stay open. `line` is the index in DocumentInput::items of a line's part,
// -1 otherwise.
struct PostingRefusal
{
    enum class Part
    {
        // The document as a whole (a check without a field of its own); the form shows the text only.
        Document,
        Quantity,
        Price,
        Shipping,
        Other,
        Discount,
        Paid,
        Vat,
        // The sum of the lines or the grand total.
        Total,
        Wallet
    };
    Part part = Part::Document;
    int line = -1;
    QString message{};
};

class PostingRefused : public TradeError
{
public:
    explicit PostingRefused(PostingRefusal refusal)
        : TradeError(refusal.message), m_refusal(std::move(refusal))
    {
    }
    const PostingRefusal &refusal() const { return m_refusal; }

private:
    PostingRefusal m_refusal;
};

// A sale or purchase as the entry form hands it over, through the controller, to the writer; which
// of the two it is, the operation says. Designated initialisers read like named arguments:
//   controller->createSale({.partyId = customer, .invoiceNumber = number, .items = lines, ...});
struct DocumentInput
{
    // Customer of a sale, supplier of a purchase.
    std::optional<qint64> partyId{};
    QString invoiceNumber{};
    QList<TradeLineData> items{};
    // Who owes the due (sale) or is owed it (purchase) in the ledger; no ledger entry without one.
    std::optional<qint64> ledgerPersonId{};
    // Null when the notes field is empty.
    std::optional<QString> notes{};
    double discountAmount = 0.0;
    double otherCost = 0.0;
    double paidAmount = 0.0;
    double shippingCost = 0.0;
    double vatAmount = 0.0;
    QString paymentMethod{};
    // As the form holds it; the controller refuses one that is not valid.
    QDateTime date{};
    std::optional<qint64> walletId{};
};

// The amounts of a document computed from its input. A paid amount above the total is stored in
// full; the due never goes below 0.
struct DocumentAmounts
{
    double subtotal = 0.0;
    double total = 0.0;
    double due = 0.0;

    static DocumentAmounts of(const DocumentInput &input);
};

// A sale return (goods back from the customer) or a purchase return (goods back to the supplier) as
// the return entry hands it over, through the controller, to the writer; which of the two it is, the
// operation says, as for documents.
struct ReturnInput
{
    // The sale or purchase returned against.
    qint64 documentId = 0;
    // Its customer or supplier.
    std::optional<qint64> partyId{};
    QList<TradeLineData> items{};
    std::optional<QString> notes{};
    std::optional<QString> reason{};
    double refundAmount = 0.0;
    // As the form holds it; the controller refuses one that is not valid.
    QDateTime date{};
    QString returnNumber{};
    std::optional<qint64> walletId{};
};

// The writes of buying and selling. Each runs one user operation in one database transaction: it
// re-reads what it changes, moves stock and wallets exactly once per effect, and mirrors the
// document into the income and expense book and the ledger. A refusal or failure throws and leaves
// the file as it was.
//
// Wallet effects: a sale adds its paid amount, a purchase takes it out; a sale return takes its
// refund out, a purchase return adds it. The book and ledger entries a document writes are mirrors
// and move no wallet themselves.
class TradeWriter
{
public:
    TradeWriter() = delete;

    // Writes the document, its lines (moving stock), the wallet effect, the payment-history row,
    // the book entry and the ledger due entry, then the two links; answers the new id.
    static qint64 createDocument(DocumentKind kind, const DocumentInput &input);
    // Replaces an active document by the input: removes its book and ledger entries, reverses its
    // wallet and stock effects, writes the row and lines anew and posts them again. Throws
    // TradeNotFound ("Sale not found") for a missing or deleted document and TradeError when a line
    // would fall below what returns already took back.
    static void updateDocument(DocumentKind kind, qint64 id, const DocumentInput &input);
    // Removes the document's entries, reverses its wallet and stock effects and marks it deleted;
    // answers false (writing nothing) when it is missing or not active. Throws TradeError while
    // active returns stand against it.
    static bool deleteDocument(DocumentKind kind, qint64 id);

    // Writes the return and its lines (moving stock), the refund's wallet effect and its book entry;
    // answers the new id. Refuses more than what is still returnable of a product or of a line
    // (ReturnLimits), a purchase return of more than the stock on hand, and a refund above what was
    // paid for the returned goods.
    static qint64 createReturn(DocumentKind kind, const ReturnInput &input);
    // Reverses the return's stock and refund, removes its book entry and marks it deleted; answers
    // false (writing nothing) when it is missing or not active.
    static bool deleteReturn(qint64 id);

    // How much of the product the document still holds for returns: the quantity of all its lines
    // of that product minus what active returns of the same kind took back.
    static double returnableQuantity(qint64 productId, DocumentKind kind, qint64 documentId);

    // Refuse what no posting may hold: numbers that are not finite or beyond the books' amount bound
    // (InputLimits), negative amounts and prices, lines without a positive quantity. A return's
    // refund is checked against its document inside the posting (ReturnLimits::refundProblem).
    static void checkDocument(const DocumentInput &input);
    // Everything the posting of `input` as a new document (no id) or as an edit of document `id`
    // refuses, read against the file as it is now: checkDocument's refusals, each with the part of
    // the form that holds it (PostingRefused); a document that is missing or in the trash
    // (TradeNotFound); a product's lines lowered below what returns took back; a payment into a
    // wallet that is not active, unless the edit keeps the stored wallet and paid amount. The
    // postings run it inside their transaction, and the entry form runs it before it closes, so both
    // refuse the same inputs.
    static void checkPosting(DocumentKind kind, std::optional<qint64> id, const DocumentInput &input);
    static void checkReturn(const ReturnInput &input);

    // "sale" / "purchase", as payment history and return queries name the kinds.
    static QString kindText(DocumentKind kind);
};
