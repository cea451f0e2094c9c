// Closing any descriptor of a file drops every POSIX lock the process holds on it: a dialog that
// opens the live book's files to tell their kind takes SQLite's locks away under the open book.

#include "app/widget_file_dialogs.h"
#include "support/database_fixture.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStringList>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lines of /proc/locks that this process holds on `files` for as long as the book is open, each
// as "<file> READ 128 128". The log index's bytes below 128 (the writer's, the checkpointer's and the
// readers' marks) and the book's pending and reserved bytes (taken on the way to a read or a write)
// are held only while a connection reads or writes, which the book's workers may do at any moment;
// they are left out.
QStringList locksOnce(const QStringList &files)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("/proc/locks cannot be read")};
    QStringList held;
    const QString pid = QString::number(getpid());
    for (const QByteArray &line : table.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 fe:00:5678 128 128"; a waiter's line has "->" after the number.
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 8 || fields[4] != pid)
            continue;
        for (const QString &file : files) {
            struct stat info = {};
            // SQLite's pending byte, then its reserved byte; its shared range follows them.
            constexpr qint64 pendingByte = 0x40000000;
            const qint64 from = fields[6].toLongLong();
            const bool passing = file.endsWith(QStringLiteral("-shm"))
                                     ? from < 128
                                     : file.endsWith(QStringLiteral(".sqlite")) &&
                                           (from == pendingByte || from == pendingByte + 1);
            if (!passing && stat(QFile::encodeName(file).constData(), &info) == 0 &&
                fields[5].section(QLatin1Char(':'), 2) == QString::number(info.st_ino))
                held << QStringLiteral("%1 %2 %3 %4")
                            .arg(QFileInfo(file).fileName(), fields[3], fields[6], fields[7]);
        }
    }
    held.sort();
    // A process holds one lock on a range at most: a line twice is the table read in pieces.
    held.removeDuplicates();
    return held;
}

// The table is read in pieces, and the book's workers take and drop their locks meanwhile: a read
// can show a lock twice or miss one. Two reads in a row that agree are taken.
QStringList locksOn(const QStringList &files)
{
    QStringList last = locksOnce(files);
    for (int read = 0; read < 50; ++read) {
        QStringList again = locksOnce(files);
        if (again == last)
            return again;
        last = std::move(again);
    }
    return last;
}

class WidgetFileDialogsTest : public DatabaseTest
{
};

} // namespace

TEST_F(WidgetFileDialogsTest, TheImportDialogShowingTheBooksFolderLeavesTheBooksLocksInPlace)
{
    const QString book = documents.filePath(QStringLiteral("income_expense.sqlite"));
    const QStringList bookFiles = {book, book + QStringLiteral("-wal"), book + QStringLiteral("-shm")};
    db.addWallet(
        WalletsCompanion{.name = "Cash", .balance = 10.0, .order = 0, .createdAt = Timestamp::fromSecs(100)});
    {
        QFile backup(documents.filePath(QStringLiteral("backup.json")));
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write("{}");
    }
    const QStringList locks = locksOn(bookFiles);
    // While the connection is open: the shared lock on the book and the log index's "in use" byte.
    ASSERT_TRUE(locks.filter(QStringLiteral("income_expense.sqlite READ")).size() == 1 &&
                locks.filter(QStringLiteral("income_expense.sqlite-shm READ")).size() == 1)
        << locks.join(QStringLiteral("; ")).toStdString();

    WidgetFileDialogs dialogs(nullptr);
    const std::unique_ptr<QFileDialog> dialog(
        dialogs.makeOpenDialog(QStringLiteral("Select backup file"), {QStringLiteral("json")}));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(documents.path()).canonicalPath());
    // What the dialog's file system model asks for every file of the folder, on its worker.
    for (const QString &file : bookFiles) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(dialog->iconProvider()->icon(QFileInfo(file)).isNull());
        EXPECT_FALSE(dialog->iconProvider()->type(QFileInfo(file)).isEmpty());
    }
    EXPECT_EQ(locksOn(bookFiles), locks) << "telling the kind of the book's files";

    dialog->show();
    auto *model = dialog->findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    const QString backup = documents.filePath(QStringLiteral("backup.json"));
    // The backup's kind comes from the model's worker, which looks at the folder's files in turn.
    // A generous bound, only against a hang.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex row = model->index(backup);
            return row.isValid() && !model->type(row).isEmpty();
        },
        60'000));
    EXPECT_EQ(model->type(model->index(backup)), QStringLiteral("JSON document"));
    EXPECT_EQ(locksOn(bookFiles), locks) << "showing the book's folder";
    dialog->close();
}
