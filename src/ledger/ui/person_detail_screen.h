#pragma once

#include "db/ledger_results.h"
#include "ledger/person_detail_controller.h"
#include "widgets/chip_key.h"

#include <QPointer>
#include <QWidget>

class BusySpinner;
class CardMenu;
class LedgerHistoryDelegate;
class LedgerHistoryModel;

class QHBoxLayout;
class QLabel;
class WalletController;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// One person of the ledger: the info card with the chat link, the balance as due or loan, the
// wallet filter and the history of entries, each of which can be edited or deleted. It registers a
// PersonDetailController for its person, which leaves the registry with the screen.
class PersonDetailScreen : public QWidget
{
    Q_OBJECT

public:
    // The wallet strip lists `wallets` (none: no strip).
    PersonDetailScreen(PersonWithBalance person, WalletController *wallets, const PersonDetailFor &controller,
                       QWidget *parent = nullptr);
    ~PersonDetailScreen() override;

    // Where the chat link of a phone number leads; the build may set another base address.
    static QUrl chatAddress(const QString &phone);

    PersonDetailController *controller() const { return m_controller; }
    QPushButton *chatButton() const { return m_chatButton; }
    QPushButton *addButton() const { return m_addButton; }
    QListView *historyList() const { return m_history; }
    QString balanceCaption() const;
    QString balanceText() const;
    QColor balanceColor() const;
    QList<QPushButton *> walletChips() const { return m_walletChips; }
    bool showsEmptyHistory() const;

    void openEntryForm(const std::optional<LedgerTransaction> &entry);

private:
    void openWhatsApp(const QString &phone);
    QWidget *buildTitleBar();
    QWidget *buildPersonInfo();
    QWidget *buildBalanceCard();
    QWidget *buildWalletFilter();
    QWidget *buildTransactionHistory();
    void showTransactionPopupMenu(const QPoint &globalPos, const LedgerTransaction &entry);
    CardMenu *entryMenu(const LedgerTransaction &entry);
    void editEntry(const LedgerTransaction &entry);
    void showLoading();
    void showBalance();
    void showHistory();
    void showWallets();
    bool eventFilter(QObject *watched, QEvent *event) override;

    PersonWithBalance m_person;
    QPointer<WalletController> m_wallets;
    QPointer<PersonDetailController> m_controller;
    LedgerHistoryModel *m_model;
    LedgerHistoryDelegate *m_delegate;
    QWidget *m_titleBar;
    QStackedWidget *m_body;
    BusySpinner *m_spinner;
    QWidget *m_infoCard;
    QWidget *m_balanceCard;
    QLabel *m_balanceArrow;
    QLabel *m_balanceCaption;
    QLabel *m_balanceValue;
    QWidget *m_walletBand;
    QHBoxLayout *m_walletRow;
    QList<QPushButton *> m_walletChips;
    ChipKeys m_walletChipKeys;
    QStackedWidget *m_historyArea;
    QListView *m_history;
    QPushButton *m_chatButton = nullptr;
    QPushButton *m_addButton;
    QTimer *m_longPress;
    QPoint m_pressPos;
    bool m_longPressFired = false;
};
