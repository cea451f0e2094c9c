#include "trade/all_returns_controller.h"

#include "core/app_colors.h"
#include "core/guarded_call.h"
#include "db/app_database.h"
#include "db/read_apart.h"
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
    if (const auto found = numbers.constFind(row.originalTransactionId); found != numbers.cend())
        return *found;
    // Not known yet rather than gone: the card leaves the line out until the read answers.
    return m_reading ? QString() : QStringLiteral("N/A");
}

void AllReturnsController::rebuildOriginalInvoices()
{
    if (!m_shop)
        return;
    // A shop holds few returns and many documents: the documents the returns name are looked up by
    // their ids rather than the document lists walked.
    const auto documentsOf = [](const QList<ProductReturn> &returns) {
        QSet<qint64> ids;
        for (const ProductReturn &row : returns)
            ids.insert(row.originalTransactionId);
        return ids;
    };
    // A large shop's returns name thousands of documents, each a lookup of its own: they are read on
    // a worker while the list shows. The numbers known so far stay until the new table answers; only
    // the latest read's table is taken.
    const quint64 request = ++m_requests;
    m_reading = true;
    QCoro::Task<> reading = GuardedCall::run(
        this, nullptr,
        [&db = AppDatabase::instance(), sales = documentsOf(m_shop->saleReturns()),
         purchases = documentsOf(m_shop->purchaseReturns())] {
            return readApart(db, [sales, purchases](AppDatabase &book) {
                return std::pair(book.getSaleInvoiceNumbers(sales),
                                 book.getPurchaseInvoiceNumbers(purchases));
            });
        },
        [this, request](std::pair<QHash<qint64, QString>, QHash<qint64, QString>> numbers) {
            if (request != m_requests)
                return;
            m_reading = false;
            m_saleNumbers = std::move(numbers.first);
            m_purchaseNumbers = std::move(numbers.second);
            emit originalInvoicesChanged();
        },
        [this, request](const std::exception &) {
            if (request != m_requests)
                return;
            // Shown as "N/A" like a document that is gone; the card has nothing better to say.
            m_reading = false;
            m_saleNumbers.clear();
            m_purchaseNumbers.clear();
            emit originalInvoicesChanged();
        });
}
