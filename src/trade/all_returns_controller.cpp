#include "trade/all_returns_controller.h"

#include "core/app_colors.h"
#include "db/app_database.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_display.h"

namespace {

const QString kSaleReturn = QStringLiteral("sale_return");

} // namespace

AllReturnsController::AllReturnsController(PurchaseSalesController &shop, QObject *parent)
    : Controller(parent), m_shop(&shop), m_tabs{{QStringLiteral("Sale Returns"), BookIcon::ReturnBold,
                                                 BookIcon::Return, AppColors::blue},
                                                {QStringLiteral("Purchase Returns"), BookIcon::ReturnBold,
                                                 BookIcon::Return, AppColors::orange}}
{
}

void AllReturnsController::onInit()
{
    for (auto signal :
         {&PurchaseSalesController::saleReturnsChanged, &PurchaseSalesController::purchaseReturnsChanged,
          &PurchaseSalesController::salesChanged, &PurchaseSalesController::purchasesChanged})
        connect(m_shop, signal, this, &AllReturnsController::rebuildOriginalInvoices);
    rebuildOriginalInvoices();
}

void AllReturnsController::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    if (index != m_selectedTabIndex) {
        m_selectedTabIndex = index;
        emit selectedTabIndexChanged(index);
    }
    clearSearch();
}

QString AllReturnsController::updateSearch(const QString &text)
{
    if (text != m_searchQuery) {
        m_searchQuery = text;
        emit searchQueryChanged(m_searchQuery);
    }
    return m_searchQuery;
}

void AllReturnsController::clearSearch()
{
    emit searchCleared();
    updateSearch(QString());
}

QList<ProductReturn> AllReturnsController::shownReturns(int index) const
{
    if (!m_shop)
        return {};
    const QList<ProductReturn> &all = index == 0 ? m_shop->saleReturns() : m_shop->purchaseReturns();
    if (m_searchQuery.isEmpty())
        return all;
    const QString query = m_searchQuery.toLower();
    QList<ProductReturn> shown;
    for (const ProductReturn &row : all)
        if (row.returnNumber.toLower().contains(query))
            shown.append(row);
    return shown;
}

QString AllReturnsController::originalInvoice(const ProductReturn &row) const
{
    const auto &numbers = row.returnType == kSaleReturn ? m_saleNumbers : m_purchaseNumbers;
    return numbers.value(row.originalTransactionId, QStringLiteral("N/A"));
}

void AllReturnsController::rebuildOriginalInvoices()
{
    if (!m_shop)
        return;
    m_saleNumbers.clear();
    m_purchaseNumbers.clear();
    // A shop holds few returns and many documents: the documents the returns name are looked up by
    // their ids rather than the document lists walked.
    const auto documentsOf = [](const QList<ProductReturn> &returns) {
        QSet<qint64> ids;
        for (const ProductReturn &row : returns)
            ids.insert(row.originalTransactionId);
        return ids;
    };
    try {
        AppDatabase &db = m_shop->database();
        m_saleNumbers = db.getSaleInvoiceNumbers(documentsOf(m_shop->saleReturns()));
        m_purchaseNumbers = db.getPurchaseInvoiceNumbers(documentsOf(m_shop->purchaseReturns()));
    } catch (const std::exception &) {
        // Shown as "N/A" like a document that is gone; the card has nothing better to say.
    }
    emit originalInvoicesChanged();
}
