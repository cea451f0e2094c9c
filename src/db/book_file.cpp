/*
 * Builds the exceptions a book file raises when it cannot be used as usual, each a
 * SQLite::Exception that carries a whole sentence for the user and a SQLite result code. Every
 * constructor formats its message through a static textFor helper, so the same sentence is also
 * available without throwing. Paths are printed with the platform's native separators.
 */
#include "db/book_file.h"

#include <QDir>
#include <sqlite3.h>

// Path and reason are stored apart from the formatted message so that callers can reuse them.
// resultCode reaches the base unchanged.
BookFileException::BookFileException(const QString &path, const QString &reason, int resultCode)
    : SQLite::Exception(textFor(path, reason).toStdString(), resultCode), m_path(path), m_reason(reason)
{
}

QString BookFileException::textFor(const QString &path, const QString &reason)
{
    return QStringLiteral("The book file %1 could not be read and was left untouched: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

BookReadOnlyException::BookReadOnlyException(const QString &path)
    : SQLite::Exception(textFor(path).toStdString(), SQLITE_READONLY)
{
}

QString BookReadOnlyException::textFor(const QString &path)
{
    return QStringLiteral("The book is read-only: %1. You can look at it, but nothing can be saved.")
        .arg(QDir::toNativeSeparators(path));
}

// Both cases carry SQLITE_READONLY_DBMOVED; only the sentence differs.
BookMovedException::BookMovedException(const QString &path, bool replaced)
    : SQLite::Exception((replaced ? replacedTextFor(path) : textFor(path)).toStdString(),
                        SQLITE_READONLY_DBMOVED)
{
}

QString BookMovedException::textFor(const QString &path)
{
    return QStringLiteral("The book file %1 was moved or deleted while Tolven had it open: nothing can be "
                          "saved until it is back in its place.")
        .arg(QDir::toNativeSeparators(path));
}

QString BookMovedException::replacedTextFor(const QString &path)
{
    return QStringLiteral(
               "The book file %1 was replaced by another file while Tolven had it open: nothing can "
               "be saved here. Close Tolven and start it again to work in the file now at that place.")
        .arg(QDir::toNativeSeparators(path));
}
