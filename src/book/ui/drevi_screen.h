#pragma once

#include "book/book_listing.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

class BookListModel;
class CardMenu;
class ElidedLabel;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTimer;
class TransactionCardDelegate;
class TransactionController;
class WalletController;
struct Transaction;

// A segment of the summary switch: a tap and a double tap.
class SegmentButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_swallowRelease = false;
};

// The income and expense book, the third tab of the home screen: summary card with the view
// switch, wallet tiles, search with the category and wallet buttons, filter chips, and the
// entries of the current view grouped by day.
class DreviScreen : public QWidget
{
    Q_OBJECT

public:
    DreviScreen(WalletController &wallets, TransactionController &book, QWidget *parent = nullptr);
    ~DreviScreen() override;

    QLineEdit *searchField() const { return m_search; }
    QListView *listView() const { return m_list; }
    // Listings being worked out on workers, the ones a later listing overtook included.
    int listingsOut() const { return m_listingsOut; }
    BookListModel *listModel() const { return m_model; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *categoryButton() const { return m_categoryButton; }
    QPushButton *walletButton() const { return m_walletButton; }
    SegmentButton *segment(int i) const { return m_segments[i]; }
    QLabel *incomeFigure() const { return m_incomeValue; }
    QLabel *expenseFigure() const { return m_expenseValue; }
    QLabel *balanceFigure() const { return m_balanceValue; }
    QLabel *emptyText() const { return m_empty->titleLabel(); }
    QWidget *filterPanel() const { return m_filterPanel; }

    // Opens the card menu of a card row at a global position (the menu button, a secondary click
    // or a long press).
    void showCardMenu(int row, const QPoint &globalPos);
    CardMenu *cardMenu(int row);
    // The menu's actions, also reached without the menu.
    void editEntry(int row);
    void confirmDeleteEntry(int row);
    void openAddScreen();
    void openCategoryScreen();
    void openWalletScreen();

    // The font pixel size of the summary's three amounts, chosen by the longest text.
    static int figureFontSize(const QStringList &texts);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildLoadingPage();
    QWidget *buildContent();
    QWidget *buildSummaryCard();
    QWidget *buildWalletTiles(QWidget *content);
    QWidget *buildFilterPanel(QWidget *content);
    QWidget *buildList(QWidget *content);
    void connectLongPress();
    void connectControllers();
    QWidget *buildSearchRow();
    void refreshList();
    // Lists `request` from a worker, unless a later listing was asked for meanwhile.
    QCoro::Task<> listApart(quint64 listing, BookListing::Request request);
    void followPatch(const QList<EntryStep> &steps);
    // The list, or the empty state with its text, and the figures of what is listed.
    void showListOrEmpty();
    void refreshSummary();
    void refreshWalletTiles();
    static void showTileBalance(ElidedLabel *label, double balance);
    void refreshFilterPanel();
    void refreshBody();
    void pickDay();
    void pickMonth();
    void restoreViewBeforeClick();
    bool isCardRow(int row) const;
    void editTransaction(const Transaction &entry);
    void deleteWithConfirmation(qint64 id);
    // Pushes a page made by `build`; `onClosed` runs when that page goes, whichever way.
    void pushPage(const QString &name, std::function<QWidget *()> build);

    QPointer<TransactionController> m_controller;
    QPointer<WalletController> m_wallets;
    QString m_searchQuery;
    // The summary view before the last click of a segment, which a double click undoes.
    QString m_viewBeforeClick;

    QFrame *m_summaryCard = nullptr;
    SegmentButton *m_segments[3] = {nullptr, nullptr, nullptr};
    QLabel *m_incomeLabel = nullptr;
    QLabel *m_expenseLabel = nullptr;
    QLabel *m_balanceLabel = nullptr;
    QLabel *m_incomeValue = nullptr;
    QLabel *m_expenseValue = nullptr;
    QLabel *m_balanceValue = nullptr;
    QWidget *m_balanceBox = nullptr;
    QWidget *m_tilesWrap = nullptr;
    QWidget *m_tilesArea = nullptr;
    QHBoxLayout *m_tilesLayout = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_clearAction = nullptr;
    QPushButton *m_categoryButton = nullptr;
    QPushButton *m_walletButton = nullptr;
    QFrame *m_filterPanel = nullptr;
    QWidget *m_categoryRow = nullptr;
    QHBoxLayout *m_categoryChips = nullptr;
    QWidget *m_walletRow = nullptr;
    QHBoxLayout *m_walletChips = nullptr;
    QStackedWidget *m_body = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QListView *m_list = nullptr;
    BookListModel *m_model = nullptr;
    TransactionCardDelegate *m_delegate = nullptr;
    EmptyState *m_empty = nullptr;
    FloatingActionButton *m_addButton = nullptr;
    QTimer *m_longPress = nullptr;
    QPoint m_pressPos;
    // The list followed the patch whose transactionsChanged comes next.
    bool m_followedPatch = false;
    // Listings asked for; the latest is being worked out on a worker while m_listingApart.
    quint64 m_listings = 0;
    bool m_listingApart = false;
    int m_listingsOut = 0;
    // What the wallet tiles and the filter chips were last made from; the same again changes
    // nothing but the tiles' balances.
    QString m_tilesMadeFrom;
    QString m_chipsMadeFrom;
};
