/*
 * Builds one Table specialization per table by expanding TOLVEN_TABLES with TOLVEN_TABLE, so each
 * table's columns become a constexpr tuple of TableColumn values. Each entry has its own type,
 * because its field type differs, so the columns are walked at compile time rather than in a loop.
 * forEachColumn runs a callable over that tuple in column order, and TableOf lets a value set
 * stand in for its record. The readers in records.cpp count a position per call and index
 * per-column vectors by it, so the order of entries and the order of calls must stay in step.
 */
#pragma once

// The columns of the sixteen tables (table_columns.h) as typed lists for the code that walks them: one
// entry per column in column order, with the SQL name, the field name, the record field, the value set
// field and what the table definition says of it. Reading rows, binding writes, the row JSON, the
// backup rows, the checks before a write and the table definitions are each written once over these
// lists.

#include "db/companions.h"
#include "db/records.h"
#include "db/table_columns.h"

#include <optional>
#include <tuple>

// A plain field type is not nullable, and its Base is the type itself.
template <class T> struct FieldTraits
{
    static constexpr bool nullable = false;
    using Base = T;
};

// std::optional<T> marks a nullable column whose values convert as T; storeField refuses NULL only
// where this says false.
template <class T> struct FieldTraits<std::optional<T>>
{
    static constexpr bool nullable = true;
    using Base = T;
};

// R is the record, C its value set and T the record field's type; for example,
// std::optional<QString> gives Base QString and nullable true.
template <class R, class C, class T> struct TableColumn
{
    using Type = T;
    using Base = typename FieldTraits<T>::Base;
    // Nullability comes from the field's C++ type, not from the column spec.
    static constexpr bool nullable = FieldTraits<T>::nullable;

    // The SQL column name, used to find result columns by name (with any join prefix put before
    // it) and compared with "id" in required().
    const char *sql;
    // The field name as text, taken from the macro argument and printed by toString as "name:
    // value".
    const char *name;
    // Pointer to the record's member for this column, read and written as record.*field.
    T R::*field;
    // Pointer to the value set's member for the same column, wrapped in Value so that an absent
    // value can be told apart from a set one.
    Value<T> C::*value;
    // Built from the macro's trailing arguments; required() asks it hasDefault(). A non-optional
    // "name" column with no default is required, while a non-optional "id" is not.
    ColumnSpec spec;

    // Required on insert: not nullable, no default, not the auto-increment key.
    bool required() const { return !nullable && !spec.hasDefault() && qstrcmp(sql, "id") != 0; }
};

// Declared only: a type with no TOLVEN_TABLE entry has no definition, so forEachColumn over it
// fails to compile.
template <class R> struct Table;

// Each entry ends in a comma so that the COLUMNS list chains as arguments of tuple_cat; R and C
// are the aliases of the enclosing Table specialization.
#define TOLVEN_TABLE_COLUMN(field, Type, sql, ...)                                                           \
    std::make_tuple(TableColumn<R, C, Type>{sql, #field, &R::field, &C::field, ColumnSpec{__VA_ARGS__}}),

// Record and value set names are stringized for messages; the trailing std::tuple<>() closes the
// comma-ended list of column tuples.
#define TOLVEN_TABLE(Record, ValueSet, COLUMNS)                                                              \
    template <> struct Table<Record>                                                                         \
    {                                                                                                        \
        using R = Record;                                                                                    \
        using C = ValueSet;                                                                                  \
        static constexpr const char *recordName = #Record;                                                   \
        static constexpr const char *valueSetName = #ValueSet;                                               \
        static constexpr auto columns = std::tuple_cat(COLUMNS(TOLVEN_TABLE_COLUMN) std::tuple<>());         \
    };
// One specialization per table named by TOLVEN_TABLES; the helper macros are then undefined so
// that they stay local to this header.
TOLVEN_TABLES(TOLVEN_TABLE)
#undef TOLVEN_TABLE
#undef TOLVEN_TABLE_COLUMN

// The table of a record or of a value set.
template <class X> struct TableOf
{
    using type = Table<X>;
};
// A value set maps to the table of its C::Record, so walking TransactionsCompanion walks the same
// columns as walking Transaction.
template <ValueSet C> struct TableOf<C>
{
    using type = Table<typename C::Record>;
};

// Calls f once per column with the TableColumn itself; f is generic, since each column has its own
// type.
template <class X, class F> void forEachColumn(F &&f)
{
    // The comma fold calls f left to right, which keeps the position counters in readRecord and
    // RecordReader::readInto aligned with their index vectors.
    std::apply([&f](const auto &...column) { (f(column), ...); }, TableOf<X>::type::columns);
}

// The type lists, for definitions and explicit instantiations written once per list.
#define TOLVEN_FOR_EACH_RECORD(M)                                                                            \
    M(Transaction)                                                                                           \
    M(Category)                                                                                              \
    M(Wallet)                                                                                                \
    M(Party)                                                                                                 \
    M(Person)                                                                                                \
    M(LedgerTransaction)                                                                                     \
    M(Product)                                                                                               \
    M(Purchase)                                                                                              \
    M(PurchaseItem)                                                                                          \
    M(Sale)                                                                                                  \
    M(SaleItem)                                                                                              \
    M(PaymentHistoryData)                                                                                    \
    M(InvoiceSetting)                                                                                        \
    M(AppSetting)                                                                                            \
    M(ProductReturn)                                                                                         \
    M(ProductReturnItem)

// The fourteen records with fromJson: every record except InvoiceSetting and AppSetting.
#define TOLVEN_FOR_EACH_JSON_READABLE_RECORD(M)                                                              \
    M(Transaction)                                                                                           \
    M(Category)                                                                                              \
    M(Wallet)                                                                                                \
    M(Party)                                                                                                 \
    M(Person)                                                                                                \
    M(LedgerTransaction)                                                                                     \
    M(Product)                                                                                               \
    M(Purchase)                                                                                              \
    M(PurchaseItem)                                                                                          \
    M(Sale)                                                                                                  \
    M(SaleItem)                                                                                              \
    M(PaymentHistoryData)                                                                                    \
    M(ProductReturn)                                                                                         \
    M(ProductReturnItem)

// The nine records with toColumns, used where a whole row is written back; the item, payment and
// settings records are left out.
#define TOLVEN_FOR_EACH_WHOLE_ROW_RECORD(M)                                                                  \
    M(Transaction)                                                                                           \
    M(Category)                                                                                              \
    M(Wallet)                                                                                                \
    M(Party)                                                                                                 \
    M(Person)                                                                                                \
    M(LedgerTransaction)                                                                                     \
    M(Product)                                                                                               \
    M(Purchase)                                                                                              \
    M(Sale)

// The thirteen records with qHash, matching the declarations in records.h; Purchase, PurchaseItem
// and SaleItem have none.
#define TOLVEN_FOR_EACH_HASHED_RECORD(M)                                                                     \
    M(Transaction)                                                                                           \
    M(Category)                                                                                              \
    M(Wallet)                                                                                                \
    M(Party)                                                                                                 \
    M(Person)                                                                                                \
    M(LedgerTransaction)                                                                                     \
    M(Product)                                                                                               \
    M(Sale)                                                                                                  \
    M(PaymentHistoryData)                                                                                    \
    M(InvoiceSetting)                                                                                        \
    M(AppSetting)                                                                                            \
    M(ProductReturn)                                                                                         \
    M(ProductReturnItem)

// One value set per record, listed in the same order as TOLVEN_FOR_EACH_RECORD.
#define TOLVEN_FOR_EACH_VALUE_SET(M)                                                                         \
    M(TransactionsCompanion)                                                                                 \
    M(CategoriesCompanion)                                                                                   \
    M(WalletsCompanion)                                                                                      \
    M(PartiesCompanion)                                                                                      \
    M(PersonsCompanion)                                                                                      \
    M(LedgerTransactionsCompanion)                                                                           \
    M(ProductsCompanion)                                                                                     \
    M(PurchasesCompanion)                                                                                    \
    M(PurchaseItemsCompanion)                                                                                \
    M(SalesCompanion)                                                                                        \
    M(SaleItemsCompanion)                                                                                    \
    M(PaymentHistoryCompanion)                                                                               \
    M(InvoiceSettingsCompanion)                                                                              \
    M(AppSettingsCompanion)                                                                                  \
    M(ProductReturnsCompanion)                                                                               \
    M(ProductReturnItemsCompanion)
