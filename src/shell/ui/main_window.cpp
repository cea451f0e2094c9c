#include "shell/ui/main_window.h"

#include "shell/ui/calculator_wrapper.h"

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
    resize(1100, 720);
    setMinimumSize(420, 560);
}
