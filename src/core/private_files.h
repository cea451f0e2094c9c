#pragma once

#include <QFileDevice>
#include <QString>

// The files that hold a shop's books (the book and its companions, exported backups, invoices) are
// the user's alone: wherever a home folder is open to others, a file made with the usual mask
// (0644) would let every local user read the books. Each place that makes such a file or folder
// goes through here.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions folderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes `folder` and its missing parents, each one made 0700. A folder that is already there keeps
// the mode its user gave it. False when a folder could not be made.
bool makeFolder(const QString &folder);

// Creates `path` empty and 0600 unless it exists; an existing file keeps its mode and content.
// False with the system's text in `error` when it could not be created.
bool createFile(const QString &path, QString *error = nullptr);

// Limits an open file to its owner: a QSaveFile's temporary file, which is made with the usual mask
// and keeps its mode when it is renamed into place.
bool restrictToOwner(QFileDevice &file);

} // namespace PrivateFiles
