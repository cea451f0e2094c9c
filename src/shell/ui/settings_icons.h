#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// Line icons of the settings page and the update dialog, drawn at run time in any colour.
// Names: "history", "person", "receipt", "shield", "mail", "apps", "play", "share", "star",
// "update", "info", "chevron", "back", "arrow", "close", "error", "install", and every name of
// HomeIcons ("backup", "trash", "people", "warning", "download", ...).
namespace SettingsIcons {

QPixmap pixmap(const QString &name, const QColor &color, int size = 24);

} // namespace SettingsIcons
