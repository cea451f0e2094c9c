#pragma once

#include "core/ports.h"

#include <QList>
#include <QWidget>

class BusySpinner;
class TitleBar;
class InvoicePageWidget;
class InvoiceViewController;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The invoice of one sale or purchase laid out on pages exactly as they go into the PDF, with the
// button that saves them as a PDF file and its progress.
class InvoiceViewScreen : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceViewScreen(InvoiceViewData data, QWidget *parent = nullptr);

    InvoiceViewController *controller() const { return m_controller; }
    QPushButton *pdfButton() const { return m_pdfButton; }
    QString badgeText() const;
    QString statusText() const;
    QList<InvoicePageWidget *> pageWidgets() const { return m_pageWidgets; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TitleBar *buildTitleBar();
    QWidget *buildBody();
    QWidget *buildBottomBar();
    void refresh();
    void refreshProgress();
    void buildPages();
    void fitPages();

    InvoiceViewController *m_controller;
    TitleBar *m_titleBar;
    QLabel *m_productsBadge;
    QLabel *m_pagesBadge;
    QWidget *m_badge;
    QStackedWidget *m_body;
    BusySpinner *m_spinner;
    QLabel *m_loadingText;
    QScrollArea *m_scroll;
    QWidget *m_pagesColumn;
    QVBoxLayout *m_pagesLayout;
    QList<InvoicePageWidget *> m_pageWidgets;
    QWidget *m_bottomBar;
    QStackedWidget *m_bottom;
    QPushButton *m_pdfButton;
    QLabel *m_progressTitle;
    QLabel *m_progressPercent;
    QProgressBar *m_progressBar;
    QLabel *m_progressStatus;
    bool m_pagesBuilt = false;
};

// The invoice opener of the application: pushes an InvoiceViewScreen over the current page.
class NavigatorInvoiceOpener : public InvoiceOpener
{
public:
    static inline const QString pageName = QStringLiteral("/invoice-view");
    void open(const InvoiceViewData &invoice) override;
};
