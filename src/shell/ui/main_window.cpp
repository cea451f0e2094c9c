#include "shell/ui/main_window.h"

#include "shell/ui/calculator_wrapper.h"
#include "shell/ui/page_keys.h"

#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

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
