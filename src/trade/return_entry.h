#pragma once

#include "db/trade_results.h"
#include "trade/purchase_sales_controller.h"
#include "trade/return_limits.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One line of the document being returned against, as the return screen edits it.
struct ReturnItemInput
{
    qint64 productId = 0;
    // "Unknown" when the line's product row is gone.
    QString productName;
    double unitPrice = 0;
    // "pcs" when the line's product row is gone.
    QString unit;
    // The quantity of the document's line.
    double lineQuantity = 0;
    bool isSelected = false;
    QString quantityText = QStringLiteral("0");
};
// A purchase line has the same fields.
using PurchaseReturnItemInput = ReturnItemInput;

// The state and rules of the sale and purchase return screens, without widgets: the lines of the
// document with what is still returnable of each product and line (and, for a purchase, what is in
// stock), the refund, wallet, reason, notes and date, the checks of "Process Return" and the posting
// it hands to the controller.
class ReturnEntry
{
public:
    ReturnEntry(PurchaseSalesController &shop, const SaleWithDetails &sale);
    ReturnEntry(PurchaseSalesController &shop, const PurchaseWithDetails &purchase);

    DocumentKind kind() const { return m_kind; }
    // Header of the screen.
    QString documentNumber() const { return m_documentNumber; }
    QDateTime documentDate() const { return m_documentDate; }
    // The party's name, or "Walk-in Customer" / "Walk-in Supplier".
    QString partyName() const;
    double documentTotal() const { return m_documentTotal; }

    // ---- the three loads at opening ----
    // The preview of the next return number; nothing is written.
    void loadNextReturnNumber();
    // What is still returnable of each product and line of the document (ReturnLimits). Until it has
    // run every line counts as fully returned.
    void loadReturnableQuantities();
    void loadDefaultWallet();

    const std::optional<QString> &returnNumber() const { return m_returnNumber; }
    QList<ReturnItemInput> &rows() { return m_rows; }
    const QList<ReturnItemInput> &rows() const { return m_rows; }
    // What the row may return: its own quantity less what earlier returns took through it, never more
    // than its product allows nor, for a purchase, than the stock on hand; 0 until loaded. The rows
    // of one product are checked on their sum against productReturnable().
    double returnable(int row) const;
    double productReturnable(qint64 productId) const;
    // Whether the stock on hand, not the document, is what bounds the row.
    bool boundByStock(int row) const;
    // The row's limit as the screen writes it under the quantity: "Max: 7", or "Max: 7 (in stock)"
    // when the stock bounds it.
    QString limitText(int row) const;
    // Why a row takes nothing: "Already fully returned", or "Out of stock" for a purchase line
    // whose goods are gone.
    QString unavailableText(int row) const;
    // Ticking puts the exact returnable quantity into the row, so the fill always passes its own
    // check; unticking sets "0".
    void setSelected(int row, bool selected);
    int selectedCount() const;

    QDateTime returnDate() const { return m_returnDate; }
    void setReturnDate(const QDateTime &date) { m_returnDate = date; }
    std::optional<qint64> walletId() const { return m_walletId; }
    // Choosing the chosen wallet again leaves the return without a wallet.
    void toggleWallet(qint64 walletId);
    QString refundText;
    QString reason;
    QString notes;

    // The sum over ticked rows of quantity × unit price; texts that do not parse count as 0.
    double returnTotal() const;
    // The refund read as a number, 0 when it does not parse.
    double refundAmount() const;

    // The message under a ticked row's quantity field, empty when accepted: "Required", "Invalid",
    // or overLimitText.
    QString quantityError(int row) const;
    static inline const QString overLimitText = QStringLiteral("More than can be returned");
    // The message under the refund field, empty when accepted: a refund must be a plain decimal of
    // 0 or more within the books' amount bound, and no more than was paid for the ticked goods
    // (ReturnLimits::refundProblem).
    QString refundError() const;

    // "Process Return" after the fields passed: takes the return number (the counter advances),
    // then checks the ticked rows. Answers the notice that stops the save, or nothing when the
    // posting is ready in `posting()`.
    std::optional<QString> prepare();
    const ReturnInput &posting() const { return m_posting; }
    // Hands the prepared posting to the controller.
    std::optional<qint64> post();

    // A plain decimal ("12", "12.5", ".5", "-3"); no exponents, hex, "nan" or "inf"; blanks around it
    // are ignored.
    static std::optional<double> parseNumber(const QString &text);
    // A returnable figure as the screen writes it: whole numbers plain ("3"), fractions as the
    // shortest exact decimal ("2.5").
    static QString figureText(double value);

private:
    template <class Details> void fillRows(const Details &details);

    PurchaseSalesController &m_shop;
    DocumentKind m_kind;
    qint64 m_documentId = 0;
    QString m_documentNumber;
    QDateTime m_documentDate;
    std::optional<qint64> m_partyId;
    std::optional<QString> m_partyName;
    double m_documentTotal = 0;
    std::optional<QString> m_returnNumber;
    QList<ReturnItemInput> m_rows;
    std::optional<ReturnLimits> m_limits;
    QDateTime m_returnDate;
    std::optional<qint64> m_walletId;
    ReturnInput m_posting;
};
