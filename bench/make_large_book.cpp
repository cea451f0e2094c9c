// make_large_book <documents-folder | file.sqlite> [factor]
//
// Writes the large book (100,000 sales, 20,000 purchases, 100,000 income and expense entries,
// 2,000 persons with 50,000 ledger entries, ...) through the query layer in one transaction. Given
// a folder, the book is its "income_expense.sqlite"; given a file name, the book is written there.
// An existing book is never overwritten. A factor makes it that many times as large (2 for the
// benchmarks' second run, which shows how each figure grows with the book).

#include "db/app_database.h"
#include "large_book.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Why the book at `path` is not whole without a log beside it; empty when it is.
QString problemOfFileAlone(const QString &path)
{
    // An empty log adds nothing: what a connection reads then is the file alone.
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return QStringLiteral("pages are still in its log");
    // Read and write, so that closing it removes the log and its index it made, as the last
    // connection's closing does; the check itself writes nothing.
    SQLite::Database book(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
    const std::string answer = book.execAndGet("PRAGMA integrity_check").getString();
    return answer == "ok" ? QString() : QString::fromStdString(answer);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double factor = argc == 3 ? std::atof(argv[2]) : 1.0;
    if ((argc != 2 && argc != 3) || !(factor > 0)) {
        std::fprintf(stderr, "usage: make_large_book <documents-folder | file.sqlite> [factor]\n");
        return 2;
    }
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const bool toFile = target.endsWith(QLatin1String(".sqlite"));
    QTemporaryDir scratch;
    const QString documents = toFile ? scratch.path() : target;
    const QString bookFile = QDir(documents).filePath(QStringLiteral("income_expense.sqlite"));
    const QString finalFile = toFile ? target : bookFile;
    if (QFileInfo::exists(finalFile)) {
        std::fprintf(stderr, "%s exists already; not overwriting it\n", qPrintable(finalFile));
        return 1;
    }

    qputenv("TOLVEN_DOCUMENTS_DIR", QFile::encodeName(documents));
    // The writer's console lines (one per linked entry, hundreds of thousands) cost more than
    // writing the rows.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    try {
        QElapsedTimer timer;
        timer.start();
        AppDatabase &db = AppDatabase::instance();
        LargeBookWriter(db, LargeBookSizes{}.scaled(factor)).write();
        const qint64 writtenMs = timer.elapsed();
        // The file is moved without its log: the book must be whole in the file itself.
        if (!db.checkpointLog()) {
            std::fprintf(stderr, "failed: another connection kept the log of %s from being copied into it\n",
                         qPrintable(bookFile));
            return 1;
        }
        AppDatabase::resetForTesting();
        if (toFile && !QFile::rename(bookFile, finalFile) && !QFile::copy(bookFile, finalFile)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(finalFile));
            return 1;
        }
        if (const QString problem = problemOfFileAlone(finalFile); !problem.isEmpty()) {
            std::fprintf(stderr, "failed: %s is not a whole book by itself: %s\n", qPrintable(finalFile),
                         qPrintable(problem));
            return 1;
        }
        std::printf("large book written to %s in %.1f s\n", qPrintable(finalFile), writtenMs / 1000.0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
