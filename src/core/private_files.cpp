/*
 * Makes folders and files readable only by their owner, creating missing parents first and
 * treating an item that appears meanwhile as success.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateFiles {

bool makeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const QString path = info.absoluteFilePath();
    const QString parent = QFileInfo(path).absolutePath();
    // Recursion stops at the root, whose parent path is itself.
    if (parent != path && !makeFolder(parent))
        return false;
    // Another program may have made it meanwhile.
    return QDir().mkdir(path, folderMode) || QFileInfo(path).isDir();
}

bool createFile(const QString &path, QString *error)
{
    QFile file(path);
    if (file.exists())
        return true;
    // NewOnly fails on an existing file, so a file made between the exists() check and here is
    // caught by the check below rather than truncated.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, fileMode))
        return true;
    if (file.exists())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool restrictToOwner(QFileDevice &file)
{
    return file.setPermissions(fileMode);
}

} // namespace PrivateFiles
