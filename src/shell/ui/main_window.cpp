#include "shell/ui/main_window.h"

#include "core/controller_registry.h"
#include "shell/home_controller.h"
#include "widgets/calculator_wrapper.h"
#include "widgets/page_keys.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_pageArea(new QWidget), m_pages(new QStackedWidget(m_pageArea))
{
    setWindowTitle(QStringLiteral("Tolven"));
    m_pageArea->setObjectName(QStringLiteral("OverlayHost"));
    auto *layout = new QVBoxLayout(m_pageArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // The calculator keyboard docks below every page and dialog.
    setCentralWidget(new CalculatorWrapper(m_pageArea));
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &MainWindow::backRequested);
    resize(1100, 720);
    setMinimumSize(420, 560);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    return PageKeys::focusNext(m_pages, next) || QMainWindow::focusNextPrevChild(next);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Before a sign-in there is no home page and nothing to back up.
    auto *home = ControllerRegistry::instance().tryFind<HomeController>();
    if (!home || home->isExitChosen()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Kept open until the user chose "Exit"; the flow then quits the application, which closes the
    // window again. A close while the flow runs (the backup is being written) is ignored by it.
    event->ignore();
    home->requestExit();
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Show && windowHandle())
        windowHandle()->installEventFilter(this);
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop's close (the close button) comes to the window's platform side, which counts a
    // close that arrives while an earlier one is still being handled as done and closes at once. The
    // exit dialog waits inside the first close, so a second click there would close the window with
    // no answer and no backup: the window answers the desktop's close itself, and only a close it
    // accepts goes on as Qt's own.
    if (watched == windowHandle() && event->type() == QEvent::Close) {
        auto *close = static_cast<QCloseEvent *>(event);
        closeEvent(close);
        return !close->isAccepted();
    }
    return QMainWindow::eventFilter(watched, event);
}
