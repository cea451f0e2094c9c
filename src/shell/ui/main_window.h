#pragma once

#include <QMainWindow>
#include <functional>

class CalculatorController;
class CalculatorWrapper;
class HomeController;
class QStackedWidget;

// The one window: the page stack of the navigator inside the page area ("OverlayHost", over which
// notices and dialogs are drawn), inside the calculator keyboard's frame. While the home page is
// there, the user's close of the window runs its exit flow (the exit dialog, the backup on exit
// when due) and the window closes only once the user chose "Exit". A close from code (a quit, the
// end of the desktop session) closes at once.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    QStackedWidget *pageStack() const { return m_pages; }
    QWidget *pageArea() const { return m_pageArea; }
    // The calculator whose keyboard docks below every page.
    void attachCalculator(CalculatorController *calculator);
    // Answers the home page's controller while there is a home page, else none.
    void followHome(std::function<HomeController *()> home) { m_home = std::move(home); }

signals:
    // The user's back action (Alt+Left or the back key).
    void backRequested();

protected:
    // Tab walks the open dialog, else the page, in reading order.
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Answers whether a close goes on; else the exit flow answers it.
    bool closeGoesOn(QCloseEvent *event);

    QWidget *m_pageArea;
    QStackedWidget *m_pages;
    CalculatorWrapper *m_calculatorFrame;
    std::function<HomeController *()> m_home;
    bool m_quitting = false;
};
