#include "app/widget_file_dialogs.h"

#include "core/documents_folder.h"

#include <QFileDialog>
#include <QFileInfo>

std::optional<QString> WidgetFileDialogs::openFile(const QString &title, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    const QString filter =
        patterns.isEmpty() ? QString() : QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
    // Exports and invoices are written to the documents folder, so that is where the picker opens.
    const QString path = QFileDialog::getOpenFileName(m_parent, title, documentsFolder(), filter);
    if (path.isEmpty())
        return std::nullopt;
    // A typed-in name can slip past the filter.
    if (!extensions.isEmpty() && !extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return std::nullopt;
    return path;
}
