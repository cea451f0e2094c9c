#pragma once

// A write of a whole book (the import's merge) goes into the write-ahead log. Copying it back into
// the book file (the checkpoint SQLite would run inside the commit, on the event loop) takes long for
// a large book, so such a write holds the automatic checkpoint while it runs and checkpoints
// afterwards on a thread of its own, through a connection of its own.

#include <string>

class AppDatabase;
namespace SQLite {
class Database;
}

class HeldCheckpoint
{
public:
    // Stops the automatic checkpoint of the book's connection until destruction, which gives it back
    // its page count.
    explicit HeldCheckpoint(AppDatabase &db);
    ~HeldCheckpoint();
    HeldCheckpoint(const HeldCheckpoint &) = delete;
    HeldCheckpoint &operator=(const HeldCheckpoint &) = delete;

    // Copies what the log holds into the book file at `path`, as far as no reader needs it, through a
    // connection of its own: for a worker thread. A failure is logged only; the next automatic
    // checkpoint copies what this one could not.
    static void checkpointApart(const std::string &path);

private:
    SQLite::Database &m_connection;
    int m_pages = 1000;
};
