#include "app/widget_file_dialogs.h"

#include "core/documents_folder.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

namespace {

// Kinds and icons by the file name's extension; Qt's own provider reads the start of every file
// whose name does not settle its kind. Called on the file system model's worker thread too:
// QMimeDatabase may be used from any thread.
class NameOnlyFileIcons : public QFileIconProvider
{
public:
    NameOnlyFileIcons() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(info.isRoot() ? Drive : Folder);
        if (!info.isFile())
            return QFileIconProvider::icon(File);
        const QMimeType type = kindOf(info);
        return QIcon::fromTheme(type.iconName(),
                                QIcon::fromTheme(type.genericIconName(), QFileIconProvider::icon(File)));
    }
    QString type(const QFileInfo &info) const override
    {
        // A folder, drive or link is named from its file information alone.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType type = kindOf(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    static QMimeType kindOf(const QFileInfo &info)
    {
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
};

} // namespace

WidgetFileDialogs::WidgetFileDialogs(QWidget *parent)
    : m_parent(parent), m_icons(std::make_unique<NameOnlyFileIcons>())
{
}

WidgetFileDialogs::~WidgetFileDialogs() = default;

QFileDialog *WidgetFileDialogs::makeOpenDialog(const QString &title, const QStringList &extensions) const
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    const QString filter =
        patterns.isEmpty() ? QString() : QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
    // Exports and invoices are written to the documents folder, so that is where the picker opens.
    auto *dialog = new QFileDialog(m_parent, title, documentsFolder(), filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(m_icons.get());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::optional<QString> WidgetFileDialogs::openFile(const QString &title, const QStringList &extensions)
{
    // The parent may go while the dialog runs its own event loop, and the dialog with it.
    const QPointer<QFileDialog> dialog = makeOpenDialog(title, extensions);
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QString path = chosen ? dialog->selectedFiles().value(0) : QString();
    delete dialog.data();
    if (path.isEmpty())
        return std::nullopt;
    // A typed-in name can slip past the filter.
    if (!extensions.isEmpty() && !extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return std::nullopt;
    return path;
}
