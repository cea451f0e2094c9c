// The files that hold a shop's books are the user's alone, whatever mask the user runs with: the
// book and the companions SQLite makes beside it, exported backups, invoices, and the folders the
// application makes for them. A folder the user made keeps its mode.

#include "backup/backup_document.h"
#include "core/private_files.h"
#include "db/app_database.h"
#include "db/timestamp.h"
#include "invoice/invoice_fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The mode in octal, as ls and chmod write it.
QString modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("(missing)");
    return QStringLiteral("0%1").arg(info.st_mode & 07777, 0, 8);
}

// The usual mask of a desktop session, under which a plain file is made 0644 and a folder 0755.
class PrivateFilesTest : public ::testing::Test
{
protected:
    PrivateFilesTest() : m_previousMask(::umask(022)), m_previousFolder(qgetenv("TOLVEN_DOCUMENTS_DIR"))
    {
        AppDatabase::resetForTesting();
    }
    ~PrivateFilesTest() override
    {
        AppDatabase::resetForTesting();
        qputenv("TOLVEN_DOCUMENTS_DIR", m_previousFolder);
        ::umask(m_previousMask);
    }

    // Opens the book in `folder` and writes to it, so that SQLite makes its -wal and -shm.
    QString writeBookIn(const QString &folder)
    {
        qputenv("TOLVEN_DOCUMENTS_DIR", folder.toUtf8());
        AppDatabase &db = AppDatabase::instance();
        db.addWallet({.name = QStringLiteral("Cash"),
                      .balance = 10.0,
                      .isDefault = true,
                      .order = 0,
                      .createdAt = Timestamp::fromSecs(1'700'000'000)});
        return db.snapshotPath();
    }

    QTemporaryDir root;

private:
    mode_t m_previousMask;
    QByteArray m_previousFolder;
};

TEST_F(PrivateFilesTest, TheBookItsCompanionsItsExportsAndInvoicesAreTheUsersAlone)
{
    const QString made = root.filePath(QStringLiteral("Documents"));
    const QString folder = made + QStringLiteral("/Tolven");
    const QString book = writeBookIn(folder);
    ASSERT_TRUE(QFileInfo::exists(book + QStringLiteral("-wal")));
    ASSERT_TRUE(QFileInfo::exists(book + QStringLiteral("-shm")));

    const QString backup = folder + QStringLiteral("/backup.json");
    // An earlier export of the same name, readable by all: its replacement is not.
    QFile earlier(backup);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    ASSERT_EQ(modeOf(backup), "0644");
    ASSERT_TRUE(
        BackupDocument::exportToFile(book, backup, QStringLiteral("hash"), QDateTime::currentDateTime())
            .written);

    const QString invoice = folder + QStringLiteral("/S-07.pdf");
    const InvoicePageLayout layout(InvoiceTesting::invoice(3), InvoiceCompany{});
    InvoicePdfDocument::write(invoice, layout, layout.paginate());

    struct Expected
    {
        QString path;
        QString mode;
    };
    const QList<Expected> expected = {
        {made, "0700"},
        {folder, "0700"},
        {book, "0600"},
        {book + QStringLiteral("-wal"), "0600"},
        {book + QStringLiteral("-shm"), "0600"},
        {backup, "0600"},
        {invoice, "0600"},
    };
    for (const Expected &e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode) << QFileInfo(e.path).fileName().toStdString();
}

TEST_F(PrivateFilesTest, AFolderTheUserMadeKeepsItsModeAndAnExistingFileItsContent)
{
    const QString shared = root.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(modeOf(shared), "0755");
    const QString book = writeBookIn(shared);
    EXPECT_EQ(modeOf(shared), "0755");
    EXPECT_EQ(modeOf(book), "0600");

    const QString kept = shared + QStringLiteral("/kept.txt");
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    EXPECT_TRUE(PrivateFiles::createFile(kept));
    EXPECT_EQ(modeOf(kept), "0644");
    EXPECT_EQ(QFileInfo(kept).size(), 4);

    QString error;
    EXPECT_FALSE(PrivateFiles::createFile(shared + QStringLiteral("/missing/x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
