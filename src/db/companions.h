#pragma once

// Value sets ("companions"): one per table, one Value<T> per column in column order. A field is absent
// (the write leaves the column alone) or present; for nullable columns T is std::optional<U>, so a
// present std::nullopt stores NULL. Build with designated initialisers:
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
#include "db/value.h"

#include <QString>
#include <concepts>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

#define TOLVEN_VALUE_SET(C, R)                                                                               \
    using Record = R;                                                                                        \
    ColumnMap toColumns(bool skipNulls = false) const;                                                       \
    QString toString() const;                                                                                \
    friend bool operator==(const C &a, const C &b);

struct TransactionsCompanion
{
    Value<qint64> id{};
    Value<std::optional<QString>> title{};
    Value<double> amount{};
    Value<bool> isIncome{};
    Value<Timestamp> date{};
    Value<QString> status{};
    Value<std::optional<qint64>> categoryId{};
    Value<std::optional<qint64>> walletId{};

    TOLVEN_VALUE_SET(TransactionsCompanion, Transaction)
};

struct CategoriesCompanion
{
    Value<qint64> id{};
    Value<QString> name{};
    Value<qint64> order{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};

    TOLVEN_VALUE_SET(CategoriesCompanion, Category)
};

struct WalletsCompanion
{
    Value<qint64> id{};
    Value<QString> name{};
    Value<double> balance{};
    Value<bool> isDefault{};
    Value<qint64> order{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};

    TOLVEN_VALUE_SET(WalletsCompanion, Wallet)
};

struct PartiesCompanion
{
    Value<qint64> id{};
    Value<QString> name{};
    Value<QString> type{};
    Value<std::optional<QString>> phoneNumber{};
    Value<std::optional<QString>> email{};
    Value<std::optional<QString>> address{};
    Value<std::optional<QString>> imageUrl{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};

    TOLVEN_VALUE_SET(PartiesCompanion, Party)
};

struct PersonsCompanion
{
    Value<qint64> id{};
    Value<QString> name{};
    Value<std::optional<QString>> phoneNumber{};
    Value<std::optional<QString>> address{};
    Value<std::optional<QString>> imageUrl{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};
    Value<std::optional<qint64>> partyId{};

    TOLVEN_VALUE_SET(PersonsCompanion, Person)
};

struct LedgerTransactionsCompanion
{
    Value<qint64> id{};
    Value<qint64> personId{};
    Value<double> amount{};
    Value<QString> type{};
    Value<std::optional<QString>> description{};
    Value<Timestamp> date{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};
    Value<std::optional<qint64>> walletId{};

    TOLVEN_VALUE_SET(LedgerTransactionsCompanion, LedgerTransaction)
};

struct ProductsCompanion
{
    Value<qint64> id{};
    Value<QString> name{};
    Value<std::optional<QString>> sku{};
    Value<std::optional<QString>> imageUrl{};
    Value<double> sellingPrice{};
    Value<double> purchasePrice{};
    Value<double> currentStock{};
    Value<double> minimumStock{};
    Value<QString> unit{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};

    TOLVEN_VALUE_SET(ProductsCompanion, Product)
};

struct PurchasesCompanion
{
    Value<qint64> id{};
    Value<QString> invoiceNumber{};
    Value<Timestamp> purchaseDate{};
    Value<std::optional<qint64>> supplierId{};
    Value<double> totalAmount{};
    Value<double> discountAmount{};
    Value<double> paidAmount{};
    Value<double> dueAmount{};
    Value<double> shippingCost{};
    Value<double> otherCost{};
    Value<double> vatAmount{};
    Value<QString> paymentMethod{};
    Value<std::optional<qint64>> walletId{};
    Value<std::optional<QString>> notes{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};
    Value<std::optional<qint64>> linkedTransactionId{};
    Value<std::optional<qint64>> linkedLedgerTransactionId{};

    TOLVEN_VALUE_SET(PurchasesCompanion, Purchase)
};

struct PurchaseItemsCompanion
{
    Value<qint64> id{};
    Value<qint64> purchaseId{};
    Value<qint64> productId{};
    Value<double> quantity{};
    Value<double> unitPrice{};
    Value<double> totalPrice{};
    Value<Timestamp> createdAt{};

    TOLVEN_VALUE_SET(PurchaseItemsCompanion, PurchaseItem)
};

struct SalesCompanion
{
    Value<qint64> id{};
    Value<QString> invoiceNumber{};
    Value<Timestamp> saleDate{};
    Value<std::optional<qint64>> customerId{};
    Value<double> totalAmount{};
    Value<double> discountAmount{};
    Value<double> paidAmount{};
    Value<double> dueAmount{};
    Value<double> shippingCost{};
    Value<double> otherCost{};
    Value<double> vatAmount{};
    Value<QString> paymentMethod{};
    Value<std::optional<qint64>> walletId{};
    Value<std::optional<QString>> notes{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};
    Value<std::optional<qint64>> linkedTransactionId{};
    Value<std::optional<qint64>> linkedLedgerTransactionId{};

    TOLVEN_VALUE_SET(SalesCompanion, Sale)
};

struct SaleItemsCompanion
{
    Value<qint64> id{};
    Value<qint64> saleId{};
    Value<qint64> productId{};
    Value<double> quantity{};
    Value<double> unitPrice{};
    Value<double> totalPrice{};
    Value<Timestamp> createdAt{};

    TOLVEN_VALUE_SET(SaleItemsCompanion, SaleItem)
};

struct PaymentHistoryCompanion
{
    Value<qint64> id{};
    Value<QString> transactionType{};
    Value<qint64> transactionId{};
    Value<double> amount{};
    Value<QString> paymentMethod{};
    Value<Timestamp> paymentDate{};
    Value<std::optional<QString>> notes{};
    Value<Timestamp> createdAt{};

    TOLVEN_VALUE_SET(PaymentHistoryCompanion, PaymentHistoryData)
};

// `id` is never present: the settings rows get their ids from SQLite.
struct InvoiceSettingsCompanion
{
    Value<qint64> id{};
    Value<QString> companyName{};
    Value<std::optional<QString>> companySubtitle{};
    Value<std::optional<QString>> companyLogoUrl{};
    Value<std::optional<QString>> companyPhone{};
    Value<std::optional<QString>> companyEmail{};
    Value<std::optional<QString>> companyAddress{};
    Value<std::optional<QString>> signatureUrl{};
    Value<std::optional<QString>> authorizedPersonName{};
    Value<std::optional<QString>> authorizedPersonDesignation{};
    Value<std::optional<QString>> termsAndConditions{};
    Value<QString> currency{};
    Value<double> defaultVatRate{};
    Value<QString> purchaseInvoicePrefix{};
    Value<qint64> purchaseInvoiceNextNumber{};
    Value<QString> saleInvoicePrefix{};
    Value<qint64> saleInvoiceNextNumber{};
    Value<QString> returnInvoicePrefix{};
    Value<qint64> returnInvoiceNextNumber{};
    Value<Timestamp> createdAt{};
    Value<Timestamp> updatedAt{};

    // Stamps the times: the given optional value replaces createdAt / updatedAt, an omitted one
    // (std::nullopt) keeps this value set's; every other field is kept, id is absent.
    InvoiceSettingsCompanion copyWith(std::optional<Value<Timestamp>> createdAt,
                                      std::optional<Value<Timestamp>> updatedAt) const;

    TOLVEN_VALUE_SET(InvoiceSettingsCompanion, InvoiceSetting)
};

struct AppSettingsCompanion
{
    Value<qint64> id{};
    Value<bool> autoOfflineBackup{};
    Value<bool> autoOnlineBackup{};
    Value<Timestamp> createdAt{};
    Value<Timestamp> updatedAt{};

    // As InvoiceSettingsCompanion::copyWith.
    AppSettingsCompanion copyWith(std::optional<Value<Timestamp>> createdAt,
                                  std::optional<Value<Timestamp>> updatedAt) const;

    TOLVEN_VALUE_SET(AppSettingsCompanion, AppSetting)
};

struct ProductReturnsCompanion
{
    Value<qint64> id{};
    Value<QString> returnNumber{};
    Value<QString> returnType{};
    Value<qint64> originalTransactionId{};
    Value<std::optional<qint64>> partyId{};
    Value<Timestamp> returnDate{};
    Value<double> totalAmount{};
    Value<double> refundAmount{};
    Value<QString> refundMethod{};
    Value<std::optional<qint64>> walletId{};
    Value<std::optional<QString>> reason{};
    Value<std::optional<QString>> notes{};
    Value<Timestamp> createdAt{};
    Value<QString> status{};

    TOLVEN_VALUE_SET(ProductReturnsCompanion, ProductReturn)
};

struct ProductReturnItemsCompanion
{
    Value<qint64> id{};
    Value<qint64> returnId{};
    Value<qint64> productId{};
    Value<double> quantity{};
    Value<double> unitPrice{};
    Value<double> totalPrice{};
    Value<Timestamp> createdAt{};

    TOLVEN_VALUE_SET(ProductReturnItemsCompanion, ProductReturnItem)
};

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
    ~WriteStatementScope();
    WriteStatementScope(const WriteStatementScope &) = delete;
    WriteStatementScope &operator=(const WriteStatementScope &) = delete;

    struct Cache;

private:
    std::unique_ptr<Cache> m_cache;
};
