#pragma once

// Value sets ("companions"): one per table, one Value<T> per column its table declares
// (table_columns.h), in column order. A field is absent (the write leaves the column alone) or
// present; for nullable columns T is std::optional<U>, so a present std::nullopt stores NULL. Build with
// designated initialisers:
//   WalletsCompanion{.name = QStringLiteral("Cash"), .balance = 0.0, .order = 0, .createdAt = now}
//
// Every value set C has toColumns() (present columns only, column order), toString()
// ("CategoriesCompanion(id: Value.absent(), name: Value(Food), ...)"), equality and qHash.
//
// Writes (all validate first and throw InvalidDataException before any SQL; every value is bound):
//   qint64 insertInto(SQLite::Database &, const C &values)
//       inserts exactly the present columns; SQLite applies defaults to the rest; returns the new id.
//   int updateWhere(SQLite::Database &, const C &values, const QString &whereSql, bindings...)
//       UPDATE "table" SET <present columns> WHERE <whereSql>; whereSql uses '?' for the bindings, which
//       may be qint64/int, double, bool, QString, Timestamp, std::optional of those, or std::nullopt.
//       With no present column it runs nothing and answers 0. Answers the number of rows changed.
//   bool replaceRow(SQLite::Database &, const R &record)      (the nine whole-row writable records)
//       validates as an insert, then sets every column but id of the row with the record's id; answers
//       whether a row changed (a missing id writes nothing and is no error).

#include "db/column_value.h"
#include "db/records.h"
#include "db/table_columns.h"
#include "db/value.h"

#include <QString>
#include <concepts>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
namespace SQLite {
class Database;
}

#define TOLVEN_VALUE_SET_FIELD(field, Type, ...) Value<Type> field{};

#define TOLVEN_VALUE_SET(C, R)                                                                               \
    using Record = R;                                                                                        \
    ColumnMap toColumns(bool skipNulls = false) const;                                                       \
    QString toString() const;                                                                                \
    friend bool operator==(const C &a, const C &b);

struct TransactionsCompanion
{
    TOLVEN_TRANSACTIONS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(TransactionsCompanion, Transaction)
};

struct CategoriesCompanion
{
    TOLVEN_CATEGORIES_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(CategoriesCompanion, Category)
};

struct WalletsCompanion
{
    TOLVEN_WALLETS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(WalletsCompanion, Wallet)
};

struct PartiesCompanion
{
    TOLVEN_PARTIES_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(PartiesCompanion, Party)
};

struct PersonsCompanion
{
    TOLVEN_PERSONS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(PersonsCompanion, Person)
};

struct LedgerTransactionsCompanion
{
    TOLVEN_LEDGER_TRANSACTIONS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(LedgerTransactionsCompanion, LedgerTransaction)
};

struct ProductsCompanion
{
    TOLVEN_PRODUCTS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(ProductsCompanion, Product)
};

struct PurchasesCompanion
{
    TOLVEN_PURCHASES_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(PurchasesCompanion, Purchase)
};

struct PurchaseItemsCompanion
{
    TOLVEN_PURCHASE_ITEMS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(PurchaseItemsCompanion, PurchaseItem)
};

struct SalesCompanion
{
    TOLVEN_SALES_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(SalesCompanion, Sale)
};

struct SaleItemsCompanion
{
    TOLVEN_SALE_ITEMS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(SaleItemsCompanion, SaleItem)
};

struct PaymentHistoryCompanion
{
    TOLVEN_PAYMENT_HISTORY_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(PaymentHistoryCompanion, PaymentHistoryData)
};

// `id` is never present: the settings rows get their ids from SQLite.
struct InvoiceSettingsCompanion
{
    TOLVEN_INVOICE_SETTINGS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    // Stamps the times: the given optional value replaces createdAt / updatedAt, an omitted one
    // (std::nullopt) keeps this value set's; every other field is kept, id is absent.
    InvoiceSettingsCompanion copyWith(std::optional<Value<Timestamp>> createdAt,
                                      std::optional<Value<Timestamp>> updatedAt) const;

    TOLVEN_VALUE_SET(InvoiceSettingsCompanion, InvoiceSetting)
};

struct AppSettingsCompanion
{
    TOLVEN_APP_SETTINGS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    // As InvoiceSettingsCompanion::copyWith.
    AppSettingsCompanion copyWith(std::optional<Value<Timestamp>> createdAt,
                                  std::optional<Value<Timestamp>> updatedAt) const;

    TOLVEN_VALUE_SET(AppSettingsCompanion, AppSetting)
};

struct ProductReturnsCompanion
{
    TOLVEN_PRODUCT_RETURNS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(ProductReturnsCompanion, ProductReturn)
};

struct ProductReturnItemsCompanion
{
    TOLVEN_PRODUCT_RETURN_ITEMS_COLUMNS(TOLVEN_VALUE_SET_FIELD)

    TOLVEN_VALUE_SET(ProductReturnItemsCompanion, ProductReturnItem)
};

#undef TOLVEN_VALUE_SET_FIELD
#undef TOLVEN_VALUE_SET

template <class C>
concept ValueSet = requires(const C &c)
{
    typename C::Record;
    {
        c.toColumns()
        } -> std::same_as<ColumnMap>;
};

template <class R>
concept WholeRowWritable = requires(const R &r)
{
    {
        r.toColumns(false)
        } -> std::same_as<ColumnMap>;
};

template <ValueSet C> qint64 insertInto(SQLite::Database &db, const C &values);

// The implementation behind updateWhere: `bindings` follow the SET values in the statement.
template <ValueSet C>
int updateWhereBound(SQLite::Database &db, const C &values, const QString &whereSql,
                     const std::vector<ColumnValue> &bindings);

template <ValueSet C, class... Args>
int updateWhere(SQLite::Database &db, const C &values, const QString &whereSql, const Args &...bindings)
{
    return updateWhereBound(db, values, whereSql, std::vector<ColumnValue>{toColumnValue(bindings)...});
}

template <ValueSet C> size_t qHash(const C &values, size_t seed = 0) noexcept
{
    return qHash(values.toColumns(), seed);
}

template <WholeRowWritable R> bool replaceRow(SQLite::Database &db, const R &record);

// Keeps the prepared statements of the writes above for one connection while it lives, so that a loop
// of writes (the items of a document, an import) parses each statement once instead of once a row.
// Make one on the stack around the loop, inside the connection's lifetime. Without one, every write
// prepares and finalizes its own statement. An inner scope leaves the outer one in charge.
class WriteStatementScope
{
public:
    explicit WriteStatementScope(SQLite::Database &db);
    // The book's own connection, for those outside the query layer.
    explicit WriteStatementScope(AppDatabase &book);
    ~WriteStatementScope();
    WriteStatementScope(const WriteStatementScope &) = delete;
    WriteStatementScope &operator=(const WriteStatementScope &) = delete;

    struct Cache;

private:
    std::unique_ptr<Cache> m_cache;
};
