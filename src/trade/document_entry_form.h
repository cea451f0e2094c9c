#pragma once

#include "db/records.h"
#include "db/trade_results.h"
#include "trade/document_totals.h"
#include "trade/trade_writer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class PurchaseSalesController;

// One item row of the sale or purchase form: the product and the texts of its two fields.
struct ItemInput
{
    std::optional<Product> product{};
    QString quantityText = QStringLiteral("1");
    QString priceText = QStringLiteral("0");
};
using SaleItemInput = ItemInput;
using PurchaseItemInput = ItemInput;

// The state and rules of the sale and purchase entry forms, shared by both: the fields as typed,
// the item rows, the live figures, the checks and the save sequence. The screens only show it and
// pass the user's edits in; it reads and posts through the trade controller.
//
// Sound rules kept here:
// - A stored document opened and saved unchanged stores what was stored: costs are shown as stored,
//   the stored VAT amount stays while the VAT field and the rows are unchanged, lines of products
//   deleted since stay, a deleted party stays, and the due stays with the person of the stored due.
// - Choosing another party replaces a ledger person that came with the previous party; a person
//   picked by hand stays.
// - Stock on a sale is per product: the product's stock plus what this stored sale already took of
//   it, against the sum of the rows of that product.
// - Amounts, VAT % and (purchase) quantities are finite plain decimals, not negative (quantities
//   above 0), within the books' limits; a refused field keeps the form open.
// - Whatever the posting would refuse of what the form holds (a negative price, a total beyond the
//   bound, a line below what returns took back, a payment into a wallet in the trash) is asked of
//   the posting's own check before a number is drawn and the page closes; the part it names is
//   marked until the user's edits mend it.
// - A second save while one runs does nothing.
class DocumentEntryForm : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        Sale,
        Purchase
    };
    enum class Field
    {
        InvoiceNumber,
        Shipping,
        Other,
        Discount,
        Paid,
        Vat
    };
    enum class SaveOutcome
    {
        Refused,    // a field or the posting's check refused; nothing drawn
        NoItems,    // no usable row; a new number was drawn
        StockIssue, // the stock check listed rows; a new number was drawn
        Failed,     // the controller refused or failed the write and said why; the form stays
        Posted,     // the document was written and the form closed
        Ignored,    // a save was already running
        Gone        // the form's page closed while a dialog of the save was open: touch nothing
    };

    DocumentEntryForm(Kind kind, PurchaseSalesController *controller, QObject *parent = nullptr);

    // New mode: default VAT, number preview, default wallet, one empty row.
    void openNew();
    // Edit mode with the stored document and its lines.
    void openStored(const SaleWithDetails &sale);
    void openStored(const PurchaseWithDetails &purchase);

    Kind kind() const { return m_kind; }
    bool isSale() const { return m_kind == Kind::Sale; }
    bool isEditMode() const { return m_documentId.has_value(); }
    std::optional<qint64> documentId() const { return m_documentId; }

    // ---- header fields ----
    const QString &invoiceNumber() const { return m_invoiceNumber; }
    void setInvoiceNumber(const QString &text);
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date);
    const std::optional<Party> &party() const { return m_party; }
    // The party the user picked; its ledger person comes with it unless one was picked by hand.
    void selectParty(const Party &party);
    void clearParty();
    std::optional<qint64> personId() const { return m_personId; }
    // The strip's choice: a person picked by hand, or none.
    void choosePerson(std::optional<qint64> personId);
    std::optional<qint64> walletId() const { return m_walletId; }
    void chooseWallet(std::optional<qint64> walletId);
    // The chosen wallet's row whatever its status; none without a choice, a row or a readable file.
    std::optional<Wallet> chosenWallet() const;
    const QString &paymentMethod() const { return m_paymentMethod; }
    const QString &notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QString text(Field field) const;
    void setText(Field field, const QString &text);

    // ---- rows ----
    const QList<ItemInput> &items() const { return m_items; }
    void addEmptyItem();
    // Never removes the last row.
    void removeItem(int row);
    void setQuantityText(int row, const QString &text);
    void setPriceText(int row, const QString &text);
    // The product picked for `row`. When another row holds it already, that row's quantity rises by
    // 1, `row` goes, and the notice text is answered; otherwise the row takes the product and its
    // price and "" is answered.
    QString pickProduct(int row, const Product &product);

    // ---- stock (sale) ----
    // The product's stock plus what the stored sale took of it.
    double availableFor(qint64 productId) const;
    // What `row` may still take: availableFor less the other rows of the same product.
    double rowAvailable(int row) const;
    bool isOutOfStock(int row) const;
    bool isOverStock(int row) const;

    // ---- figures ----
    double quantity(int row) const;
    double unitPrice(int row) const;
    double lineTotal(int row) const;
    double subtotal() const;
    double vatAmount() const;
    double discount() const;
    double shippingCost() const;
    double otherCost() const;
    double paidAmount() const;
    double grandTotal() const;
    double due() const;

    // ---- checks ----
    // The message of a field ("" when it passes), as Save would show it: its own check, else the
    // posting's refusal that names it.
    QString fieldError(Field field) const;
    QString quantityError(int row) const;
    QString priceError(int row) const;
    // The posting's refusal of the chosen wallet, or of the sum of the lines or the grand total.
    QString walletError() const;
    QString totalError() const;
    bool isValid() const;

    // The save sequence: checks, number, rows, stock, close the page, post.
    SaveOutcome save();

signals:
    // Any field, row or figure changed.
    void changed();
    // Rows were added, removed or took another product.
    void itemsChanged();

private:
    // Steps of save().
    std::optional<QString> invoiceNumberToPost();
    QList<int> rowsToPost() const;
    QStringList stockIssues(const QList<int> &rows) const;
    // The document as the form posts it, under `number`, with the lines of `rows`.
    DocumentInput posting(const QString &number, const QList<int> &rows) const;
    QList<TradeLineData> linesOf(const QList<int> &rows) const;
    // What the posting of `rows` would refuse now, its line turned into the form's row.
    std::optional<PostingRefusal> postingRefusal(const QList<int> &rows) const;
    void recheckRefusal();
    QString refusalOf(PostingRefusal::Part part, int row = -1) const;
    // The rows that count towards the subtotal, each at its lineTotal.
    DocumentTotals lineTotals() const;

    static double lenient(const QString &text);
    QString amountError(const QString &text, bool required) const;
    void autoSelectPersonForParty(qint64 partyId);
    void loadItems(const QList<std::pair<std::optional<Product>, std::pair<double, double>>> &lines);
    void loadStoredFigures(double discount, double paid, double shipping, double other, double vat);
    // The rows and VAT text as loaded, to tell whether the stored VAT amount still holds.
    QString vatSignature() const;
    void refreshProducts();
    // The person of the stored document's own due entry in the ledger, if it has one.
    std::optional<qint64> storedDuePerson(qint64 documentId) const;
    DocumentKind documentKind() const { return isSale() ? DocumentKind::Sale : DocumentKind::Purchase; }

    Kind m_kind;
    PurchaseSalesController *m_controller;
    std::optional<qint64> m_documentId;
    QString m_invoiceNumber;
    QDateTime m_date;
    std::optional<Party> m_party;
    std::optional<qint64> m_personId;
    bool m_personByHand = false;
    std::optional<qint64> m_walletId;
    QString m_paymentMethod = QStringLiteral("Cash");
    QString m_notes;
    QHash<int, QString> m_texts;
    QList<ItemInput> m_items;
    // Edit mode: what the stored sale took per product, and its VAT with the rows it was computed on.
    QHash<qint64, double> m_storedQuantities;
    std::optional<double> m_storedVat;
    QString m_storedVatSignature;
    // What the posting refused at the last save, `line` being the form's row; checked again on
    // every change until the user's edits mend it.
    std::optional<PostingRefusal> m_refusal;
    bool m_saving = false;
};
