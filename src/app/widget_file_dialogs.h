#pragma once

#include "core/ports.h"

#include <memory>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

// Qt's own file dialog, never the platform's: a platform dialog runs in this process and reads the
// files it lists, the book's among them (see makeOpenDialog).
class WidgetFileDialogs : public FileDialogs
{
public:
    explicit WidgetFileDialogs(QWidget *parent);
    ~WidgetFileDialogs() override;
    std::optional<QString> openFile(const QString &title, const QStringList &extensions) override;

    // The dialog openFile shows, in the documents folder, not yet shown, a child of the parent. It
    // tells a file's kind and icon from its name alone: to tell them from the content it would open
    // and close the live book file and its -wal and -shm, and closing any descriptor of a file
    // drops every POSIX lock the process holds on it, SQLite's included; another program could
    // then check the log in or delete it under the open book. It takes its icons from this object,
    // which must outlive it.
    QFileDialog *makeOpenDialog(const QString &title, const QStringList &extensions) const;

private:
    QWidget *m_parent;
    std::unique_ptr<QAbstractFileIconProvider> m_icons;
};
