#include "shell/ui/main_window.h"

#include "shell/home_controller.h"
#include "widgets/calculator_wrapper.h"
#include "widgets/page_keys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_pageArea(new QWidget), m_pages(new QStackedWidget(m_pageArea)),
      m_calculatorFrame(new CalculatorWrapper(m_pageArea))
{
    setWindowTitle(QStringLiteral("Tolven"));
    m_pageArea->setObjectName(QStringLiteral("OverlayHost"));
    auto *layout = new QVBoxLayout(m_pageArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // The calculator keyboard docks below every page and dialog.
    setCentralWidget(m_calculatorFrame);
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &MainWindow::backRequested);
    resize(1100, 720);
    setMinimumSize(420, 560);
    QCoreApplication::instance()->installEventFilter(this);
}

void MainWindow::attachCalculator(CalculatorController *calculator)
{
    m_calculatorFrame->attach(calculator);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    return PageKeys::focusNext(m_pages, next) || QMainWindow::focusNextPrevChild(next);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Show && windowHandle())
        windowHandle()->installEventFilter(this);
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A quit (from code, or the desktop session's end, which Qt turns into one) closes every window
    // next: those closes leave at once.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        m_quitting = true;
        // A quit that another window refused leaves the next close to the user again.
        QTimer::singleShot(0, this, [this] { m_quitting = false; });
        return false;
    }
    // Every close comes to the window's platform side, the user's (the close button, the desktop's
    // close of the window) and the quit's alike. The platform side counts a close that arrives
    // while an earlier one is still being handled as done and closes at once; the exit dialog waits
    // inside the first close, so a second click would close the window with no answer and no
    // backup: the window answers the close itself, and only one it lets through goes on.
    if (watched == windowHandle() && event->type() == QEvent::Close)
        return !closeGoesOn(static_cast<QCloseEvent *>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::closeGoesOn(QCloseEvent *event)
{
    // Before a sign-in there is no home page and nothing to back up.
    HomeController *home = m_home ? m_home() : nullptr;
    if (m_quitting || !home || home->isExitChosen())
        return true;
    // Kept open until the user chose "Exit"; the flow then quits the application, which closes the
    // window from code. A close while the flow runs (the backup is being written) is ignored by it.
    event->ignore();
    home->requestExit();
    return false;
}
