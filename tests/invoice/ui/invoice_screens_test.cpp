/*
 * Tests the invoice view and invoice settings screens as widgets. It covers what they show before
 * and after their settings load, how their inputs stay bound to the settings controller, and how
 * long texts size their fields. settle runs the event loop a few times so queued loads and layouts
 * finish before a check. Export and save go through the fixture's clock, launcher, notices and
 * navigator.
 */
#include "app/app_controllers.h"
#include "invoice/invoice_fixture.h"
#include "invoice/invoice_settings_controller.h"
#include "invoice/invoice_view_controller.h"
#include "invoice/ui/invoice_page_widget.h"
#include "invoice/ui/invoice_preview_widget.h"
#include "invoice/ui/invoice_settings_screen.h"
#include "invoice/ui/invoice_view_screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

using namespace InvoiceTesting;

class InvoiceScreensTest : public InvoiceTest
{
protected:
    // Three passes, since one pass may queue further work; tests call it after building or showing
    // a screen.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

TEST_F(InvoiceScreensTest, TheOpenerPushesTheInvoiceView)
{
    NavigatorInvoiceOpener opener;
    Ports::setInvoiceOpener(&opener);
    // Makes the fake navigator build the page widget it is asked to push, so the test can inspect
    // it.
    navigator.buildPushedPages = true;
    Ports::invoiceOpener().open(invoice(2));
    EXPECT_EQ(navigator.currentRoute(), NavigatorInvoiceOpener::pageName);
    ASSERT_EQ(navigator.pushedPages.size(), 1);
    auto *screen = qobject_cast<InvoiceViewScreen *>(navigator.pushedPages.first().data());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->controller()->data().products.size(), 2);
    // The pushed screen belongs to the test here and is deleted by hand.
    delete screen;
}

TEST_F(InvoiceScreensTest, LoadingTextThenPagesBadgeAndButton)
{
    const InvoiceViewData data = invoiceOfPages(2);
    InvoiceViewScreen screen(data);
    // Right after construction the settings are still loading and export is off; settle lets the
    // load finish.
    EXPECT_EQ(screen.statusText(), "Loading invoice settings...");
    EXPECT_FALSE(screen.pdfButton()->isEnabled());
    settle();
    EXPECT_EQ(screen.badgeText(), QStringLiteral("Products: %1 Pages: 2").arg(data.products.size()));
    EXPECT_EQ(screen.pageWidgets().size(), 2);
    EXPECT_EQ(screen.pdfButton()->text(), "Create PDF of 2 pages");
    ASSERT_TRUE(screen.pdfButton()->isEnabled());
    QTest::mouseClick(screen.pdfButton(), Qt::LeftButton);
    EXPECT_TRUE(screen.controller()->isGeneratingPdf());
    // While exporting, the button is hidden, not merely disabled.
    EXPECT_FALSE(screen.pdfButton()->isVisible());
    // The same bounded drive as finishExport in the controller tests: up to 2000 turns of 10 ms.
    for (int i = 0; i < 2000 && screen.controller()->isGeneratingPdf(); ++i)
        clock.advance(10);
    ASSERT_EQ(launcher.files.size(), 1);
    const QFileInfo file(launcher.files.first());
    EXPECT_EQ(notices.successes(),
              QStringList{
                  QStringLiteral("2 page PDF created! %1 in %2").arg(file.fileName(), file.absolutePath())});
}

TEST_F(InvoiceScreensTest, AnInvoiceWithoutLinesCannotBeExported)
{
    InvoiceViewScreen screen(invoice(0));
    settle();
    EXPECT_EQ(screen.badgeText(), "Products: 0 Pages: 0");
    EXPECT_TRUE(screen.pageWidgets().isEmpty());
    EXPECT_EQ(screen.pdfButton()->text(), "Create PDF of 0 page");
    EXPECT_FALSE(screen.pdfButton()->isEnabled());
}

TEST_F(InvoiceScreensTest, SettingsInputsAreBoundBothWays)
{
    // The screen edits the settings controller the app shares; inputFor finds the widget bound to
    // one of its text controllers.
    InvoiceSettingsScreen screen(*AppControllers::invoiceSettings());
    auto *c = screen.controller();
    auto *name = qobject_cast<QLineEdit *>(screen.inputFor(c->companyNameController()));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Tolven App");
    // Field limits are 200 characters for the company name and 50 for the phone.
    EXPECT_EQ(name->maxLength(), 200);
    EXPECT_EQ(qobject_cast<QLineEdit *>(screen.inputFor(c->companyPhoneController()))->maxLength(), 50);
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Rahim Store"));
    EXPECT_EQ(c->companyName(), "Rahim Store");
    // Typing beyond the column's length is refused at the field.
    name->setText(QString(205, QLatin1Char('x')));
    // setText bypasses the keyboard, yet maxLength still cuts the 205 characters to 200 before the
    // controller sees them.
    EXPECT_EQ(c->companyNameController()->text().size(), 200);

    auto *terms = qobject_cast<QPlainTextEdit *>(screen.inputFor(c->termsAndConditionsController()));
    ASSERT_NE(terms, nullptr);
    terms->setPlainText(QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(c->termsAndConditions(), "Line one\nLine two");
    // The other direction: clearing the controller empties the widget.
    c->termsAndConditionsController()->setText(QString());
    EXPECT_TRUE(terms->toPlainText().isEmpty());

    auto *prefix = qobject_cast<QLineEdit *>(screen.inputFor(c->saleInvoicePrefixController()));
    auto *sample = screen.findChild<QLabel *>(QStringLiteral("saleSample"));
    ASSERT_NE(prefix, nullptr);
    ASSERT_NE(sample, nullptr);
    // The sample is the prefix followed by 01, rewritten as the prefix changes.
    EXPECT_EQ(sample->text(), "S-01");
    prefix->setText(QStringLiteral("INV-"));
    EXPECT_EQ(sample->text(), "INV-01");
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("purchaseSample"))->text(), "P-01");
}

// Shown, long texts fit their fields: the terms wrap (a long word too) without a sideways scroll
// bar, and a prefix field widens until a 30-character prefix shows whole.
TEST_F(InvoiceScreensTest, LongTermsWrapAndALongPrefixShowsWhole)
{
    InvoiceSettingsScreen screen(*AppControllers::invoiceSettings());
    screen.resize(900, 900);
    // Shown, so widths and scroll bars come from a real layout.
    screen.show();
    auto *c = screen.controller();
    auto *terms = qobject_cast<QPlainTextEdit *>(screen.inputFor(c->termsAndConditionsController()));
    ASSERT_NE(terms, nullptr);
    // 300 letters with no space force the wrap to break inside a word.
    terms->setPlainText(QStringLiteral("Goods once sold are not taken back. ") +
                        QString(300, QLatin1Char('x')));
    settle();
    EXPECT_FALSE(terms->horizontalScrollBar()->isVisible());
    // A zero maximum means there is no sideways range at all, not merely a hidden bar.
    EXPECT_EQ(terms->horizontalScrollBar()->maximum(), 0);

    auto *prefix = qobject_cast<QLineEdit *>(screen.inputFor(c->purchaseInvoicePrefixController()));
    ASSERT_NE(prefix, nullptr);
    const int narrow = prefix->width();
    // 8 + 22 = 30 characters, the longest prefix the test expects to see whole.
    prefix->setText(QStringLiteral("RPUR-10-") + QString(22, QLatin1Char('A')));
    settle();
    ASSERT_EQ(prefix->text().size(), 30);
    EXPECT_GT(prefix->width(), narrow);
    // The field holds the text's width plus at least 16 pixels.
    EXPECT_GE(prefix->width(), prefix->fontMetrics().horizontalAdvance(prefix->text()) + 16);
    prefix->setText(QStringLiteral("P-"));
    settle();
    // A short prefix returns the field to its starting width.
    EXPECT_EQ(prefix->width(), narrow);
}

TEST_F(InvoiceScreensTest, ClearButtonsFollowTheirInput)
{
    InvoiceSettingsScreen screen(*AppControllers::invoiceSettings());
    auto *c = screen.controller();
    auto *subtitle = qobject_cast<QLineEdit *>(screen.inputFor(c->companySubtitleController()));
    ASSERT_NE(subtitle, nullptr);
    QAction *clear = nullptr;
    // The clear action is found among the line edit's actions by its object name.
    for (QAction *a : subtitle->actions())
        if (a->objectName() == QLatin1String("clearButton"))
            clear = a;
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible()); // filled by the load
    clear->trigger();
    EXPECT_TRUE(subtitle->text().isEmpty());
    EXPECT_EQ(c->companySubtitle(), "");
    // Emptied, the field hides its clear action; one typed letter shows it again.
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClicks(subtitle, QStringLiteral("a"));
    EXPECT_TRUE(clear->isVisible());
}

TEST_F(InvoiceScreensTest, SaveIsOffWhenTheStoredSettingsCouldNotBeRead)
{
    breakTheDatabase();
    InvoiceSettingsScreen screen(*AppControllers::invoiceSettings());
    // When the stored settings could not be read, the save button starts disabled and a click on
    // it reaches no navigation.
    EXPECT_FALSE(screen.saveButton()->isEnabled());
    QTest::mouseClick(screen.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(navigator.log.isEmpty());
}

TEST_F(InvoiceScreensTest, SaveClosesThePage)
{
    // Two routes are registered so the save's back has a page to return to.
    navigator.routes = {{"/", {}}, {"/invoice-settings", {}}};
    InvoiceSettingsScreen screen(*AppControllers::invoiceSettings());
    ASSERT_TRUE(screen.saveButton()->isEnabled());
    QTest::mouseClick(screen.saveButton(), Qt::LeftButton);
    EXPECT_EQ(navigator.log, QStringList{"back"});
    EXPECT_EQ(notices.successes(), QStringList{"Invoice settings saved."});
}

} // namespace
