#pragma once

// The one database object of the process and its query layer. Every read and write of the books
// goes through it. Operations are synchronous on the UI thread; they throw on failure and catch
// nothing (controllers catch and report).
//
// Declarations are grouped by book; each group's definitions live in app_database_<group>.cpp.

#include "db/timestamp.h"

#include <QString>

namespace SQLite {
class Database;
}

class AppDatabase
{
public:
    // The single instance; touches no file. The file opens at the first statement.
    static AppDatabase &instance();

    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // ---- connection, opening and transactions --------------------------------------------------
    // (see app_database.cpp)

    // ---- income and expense book: entries, wallets, categories ------------------------------------

    // ---- lending ledger ----------------------------------------------------------------------------

    // ---- settings rows -----------------------------------------------------------------------------

    // ---- trash, restore and wipe --------------------------------------------------------------------

    // ---- parties, person mirroring, products --------------------------------------------------------

    // ---- purchases, sales, items, payments ------------------------------------------------------------

    // ---- returns --------------------------------------------------------------------------------------

    // ---- summaries and statistics ---------------------------------------------------------------------

    // ---- document numbers -----------------------------------------------------------------------------

private:
    AppDatabase();
};
