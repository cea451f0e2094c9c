#include "trade/parties_list_controller.h"

PartiesListController::PartiesListController(QObject *parent)
    : Controller(parent), m_tabs{{QStringLiteral("Customers"), CustomerFilled, CustomerOutline,
                                  QColor(0x1E, 0x88, 0xE5), QStringLiteral("customer")},
                                 {QStringLiteral("Suppliers"), SupplierFilled, SupplierOutline,
                                  QColor(0xFB, 0x8C, 0x00), QStringLiteral("supplier")}}
{
}

void PartiesListController::setSelectedTabIndex(int index)
{
    if (index < 0 || index >= m_tabs.size() || index == m_selectedTabIndex)
        return;
    m_selectedTabIndex = index;
    emit selectedTabIndexChanged();
}
