/*
 * Picks the books' folder: a non-empty TOLVEN_DOCUMENTS_DIR wins, else the platform's writable
 * documents location.
 */
#include "core/documents_folder.h"

#include <QStandardPaths>

QString documentsFolder()
{
    const QString overridden = qEnvironmentVariable("TOLVEN_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
