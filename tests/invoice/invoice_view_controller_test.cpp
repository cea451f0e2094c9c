/*
 * Tests the invoice view controller through the fixture's database, clock, notices, dialogs and
 * launcher. Each test builds a controller from invoice data and calls loadInvoiceSettings, which
 * reads or creates the settings row and lays out the pages. generateMultiPagePdf then starts an
 * export that moves only when the test advances the clock. Outcomes are read from what the fakes
 * recorded: launched files and folder URLs, notices and confirm requests.
 */
#include "invoice/invoice_format.h"
#include "invoice/invoice_view_controller.h"
#include "invoice_fixture.h"

#include <QFileInfo>

namespace {

using namespace InvoiceTesting;

class InvoiceViewControllerTest : public InvoiceTest
{
protected:
    // Drives an export to its end: pages are written one per turn of the clock, the ticker and the
    // final ramp run on it too.
    void finishExport(InvoiceViewController &view)
    {
        // At most 2000 turns of 10 ms, so a stalled export ends the loop and fails the checks
        // after it instead of hanging.
        for (int i = 0; i < 2000 && view.isGeneratingPdf(); ++i)
            clock.advance(10);
    }
};

TEST_F(InvoiceViewControllerTest, AFreshDatabaseGetsItsSettingsRowBeforeThePages)
{
    ASSERT_FALSE(db().getInvoiceSettings());
    InvoiceViewController view(invoice(3));
    // Before the load the controller reports loading and has no pages, because layout waits for
    // the settings.
    EXPECT_TRUE(view.isLoadingSettings());
    EXPECT_FALSE(view.pagesCalculated());
    view.loadInvoiceSettings();
    ASSERT_TRUE(db().getInvoiceSettings());
    EXPECT_FALSE(view.isLoadingSettings());
    EXPECT_TRUE(view.pagesCalculated());
    ASSERT_EQ(view.pages().size(), 1);
    // The company fields come from the newly written row, not from the fallback defaults seen when
    // loading fails.
    EXPECT_EQ(view.layout()->company().companyName, "Tolven App");
    EXPECT_EQ(view.layout()->company().companyPhone, "01XX XXX XXXX");
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_F(InvoiceViewControllerTest, ASettingsFailureLaysTheInvoiceOutWithDefaultsAndSaysSo)
{
    // Makes the settings read fail, so the controller must take its fallback path.
    breakTheDatabase();
    InvoiceViewController view(invoice(3));
    view.loadInvoiceSettings();
    EXPECT_FALSE(view.isLoadingSettings());
    EXPECT_TRUE(view.pagesCalculated()); // never a spinner without end
    EXPECT_EQ(view.pages().size(), 1);
    // These fallback values differ from those in the seeded row, which shows the layout did not
    // read the database.
    EXPECT_EQ(view.layout()->company().companyName, "My Business");
    EXPECT_EQ(view.layout()->company().currency, "Tk");
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.lastError().startsWith("Failed to load invoice settings: "));
    EXPECT_TRUE(view.canExport());
}

TEST_F(InvoiceViewControllerTest, ButtonLabelsAndAnInvoiceWithoutLines)
{
    struct Case
    {
        int lines;
        int pages;
        const char *label;
    };
    // The third case takes its line count from invoiceOfPages(2), so it follows however many lines
    // the fixture needs to fill exactly two pages.
    for (const Case &c : {Case{0, 0, "Create PDF of 0 page"}, Case{1, 1, "Create PDF of 1 page"},
                          Case{int(invoiceOfPages(2).products.size()), 2, "Create PDF of 2 pages"}}) {
        InvoiceViewController view(invoice(c.lines));
        view.loadInvoiceSettings();
        EXPECT_EQ(view.pages().size(), c.pages) << c.lines;
        EXPECT_EQ(view.pdfButtonText(), c.label);
        EXPECT_EQ(view.canExport(), c.lines > 0);
    }
    // Pressed anyway, an invoice without lines writes nothing.
    InvoiceViewController empty(invoice(0));
    empty.loadInvoiceSettings();
    // Called directly, the export returns without starting: the generating flag stays off and no
    // PDF appears in the documents folder.
    empty.generateMultiPagePdf();
    EXPECT_FALSE(empty.isGeneratingPdf());
    EXPECT_TRUE(QDir(documents.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

TEST_F(InvoiceViewControllerTest, RowNumbersRunOnAcrossPages)
{
    InvoiceViewController view(invoice(40));
    view.loadInvoiceSettings();
    ASSERT_GE(view.pages().size(), 3);
    // getGlobalIndex takes a 1-based page number and a 0-based row and returns the row's number
    // counted from the first page; with page counts of 18 and 20, page 3 row 1 would be 18 + 20 +
    // 1 = 39.
    EXPECT_EQ(view.getGlobalIndex(1, 0), 0);
    EXPECT_EQ(view.getGlobalIndex(2, 0), view.pages().at(0).count);
    EXPECT_EQ(view.getGlobalIndex(3, 1), view.pages().at(0).count + view.pages().at(1).count + 1);
    EXPECT_DOUBLE_EQ(view.subTotal(), InvoiceFormat::subTotal(view.data().products));
    EXPECT_EQ(view.invoiceTypeText(), "Sale");
}

TEST_F(InvoiceViewControllerTest, ThreePagesWriteAFileShowTheNoticeAndOpenIt)
{
    InvoiceViewData data = invoice(0);
    // A slash is a path separator, so the file name checked below shows it replaced by an
    // underscore.
    data.invoiceNumber = QStringLiteral("a/b");
    data.products = invoiceOfPages(3).products;
    InvoiceViewController view(data);
    view.loadInvoiceSettings();
    ASSERT_EQ(view.pages().size(), 3);
    // Captured before the export starts, because the file name carries the clock's time in
    // milliseconds at that moment.
    const qint64 startedMs = clock.nowMs();
    view.generateMultiPagePdf();
    EXPECT_TRUE(view.isGeneratingPdf());
    EXPECT_FALSE(view.canExport()); // one export at a time
    finishExport(view);
    EXPECT_FALSE(view.isGeneratingPdf());
    EXPECT_DOUBLE_EQ(view.progress(), 1.0);
    ASSERT_EQ(launcher.files.size(), 1);
    const QFileInfo file(launcher.files.first());
    EXPECT_EQ(file.absolutePath(), QFileInfo(documents.path()).absoluteFilePath());
    EXPECT_EQ(file.fileName(), QStringLiteral("invoice_a_b_%1.pdf").arg(startedMs));
    EXPECT_EQ(notices.successes(),
              QStringList{
                  QStringLiteral("3 page PDF created! %1 in %2").arg(file.fileName(), file.absolutePath())});
    EXPECT_TRUE(file.exists());
    // pdfinfo reads the written file on its own and must count three pages.
    EXPECT_TRUE(
        run(QStringLiteral("pdfinfo"), {file.filePath()}).contains(QStringLiteral("Pages:           3")));

    // A second export makes a second file.
    clock.advance(1);
    // The millisecond advanced above gives this export a different timestamp and so a different
    // file name.
    view.generateMultiPagePdf();
    finishExport(view);
    EXPECT_EQ(launcher.files.size(), 2);
    EXPECT_NE(launcher.files.at(0), launcher.files.at(1));
    EXPECT_EQ(QDir(documents.path()).entryList({QStringLiteral("*.pdf")}).size(), 2);
}

TEST_F(InvoiceViewControllerTest, AfterThePdfItsFileAndFolderAreNamedAndTheFolderCanBeOpened)
{
    const struct
    {
        const char *name;
        bool viewerOpensIt;
        std::optional<bool> answer;
        bool folderOpened;
    } cases[] = {
        {"opened, folder asked for", true, true, true},
        {"opened, closed", true, false, false},
        {"no viewer, folder asked for", false, true, true},
        {"no viewer, dismissed", false, std::nullopt, false},
    };
    for (const auto &c : cases) {
        // The fakes are shared across the loop, so each case clears what the previous one
        // recorded; launcher.files is kept and read with last().
        dialogs.confirms.clear();
        launcher.urls.clear();
        notices.notices.clear();
        // What the launcher reports for every open request in this case, the PDF's and the
        // folder's alike.
        launcher.answer = c.viewerOpensIt;
        // One answer for the single confirm the export raises; nullopt stands for a dismissed
        // dialog.
        dialogs.confirmAnswers.enqueue(c.answer);
        InvoiceViewController view(invoice(2));
        view.loadInvoiceSettings();
        view.generateMultiPagePdf();
        finishExport(view);
        ASSERT_FALSE(launcher.files.isEmpty()) << c.name;
        const QFileInfo file(launcher.files.last());
        EXPECT_TRUE(file.exists()) << c.name;

        ASSERT_EQ(dialogs.confirms.size(), 1) << c.name;
        const ConfirmRequest &offer = dialogs.confirms.first();
        EXPECT_EQ(offer.title, "PDF saved") << c.name;
        EXPECT_EQ(offer.confirmText, "Open Folder") << c.name;
        EXPECT_EQ(offer.cancelText, "Close") << c.name;
        EXPECT_TRUE(offer.message.contains(file.fileName())) << c.name;
        EXPECT_TRUE(offer.message.contains(file.absolutePath())) << c.name;
        EXPECT_EQ(offer.message.contains("No program on this computer opened the PDF."), !c.viewerOpensIt)
            << c.name;
        if (c.folderOpened) {
            ASSERT_EQ(launcher.urls.size(), 1) << c.name;
            EXPECT_EQ(launcher.urls.first(), QUrl::fromLocalFile(file.absolutePath())) << c.name;
        } else {
            EXPECT_TRUE(launcher.urls.isEmpty()) << c.name;
        }
        // A system that opens no PDF may open no folder either: that is said too, and where the file
        // is is said whatever the system did with the request.
        const QString where = QStringLiteral("The PDF is at ") + file.absoluteFilePath();
        // Only a folder request that the launcher refused yields an error.
        const QStringList expectedErrors =
            c.folderOpened && !c.viewerOpensIt
                ? QStringList{QStringLiteral("No program opened the folder. ") + where}
                : QStringList{};
        EXPECT_EQ(notices.errors(), expectedErrors) << c.name;
        // The success notice naming the path appears only when both the PDF and the folder opened.
        EXPECT_EQ(notices.successes().contains(where), c.folderOpened && c.viewerOpensIt) << c.name;
        clock.advance(1);
    }
}

TEST_F(InvoiceViewControllerTest, TheProgressClimbsToAHundredPercentWithItsTexts)
{
    InvoiceViewController view(invoice(3));
    view.loadInvoiceSettings();
    QList<double> seen;
    QObject::connect(&view, &InvoiceViewController::progressChanged, [&] { seen << view.progress(); });
    view.generateMultiPagePdf();
    // The page is written in the first turns of the clock; the bar then climbs to the end.
    clock.advance(0);
    clock.advance(0);
    // Drops the values from the page writing so only the ticker and the ramp remain.
    seen.clear();
    clock.advance(50);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(view.progressText(), "Preparing pages...");
    finishExport(view);
    EXPECT_EQ(view.progressText(), "Almost finished...");
    // The ramp climbs in steps of 0.05 from where the ticker stood to 1.0.
    ASSERT_GE(seen.size(), 2);
    EXPECT_DOUBLE_EQ(seen.last(), 1.0);
    // Each value is at least the one before it, so the bar never steps back.
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen.at(i), seen.at(i - 1));
}

TEST_F(InvoiceViewControllerTest, AFailedWriteShowsTheErrorAndLeavesTheViewIdle)
{
    InvoiceViewController view(invoice(3));
    view.loadInvoiceSettings();
    // Points the documents folder at a nested path that does not exist, so writing the PDF fails.
    qputenv("TOLVEN_DOCUMENTS_DIR", documents.filePath(QStringLiteral("gone/away")).toUtf8());
    view.generateMultiPagePdf();
    finishExport(view);
    EXPECT_FALSE(view.isGeneratingPdf());
    // A failed export resets the bar to zero instead of leaving it part way.
    EXPECT_DOUBLE_EQ(view.progress(), 0.0);
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.lastError().startsWith("❌ Error: Multi-page PDF generation failed: "))
        << notices.lastError().toStdString();
    EXPECT_TRUE(launcher.files.isEmpty());
    EXPECT_TRUE(view.canExport()); // may be tried again
}

TEST_F(InvoiceViewControllerTest, ClosingTheViewMidwayStillWritesTheFileButSaysNothing)
{
    auto view = std::make_unique<InvoiceViewController>(invoice(40));
    view->loadInvoiceSettings();
    view->generateMultiPagePdf();
    // One turn of the clock starts the work before the controller is destroyed.
    clock.advance(0);
    view.reset();
    // 2.5 seconds of clock time let whatever the export scheduled run to its end without the view.
    for (int i = 0; i < 50; ++i)
        clock.advance(50);
    EXPECT_EQ(QDir(documents.path()).entryList({QStringLiteral("*.pdf")}).size(), 1);
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_TRUE(launcher.files.isEmpty());
    // Every timer the export started has fired or been stopped.
    EXPECT_EQ(clock.pendingTimers(), 0);
    processEvents();
}

} // namespace
