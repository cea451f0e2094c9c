/*
 * Holds the parties list's two fixed tabs, Customers at index 0 then Suppliers, and the chosen
 * tab's index, which only setSelectedTabIndex changes.
 */
#include "trade/parties_list_controller.h"

#include "core/app_colors.h"

PartiesListController::PartiesListController(QObject *parent)
    : Controller(parent), m_tabs{{QStringLiteral("Customers"), BookIcon::Person, BookIcon::PersonOutline,
                                  AppColors::blue, QStringLiteral("customer")},
                                 {QStringLiteral("Suppliers"), BookIcon::Supplier, BookIcon::SupplierOutline,
                                  AppColors::orange, QStringLiteral("supplier")}}
{
}

void PartiesListController::setSelectedTabIndex(int index)
{
    // An index out of range, or the one already chosen, is ignored with no signal, which keeps
    // selectedTab's lookup within the list.
    if (index < 0 || index >= m_tabs.size() || index == m_selectedTabIndex)
        return;
    m_selectedTabIndex = index;
    emit selectedTabIndexChanged();
}
