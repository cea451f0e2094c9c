#pragma once

#include "db/ledger_results.h"
#include "ledger/ledger_controller.h"
#include "ledger/person_detail_controller.h"

#include <QPointer>
#include <QWidget>

class BusySpinner;
class CardMenu;

class PersonCardDelegate;
class PersonListModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class WalletController;

// The ledger home tab ("Zed Odi"): the summary card with the due/loan filter and the three totals,
// the search field, one card per person and the "Add" button. Everything it shows comes from the
// registered LedgerController, which the tab registers when it is first shown.
class ZedodiHomeScreen : public QWidget
{
    Q_OBJECT

public:
    // A person's page lists `wallets` in its strip (none: no strip).
    // `ledger` is asked as the tab first shows: the ledger's first read starts as it is made.
    ZedodiHomeScreen(WalletController *wallets, MadeFor<LedgerController> ledger,
                     PersonDetailFor personDetail, QWidget *parent = nullptr);
    ~ZedodiHomeScreen() override;

    LedgerController *controller() const { return m_controller; }
    QListView *personList() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *filterButton(const QString &filter) const;
    // The text of the three summary figures: due, loan, people.
    QStringList summaryTexts() const;
    bool showsEmptyState() const;

    void openPerson(const PersonWithBalance &person);
    void editPerson(const PersonWithBalance &person);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ensureController();
    QWidget *buildSummaryCard();
    QWidget *buildSearchBar();
    QWidget *buildEmptyState();
    void showPopupMenuAtPosition(const QPoint &globalPos, const PersonWithBalance &person);
    CardMenu *personMenu(const PersonWithBalance &person);
    void showSummary();
    void showFilter();
    void showPersons();
    void showLoading();
    void listPressed(const QPoint &viewportPos);
    void listReleased(const QPoint &viewportPos);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<LedgerController> m_controller;
    QPointer<WalletController> m_wallets;
    MadeFor<LedgerController> m_makeLedger;
    PersonDetailFor m_personDetail;
    PersonListModel *m_model;
    PersonCardDelegate *m_delegate;
    QStackedWidget *m_body;
    BusySpinner *m_spinner;
    QWidget *m_summaryCard;
    QList<QPushButton *> m_filterButtons;
    QLabel *m_dueLabel;
    QLabel *m_loanLabel;
    QLabel *m_peopleLabel;
    QLineEdit *m_search;
    QStackedWidget *m_listArea;
    QListView *m_list;
    QPushButton *m_addButton;
    QTimer *m_longPress;
    QPoint m_pressPos;
    bool m_longPressFired = false;
    // The window put the focus on "Add" while the list was loading, and it is still there.
    bool m_focusAwaitsList = false;
};
