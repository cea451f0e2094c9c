#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Line icons of the home screen, its app bar and its dialogs, drawn at run time in any colour.
// Names: "backup", "trash", "import", "export", "settings", "store", "store-filled", "people",
// "people-filled", "book", "book-filled", "check", "exit", "clock", "file", "upload",
// "download", "warning".
namespace HomeIcons {

QPixmap pixmap(const QString &name, const QColor &color, int size = 24);
QIcon icon(const QString &name, const QColor &color, int size = 24);

} // namespace HomeIcons
