#pragma once

// Long reads taken off the event loop: after a bulk rewrite a book reads its whole lists again, and a
// large book's lists take longer than the screens may stand still.

#include "core/worker_thread.h"
#include "db/app_database.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Answers read(book) for the book of `db` as it stands now, read on a worker thread through a
// snapshot (AppDatabase::Snapshot) while the event loop turns. A commit announced while the worker
// read makes it read again, so the answer is never older than the book; where a worker cannot see
// what the caller's connection sees (a book in memory, an open transaction), or commits kept coming
// through several reads, the rows are read here instead.
// `read` runs on either thread: it touches nothing but the book it is given and what it owns.
// An exception of `read` reaches the caller.
template <class Read>
QCoro::Task<std::invoke_result_t<Read &, AppDatabase &>> readApart(AppDatabase &db, Read read)
{
    using Result = std::invoke_result_t<Read &, AppDatabase &>;
    // A long book's read here would hold the window for as long as it takes: a write during a read
    // (a posting while a reload runs) is read past on the worker.
    constexpr int kReadsApart = 3;
    for (int reads = 0;; ++reads) {
        const QString path = db.inTransaction() ? QString() : db.snapshotPath();
        if (path.isEmpty() || reads == kReadsApart)
            co_return read(db);
        const quint64 commits = db.announcedCommits();
        auto result = std::make_shared<std::optional<Result>>();
        // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
        QCoro::Task<> reading = runOnWorkerThread([path, read, result]() mutable {
            AppDatabase::Snapshot snapshot(path);
            result->emplace(read(snapshot.book()));
        });
        co_await reading;
        if (db.announcedCommits() == commits)
            co_return std::move(**result);
    }
}
