#pragma once

// The one database object of the process and its query layer. Every read and write of the books
// goes through it. Operations are synchronous on the UI thread; they throw on failure and catch
// nothing (controllers catch and report).
//
// Declarations are grouped by book; each group's definitions live in app_database_<group>.cpp.

#include "db/timestamp.h"

#include <QString>

#include <exception>
#include <memory>
#include <type_traits>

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
    // The one connection, opened at the first call: "income_expense.sqlite" in the documents folder,
    // created or upgraded to the current schema, WAL journal and foreign keys on. Throws when the
    // opening fails: a missing documents folder or a failed migration fails every later call too,
    // while a file that SQLite cannot open is tried again at the next call.
    SQLite::Database &connection();

    // Runs body() inside a transaction and returns its result. The outermost call begins and commits
    // a transaction; a call inside another runs in a savepoint of it. An exception leaving body()
    // undoes what body() wrote (its savepoint only, when nested) and is rethrown.
    template <class F> auto transaction(F &&body) -> std::invoke_result_t<F &>
    {
        using Result = std::invoke_result_t<F &>;
        beginTransaction();
        try {
            if constexpr (std::is_void_v<Result>) {
                body();
                commitTransaction();
            } else {
                Result result = body();
                commitTransaction();
                return result;
            }
        } catch (...) {
            rollbackTransaction();
            throw;
        }
    }
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Forgets the connection and any failure of the opening, so that the next statement opens the
    // file of the current documents folder afresh.
    static void resetForTesting();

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
    ~AppDatabase();

    void open();
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    QString m_filePath;
    std::unique_ptr<SQLite::Database> m_connection;
    // Set when the opening failed in a way that retrying within this process cannot mend.
    std::exception_ptr m_openFailure;
    int m_transactionDepth = 0;
};
