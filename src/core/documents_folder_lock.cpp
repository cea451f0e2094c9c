#include "core/documents_folder_lock.h"

#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

DocumentsFolderLock::DocumentsFolderLock(const QString &folder)
    : m_folder(folder), m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(fileName)))
{
    // A running Tolven never renews its lock file, so age must not make the lock count as stale;
    // only a holder that no longer runs does.
    m_lock->setStaleLockTime(0);
}

DocumentsFolderLock::~DocumentsFolderLock() = default;

bool DocumentsFolderLock::tryLock()
{
    PrivateFiles::makeFolder(m_folder);
    if (m_lock->tryLock(0)) {
        // Made with the usual mask, which may let every user write it and so forge its holder.
        QFile::setPermissions(QDir(m_folder).filePath(fileName), PrivateFiles::fileMode);
        return true;
    }
    return m_lock->error() != QLockFile::LockFailedError;
}

QString DocumentsFolderLock::refusalText() const
{
    return QStringLiteral("Tolven is already running with the documents folder %1. Only one Tolven at a "
                          "time can keep these books; close the other one first.")
        .arg(QDir::toNativeSeparators(m_folder));
}
