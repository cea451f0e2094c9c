#pragma once

#include "core/controller.h"
#include "core/ports.h"
#include "shell/home_controller.h"

#include <QBitArray>
#include <QPointer>
#include <QWidget>

class AppLifecycleObserver;
class AuthController;
class BackupStatusIndicator;
class LedgerController;
class OnlineBackupService;
class PersonDetailController;
class PurchaseSalesController;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TransactionController;
class TrashController;
class UnifiedImportExportController;
class WalletController;
struct PersonWithBalance;

// What the home page shows and hands to the pages it opens. The ledger, a person's detail and the
// trash are made when a page first needs them.
struct HomeParts
{
    HomeController &home;
    UnifiedImportExportController &importExport;
    OnlineBackupService &backup;
    // None before a sign-in.
    AuthController *auth;
    PurchaseSalesController &shop;
    WalletController &wallets;
    TransactionController &transactions;
    MadeFor<LedgerController> ledger;
    std::function<PersonDetailController *(const PersonWithBalance &, QObject *holder)> personDetail;
    std::function<TrashController *()> trash;
};

// The route "/": the app bar (logo, online backup status, trash, import, export, settings), the
// bar of three tabs and the three books below it. A back request on another tab returns to the
// first; on the first it asks whether to exit. While the page exists it uploads the online backup
// when the application is hidden and when it comes back.
class HomeScreen : public QWidget, public BackRequestHandler
{
    Q_OBJECT

public:
    explicit HomeScreen(const HomeParts &parts, QWidget *parent = nullptr);
    ~HomeScreen() override;

    bool handleBackRequest() override;
    // The user's back action from this page (Escape, the mouse's back button).
    void requestBack();

    HomeController *controller() const { return m_controller; }
    BackupStatusIndicator *backupIndicator() const { return m_indicator; }
    QStackedWidget *pages() const { return m_pages; }
    QPushButton *tabButton(int index) const { return m_tabButtons.value(index); }
    QToolButton *actionButton(const QString &name) const;
    AppLifecycleObserver *lifecycleObserver() const { return m_lifecycleObserver; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr int tabCount = 3;

    QWidget *buildAppBar();
    QWidget *buildTabBar();
    // Builds tab `index` in place of its stand-in, unless it is built already.
    void buildTab(int index);
    void buildNextHiddenTab();
    void showTab(int index);
    void restyleTabs();
    void placeIndicator(bool animate);

    QPointer<HomeController> m_controller;
    QPointer<UnifiedImportExportController> m_importExport;
    QPointer<OnlineBackupService> m_backupService;
    AppLifecycleObserver *m_lifecycleObserver = nullptr;
    BackupStatusIndicator *m_indicator = nullptr;
    QWidget *m_tabBar = nullptr;
    QWidget *m_tabLine = nullptr;
    QList<QPushButton *> m_tabButtons;
    QList<QToolButton *> m_actions;
    QStackedWidget *m_pages = nullptr;
    QPointer<AuthController> m_auth;
    QPointer<WalletController> m_wallets;
    QPointer<TransactionController> m_transactions;
    MadeFor<LedgerController> m_ledger;
    std::function<PersonDetailController *(const PersonWithBalance &, QObject *holder)> m_personDetail;
    std::function<TrashController *()> m_trash;
    QBitArray m_built{tabCount, false};
    QPointer<QWidget> m_watchedWindow;
    int m_wheelX = 0;
    bool m_firstFrameDone = false;
};
