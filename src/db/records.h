#pragma once

// Row records: one immutable value per table row, with the fields its table's columns declare
// (table_columns.h), in column order. Reads of the query layer return them; whole-row writes take
// them back.
//
// Every record X has:
//   static constexpr const char *tableName              SQL name of its table
//   static X fromRow(const SQLite::Statement &row, const QString &tablePrefix = {})
//       reads the current result row by column name ("<tablePrefix>.<column>" when a prefix is given,
//       for joins whose columns are aliased that way). A missing column counts as NULL. Integers read
//       from reals truncate, from texts parse as decimal; booleans are false only for 0; timestamps are
//       whole seconds read back as local time. Throws FormatException on a NULL in a non-nullable
//       column or a value that cannot be converted.
//   QString toString() const                            e.g. "Wallet(id: 3, name: Cash, ...)"
//   void toJson(JsonWriter &) const / QByteArray toJson() const   row object (see row_json.h)
//   operator==                                          field by field; NaN never equals, 0.0 == -0.0
// Fourteen have static X fromJson(const rapidjson::Value &object) (not InvoiceSetting, AppSetting).
// The nine rewritable whole (Transaction, Category, Wallet, Party, Person, LedgerTransaction, Product,
// Purchase, Sale) have toColumns(skipNulls) and replaceRow() (companions.h).
// Six have copyWith(Changes): a non-nullable field changes when its std::optional is set; a nullable
// one is a Value<std::optional<T>>: absent keeps, present sets, present std::nullopt clears.
//   person.copyWith({.phoneNumber = std::nullopt})      clears the phone number

#include "db/column_value.h"
#include "db/table_columns.h"
#include "db/timestamp.h"
#include "db/value.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <rapidjson/fwd.h>
#include <vector>

namespace SQLite {
class Statement;
}
class JsonWriter;

#define TOLVEN_RECORD_FIELD(field, Type, ...) Type field{};

#define TOLVEN_ROW_RECORD(X, TABLE)                                                                          \
    using Self = X;                                                                                          \
    static constexpr const char *tableName = TABLE;                                                          \
    static X fromRow(const SQLite::Statement &row, const QString &tablePrefix = QString());                  \
    QString toString() const;                                                                                \
    void toJson(JsonWriter &writer) const;                                                                   \
    QByteArray toJson() const;                                                                               \
    friend bool operator==(const X &a, const X &b);

#define TOLVEN_JSON_READABLE(X) static X fromJson(const rapidjson::Value &object);

#define TOLVEN_WHOLE_ROW_WRITABLE ColumnMap toColumns(bool skipNulls) const;

// A copyWith argument: a non-nullable field changes when the std::optional is set, a nullable one when
// the Value is present.
template <class T> struct ChangeArgument
{
    using type = std::optional<T>;
};
template <class T> struct ChangeArgument<std::optional<T>>
{
    using type = Value<std::optional<T>>;
};
#define TOLVEN_CHANGE_FIELD(field) typename ChangeArgument<decltype(Self::field)>::type field{};

// The fields copyWith may change, in column order; the others (ids, creation, status, links) are
// kept as the row has them.
// clang-format off
#define TOLVEN_PARTIES_CHANGES(F) F(name) F(type) F(phoneNumber) F(email) F(address) F(imageUrl)
#define TOLVEN_PERSONS_CHANGES(F) F(name) F(phoneNumber) F(address) F(imageUrl)
#define TOLVEN_LEDGER_TRANSACTIONS_CHANGES(F) F(amount) F(type) F(description) F(date) F(walletId)
#define TOLVEN_PRODUCTS_CHANGES(F)                                                                           \
    F(name) F(sku) F(imageUrl) F(sellingPrice) F(purchasePrice) F(currentStock) F(minimumStock) F(unit)
#define TOLVEN_DOCUMENT_CHANGES(F, DATE_FIELD, PARTY_FIELD)                                                  \
    F(invoiceNumber) F(DATE_FIELD) F(PARTY_FIELD) F(totalAmount) F(discountAmount) F(paidAmount)             \
    F(dueAmount) F(shippingCost) F(otherCost) F(vatAmount) F(paymentMethod) F(walletId) F(notes)
// clang-format on
#define TOLVEN_PURCHASES_CHANGES(F) TOLVEN_DOCUMENT_CHANGES(F, purchaseDate, supplierId)
#define TOLVEN_SALES_CHANGES(F) TOLVEN_DOCUMENT_CHANGES(F, saleDate, customerId)

struct Transaction
{
    TOLVEN_TRANSACTIONS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Transaction, "transactions")
    TOLVEN_JSON_READABLE(Transaction)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Category
{
    TOLVEN_CATEGORIES_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Category, "categories")
    TOLVEN_JSON_READABLE(Category)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Wallet
{
    TOLVEN_WALLETS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Wallet, "wallets")
    TOLVEN_JSON_READABLE(Wallet)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Party
{
    TOLVEN_PARTIES_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Party, "parties")
    TOLVEN_JSON_READABLE(Party)
    TOLVEN_WHOLE_ROW_WRITABLE

    struct Changes
    {
        TOLVEN_PARTIES_CHANGES(TOLVEN_CHANGE_FIELD)
    };
    Party copyWith(const Changes &changes) const;
};

struct Person
{
    TOLVEN_PERSONS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Person, "persons")
    TOLVEN_JSON_READABLE(Person)
    TOLVEN_WHOLE_ROW_WRITABLE

    struct Changes
    {
        TOLVEN_PERSONS_CHANGES(TOLVEN_CHANGE_FIELD)
    };
    Person copyWith(const Changes &changes) const;
};

struct LedgerTransaction
{
    TOLVEN_LEDGER_TRANSACTIONS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(LedgerTransaction, "ledger_transactions")
    TOLVEN_JSON_READABLE(LedgerTransaction)
    TOLVEN_WHOLE_ROW_WRITABLE

    struct Changes
    {
        TOLVEN_LEDGER_TRANSACTIONS_CHANGES(TOLVEN_CHANGE_FIELD)
    };
    LedgerTransaction copyWith(const Changes &changes) const;
};

struct Product
{
    TOLVEN_PRODUCTS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Product, "products")
    TOLVEN_JSON_READABLE(Product)
    TOLVEN_WHOLE_ROW_WRITABLE

    struct Changes
    {
        TOLVEN_PRODUCTS_CHANGES(TOLVEN_CHANGE_FIELD)
    };
    Product copyWith(const Changes &changes) const;
};

struct Purchase
{
    TOLVEN_PURCHASES_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Purchase, "purchases")
    TOLVEN_JSON_READABLE(Purchase)
    TOLVEN_WHOLE_ROW_WRITABLE

    struct Changes
    {
        TOLVEN_PURCHASES_CHANGES(TOLVEN_CHANGE_FIELD)
    };
    Purchase copyWith(const Changes &changes) const;
};

struct PurchaseItem
{
    TOLVEN_PURCHASE_ITEMS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(PurchaseItem, "purchase_items")
    TOLVEN_JSON_READABLE(PurchaseItem)
};

struct Sale
{
    TOLVEN_SALES_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(Sale, "sales")
    TOLVEN_JSON_READABLE(Sale)
    TOLVEN_WHOLE_ROW_WRITABLE

    struct Changes
    {
        TOLVEN_SALES_CHANGES(TOLVEN_CHANGE_FIELD)
    };
    Sale copyWith(const Changes &changes) const;
};

struct SaleItem
{
    TOLVEN_SALE_ITEMS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(SaleItem, "sale_items")
    TOLVEN_JSON_READABLE(SaleItem)
};

struct PaymentHistoryData
{
    TOLVEN_PAYMENT_HISTORY_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(PaymentHistoryData, "payment_history")
    TOLVEN_JSON_READABLE(PaymentHistoryData)
};

struct InvoiceSetting
{
    TOLVEN_INVOICE_SETTINGS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(InvoiceSetting, "invoice_settings")
};

struct AppSetting
{
    TOLVEN_APP_SETTINGS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(AppSetting, "app_settings")
};

struct ProductReturn
{
    TOLVEN_PRODUCT_RETURNS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(ProductReturn, "product_returns")
    TOLVEN_JSON_READABLE(ProductReturn)
};

struct ProductReturnItem
{
    TOLVEN_PRODUCT_RETURN_ITEMS_COLUMNS(TOLVEN_RECORD_FIELD)

    TOLVEN_ROW_RECORD(ProductReturnItem, "product_return_items")
    TOLVEN_JSON_READABLE(ProductReturnItem)
};

#undef TOLVEN_RECORD_FIELD
#undef TOLVEN_ROW_RECORD
#undef TOLVEN_JSON_READABLE
#undef TOLVEN_WHOLE_ROW_WRITABLE
#undef TOLVEN_CHANGE_FIELD

class RecentTexts;

// Reads the rows of one statement into records of type R, with the conversions and errors of fromRow.
// Where each column stands is looked up once for the statement, and a text equal to one that column
// held lately is shared rather than decoded again, so that a long list costs little more than
// stepping its statement. The caller steps the statement; read() takes its current row.
template <class R> class RecordReader
{
public:
    explicit RecordReader(sqlite3_stmt *statement, const QString &tablePrefix = QString());
    ~RecordReader();
    RecordReader(const RecordReader &) = delete;
    RecordReader &operator=(const RecordReader &) = delete;

    R read();
    // The same into a record in place (a list's new last element), sparing a move of the record.
    void readInto(R &record);

private:
    sqlite3_stmt *m_statement;
    std::vector<int> m_indices;       // result column of each field, -1 when the row has none
    std::vector<RecentTexts> m_texts; // per field
};

// Hashes of the records that are kept in hashed containers; equal records hash alike.
size_t qHash(const Transaction &record, size_t seed = 0) noexcept;
size_t qHash(const Category &record, size_t seed = 0) noexcept;
size_t qHash(const Wallet &record, size_t seed = 0) noexcept;
size_t qHash(const Party &record, size_t seed = 0) noexcept;
size_t qHash(const Person &record, size_t seed = 0) noexcept;
size_t qHash(const LedgerTransaction &record, size_t seed = 0) noexcept;
size_t qHash(const Product &record, size_t seed = 0) noexcept;
size_t qHash(const Sale &record, size_t seed = 0) noexcept;
size_t qHash(const PaymentHistoryData &record, size_t seed = 0) noexcept;
size_t qHash(const InvoiceSetting &record, size_t seed = 0) noexcept;
size_t qHash(const AppSetting &record, size_t seed = 0) noexcept;
size_t qHash(const ProductReturn &record, size_t seed = 0) noexcept;
size_t qHash(const ProductReturnItem &record, size_t seed = 0) noexcept;

// Records hold only Qt strings, optionals and plain values, all of which may be moved in memory
// as bytes; long lists of them then grow without copying every record.
Q_DECLARE_TYPEINFO(Transaction, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Category, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Wallet, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Party, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Person, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(LedgerTransaction, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Product, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Purchase, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(PurchaseItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Sale, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(SaleItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(PaymentHistoryData, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(InvoiceSetting, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(AppSetting, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ProductReturn, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ProductReturnItem, Q_RELOCATABLE_TYPE);
