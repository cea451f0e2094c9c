#pragma once

// The file format: the sixteen tables in creation order with every column, and the exact SQL
// text that creates them, made from the one declaration of the columns (table_columns.h). Both
// the creation of a new file and the upgrade of an old one write these definitions, so a table
// always reads the same whichever way it came into the file.

#include <QString>
#include <QStringList>
#include <vector>

inline constexpr int kSchemaVersion = 19;

enum class ColumnType
{
    Text,
    Integer,
    Real,
    Boolean,
    Timestamp
};

struct ColumnDef
{
    QString name;  // SQL name, e.g. "is_income"
    QString field; // record / value-set / JSON name, e.g. "isIncome"
    ColumnType type;
    bool nullable = false;
    QString defaultSql; // the DEFAULT literal as written in the table definition; empty when none
    QString constraint; // "PRIMARY KEY AUTOINCREMENT", a REFERENCES or a CHECK clause; empty when none
    int maxLength = 0;  // maximum text length in UTF-16 units; 0 when unlimited
    int addedIn = 0;    // the schema version whose upgrade adds the column; 0: made with its table

    bool hasDefault() const { return !defaultSql.isEmpty(); }
    bool isAutoIncrement() const { return name == QLatin1String("id"); }
    // SQL type name: TEXT, INTEGER (integer, boolean, timestamp) or REAL.
    QString sqlType() const;
    // The column's clause in a CREATE TABLE or ALTER TABLE ... ADD COLUMN statement.
    QString clause() const;
};

struct TableDef
{
    QString name;
    std::vector<ColumnDef> columns;

    // "CREATE TABLE IF NOT EXISTS "<name>" (<clauses>);"
    QString createStatement() const;
    // The text SQLite keeps in sqlite_master for a table made by createStatement().
    QString storedSql() const;
    // The column with this SQL name; throws std::out_of_range when the table has none.
    const ColumnDef &column(const QString &sqlName) const;
    const ColumnDef *findColumn(const QString &sqlName) const;
    QStringList columnNames() const;

private:
    QString columnClauses() const;
};

// All sixteen tables in creation order.
const std::vector<TableDef> &schemaTables();
// The table with this SQL name; throws std::out_of_range for an unknown name.
const TableDef &schemaTable(const QString &name);
// A name between double quotation marks, as every statement writes identifiers.
QString quotedIdentifier(const QString &name);
