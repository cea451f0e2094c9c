/*
 * Tests WholeFile, which writes a file so that it replaces what was at its path only after every
 * byte is written and flushed. A failure at any step must throw and leave the earlier content and
 * no leftover files beside it. WholeFile::System carries the write and sync calls that it uses.
 * disk() wraps the real calls to fake a disk that fills, writes short, takes nothing silently, or
 * fails its flush. The last test brings about a real refusal with a file size limit.
 */
#include "core/whole_file.h"
#include "support/line_diff.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// "(none)" tells a missing file apart from an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// A disk that takes `room` bytes and then fails with `error`, at most `step` bytes a call (a short
// write), and a flush that fails with `syncError` when set.
WholeFile::System disk(qint64 room, int error, qint64 step, int syncError = 0)
{
    // Shared, so every copy of the lambdas counts the same bytes.
    auto taken = std::make_shared<qint64>(0);
    const WholeFile::System real = WholeFile::System::real();
    return WholeFile::System{
        .write = [=](int fd, const char *data, qint64 size) -> qint64 {
            // For example, with room 2000 and step 1500, the first call writes 1500, the second
            // 500, and the third finds nothing that fits and fails.
            const qint64 fits = std::min({size, room - *taken, step});
            if (fits <= 0) {
                // With no error set, the write returns 0 and leaves errno as it was, as a disk
                // that takes nothing and says nothing would.
                if (!error)
                    return 0;
                errno = error;
                return -1;
            }
            const qint64 written = real.write(fd, data, fits);
            *taken += std::max<qint64>(written, 0);
            return written;
        },
        .sync =
            [=](int fd) {
                if (syncError) {
                    errno = syncError;
                    return -1;
                }
                return real.sync(fd);
            },
    };
}

TEST(WholeFileTest, AFileIsInPlaceOnlyWhenEveryByteWasWrittenAndFlushed)
{
    const QByteArray before = "the previous backup";
    // 10,000 bytes, written twice for 20,000 in all; lots (1 GiB) is never reached.
    const QByteArray text = QByteArray("0123456789").repeated(1000);
    const qint64 lots = 1 << 30;
    const struct
    {
        const char *name;
        WholeFile::System system;
        const char *cause; // nullptr: written whole
    } cases[] = {
        {"plenty of room", WholeFile::System::real(), nullptr},
        {"short writes that go on", disk(lots, ENOSPC, 999), nullptr},
        {"no room at all", disk(0, ENOSPC, lots), "No space left on device"},
        {"room for 2,000 bytes, written short", disk(2000, ENOSPC, 1500), "No space left on device"},
        {"room for all but the last byte", disk(text.size() * 2 - 1, ENOSPC, lots),
         "No space left on device"},
        {"a flush that fails", disk(lots, ENOSPC, lots, EIO), "Input/output error"},
        {"a disk that takes nothing and says nothing", disk(0, 0, lots), "none of the bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.json"));
        QFile previous(path);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write(before);
        previous.close();
        try {
            // Any of the constructor, the two writes or commit may throw; the catch below checks
            // the reason and that the earlier file is intact.
            WholeFile file(path, c.system);
            file.write(text);
            file.write(text);
            file.commit();
            EXPECT_EQ(c.cause, nullptr);
            EXPECT_SAME_LINES(contentOf(path), text + text);
        } catch (const std::runtime_error &e) {
            ASSERT_NE(c.cause, nullptr) << e.what();
            EXPECT_TRUE(QByteArray(e.what()).contains(c.cause)) << e.what();
            EXPECT_SAME_LINES(contentOf(path), before);
        }
        // Nothing left beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("backup.json")});
    }
}

// The same with the system's own refusal: a file size limit makes a write come back short and the
// next one fail, as a disk that fills up does.
TEST(WholeFileTest, TheSystemsRefusalHalfWayLeavesNoFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("backup.json"));
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // With a 2000-byte limit, the 7064-byte write comes back short and the next one fails with
    // "File too large".
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QByteArray failure;
    try {
        WholeFile file(path);
        file.write(QByteArray(7064, 'x'));
        file.commit();
    } catch (const std::runtime_error &e) {
        failure = e.what();
    }
    // The limit and the handler are put back before the checks, so they affect nothing beyond this
    // write.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failure.contains("File too large")) << failure.constData();
    EXPECT_FALSE(QFile::exists(path));
    // There was no earlier file, so the folder must be left empty.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
