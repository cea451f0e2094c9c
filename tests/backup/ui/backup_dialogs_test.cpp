#include "backup/backup_fixture.h"
#include "backup/ui/backup_dialogs.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

namespace {

const QVariantMap kCounts{{QStringLiteral("categories"), 3},       {QStringLiteral("wallets"), 2},
                          {QStringLiteral("transactions"), 10},    {QStringLiteral("persons"), 4},
                          {QStringLiteral("purchases"), 5},        {QStringLiteral("purchase_items"), 12},
                          {QStringLiteral("invoice_settings"), 1}, {QStringLiteral("app_settings"), 1}};

QVariantMap stats()
{
    const auto c = [](int added, int replaced) {
        return QVariantMap{{QStringLiteral("added"), added},
                           {QStringLiteral("replaced"), replaced},
                           {QStringLiteral("skipped"), 0}};
    };
    return {{QStringLiteral("transactions"), c(10, 2)}, {QStringLiteral("wallets"), c(0, 2)},
            {QStringLiteral("persons"), c(3, 0)},       {QStringLiteral("sales"), c(4, 1)},
            {QStringLiteral("sale_items"), c(9, 0)},    {QStringLiteral("invoice_settings"), c(0, 1)}};
}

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

// Pictures of the five dialogs in both themes when TOLVEN_BACKUP_SCREENSHOTS names a folder.
TEST_F(BackupDialogsTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("TOLVEN_BACKUP_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TOLVEN_BACKUP_SCREENSHOTS to a folder";
    for (const bool dark : {false, true}) {
        AppTheme::apply(*qApp, dark);
        const QString theme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        const auto shoot = [&](const QString &name, const std::function<QDialog *(QWidget *)> &make) {
            QWidget host;
            host.setObjectName(QStringLiteral("OverlayHost"));
            host.resize(480, 820);
            host.setAutoFillBackground(true);
            host.show();
            QDialog *dialog = make(&host);
            QTimer::singleShot(300, dialog, [&] {
                host.grab().save(QDir(folder).filePath(name + theme + QStringLiteral(".png")));
                dialog->done(0);
            });
            dialog->exec();
            delete dialog;
        };
        shoot(QStringLiteral("backup-export-summary"), [](QWidget *h) {
            return new ExportSummaryDialog(
                QStringLiteral("drevi_complete_backup_20250305_140709.json"),
                QStringLiteral("/home/user/Documents/drevi_complete_backup_20250305_140709.json"), kCounts,
                h);
        });
        shoot(QStringLiteral("backup-import-confirm"),
              [](QWidget *h) { return new ImportConfirmDialog(kCounts, h); });
        shoot(QStringLiteral("backup-import-summary"),
              [](QWidget *h) { return new ImportSummaryDialog(stats(), h); });
        shoot(QStringLiteral("backup-account-mismatch"),
              [](QWidget *h) { return new AccountMismatchDialog(false, h); });
        shoot(QStringLiteral("backup-import-progress"), [](QWidget *h) {
            auto *dialog = new ImportProgressDialog(nullptr, h);
            dialog->view()->setValues(true, 0.55);
            return dialog;
        });
    }
    AppTheme::apply(*qApp, false);
}

} // namespace
