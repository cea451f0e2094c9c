/*
 * Derives the SQL table definitions from the record types. Each record's forEachColumn walk yields
 * ColumnDefs carrying type, nullability, default, constraint, length and version, and buildTables
 * collects one TableDef per record in TOLVEN_FOR_EACH_RECORD order. schemaTables builds that list
 * once and keeps it. schemaTable and TableDef::column find items by name and throw
 * std::out_of_range when absent, while ColumnDef and TableDef render the CREATE TABLE text.
 */
#include "db/schema.h"

#include "db/record_tables.h"

#include <QStringList>
#include <stdexcept>
#include <type_traits>

namespace {

template <class T> constexpr ColumnType columnType()
{
    // Any field type not named here, such as qint64, maps to Integer.
    if constexpr (std::is_same_v<T, QString>)
        return ColumnType::Text;
    else if constexpr (std::is_same_v<T, double>)
        return ColumnType::Real;
    else if constexpr (std::is_same_v<T, bool>)
        return ColumnType::Boolean;
    else if constexpr (std::is_same_v<T, Timestamp>)
        return ColumnType::Timestamp;
    else
        return ColumnType::Integer;
}

// A boolean column keeps its own CHECK to 0 and 1; every other constraint is the declared one.
template <class Column> QString constraintOf(const Column &column)
{
    if constexpr (std::is_same_v<typename Column::Base, bool>)
        return QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(column.sql));
    else
        return QLatin1String(column.spec.constraint);
}

template <class R> TableDef tableDef()
{
    TableDef table{QLatin1String(R::tableName), {}};
    forEachColumn<R>([&table](const auto &column) {
        using Column = std::decay_t<decltype(column)>;
        // nullable and Base come from the column's type, so nullability and the SQL type are fixed
        // at compile time.
        table.columns.push_back({QLatin1String(column.sql), QLatin1String(column.name),
                                 columnType<typename Column::Base>(), Column::nullable,
                                 QLatin1String(column.spec.defaultSql), constraintOf(column),
                                 column.spec.maxLength, column.spec.addedIn});
    });
    return table;
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> tables;
#define ADD_TABLE(R) tables.push_back(tableDef<R>());
    TOLVEN_FOR_EACH_RECORD(ADD_TABLE)
#undef ADD_TABLE
    return tables;
}

} // namespace

QString quotedIdentifier(const QString &name)
{
    QString escaped = name;
    // SQL escapes a quote inside an identifier by doubling it: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString ColumnDef::sqlType() const
{
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("TEXT");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Integer:
    // Boolean and Timestamp fall through to INTEGER, the same as Integer.
    case ColumnType::Boolean:
    case ColumnType::Timestamp:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString ColumnDef::clause() const
{
    QString sql = quotedIdentifier(name) + QLatin1Char(' ') + sqlType();
    sql += nullable ? QLatin1String(" NULL") : QLatin1String(" NOT NULL");
    if (hasDefault())
        sql += QLatin1String(" DEFAULT ") + defaultSql;
    if (!constraint.isEmpty())
        sql += QLatin1Char(' ') + constraint;
    return sql;
}

QString TableDef::createStatement() const
{
    // IF NOT EXISTS lets creation run again on a database that already has the table.
    return QLatin1String("CREATE TABLE IF NOT EXISTS ") + quotedIdentifier(name) + QLatin1String(" (") +
           columnClauses() + QLatin1String(");");
}

QString TableDef::storedSql() const
{
    // Same column list as createStatement, but without IF NOT EXISTS or the semicolon.
    return QLatin1String("CREATE TABLE ") + quotedIdentifier(name) + QLatin1String(" (") + columnClauses() +
           QLatin1Char(')');
}

QString TableDef::columnClauses() const
{
    QStringList clauses;
    for (const ColumnDef &c : columns)
        clauses << c.clause();
    return clauses.join(QLatin1String(", "));
}

const ColumnDef *TableDef::findColumn(const QString &sqlName) const
{
    for (const ColumnDef &c : columns) {
        // Linear, case-sensitive match on the SQL name; the first match is returned.
        if (c.name == sqlName)
            return &c;
    }
    return nullptr;
}

const ColumnDef &TableDef::column(const QString &sqlName) const
{
    if (const ColumnDef *c = findColumn(sqlName))
        return *c;
    throw std::out_of_range("no column " + sqlName.toStdString() + " in table " + name.toStdString());
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

const std::vector<TableDef> &schemaTables()
{
    // Built once on the first call; the vector is never changed afterwards, so the references
    // handed out stay valid for the rest of the program.
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

const TableDef &schemaTable(const QString &name)
{
    for (const TableDef &t : schemaTables()) {
        if (t.name == name)
            return t;
    }
    throw std::out_of_range("no table " + name.toStdString());
}
