#include "core/whole_file.h"

#include "core/private_files.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

WholeFile::System WholeFile::System::real()
{
    return System{
        .write = [](int fd, const char *data,
                    qint64 size) { return qint64(::write(fd, data, size_t(size))); },
        .sync = [](int fd) { return ::fsync(fd); },
    };
}

WholeFile::WholeFile(const QString &path, System system) : m_file(path), m_system(std::move(system))
{
    // The file holds the user's books: theirs alone before a byte is in it, and the mode stays when
    // it is renamed into place.
    if (!m_file.open(QIODevice::WriteOnly) || !PrivateFiles::restrictToOwner(m_file))
        throw std::runtime_error(m_file.errorString().toStdString());
}

// A file not committed is given up: QSaveFile removes it.
WholeFile::~WholeFile() = default;

void WholeFile::fail(const QString &cause)
{
    m_file.cancelWriting();
    throw std::runtime_error(QStringLiteral("The file could not be written: %1").arg(cause).toStdString());
}

void WholeFile::write(const QByteArray &bytes)
{
    // Straight to the file's descriptor: nothing waits in a buffer whose failure would go unseen.
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = m_system.write(m_file.handle(), data, left);
        if (written < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            fail(systemError(error));
        }
        // A write that takes nothing would be asked again for ever.
        if (written == 0)
            fail(QStringLiteral("the system took none of the bytes"));
        data += written;
        left -= written;
    }
}

void WholeFile::commit()
{
    // Bytes the system took may still fail on their way to the disk (delayed allocation, a network
    // file system): only a flush that succeeded makes the file whole.
    if (m_system.sync(m_file.handle()) != 0) {
        const int error = errno;
        fail(systemError(error));
    }
    if (!m_file.commit())
        throw std::runtime_error(
            QStringLiteral("The file could not be put in place: %1").arg(m_file.errorString()).toStdString());
}
