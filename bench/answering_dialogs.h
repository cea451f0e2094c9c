#pragma once

#include "backup/unified_import_export_controller.h"
#include "core/ports.h"

#include <QString>

// The dialogs answer at once: every confirmation is confirmed, the import goes ahead, every other
// dialog (summaries, progress) is closed again.
class AnsweringDialogs : public Dialogs
{
public:
    std::optional<bool> confirm(const ConfirmRequest &) override { return true; }
    QVariant show(const QString &kind, const QVariantMap &) override
    {
        if (kind == UnifiedImportExportController::importConfirmKind)
            return true;
        return {};
    }
};

// The file picker answers with whatever `file` holds when it is asked.
class PickedFile : public FileDialogs
{
public:
    explicit PickedFile(const QString &file) : m_file(file) {}
    std::optional<QString> openFile(const QString &, const QStringList &) override { return m_file; }

private:
    const QString &m_file;
};
