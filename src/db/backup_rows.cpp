/*
 * Implements the backup document's row access: whole-table reads that stream each row into one
 * reused record, row counts, id look-ups, and writes that keep the document's ids. A live Lookups
 * object publishes its statement cache through a file-wide pointer, which exists() uses only when
 * the cache belongs to the same connection. Without that cache, each look-up prepares its
 * statement afresh. The templates are explicitly instantiated for the record types the two list
 * macros name, so only those types link.
 */
#include "db/backup_rows.h"

#include "db/companions.h"
#include "db/query_helpers.h"
#include "db/record_tables.h"
#include "db/row_cursor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstring>
#include <map>

namespace BackupRows {

// Prepared look-up statements keyed by their SQL text, which holds the table name, so there is one
// statement per table for the connection in `db`.
struct Lookups::Cache
{
    SQLite::Database *db = nullptr;
    std::map<std::string, std::unique_ptr<SQLite::Statement>> statements;
};

namespace {

// At most one cache is active: the newest Lookups replaces any earlier one, and if it ends first,
// exists() goes uncached even while the older object lives.
Lookups::Cache *activeLookups = nullptr;

// Only transactions and categories get an ORDER BY, which matches the document order; other tables
// come back unordered.
template <class R> QString selectAllSql()
{
    if constexpr (std::is_same_v<R, Transaction>)
        return QStringLiteral(R"(SELECT * FROM "transactions" ORDER BY "date" DESC)");
    else if constexpr (std::is_same_v<R, Category>)
        return QStringLiteral(R"(SELECT * FROM "categories" ORDER BY "order" ASC)");
    else
        return QStringLiteral(R"(SELECT * FROM "%1")").arg(QLatin1String(R::tableName));
}

// A value set with every column of the record present, but those `skip` names.
template <class R> auto allColumns(const R &record, std::initializer_list<const char *> skip = {})
{
    // Each column's member pointer picks both the record field and its slot in the value set, so a
    // skipped column stays unset rather than written.
    typename Table<R>::C values;
    forEachColumn<R>([&](const auto &column) {
        for (const char *name : skip)
            if (std::strcmp(name, column.name) == 0)
                return;
        values.*column.value = record.*column.field;
    });
    return values;
}

} // namespace

Lookups::Lookups(AppDatabase &db) : m_cache(std::make_unique<Cache>())
{
    m_cache->db = &db.connection();
    activeLookups = m_cache.get();
}

Lookups::~Lookups()
{
    // Clears the pointer only if it is still this object's cache, so a newer Lookups keeps its
    // own.
    if (activeLookups == m_cache.get())
        activeLookups = nullptr;
}

template <class R> void forEach(AppDatabase &db, const std::function<void(const R &)> &visit)
{
    // Read through SQLite's own calls into one record that every row overwrites: the export visits
    // hundreds of thousands of rows, and a column object or a new record per value would cost more
    // than the value.
    RowCursor cursor(db.connection(), selectAllSql<R>());
    RecordReader<R> reader(cursor.statement());
    R row;
    while (cursor.next()) {
        reader.readInto(row);
        visit(row);
    }
}

template <class R> qint64 count(AppDatabase &db)
{
    SQLite::Statement statement(db.connection(),
                                std::string("SELECT COUNT(*) FROM \"") + R::tableName + "\"");
    statement.executeStep();
    return statement.getColumn(0).getInt64();
}

template <class R> bool exists(AppDatabase &db, qint64 id)
{
    const std::string sql = std::string("SELECT 1 FROM \"") + R::tableName + "\" WHERE \"id\" = ?";
    SQLite::Database &connection = db.connection();
    // A cache made for another connection is ignored, because its statements are bound to that
    // database.
    if (activeLookups && activeLookups->db == &connection) {
        // operator[] adds an empty entry the first time this SQL is seen; it is prepared once and
        // then kept.
        auto &cached = activeLookups->statements[sql];
        if (!cached)
            cached = std::make_unique<SQLite::Statement>(connection, sql);
        cached->reset();
        cached->bind(1, int64_t(id));
        const bool found = cached->executeStep();
        // Reset again after the step so the cached statement is not left mid-step until the next
        // look-up.
        cached->reset();
        return found;
    }
    SQLite::Statement statement(connection, sql);
    statement.bind(1, int64_t(id));
    return statement.executeStep();
}

template <class R> void insertWithId(AppDatabase &db, const R &record)
{
    // No column is skipped, so `id` is written too and the row keeps the document's id.
    insertInto(db.connection(), allColumns(record));
}

template <class R> void replaceWhole(AppDatabase &db, const R &record)
{
    replaceRow(db.connection(), record);
}

template <class R> void replaceKeepingCreation(AppDatabase &db, const R &record)
{
    // The record's id fills the placeholder, and the skipped createdAt leaves the stored creation
    // time as it was.
    updateWhere(db.connection(), allColumns(record, {"id", "createdAt"}), QStringLiteral("\"id\" = ?"),
                record.id);
}

void linkPersonToParty(AppDatabase &db, qint64 personId, qint64 partyId)
{
    // The companion names only partyId.
    updateWhere(db.connection(), PersonsCompanion{.partyId = std::optional<qint64>(partyId)},
                QStringLiteral("\"id\" = ?"), personId);
}

// replaceWhole is instantiated from a separate list, so it exists only for whole-row record types.
#define INSTANTIATE_READS(R)                                                                                 \
    template void forEach<R>(AppDatabase &, const std::function<void(const R &)> &);                         \
    template qint64 count<R>(AppDatabase &);                                                                 \
    template bool exists<R>(AppDatabase &, qint64);                                                          \
    template void insertWithId<R>(AppDatabase &, const R &);                                                 \
    template void replaceKeepingCreation<R>(AppDatabase &, const R &);
TOLVEN_FOR_EACH_JSON_READABLE_RECORD(INSTANTIATE_READS)
#undef INSTANTIATE_READS

#define INSTANTIATE_REPLACE(R) template void replaceWhole<R>(AppDatabase &, const R &);
TOLVEN_FOR_EACH_WHOLE_ROW_RECORD(INSTANTIATE_REPLACE)
#undef INSTANTIATE_REPLACE

} // namespace BackupRows
