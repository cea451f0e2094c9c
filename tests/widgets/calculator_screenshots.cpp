/*
 * Renders the calculator keyboard docked under a small form, once in the light theme and once in
 * the dark, and saves each picture as a PNG in the folder named by TOLVEN_SCREENSHOT_DIR. Each
 * pass starts from a reset controller registry and builds a page with a title and two calculator
 * fields. It wraps the page in a CalculatorWrapper attached to the calculator and types an
 * expression into the amount field. It saves the picture only once the keyboard has taken its full
 * height. The application's style sheet, palette and font are copied first and restored at the
 * end, so later tests in the same program keep their look.
 */
#include "core/controller_registry.h"
#include "services/calculator_controller.h"
#include "support/screenshot_fixture.h"
#include "widgets/app_theme.h"
#include "widgets/calculator_keyboard.h"
#include "widgets/calculator_text_field.h"
#include "widgets/calculator_wrapper.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Pictures of the keyboard under an amount field, written when TOLVEN_SCREENSHOT_DIR is set.
TEST(CalculatorScreenshot, KeyboardUnderAnAmountFieldInBothThemes)
{
    const QString folder = qEnvironmentVariable("TOLVEN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TOLVEN_SCREENSHOT_DIR not set";
    // AppTheme::apply changes the whole application's look, so these copies are what gets put back
    // after both passes.
    const QString styleSheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    for (const bool dark : {false, true}) {
        // Each theme gets a fresh calculator controller instead of one still holding the previous
        // pass's expression.
        ControllerRegistry::instance().resetForTesting();
        auto *calculator = ControllerRegistry::instance().put<CalculatorController>(true);
        AppTheme::apply(*qApp, dark);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        auto *title = new QLabel(QStringLiteral("টাকা দিলাম (Given)"));
        auto *amount = new CalculatorTextField(
            QStringLiteral("Amount"), page->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        auto *note = new CalculatorTextField(QStringLiteral("Paid"));
        column->addWidget(title);
        column->addWidget(amount);
        column->addWidget(note);
        column->addStretch(1);
        // The wrapper lives on the stack, so each pass's window is destroyed when the loop body
        // ends.
        CalculatorWrapper window(page);
        window.attach(calculator);
        window.resize(400, 520);
        window.show();
        window.activateWindow();
        // Keys sent before the window is active may reach no widget, so the pass stops here
        // instead of saving a wrong picture.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("1250+10"));
        QTest::mouseClick(window.keyboard()->key(QStringLiteral("%")), Qt::LeftButton);
        // The content has shrunk by exactly the keyboard grid's height only once the keyboard has
        // fully made room, so the saved picture shows it whole.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.content()->height() == window.height() - CalculatorKeyboard::kGridHeight; }));
        const QString file = QDir(folder).filePath(dark ? QStringLiteral("calculator-dark.png")
                                                        : QStringLiteral("calculator-light.png"));
        savePicture(window, file);
    }
    qApp->setStyleSheet(styleSheet);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    ControllerRegistry::instance().resetForTesting();
}

} // namespace
