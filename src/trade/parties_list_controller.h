#pragma once

#include "core/controller.h"

#include <QColor>
#include <QList>
#include <QString>

// One tab of the parties list: its text, its two icons (shape numbers of the trade icon set, chosen
// and not chosen), its colour and the party type it lists and adds.
struct PartyTabItem
{
    QString label;
    int activeIcon = 0;
    int inactiveIcon = 0;
    QColor color;
    QString type;
};

// The tab state of the parties list. The tab bar itself belongs to the screen; it reports here once
// a change of tab has finished, so the screen's "Add" uses the tab the user landed on. A newly
// registered controller starts on "Customers".
class PartiesListController : public Controller
{
    Q_OBJECT

public:
    // Shapes the screen draws for the tab icons.
    enum TabIcon
    {
        CustomerFilled = 1,
        CustomerOutline,
        SupplierFilled,
        SupplierOutline
    };

    explicit PartiesListController(QObject *parent = nullptr);

    int selectedTabIndex() const { return m_selectedTabIndex; }
    void setSelectedTabIndex(int index);
    const QList<PartyTabItem> &tabs() const { return m_tabs; }
    // The tab at selectedTabIndex.
    const PartyTabItem &selectedTab() const { return m_tabs.at(m_selectedTabIndex); }

signals:
    void selectedTabIndexChanged();

private:
    int m_selectedTabIndex = 0;
    QList<PartyTabItem> m_tabs;
};
