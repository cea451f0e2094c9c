/*
 * Implements the value sets and the generic writes declared beside them. Every helper walks
 * forEachColumn, which visits columns in table order through member pointers, so column lists,
 * printed text, SQL column lists and parameter binding all share one order. Step wraps the
 * statement of one write: it takes a prepared statement from the active WriteStatementScope cache
 * when the connection matches, or else prepares and finalizes its own. insertInto,
 * updateWhereBound and replaceRow validate first, build SQL from the present or all columns, bind
 * in that same order and read the new id or the change count from the connection.
 */
#include "db/companions.h"

#include "db/app_database.h"
#include "db/record_tables.h"
#include "db/validation.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace {

// Absent fields are skipped entirely. A present std::nullopt still gives an entry holding
// monostate, through the optional overload of toColumnValue.
template <class C> ColumnMap valueSetColumns(const C &values)
{
    ColumnMap columns;
    forEachColumn<C>([&](const auto &column) {
        const auto &field = values.*column.value;
        if (field.present())
            columns.push_back({column.sql, toColumnValue(field.value())});
    });
    return columns;
}

template <class C> QString valueSetText(const C &values)
{
    // valueSetName comes from the table type that TableOf maps this value set to.
    QString text = QLatin1String(TableOf<C>::type::valueSetName) + QLatin1Char('(');
    bool first = true;
    forEachColumn<C>([&](const auto &column) {
        if (!first)
            text += QLatin1String(", ");
        first = false;
        const auto &field = values.*column.value;
        text += QLatin1String(column.name) + QLatin1String(": ");
        if (field.present())
            text +=
                QLatin1String("Value(") + columnValueText(toColumnValue(field.value())) + QLatin1Char(')');
        else
            text += QLatin1String("Value.absent()");
    });
    return text + QLatin1Char(')');
}

template <class C> bool valueSetsEqual(const C &a, const C &b)
{
    bool equal = true;
    // Once one column differs, && skips the remaining comparisons, though forEachColumn still
    // visits every column.
    forEachColumn<C>([&](const auto &column) { equal = equal && a.*column.value == b.*column.value; });
    return equal;
}

// The cache of the innermost WriteStatementScope, when one is alive.
WriteStatementScope::Cache *activeCache = nullptr;

// Runs a statement to completion. Inside a WriteStatementScope of the same connection the statement
// comes from its cache and is left reset, so that it holds no lock; otherwise it is finalized.
class Step
{
public:
    Step(SQLite::Database &db, const std::string &sql);
    ~Step();
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

    sqlite3_stmt *statement() const { return m_statement; }

    void run()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw SQLite::Exception(m_db, rc);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    // Decides the destructor's path: cached statements belong to the cache and are only reset, and
    // all others are finalized by the Step.
    bool m_cached = false;
};

sqlite3_stmt *prepare(sqlite3 *db, const std::string &sql, unsigned flags)
{
    sqlite3_stmt *statement = nullptr;
    // flags is SQLITE_PREPARE_PERSISTENT for cached statements, a hint that they will be reused,
    // and 0 for one-off ones.
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), flags, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
    return statement;
}

} // namespace

// Keyed by the exact SQL text. It finalizes every statement it holds when the owning scope's
// unique_ptr destroys it.
struct WriteStatementScope::Cache
{
    sqlite3 *db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> statements;

    ~Cache()
    {
        for (auto &[sql, statement] : statements)
            sqlite3_finalize(statement);
    }
};

WriteStatementScope::WriteStatementScope(SQLite::Database &db)
{
    // Any live scope makes this one inert, even a scope on another connection: m_cache stays null
    // and activeCache keeps the outer cache. Step checks that cache's connection before using it.
    if (activeCache)
        return;
    m_cache = std::make_unique<Cache>();
    m_cache->db = db.getHandle();
    activeCache = m_cache.get();
}

WriteStatementScope::WriteStatementScope(AppDatabase &book) : WriteStatementScope(book.connection()) {}

WriteStatementScope::~WriteStatementScope()
{
    // The destructor body runs before members are destroyed, so activeCache is cleared before the
    // cache finalizes its statements.
    if (m_cache)
        activeCache = nullptr;
}

namespace {

Step::Step(SQLite::Database &db, const std::string &sql) : m_db(db.getHandle())
{
    if (activeCache && activeCache->db == m_db) {
        auto found = activeCache->statements.find(sql);
        // Two writes share a statement only when their SQL is identical, so value sets with
        // different present columns get separate entries.
        if (found == activeCache->statements.end())
            found = activeCache->statements.emplace(sql, prepare(m_db, sql, SQLITE_PREPARE_PERSISTENT)).first;
        m_statement = found->second;
        m_cached = true;
    } else {
        m_statement = prepare(m_db, sql, 0);
    }
}

Step::~Step()
{
    // A reset releases the statement's locks and readies it for its next use.
    if (m_cached)
        sqlite3_reset(m_statement);
    else
        sqlite3_finalize(m_statement);
}

void appendQuoted(std::string &sql, const char *identifier)
{
    // The name goes between double quotes as it stands. Callers pass table and column names from
    // the table declarations.
    sql += '"';
    sql += identifier;
    sql += '"';
}

void bindField(sqlite3_stmt *statement, int index, qint64 value)
{
    bindColumnValue(statement, index, value);
}
void bindField(sqlite3_stmt *statement, int index, double value)
{
    bindColumnValue(statement, index, value);
}
void bindField(sqlite3_stmt *statement, int index, bool value)
{
    bindColumnValue(statement, index, value);
}
void bindField(sqlite3_stmt *statement, int index, const Timestamp &value)
{
    bindColumnValue(statement, index, value);
}
void bindField(sqlite3_stmt *statement, int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    const int rc = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(sqlite3_db_handle(statement), rc);
}
template <class T> void bindField(sqlite3_stmt *statement, int index, const std::optional<T> &value)
{
    // A present std::nullopt binds NULL, so the column is written as NULL instead of being left
    // alone.
    if (value)
        bindField(statement, index, *value);
    else
        bindColumnValue(statement, index, std::monostate());
}

template <class C> std::string setClause(const C &values)
{
    std::string sql;
    // Example: with only name and balance present the clause is "name" = ?, "balance" = ?. With
    // nothing present it is empty.
    forEachColumn<C>([&](const auto &column) {
        if (!(values.*column.value).present())
            return;
        if (!sql.empty())
            sql += ", ";
        appendQuoted(sql, column.sql);
        sql += " = ?";
    });
    return sql;
}

// Binds the present fields of a value set from parameter 1 on; answers the next free index.
template <class C> int bindPresent(sqlite3_stmt *statement, const C &values)
{
    int index = 1;
    // Follows the same forEachColumn order as setClause and insertInto's column list, so each ?
    // receives its own column. Two present fields bind 1 and 2, and the answer is 3.
    forEachColumn<C>([&](const auto &column) {
        const auto &field = values.*column.value;
        if (field.present())
            bindField(statement, index++, field.value());
    });
    return index;
}

} // namespace

// The bool of toColumns is ignored here: a value set always lists its present fields, nulls
// included.
#define DEFINE_VALUE_SET(C)                                                                                  \
    ColumnMap C::toColumns(bool) const                                                                       \
    {                                                                                                        \
        return valueSetColumns(*this);                                                                       \
    }                                                                                                        \
    QString C::toString() const                                                                              \
    {                                                                                                        \
        return valueSetText(*this);                                                                          \
    }                                                                                                        \
    bool operator==(const C &a, const C &b)                                                                  \
    {                                                                                                        \
        return valueSetsEqual(a, b);                                                                         \
    }
TOLVEN_FOR_EACH_VALUE_SET(DEFINE_VALUE_SET)
#undef DEFINE_VALUE_SET

namespace {

template <class C>
C stamped(const C &values, const std::optional<Value<Timestamp>> &createdAt,
          const std::optional<Value<Timestamp>> &updatedAt)
{
    C copy = values;
    // id is cleared to absent whatever the source held, so SQLite assigns the id when the copy is
    // inserted.
    copy.id = Value<qint64>();
    if (createdAt)
        copy.createdAt = *createdAt;
    if (updatedAt)
        copy.updatedAt = *updatedAt;
    return copy;
}

} // namespace

InvoiceSettingsCompanion InvoiceSettingsCompanion::copyWith(std::optional<Value<Timestamp>> createdAt,
                                                            std::optional<Value<Timestamp>> updatedAt) const
{
    return stamped(*this, createdAt, updatedAt);
}

AppSettingsCompanion AppSettingsCompanion::copyWith(std::optional<Value<Timestamp>> createdAt,
                                                    std::optional<Value<Timestamp>> updatedAt) const
{
    return stamped(*this, createdAt, updatedAt);
}

template <ValueSet C> qint64 insertInto(SQLite::Database &db, const C &values)
{
    ensureValid(values, true);
    std::string sql = "INSERT INTO ";
    appendQuoted(sql, C::Record::tableName);
    std::string names;
    std::string marks;
    forEachColumn<C>([&](const auto &column) {
        if (!(values.*column.value).present())
            return;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        appendQuoted(names, column.sql);
        marks += '?';
    });
    // With no present field the statement is INSERT INTO "table" DEFAULT VALUES, which leaves
    // every column to its SQLite default.
    if (names.empty())
        sql += " DEFAULT VALUES";
    else
        sql += " (" + names + ") VALUES (" + marks + ")";
    Step step(db, sql);
    bindPresent(step.statement(), values);
    step.run();
    // The id is read from the same connection straight after the step, before any other insert can
    // run on it.
    return sqlite3_last_insert_rowid(db.getHandle());
}

template <ValueSet C>
int updateWhereBound(SQLite::Database &db, const C &values, const QString &whereSql,
                     const std::vector<ColumnValue> &bindings)
{
    ensureValid(values, false);
    const std::string set = setClause(values);
    // An all-absent value set returns before any statement is prepared or run.
    if (set.empty())
        return 0;
    std::string sql = "UPDATE ";
    appendQuoted(sql, C::Record::tableName);
    sql += " SET " + set;
    // whereSql is appended as it stands, and its ? marks come after the SET ones. For SET name,
    // balance with WHERE "id" = ? and a binding of 5, the id is parameter 3.
    if (!whereSql.isEmpty())
        sql += " WHERE " + whereSql.toStdString();
    Step step(db, sql);
    int index = bindPresent(step.statement(), values);
    for (const ColumnValue &binding : bindings)
        bindColumnValue(step.statement(), index++, binding);
    step.run();
    return sqlite3_changes(db.getHandle());
}

template <WholeRowWritable R> bool replaceRow(SQLite::Database &db, const R &record)
{
    ensureValid(record, true);
    std::string sql = "UPDATE ";
    appendQuoted(sql, R::tableName);
    std::string set;
    forEachColumn<R>([&](const auto &column) {
        // id is left out of SET and bound last for the WHERE clause, so the record's id selects
        // the row and is never rewritten.
        if (qstrcmp(column.sql, "id") == 0)
            return;
        set += set.empty() ? " SET " : ", ";
        appendQuoted(set, column.sql);
        set += " = ?";
    });
    sql += set + " WHERE \"id\" = ?";
    Step step(db, sql);
    int index = 1;
    // Records expose their members through column.field, value sets through column.value.
    // bindField picks the overload from the member's type, and optional members bind NULL when
    // empty.
    forEachColumn<R>([&](const auto &column) {
        if (qstrcmp(column.sql, "id") != 0)
            bindField(step.statement(), index++, record.*column.field);
    });
    bindField(step.statement(), index, record.id);
    step.run();
    // Zero changes means no row had this id. That case answers false and raises nothing.
    return sqlite3_changes(db.getHandle()) > 0;
}

// The templates are defined only in this file, so each value set's writes and each whole-row
// record's replaceRow are instantiated here for the header's callers to link against.
#define INSTANTIATE_WRITES(C)                                                                                \
    template qint64 insertInto<C>(SQLite::Database &, const C &);                                            \
    template int updateWhereBound<C>(SQLite::Database &, const C &, const QString &,                         \
                                     const std::vector<ColumnValue> &);
TOLVEN_FOR_EACH_VALUE_SET(INSTANTIATE_WRITES)
#undef INSTANTIATE_WRITES

#define INSTANTIATE_REPLACE(R) template bool replaceRow<R>(SQLite::Database &, const R &);
TOLVEN_FOR_EACH_WHOLE_ROW_RECORD(INSTANTIATE_REPLACE)
#undef INSTANTIATE_REPLACE
