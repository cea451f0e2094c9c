#pragma once

// The whole-table reads and the id-keeping writes of the backup document: rows are read one at a
// time straight from their statement (the document is streamed, never held), and the merge writes
// rows with the ids the document carries.

#include "db/app_database.h"
#include "db/records.h"

#include <functional>
#include <memory>
#include <optional>

namespace BackupRows {

// Calls `visit` with every row of R's table in the document's order: entries newest date first,
// categories by ascending order, every other table as SQLite hands it out. Every status is included.
template <class R> void forEach(AppDatabase &db, const std::function<void(const R &)> &visit);

// The number of rows forEach<R> visits.
template <class R> qint64 count(AppDatabase &db);

// Whether a row of R's table has this id, whatever its status. The statement is prepared once per
// connection and table while a Lookups object lives.
template <class R> bool exists(AppDatabase &db, qint64 id);

// Inserts the record with its own id and every column as it stands (column checks and foreign keys
// apply; a failure writes nothing).
template <class R> void insertWithId(AppDatabase &db, const R &record);

// Writes every column of the record but id into the row with its id.
template <class R> void replaceWhole(AppDatabase &db, const R &record);

// Writes every column but id and createdAt into the row with its id: item rows, payments and returns
// keep their own creation time.
template <class R> void replaceKeepingCreation(AppDatabase &db, const R &record);

// Points the person at the party it mirrors.
void linkPersonToParty(AppDatabase &db, qint64 personId, qint64 partyId);

// Keeps the look-up statements of exists() prepared while it lives (one import).
class Lookups
{
public:
    explicit Lookups(AppDatabase &db);
    ~Lookups();
    Lookups(const Lookups &) = delete;
    Lookups &operator=(const Lookups &) = delete;

    struct Cache;

private:
    std::unique_ptr<Cache> m_cache;
};

} // namespace BackupRows
