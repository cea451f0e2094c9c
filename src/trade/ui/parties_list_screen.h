#pragma once

#include "db/records.h"

#include <QPointer>
#include <QWidget>

class PartiesListController;
class PartyListModel;
class PurchaseSalesController;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
struct PartyTabItem;
class EmptyState;

// Customers and suppliers in two tabs, each row with a menu (Edit, Delete); "Add" adds a party of
// the tab the user is on.
class PartiesListScreen : public QWidget
{
    Q_OBJECT

public:
    PartiesListScreen(PurchaseSalesController &shop, PartiesListController &tabs, QWidget *parent = nullptr);
    ~PartiesListScreen() override;

    PartiesListController *controller() const { return m_tabsController; }
    QTabBar *tabBar() const { return m_tabBar; }
    QPushButton *addButton() const { return m_add; }
    PartyListModel *model(int tab) const { return m_models.at(tab); }
    QListView *list(int tab) const { return m_lists.at(tab); }
    EmptyState *emptyState(int tab) const { return m_empties.at(tab); }

    QMenu *partyMenu(const Party &party);
    void confirmDelete(const Party &party);
    static void openForm(const QString &type, const std::optional<Party> &party = std::nullopt);

private:
    // Construction steps.
    void buildTitleBar(QVBoxLayout *outer);
    void addTabPage(const PartyTabItem &tab);
    void connectTabs();

    void restyleTabs();
    void refresh(int tab);

    // The registry may close the controller before the page goes (at exit).
    QPointer<PurchaseSalesController> m_controller;
    PartiesListController *m_tabsController;
    QPushButton *m_add;
    QTabBar *m_tabBar;
    QStackedWidget *m_pages;
    QList<PartyListModel *> m_models;
    QList<QListView *> m_lists;
    QList<EmptyState *> m_empties;
    QList<QStackedWidget *> m_tabPages;
};
