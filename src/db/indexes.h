#pragma once

namespace SQLite {
class Database;
}

// Creates the indexes that the book lists and summaries rely on for speed. Safe to run on every
// open: each index is created only when missing, and no table definition changes. An index that
// cannot be made is skipped with a console line.
void createIndexes(SQLite::Database &db);
