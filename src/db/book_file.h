#pragma once

// How the book file opened, for the notice that every tab shows, and the error that a file which
// cannot be used raises at every statement.

#include <QString>
#include <SQLiteCpp/Exception.h>

struct BookFileState
{
    enum class Kind
    {
        Writable,
        ReadOnly,   // the books can be read; nothing can be saved
        Unreadable, // nothing was read and nothing was written
        Moved,      // the file open is no longer the one at its path: nothing can be saved
    };
    Kind kind = Kind::Writable;
    QString path;
    QString reason; // why the file cannot be used as usual, in the user's terms
    QString text;   // the whole sentence to show (empty when writable)
};

// The opening refused the file and left it untouched. Keeps SQLite's result code (or SQLITE_ERROR
// for a refusal of our own) so that callers can tell a lock from damage.
class BookFileException : public SQLite::Exception
{
public:
    BookFileException(const QString &path, const QString &reason, int resultCode);

    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

    // "The book file <path> could not be read and was left untouched: <reason>."
    static QString textFor(const QString &path, const QString &reason);

private:
    QString m_path;
    QString m_reason;
};

// A write asked of a book that opened read-only.
class BookReadOnlyException : public SQLite::Exception
{
public:
    explicit BookReadOnlyException(const QString &path);

    static QString textFor(const QString &path);
};

// A write asked of a book whose file was deleted, moved or replaced since it was opened: what it
// wrote would land in a file that no longer has the book's name, and be lost with it. `replaced`
// when another file now has that name (a copy put back, a sync tool's version): that one is not
// the book open here, and only a new start of Tolven opens it.
class BookMovedException : public SQLite::Exception
{
public:
    explicit BookMovedException(const QString &path, bool replaced = false);

    static QString textFor(const QString &path);
    static QString replacedTextFor(const QString &path);
};
