#pragma once

#include "core/book_icons.h"
#include "core/controller.h"

#include <QColor>
#include <QList>
#include <QString>

// One tab of the parties list: its text, its two icons (chosen and not chosen), its colour and the
// party type it lists and adds.
struct PartyTabItem
{
    QString label;
    BookIcon activeIcon = BookIcon::Person;
    BookIcon inactiveIcon = BookIcon::PersonOutline;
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
