#pragma once

#include "core/book_icons.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_display.h"
#include "trade/trade_document_actions.h"
#include "trade/ui/transaction_list_tile.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <optional>

class BusySpinner;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StatCard;

// The three segments "Today" | month name | "Total" with a brand-coloured highlight that slides to
// the chosen one. The month is the clock's, and turns with it.
class PeriodSwitch : public QFrame
{
    Q_OBJECT

public:
    explicit PeriodSwitch(QWidget *parent = nullptr);

    // "today", "month" or "total"; any other text shows as "Total".
    void setPeriod(const QString &period, bool animate);
    QPushButton *segment(int index) const { return m_segments.value(index); }

signals:
    void chosen(const QString &period);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeHighlight(bool animate);
    void restyle();
    void showMonth();

    QList<QPushButton *> m_segments;
    QWidget *m_highlight;
    int m_index = 0;
};

// The first tab of the home screen: five shortcuts, the low-stock warning, the summary panel with
// its period switch over the figure cards, and the three newest purchases and sales with the
// document actions. Everything comes from the registered PurchaseSalesController; the only value it
// writes is the controller's selected period.
class PurchaseSalesDashboard : public QWidget
{
    Q_OBJECT

public:
    // The widest the page grows; a wider window shows it in its middle.
    static constexpr int maxContentWidth = 1000;

    explicit PurchaseSalesDashboard(PurchaseSalesController &shop, QWidget *parent = nullptr);
    ~PurchaseSalesDashboard() override;

    PurchaseSalesController *controller() const { return m_shop; }
    TradeDocumentActions &actions() { return m_actions; }
    bool showsSpinner() const;
    PeriodSwitch *periodSwitch() const { return m_switch; }
    QList<StatCard *> statCards() const;
    // Names of the low-stock products shown, and the invoice numbers of the recent tiles.
    QStringList lowStockNames() const;
    QStringList recentPurchaseNumbers() const;
    QStringList recentSaleNumbers() const;
    QPushButton *quickAction(const QString &label) const;
    QPushButton *viewAllButton(const QString &section) const;
    // Runs the pending redraws now (the tab redraws once per burst of controller signals).
    void flush();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildQuickActions();
    QWidget *buildActionButton(const QString &label, BookIcon icon, const QColor &color,
                               const QString &route);
    QWidget *buildSectionHeader(const QString &title, const QString &route);
    QWidget *buildSummarySection();
    void scheduleRedraw(bool page);
    void redrawPage();
    void redrawLowStock();
    void redrawRecent(QVBoxLayout *area, DocumentKind kind);
    void redrawSummary(bool animate);

    QPointer<PurchaseSalesController> m_shop;
    TradeDocumentActions m_actions;
    QStackedWidget *m_body;
    BusySpinner *m_spinner;
    QWidget *m_lowStock;
    QVBoxLayout *m_lowStockRows;
    QWidget *m_summary;
    PeriodSwitch *m_switch;
    QWidget *m_grid;
    QVBoxLayout *m_recentPurchases;
    QVBoxLayout *m_recentSales;
    QList<QPushButton *> m_quickActions;
    QList<QPushButton *> m_viewAll;
    QString m_shownPeriod;
    // What the cards on the grid show, their figures aside.
    QList<TradeDisplay::StatCardData> m_shownCards;
    // What the rows of low stock and of recent documents show, none before their first drawing: a
    // change that leaves them as they were (most postings, for two of the three) keeps their rows.
    std::optional<QList<Product>> m_shownLowStock;
    std::optional<QList<TransactionTileData>> m_shownRecent[2];
    bool m_pageDirty = false;
    bool m_summaryDirty = false;
    bool m_scheduled = false;
};
