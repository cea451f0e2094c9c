/*
 * Checks how the opening of the book judges its file and how writes behave when the file cannot
 * take them. Each case prepares the file with MigrationTest helpers and calls
 * AppDatabase::resetForTesting so that the next statement opens it anew. It then compares the
 * error text, fileState() and the file's bytes before and after. Unusable files must be refused
 * and left byte for byte, and empty or versionless files are built up to version 19. A lock held
 * during the opening is tried again at the next statement, and a read-only file serves reads but
 * refuses writes. A file taken away under the open book refuses every write, and nothing refused
 * is announced.
 */
#include "migration_fixture.h"
#include "support/line_diff.h"
#include "support/read_only_file.h"

#include <QDir>
#include <QFile>
#include <QObject>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

using BookFileTest = MigrationTest;

// Files the opening must refuse before it writes anything; each failure sticks for the process.
TEST_F(BookFileTest, FilesThatAreNoUsableBookAreRefusedAndLeftUntouched)
{
    const struct
    {
        const char *name;
        std::function<void()> write;
        const char *reason;
    } cases[] = {
        {"random bytes",
         [this] {
             // Bytes of 'x' carry no SQLite header, so the file cannot be read as a database at
             // all.
             QFile file(filePath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(8192, 'x'));
         },
         "damaged or not a book"},
        {"a newer version", [this] { writeFileAtVersion(19)->exec("PRAGMA user_version = 25"); },
         "newer version of Tolven (book version 25, this version reads up to 19)"},
        {"another program's database",
         [this] {
             // A valid SQLite file whose tables are not the book's; the inserted row makes any
             // change to the file show up in the byte comparison.
             SQLite::Database other(filePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             other.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
             other.exec("INSERT INTO notes (body) VALUES ('keep me')");
         },
         "another program's tables"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the previous case's refusal would answer every statement in this
        // case.
        AppDatabase::resetForTesting();
        QFile::remove(filePath());
        c.write();
        // Taken before the first statement, since that statement is what opens the file.
        const QByteArray before = bytesOf(filePath());

        // The message must hold the fixed phrase, the case's reason and the full path.
        const std::string error = errorOf(db);
        EXPECT_NE(error.find("could not be read and was left untouched"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(filePath().toStdString()), std::string::npos) << error;
        // A second statement must get exactly the same text back.
        EXPECT_EQ(errorOf(db), error); // every later statement too
        EXPECT_THROW(db.getAllWallets(), BookFileException);

        const BookFileState state = db.fileState();
        EXPECT_EQ(state.kind, BookFileState::Kind::Unreadable);
        EXPECT_EQ(state.path, filePath());
        EXPECT_EQ(state.text.toStdString(), error);

        // Apart from the unchanged bytes, the absence of a "-wal" log shows that the file was
        // never opened in WAL mode for writing.
        EXPECT_SAME_LINES(bytesOf(filePath()), before);
        EXPECT_FALSE(QFile::exists(filePath() + "-wal"));
    }
}

TEST_F(BookFileTest, AnEmptyFileOrOneWhoseCreationWasCutShortBecomesABook)
{
    // Two starting points: an empty file, and a file with the book's tables whose user_version was
    // set back to 0. Both must end writable at version 19.
    for (bool withOwnTables : {false, true}) {
        SCOPED_TRACE(withOwnTables ? "own tables, no version" : "empty file");
        AppDatabase::resetForTesting();
        QFile::remove(filePath());
        if (withOwnTables)
            writeFileAtVersion(19)->exec("PRAGMA user_version = 0");
        else
            QFile(filePath()).open(QIODevice::WriteOnly);
        EXPECT_EQ(db.fileState().kind, BookFileState::Kind::Writable);
        EXPECT_EQ(userVersionOnDisk(), 19);
    }
}

TEST_F(BookFileTest, StatementsWaitForAnotherProgramsWriteInsteadOfFailingAtOnce)
{
    // busy_timeout is how many milliseconds SQLite waits for another connection's lock; the test
    // only bounds it to between 2 and 10 seconds.
    const int timeoutMs = db.connection().execAndGet("PRAGMA busy_timeout").getInt();
    EXPECT_GE(timeoutMs, 2000);
    EXPECT_LE(timeoutMs, 10000);
}

TEST_F(BookFileTest, AFileLockedDuringTheOpeningIsTriedAgainAtTheNextStatement)
{
    // Resetting the returned handle closes that connection, so only `other` holds the file below.
    writeFileAtVersion(19).reset();
    auto other = std::make_unique<SQLite::Database>(filePath().toStdString(), SQLite::OPEN_READWRITE);
    // An exclusive transaction keeps the opening's statements from getting the lock, so they end
    // with SQLITE_BUSY.
    other->exec("BEGIN EXCLUSIVE");
    // The wait for the lock is the connection's; a short one keeps the test quick.
    AppDatabase::setOpenObserverForTesting([](SQLite::Database &c) { c.setBusyTimeout(20); });

    try {
        db.connection();
        FAIL() << "the opening went through another program's exclusive lock";
    } catch (const BookFileException &e) {
        // Extended SQLite result codes keep the primary code in the low byte, so the mask compares
        // against plain SQLITE_BUSY.
        EXPECT_EQ(e.getErrorCode() & 0xff, SQLITE_BUSY);
        EXPECT_NE(std::string(e.what()).find("another program holds it locked"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(db.fileState().kind, BookFileState::Kind::Unreadable);

    // After the lock is released and the other connection is closed, the next fileState() opens
    // the book with no reset.
    other->exec("ROLLBACK");
    other.reset();
    EXPECT_EQ(db.fileState().kind, BookFileState::Kind::Writable);
    EXPECT_TRUE(db.getAllWallets().isEmpty());
}

// Once the file can be written again (its permissions given back), the open book writes without a
// restart.
TEST_F(BookFileTest, AReadOnlyFileIsReadAndRefusesEveryWriteWithoutChangingIt)
{
    {
        // Builds a version-19 book holding one wallet, "Cash", then resets so the next statement
        // opens the file again under read-only permissions.
        auto file = writeFileAtVersion(19);
        file.reset();
        db.addWallet(WalletsCompanion{
            .name = "Cash", .balance = 10.0, .order = 0, .createdAt = Timestamp::fromSecs(100)});
        AppDatabase::resetForTesting();
    }
    const WalletsCompanion bank{
        .name = "Bank", .balance = 0.0, .order = 1, .createdAt = Timestamp::fromSecs(200)};
    {
        // The object's scope is the read-only period; once the block ends, the same open book is
        // expected to write.
        ReadOnlyFile readOnly(filePath());
        if (!readOnly.done())
            GTEST_SKIP() << "this file system cannot make a file read-only for this user";
        const QByteArray before = bytesOf(filePath());

        const BookFileState state = db.fileState();
        EXPECT_EQ(state.kind, BookFileState::Kind::ReadOnly);
        EXPECT_EQ(state.path, filePath());
        EXPECT_EQ(state.text, BookReadOnlyException::textFor(filePath()));
        ASSERT_EQ(db.getAllWallets().size(), 1);
        EXPECT_EQ(db.getAllWallets().first().name, "Cash");

        // A single write as well as a transaction: SQLite's own refusal is never what the user reads.
        EXPECT_THROW(db.addWallet(bank), BookReadOnlyException);
        // A transaction is refused with the same exception of the book as a single write.
        EXPECT_THROW(db.transaction([&] { db.updateWalletBalance(1, true, 5); }), BookReadOnlyException);
        EXPECT_EQ(db.fileState().kind, BookFileState::Kind::ReadOnly);
        EXPECT_SAME_LINES(bytesOf(filePath()), before);
    }
    // No reset comes before this write, so the book opened read-only must find out by itself that
    // it can now write.
    db.addWallet(bank);
    db.transaction([&] { db.updateWalletBalance(1, true, 5); });
    EXPECT_EQ(db.fileState().kind, BookFileState::Kind::Writable);
    // Reopening shows that both writes reached the file: Cash (id 1) goes from 10 to 15.
    AppDatabase::resetForTesting();
    ASSERT_EQ(db.getAllWallets().size(), 2);
    EXPECT_DOUBLE_EQ(db.getWalletById(1)->balance, 15.0);
}

TEST_F(BookFileTest, AReadOnlyFileThatNeedsAnUpgradeIsRefused)
{
    // A version-12 file needs migrating, which a read-only file cannot undergo, so it is refused
    // rather than opened.
    writeFileAtVersion(12).reset();
    ReadOnlyFile readOnly(filePath());
    if (!readOnly.done())
        GTEST_SKIP() << "this file system cannot make a file read-only for this user";
    const QByteArray before = bytesOf(filePath());

    const std::string error = errorOf(db);
    EXPECT_NE(error.find("could not be read and was left untouched: it is read-only"), std::string::npos)
        << error;
    EXPECT_TRUE(consoleLines.isEmpty());
    EXPECT_SAME_LINES(bytesOf(filePath()), before);
}

// A sync tool, a cleaner or a file manager can take the book's files away under the running app; in
// WAL mode SQLite writes on into the file it holds open, which no longer has the book's name. Every
// write must then fail before its commit, and nothing be announced as saved.
TEST_F(BookFileTest, AFileTakenAwayUnderTheOpenBookRefusesEveryWriteUntilItIsBack)
{
    const QString elsewhere = documents.filePath(QStringLiteral("moved-away.sqlite"));
    const struct
    {
        const char *name;
        std::function<void()> takeAway;
        std::function<void()> putBack; // empty: nothing can be put back
        // Picks which message of BookMovedException the case expects.
        QString (*text)(const QString &path);
    } cases[] = {
        {"deleted with its log",
         [this] {
             // Removes the book together with its "-wal" and "-shm" companions, so there is
             // nothing left to put back.
             for (const char *suffix : {"", "-wal", "-shm"})
                 ASSERT_TRUE(QFile::remove(filePath() + suffix)) << suffix;
         },
         {},
         &BookMovedException::textFor},
        {"moved away", [&] { ASSERT_TRUE(QFile::rename(filePath(), elsewhere)); },
         [&] { ASSERT_TRUE(QFile::rename(elsewhere, filePath())); }, &BookMovedException::textFor},
        {"replaced by a copy",
         [&] {
             // Copies and then renames into place: the name is the same, but the file is not the
             // one the open connection holds.
             ASSERT_TRUE(QFile::copy(filePath(), elsewhere));
             ASSERT_TRUE(QFile::remove(filePath()));
             ASSERT_TRUE(QFile::rename(elsewhere, filePath()));
         },
         {},
         &BookMovedException::replacedTextFor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh book with no leftover logs and no copy elsewhere.
        AppDatabase::resetForTesting();
        QFile::remove(elsewhere);
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(filePath() + suffix);
        const qint64 cash = db.addWallet(WalletsCompanion{
            .name = "Cash", .balance = 10.0, .order = 0, .createdAt = Timestamp::fromSecs(100)});
        ASSERT_EQ(db.fileState().kind, BookFileState::Kind::Writable);

        c.takeAway();
        QObject watch;
        int movedNotes = 0;
        // Counts notes only from here on; by the end of the three writes below the test expects
        // three.
        QObject::connect(&db.changes(), &BookChanges::fileStateChanged, &watch, [&] { ++movedNotes; });
        int announced = 0;
        QObject::connect(&db.changes(), &BookChanges::changed, &watch, [&] { ++announced; });
        const quint64 commitsBefore = db.announcedCommits();

        const BookFileState state = db.fileState();
        EXPECT_EQ(state.kind, BookFileState::Kind::Moved);
        EXPECT_EQ(state.path, filePath());
        EXPECT_EQ(state.text, c.text(filePath()));
        // The message must show the path with the platform's native separators.
        EXPECT_NE(state.text.indexOf(QDir::toNativeSeparators(filePath())), -1);

        // A write that goes through adds a failure, and any exception other than
        // BookMovedException escapes and fails the test.
        const auto refused = [&](const char *what, const std::function<void()> &write) {
            try {
                write();
                ADD_FAILURE() << what << " went through";
            } catch (const BookMovedException &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), state.text) << what;
            }
        };
        refused("a single write", [&] {
            db.addWallet(WalletsCompanion{
                .name = "Bank", .balance = 0.0, .order = 1, .createdAt = Timestamp::fromSecs(200)});
        });
        refused("a transaction", [&] { db.transaction([&] { db.updateWalletBalance(cash, true, 5); }); });
        refused("a commit apart", [&] {
            // Opens a transaction whose commit is done apart through a coroutine.
            AppDatabase::TransactionScope scope(db);
            db.updateWalletBalance(cash, true, 7);
            // Waiting for a task that throws would never return: the wait does not pass exceptions on.
            struct Outcome
            {
                std::exception_ptr failure;
            };
            // The coroutine catches the failure and returns it as a value, so waitFor always
            // returns and the rethrow below hands the exception to `refused`.
            const Outcome outcome =
                QCoro::waitFor([](AppDatabase::TransactionScope &committing) -> QCoro::Task<Outcome> {
                    try {
                        co_await committing.commitApart();
                    } catch (...) {
                        co_return Outcome{std::current_exception()};
                    }
                    co_return Outcome{};
                }(scope));
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
        });
        EXPECT_EQ(announced, 0);
        // The counter of announced commits must not move for any refused write.
        EXPECT_EQ(db.announcedCommits(), commitsBefore);
        EXPECT_EQ(movedNotes, 3);
        // Every refused write must also have closed its transaction.
        EXPECT_FALSE(db.inTransaction());
        // What the open book shows is what it was before: nothing refused is in it.
        ASSERT_EQ(db.getAllWallets().size(), 1);
        EXPECT_DOUBLE_EQ(db.getWalletById(cash)->balance, 10.0);

        // Cases where nothing can be put back end here.
        if (!c.putBack)
            continue;
        c.putBack();
        // Once the file is back under its name, the same open book writes again with no reset.
        EXPECT_EQ(db.fileState().kind, BookFileState::Kind::Writable);
        db.updateWalletBalance(cash, true, 5);
        AppDatabase::resetForTesting();
        // After reopening, the balance shows the write reached the file: 10 + 5 = 15.
        EXPECT_DOUBLE_EQ(db.getWalletById(cash)->balance, 15.0);
    }
}
