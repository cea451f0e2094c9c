/*
 * Carries out the actions of a sale or purchase tile through the controller held in m_shop. That
 * pointer may go null, so every action checks it first. openInvoice loads the details, works out
 * the payment method from the wallet and hands an InvoiceViewData to the invoice opener.
 * openReturn and openEdit build their arguments with routeArguments and then navigate.
 * confirmDelete refuses at once when hasActiveReturns finds a return, and otherwise asks before
 * deleting. m_opening holds the documents whose invoice is being built.
 */
#include "trade/trade_document_actions.h"

#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/dialog_helper.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_display.h"

#include <QVariant>

namespace {

QString kindWord(DocumentKind kind)
{
    return kind == DocumentKind::Sale ? QStringLiteral("Sale") : QStringLiteral("Purchase");
}

} // namespace

TradeDocumentActions::TradeDocumentActions(PurchaseSalesController *shop) : m_shop(shop) {}

void TradeDocumentActions::openInvoice(DocumentKind kind, qint64 id)
{
    if (!m_shop)
        return;
    // The kind word keeps sale 5 and purchase 5 apart, as "Sale5" and "Purchase5".
    const QString key = kindWord(kind) + QString::number(id);
    if (m_opening.contains(key))
        return;
    m_opening.insert(key);
    // Removes the key on every way out of this method, early returns and exceptions included, so a
    // failed open does not block the next tap.
    struct Done
    {
        QSet<QString> &opening;
        QString key;
        ~Done() { opening.remove(key); }
    } done{m_opening, key};

    std::optional<InvoiceViewData> invoice;
    // The wallet's name tells how it was paid, whatever the wallet's status; a failed look-up ends
    // the tap quietly.
    auto paymentMethod = [this](const std::optional<qint64> &walletId) -> std::optional<QString> {
        // No wallet, or a wallet id that no longer finds a wallet, reads as cash.
        if (!walletId)
            return QStringLiteral("Cash");
        try {
            if (const auto wallet = m_shop->wallet(*walletId))
                return wallet->name;
            return QStringLiteral("Cash");
        } catch (const std::exception &) {
            // Unlike "Cash", an empty result makes the caller stop without opening the invoice.
            return std::nullopt;
        }
    };
    if (kind == DocumentKind::Sale) {
        const auto details = m_shop->getSaleDetails(id);
        // Missing details end the tap, and done still releases the key.
        if (!details)
            return;
        const auto method = paymentMethod(details->sale.walletId);
        if (!method)
            return;
        invoice = TradeDisplay::tileInvoice(*details, *method);
    } else {
        const auto details = m_shop->getPurchaseDetails(id);
        if (!details)
            return;
        const auto method = paymentMethod(details->purchase.walletId);
        if (!method)
            return;
        invoice = TradeDisplay::tileInvoice(*details, *method);
    }
    // Every branch that gets this far has set invoice.
    Ports::invoiceOpener().open(*invoice);
}

std::optional<QVariantMap> TradeDocumentActions::routeArguments(DocumentKind kind, qint64 id)
{
    if (!m_shop)
        return std::nullopt;
    if (kind == DocumentKind::Sale) {
        const auto details = m_shop->getSaleDetails(id);
        if (!details)
            return std::nullopt;
        // The id's key names the kind, "saleId" or "purchaseId", and sits beside the same
        // "details" key.
        return QVariantMap{{QStringLiteral("saleId"), id},
                           {QStringLiteral("details"), QVariant::fromValue(*details)}};
    }
    const auto details = m_shop->getPurchaseDetails(id);
    if (!details)
        return std::nullopt;
    return QVariantMap{{QStringLiteral("purchaseId"), id},
                       {QStringLiteral("details"), QVariant::fromValue(*details)}};
}

void TradeDocumentActions::openReturn(DocumentKind kind, qint64 id)
{
    // Nothing happens when the details cannot be loaded.
    if (const auto arguments = routeArguments(kind, id))
        Ports::navigator().toNamed(kind == DocumentKind::Sale ? saleReturnRoute : purchaseReturnRoute,
                                   *arguments);
}

void TradeDocumentActions::openEdit(DocumentKind kind, qint64 id)
{
    if (const auto arguments = routeArguments(kind, id))
        Ports::navigator().toNamed(kind == DocumentKind::Sale ? saleEntryRoute : purchaseEntryRoute,
                                   *arguments);
}

bool TradeDocumentActions::hasActiveReturns(DocumentKind kind, qint64 id) const
{
    if (!m_shop)
        return false;
    // Any row of the chosen list whose originalTransactionId equals the id counts as a return
    // against the document.
    const QList<ProductReturn> &returns =
        kind == DocumentKind::Sale ? m_shop->saleReturns() : m_shop->purchaseReturns();
    return std::any_of(returns.begin(), returns.end(),
                       [id](const ProductReturn &row) { return row.originalTransactionId == id; });
}

void TradeDocumentActions::confirmDelete(DocumentKind kind, qint64 id)
{
    if (!m_shop)
        return;
    const QString word = kindWord(kind);
    if (hasActiveReturns(kind, id)) {
        // Stays empty when the document is not in the controller's list, so the message then ends
        // with the kind word alone.
        QString number;
        if (kind == DocumentKind::Sale) {
            for (const Sale &row : m_shop->sales())
                if (row.id == id)
                    number = row.invoiceNumber;
        } else {
            for (const Purchase &row : m_shop->purchases())
                if (row.id == id)
                    number = row.invoiceNumber;
        }
        // The same words as the posting's own refusal, before a dialog can promise otherwise.
        AppSnackBar::error(QStringLiteral("Failed to delete %1: %2 %3 has returns; delete its returns first")
                               .arg(word.toLower(), word, number));
        return;
    }
    // These actions live in the page that asked, which may close while the question is open: what
    // runs after it holds the controller itself, not these actions.
    DialogHelper::showConfirmDialog(
        m_shop.data(), QStringLiteral("Delete ") + word,
        QStringLiteral("Are you sure you want to delete this %1?").arg(word.toLower()),
        QStringLiteral("Delete"), QStringLiteral("Cancel"), AppColors::appRed, QString(), QColor(),
        [shop = m_shop, kind, id] {
            // The controller may have been destroyed while the dialog was open. The copied
            // QPointer is null then, and nothing is deleted.
            if (!shop)
                return;
            if (kind == DocumentKind::Sale)
                shop->deleteSale(id);
            else
                shop->deletePurchase(id);
        });
}
