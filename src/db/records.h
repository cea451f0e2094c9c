#pragma once

// Row records: one immutable value per table row, fields in column order, named after the columns in
// lower camel case. Reads of the query layer return them; whole-row writes take them back.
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

#define TOLVEN_ROW_RECORD(X, TABLE)                                                                          \
    static constexpr const char *tableName = TABLE;                                                          \
    static X fromRow(const SQLite::Statement &row, const QString &tablePrefix = QString());                  \
    QString toString() const;                                                                                \
    void toJson(JsonWriter &writer) const;                                                                   \
    QByteArray toJson() const;                                                                               \
    friend bool operator==(const X &a, const X &b);

#define TOLVEN_JSON_READABLE(X) static X fromJson(const rapidjson::Value &object);

#define TOLVEN_WHOLE_ROW_WRITABLE ColumnMap toColumns(bool skipNulls) const;

struct Transaction
{
    qint64 id = 0;
    std::optional<QString> title{};
    double amount = 0;
    bool isIncome = false;
    Timestamp date{};
    QString status{};
    std::optional<qint64> categoryId{};
    std::optional<qint64> walletId{};

    TOLVEN_ROW_RECORD(Transaction, "transactions")
    TOLVEN_JSON_READABLE(Transaction)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Category
{
    qint64 id = 0;
    QString name{};
    qint64 order = 0;
    Timestamp createdAt{};
    QString status{};

    TOLVEN_ROW_RECORD(Category, "categories")
    TOLVEN_JSON_READABLE(Category)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Wallet
{
    qint64 id = 0;
    QString name{};
    double balance = 0;
    bool isDefault = false;
    qint64 order = 0;
    Timestamp createdAt{};
    QString status{};

    TOLVEN_ROW_RECORD(Wallet, "wallets")
    TOLVEN_JSON_READABLE(Wallet)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Party
{
    qint64 id = 0;
    QString name{};
    QString type{};
    std::optional<QString> phoneNumber{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> imageUrl{};
    Timestamp createdAt{};
    QString status{};

    struct Changes
    {
        std::optional<QString> name{};
        std::optional<QString> type{};
        Value<std::optional<QString>> phoneNumber{};
        Value<std::optional<QString>> email{};
        Value<std::optional<QString>> address{};
        Value<std::optional<QString>> imageUrl{};
    };
    Party copyWith(const Changes &changes) const;

    TOLVEN_ROW_RECORD(Party, "parties")
    TOLVEN_JSON_READABLE(Party)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Person
{
    qint64 id = 0;
    QString name{};
    std::optional<QString> phoneNumber{};
    std::optional<QString> address{};
    std::optional<QString> imageUrl{};
    Timestamp createdAt{};
    QString status{};
    std::optional<qint64> partyId{};

    struct Changes
    {
        std::optional<QString> name{};
        Value<std::optional<QString>> phoneNumber{};
        Value<std::optional<QString>> address{};
        Value<std::optional<QString>> imageUrl{};
    };
    Person copyWith(const Changes &changes) const;

    TOLVEN_ROW_RECORD(Person, "persons")
    TOLVEN_JSON_READABLE(Person)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct LedgerTransaction
{
    qint64 id = 0;
    qint64 personId = 0;
    double amount = 0;
    QString type{};
    std::optional<QString> description{};
    Timestamp date{};
    Timestamp createdAt{};
    QString status{};
    std::optional<qint64> walletId{};

    struct Changes
    {
        std::optional<double> amount{};
        std::optional<QString> type{};
        Value<std::optional<QString>> description{};
        std::optional<Timestamp> date{};
        Value<std::optional<qint64>> walletId{};
    };
    LedgerTransaction copyWith(const Changes &changes) const;

    TOLVEN_ROW_RECORD(LedgerTransaction, "ledger_transactions")
    TOLVEN_JSON_READABLE(LedgerTransaction)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Product
{
    qint64 id = 0;
    QString name{};
    std::optional<QString> sku{};
    std::optional<QString> imageUrl{};
    double sellingPrice = 0;
    double purchasePrice = 0;
    double currentStock = 0;
    double minimumStock = 0;
    QString unit{};
    Timestamp createdAt{};
    QString status{};

    struct Changes
    {
        std::optional<QString> name{};
        Value<std::optional<QString>> sku{};
        Value<std::optional<QString>> imageUrl{};
        std::optional<double> sellingPrice{};
        std::optional<double> purchasePrice{};
        std::optional<double> currentStock{};
        std::optional<double> minimumStock{};
        std::optional<QString> unit{};
    };
    Product copyWith(const Changes &changes) const;

    TOLVEN_ROW_RECORD(Product, "products")
    TOLVEN_JSON_READABLE(Product)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct Purchase
{
    qint64 id = 0;
    QString invoiceNumber{};
    Timestamp purchaseDate{};
    std::optional<qint64> supplierId{};
    double totalAmount = 0;
    double discountAmount = 0;
    double paidAmount = 0;
    double dueAmount = 0;
    double shippingCost = 0;
    double otherCost = 0;
    double vatAmount = 0;
    QString paymentMethod{};
    std::optional<qint64> walletId{};
    std::optional<QString> notes{};
    Timestamp createdAt{};
    QString status{};
    std::optional<qint64> linkedTransactionId{};
    std::optional<qint64> linkedLedgerTransactionId{};

    struct Changes
    {
        std::optional<QString> invoiceNumber{};
        std::optional<Timestamp> purchaseDate{};
        Value<std::optional<qint64>> supplierId{};
        std::optional<double> totalAmount{};
        std::optional<double> discountAmount{};
        std::optional<double> paidAmount{};
        std::optional<double> dueAmount{};
        std::optional<double> shippingCost{};
        std::optional<double> otherCost{};
        std::optional<double> vatAmount{};
        std::optional<QString> paymentMethod{};
        Value<std::optional<qint64>> walletId{};
        Value<std::optional<QString>> notes{};
    };
    Purchase copyWith(const Changes &changes) const;

    TOLVEN_ROW_RECORD(Purchase, "purchases")
    TOLVEN_JSON_READABLE(Purchase)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct PurchaseItem
{
    qint64 id = 0;
    qint64 purchaseId = 0;
    qint64 productId = 0;
    double quantity = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    Timestamp createdAt{};

    TOLVEN_ROW_RECORD(PurchaseItem, "purchase_items")
    TOLVEN_JSON_READABLE(PurchaseItem)
};

struct Sale
{
    qint64 id = 0;
    QString invoiceNumber{};
    Timestamp saleDate{};
    std::optional<qint64> customerId{};
    double totalAmount = 0;
    double discountAmount = 0;
    double paidAmount = 0;
    double dueAmount = 0;
    double shippingCost = 0;
    double otherCost = 0;
    double vatAmount = 0;
    QString paymentMethod{};
    std::optional<qint64> walletId{};
    std::optional<QString> notes{};
    Timestamp createdAt{};
    QString status{};
    std::optional<qint64> linkedTransactionId{};
    std::optional<qint64> linkedLedgerTransactionId{};

    struct Changes
    {
        std::optional<QString> invoiceNumber{};
        std::optional<Timestamp> saleDate{};
        Value<std::optional<qint64>> customerId{};
        std::optional<double> totalAmount{};
        std::optional<double> discountAmount{};
        std::optional<double> paidAmount{};
        std::optional<double> dueAmount{};
        std::optional<double> shippingCost{};
        std::optional<double> otherCost{};
        std::optional<double> vatAmount{};
        std::optional<QString> paymentMethod{};
        Value<std::optional<qint64>> walletId{};
        Value<std::optional<QString>> notes{};
    };
    Sale copyWith(const Changes &changes) const;

    TOLVEN_ROW_RECORD(Sale, "sales")
    TOLVEN_JSON_READABLE(Sale)
    TOLVEN_WHOLE_ROW_WRITABLE
};

struct SaleItem
{
    qint64 id = 0;
    qint64 saleId = 0;
    qint64 productId = 0;
    double quantity = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    Timestamp createdAt{};

    TOLVEN_ROW_RECORD(SaleItem, "sale_items")
    TOLVEN_JSON_READABLE(SaleItem)
};

struct PaymentHistoryData
{
    qint64 id = 0;
    QString transactionType{};
    qint64 transactionId = 0;
    double amount = 0;
    QString paymentMethod{};
    Timestamp paymentDate{};
    std::optional<QString> notes{};
    Timestamp createdAt{};

    TOLVEN_ROW_RECORD(PaymentHistoryData, "payment_history")
    TOLVEN_JSON_READABLE(PaymentHistoryData)
};

struct InvoiceSetting
{
    qint64 id = 0;
    QString companyName{};
    std::optional<QString> companySubtitle{};
    std::optional<QString> companyLogoUrl{};
    std::optional<QString> companyPhone{};
    std::optional<QString> companyEmail{};
    std::optional<QString> companyAddress{};
    std::optional<QString> signatureUrl{};
    std::optional<QString> authorizedPersonName{};
    std::optional<QString> authorizedPersonDesignation{};
    std::optional<QString> termsAndConditions{};
    QString currency{};
    double defaultVatRate = 0;
    QString purchaseInvoicePrefix{};
    qint64 purchaseInvoiceNextNumber = 0;
    QString saleInvoicePrefix{};
    qint64 saleInvoiceNextNumber = 0;
    QString returnInvoicePrefix{};
    qint64 returnInvoiceNextNumber = 0;
    Timestamp createdAt{};
    Timestamp updatedAt{};

    TOLVEN_ROW_RECORD(InvoiceSetting, "invoice_settings")
};

struct AppSetting
{
    qint64 id = 0;
    bool autoOfflineBackup = false;
    bool autoOnlineBackup = false;
    Timestamp createdAt{};
    Timestamp updatedAt{};

    TOLVEN_ROW_RECORD(AppSetting, "app_settings")
};

struct ProductReturn
{
    qint64 id = 0;
    QString returnNumber{};
    QString returnType{};
    qint64 originalTransactionId = 0;
    std::optional<qint64> partyId{};
    Timestamp returnDate{};
    double totalAmount = 0;
    double refundAmount = 0;
    QString refundMethod{};
    std::optional<qint64> walletId{};
    std::optional<QString> reason{};
    std::optional<QString> notes{};
    Timestamp createdAt{};
    QString status{};

    TOLVEN_ROW_RECORD(ProductReturn, "product_returns")
    TOLVEN_JSON_READABLE(ProductReturn)
};

struct ProductReturnItem
{
    qint64 id = 0;
    qint64 returnId = 0;
    qint64 productId = 0;
    double quantity = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    Timestamp createdAt{};

    TOLVEN_ROW_RECORD(ProductReturnItem, "product_return_items")
    TOLVEN_JSON_READABLE(ProductReturnItem)
};

#undef TOLVEN_ROW_RECORD
#undef TOLVEN_JSON_READABLE
#undef TOLVEN_WHOLE_ROW_WRITABLE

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
