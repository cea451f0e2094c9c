#include "core/documents_folder_lock.h"
#include "support/temp_documents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <sys/stat.h>

using DocumentsFolderLockTest = TempDocumentsTest;

TEST_F(DocumentsFolderLockTest, ASecondTolvenOnTheSameFolderIsRefusedUntilTheFirstEnds)
{
    auto first = std::make_unique<DocumentsFolderLock>(documents.path());
    ASSERT_TRUE(first->tryLock());
    EXPECT_TRUE(QFile::exists(documents.filePath(DocumentsFolderLock::fileName)));

    DocumentsFolderLock second(documents.path());
    EXPECT_FALSE(second.tryLock());
    EXPECT_NE(second.refusalText().indexOf(QDir::toNativeSeparators(documents.path())), -1);
    EXPECT_NE(second.refusalText().indexOf("already running"), -1);

    // Another folder is another set of books.
    DocumentsFolderLock elsewhere(documents.filePath("other"));
    EXPECT_TRUE(elsewhere.tryLock());

    first.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST_F(DocumentsFolderLockTest, AnOldLockOfARunningTolvenStillHolds)
{
    DocumentsFolderLock first(documents.path());
    ASSERT_TRUE(first.tryLock());
    // Hours of running leave the lock file untouched; its age must not free the folder.
    QFile lockFile(documents.filePath(DocumentsFolderLock::fileName));
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600),
                                     QFileDevice::FileModificationTime));
    lockFile.close();

    DocumentsFolderLock second(documents.path());
    EXPECT_FALSE(second.tryLock());
}

TEST_F(DocumentsFolderLockTest, ALockLeftByAProcessThatEndedIsTakenOver)
{
    {
        // A lock file naming a process id that no running process has.
        QFile lockFile(documents.filePath(DocumentsFolderLock::fileName));
        ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
        lockFile.write("2147483646\ntolven\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    DocumentsFolderLock lock(documents.path());
    EXPECT_TRUE(lock.tryLock());
}

// Whatever the umask, the lock file is the user's alone: one that others may write lets them forge
// its holder.
TEST_F(DocumentsFolderLockTest, TheLockFileIsPrivateUnderAnOpenUmask)
{
    const mode_t previous = ::umask(0);
    DocumentsFolderLock lock(documents.path());
    const bool locked = lock.tryLock();
    ::umask(previous);
    ASSERT_TRUE(locked);
    EXPECT_EQ(QFile::permissions(documents.filePath(DocumentsFolderLock::fileName)) & 0x0777,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
}
