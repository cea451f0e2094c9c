#pragma once

// A file written whole or not at all: the bytes go to a temporary file beside its place, every
// write is checked (a short write goes on with the rest, and the error that ends one names its
// cause: "No space left on device"), the file is flushed to the disk and only then renamed into
// place. A failure, or a writer destroyed before commit(), leaves no new file, and an earlier file
// of that name as it was.
//
// Why not QSaveFile alone: it buffers small writes and reports a failed flush of that buffer
// nowhere, so on a full disk its commit() renames an empty or cut file into place and answers
// success; and a write that comes back short carries no error text ("Unknown error").

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>

class WholeFile
{
public:
    // The calls of the operating system that write and flush, replaceable in tests (a disk that
    // fills up half way, a flush that fails). Each answers as its system call does: -1 with errno
    // set on failure.
    struct System
    {
        std::function<qint64(int fd, const char *data, qint64 size)> write;
        std::function<int(int fd)> sync;

        static System real();
    };

    // Begins the temporary file beside `path`. Throws std::runtime_error with the cause when it
    // cannot be made.
    explicit WholeFile(const QString &path, System system = System::real());
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Throws std::runtime_error with the cause when not every byte could be written; the file is
    // then given up.
    void write(const QByteArray &bytes);
    // Flushes the file to the disk and renames it into place. Throws std::runtime_error with the
    // cause when either fails; the file is then given up.
    void commit();

private:
    [[noreturn]] void fail(const QString &cause);

    QSaveFile m_file;
    System m_system;
};
