#include "backup/backup_fixture.h"
#include "backup/ui/backup_dialogs.h"
#include "backup/ui/dialog_samples.h"
#include "support/held_thread_pool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

namespace {

// Whether every character of `text` has a glyph in the label's font (no boxes).
bool shapesWithoutBoxes(const QLabel *label)
{
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return false;
    return true;
}

class BackupDialogsTest : public BackupTest
{
};

TEST_F(BackupDialogsTest, ImportConfirmationAnswersByHowItCloses)
{
    const struct
    {
        const char *how;
        std::optional<bool> answer;
    } cases[] = {{"start", true}, {"close", false}, {"escape", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ImportConfirmDialog dialog(kCounts);
        QTimer::singleShot(0, &dialog, [&] {
            if (qstrcmp(c.how, "start") == 0)
                dialog.mainButton()->click();
            else if (qstrcmp(c.how, "close") == 0)
                dialog.closeButton()->click();
            else
                dialog.reject();
        });
        dialog.exec();
        EXPECT_EQ(dialog.answer(), c.answer);
    }
}

TEST_F(BackupDialogsTest, SummariesShowTheirTotalsSectionsAndTexts)
{
    ExportSummaryDialog exported(
        QStringLiteral("drevi_complete_backup_20250305_140709.json"),
        QStringLiteral("/home/u/Documents/drevi_complete_backup_20250305_140709.json"), kCounts);
    const QStringList exportTexts = exported.bodyTexts();
    EXPECT_EQ(exported.titleLabel()->text(), QStringLiteral("Export successful"));
    EXPECT_TRUE(exportTexts.contains(QStringLiteral("মোট 25 টি ডেটা")));
    for (const char *text : {"ব্যাকআপ সম্পন্ন হয়েছে!", "ফাইল তথ্য", "Documents ফোল্ডার", "ডেটা সামারি", "আয়-ব্যয়",
                             "পাবো-দিবো", "স্টক ম্যানেজমেন্ট", "ইনভয়েস সেটিংস", "গুরুত্বপূর্ণ তথ্য"})
        EXPECT_TRUE(exportTexts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(exportTexts.contains(QStringLiteral("লেজার লেনদেন")));

    ImportConfirmDialog confirm(kCounts);
    EXPECT_EQ(confirm.titleLabel()->text(), QStringLiteral("Import confirmation"));
    EXPECT_TRUE(confirm.bodyTexts().contains(QStringLiteral("মোট 37 টি ডেটা")));
    EXPECT_EQ(confirm.mainButton()->text(), QStringLiteral("Start import"));

    ImportSummaryDialog summary(stats());
    EXPECT_EQ(summary.titleLabel()->text(), QStringLiteral("Import Successful"));
    EXPECT_TRUE(summary.bodyTexts().contains(QStringLiteral("Total 32 items")));
    EXPECT_EQ(summary.findChild<QLabel *>(QStringLiteral("AddedCardValue"))->text(), QStringLiteral("26"));
    EXPECT_EQ(summary.findChild<QLabel *>(QStringLiteral("UpdatedCardValue"))->text(), QStringLiteral("6"));
    for (const char *text : {"Income-Expense", "Receivable-Payable", "Stock Management", "Invoice Settings",
                             "Sale Items", "+ 9", "↻ 2", "Auto-reload Completed"})
        EXPECT_TRUE(summary.bodyTexts().contains(QString::fromUtf8(text))) << text;
}

TEST_F(BackupDialogsTest, BengaliTextsShapeWithoutBoxes)
{
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Bengali).isEmpty());
    ExportSummaryDialog exported(QStringLiteral("a.json"), QStringLiteral("/tmp/a.json"), kCounts);
    int bengali = 0;
    for (const QLabel *label : exported.findChildren<QLabel *>()) {
        if (!label->text().contains(QChar(0x09BE)) && !label->text().contains(QChar(0x099F)))
            continue;
        ++bengali;
        EXPECT_TRUE(shapesWithoutBoxes(label)) << label->text().toStdString();
    }
    EXPECT_GT(bengali, 3);
}

TEST_F(BackupDialogsTest, TheProgressDialogFollowsTheImportAndOnlyTheImportClosesIt)
{
    ImportProgressDialog dialog(controller);
    EXPECT_FALSE(dialog.view()->isVisibleTo(&dialog));

    writeBook();
    const QByteArray text = exportBook();
    fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
    dialogs.dialogAnswers[ImportExport::importConfirmKind].enqueue(true);
    auto task = controller->importCompleteDatabase();
    // The file is read on a thread of its own; the dialog opens once the import is confirmed.
    ASSERT_TRUE(driveUntil([&] { return controller->importProgress() >= 0.3; }, 0));
    clock.advance(0);
    EXPECT_TRUE(dialog.view()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.view()->percentText(), QStringLiteral("30%"));
    EXPECT_EQ(dialog.view()->stepText(), QStringLiteral("Importing categories..."));
    const double shimmer = dialog.view()->shimmer();
    EXPECT_GE(shimmer, -1.0);
    EXPECT_LE(shimmer, 2.0);

    // The user's back action and Escape leave it open while the import runs.
    dialog.show();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());

    ASSERT_TRUE(driveUntil([&] { return controller->importProgress() >= 0.5; }, 10));
    EXPECT_EQ(dialog.view()->percentText(), QStringLiteral("50%"));
    ASSERT_TRUE(driveUntil([&] { return task.isReady(); }, 100));
    // Cleared at the end: the view empties.
    EXPECT_FALSE(dialog.view()->isVisibleTo(&dialog));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

// Records the region of every paint a widget gets.
class PaintedRegions : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

TEST_F(BackupDialogsTest, TheProgressHighlightRepaintsOnlyTheStepText)
{
    // The highlight moves many times a second for as long as an import runs: a repaint of the whole
    // view paints everything under it again each time, the window's page included.
    ImportProgressView view;
    view.resize(320, 380);
    view.setValues(true, 0.3);
    view.show();
    PaintedRegions regions;
    view.installEventFilter(&regions);
    // A hang guard only: the first paint and the highlight's next moves come within a few frames.
    QElapsedTimer guard;
    guard.start();
    while (regions.paints == 0 && guard.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GT(regions.paints, 0) << "the view was never painted";
    regions.painted = {};
    regions.paints = 0;
    while (regions.paints < 3 && guard.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GE(regions.paints, 3) << "the highlight did not move";
    EXPECT_EQ(regions.painted.boundingRect(), view.stepTextBand());
    EXPECT_EQ(view.stepTextBand().width(), view.width());

    // A long job reports its progress many times a percent: only a progress that the ring or its
    // percentage shows differently repaints them, and with them the page under the view.
    const struct
    {
        double progress;
        bool wholeView;
    } steps[] = {{0.3001, false}, {0.3004, false}, {0.31, true}, {0.3102, false}, {0.5, true}};
    for (const auto &step : steps) {
        regions.painted = {};
        regions.paints = 0;
        view.setValues(true, step.progress);
        while ((step.wholeView ? !regions.painted.contains(view.rect()) : regions.paints < 3) &&
               guard.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(regions.painted.boundingRect(), step.wholeView ? view.rect() : view.stepTextBand())
            << "at " << step.progress;
    }
}

TEST_F(BackupDialogsTest, TheProgressViewRepaintsWhileQtsSharedThreadPoolIsBusy)
{
    // The card under the view is drawn again whole for each move of the highlight. The view's large
    // round shapes and its text in the highlight's colours, drawn afresh each time, go to Qt's shared
    // thread pool and wait for it: on a busy machine the window stood still while the pool's
    // threads waited for the CPU.
    ImportProgressView view;
    view.resize(320, 380);
    view.setValues(true, 0.6);
    const QImage first = view.grab().toImage();

    QImage again;
    EXPECT_TRUE(drawnWithThePoolHeld([&] { again = view.grab().toImage(); }))
        << "the view waited for Qt's shared thread pool";
    // Only the step text's highlight may have moved in between.
    QImage still = again;
    QImage stillFirst = first;
    const QRect band = view.stepTextBand();
    for (QImage *image : {&still, &stillFirst}) {
        QPainter wipe(image);
        wipe.setCompositionMode(QPainter::CompositionMode_Source);
        wipe.fillRect(band, Qt::transparent);
    }
    EXPECT_EQ(still, stillFirst);
    QImage blank(320, band.top(), first.format());
    blank.fill(Qt::transparent);
    EXPECT_NE(first.copy(QRect(0, 0, 320, band.top())), blank) << "the view drew nothing above its step text";
}

TEST_F(BackupDialogsTest, TheMismatchDialogSaysWhyAndOnlyItsButtonClosesIt)
{
    EXPECT_EQ(AccountMismatchDialog::messageText(true),
              QStringLiteral("You are not logged in.\n\nPlease login first to import data."));
    EXPECT_TRUE(AccountMismatchDialog::messageText(false).startsWith(
        QStringLiteral("This backup file was exported from a different account.\n\n🔒 For security reasons")));
    AccountMismatchDialog dialog(false);
    EXPECT_EQ(dialog.messageLabel()->text(), AccountMismatchDialog::messageText(false));
    dialog.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.gotItButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
