/*
 * A set of X-macro lists for the book file's columns, one per table, each a macro that takes a
 * column macro X and calls it once per column, in column order. A caller supplies its own X, and
 * the spec arguments it receives can fill a ColumnSpec through designated initialisers.
 * TOLVEN_DOCUMENT_COLUMNS and TOLVEN_ITEM_COLUMNS are parameterised lists shared by several
 * tables, so editing one changes every table built from it. TOLVEN_TABLES pairs each record name
 * with its value-set name and its column list, and a caller passes its own T to walk them.
 */
#pragma once

// The one declaration of the book file's columns: each table is a list of its columns in column order,
// one line a column,
//
//   X(field, Type, "sql_name", spec...)
//
//   field   the record field, the value-set field and the member of the row JSON
//   Type    the field's type; std::optional<...> makes the column NULL, any other NOT NULL. The SQL type
//           follows from it: QString TEXT, double REAL, qint64 and Timestamp INTEGER, bool INTEGER with
//           a CHECK that keeps it to 0 or 1.
//   spec    designated initialisers of ColumnSpec: the DEFAULT literal, a key or reference clause, the
//           longest text a write may store, and the schema version whose upgrade adds the column to a
//           table made before it.
//
// The row records (records.h), the value sets (companions.h), the typed column tables that every
// mapping walks (record_tables.h: rows read into records, records and value sets bound into writes, the
// row JSON, the backup rows, the checks before a write) and the table definitions with their SQL text
// and the columns each upgrade adds (schema.h) are all made from these lists. A column is added or
// changed here, and only here.

#include "db/timestamp.h"

#include <QString>
#include <optional>

// The spec arguments are designated initialisers, so any column line must name these members in
// declaration order (defaultSql, constraint, maxLength, addedIn), though it may skip some. The
// status line of transactions writes .defaultSql before .addedIn for this reason; writing them the
// other way round does not compile. Every member left out keeps the default written here.
struct ColumnSpec
{
    // Written verbatim into SQL, so a text default carries its own single quotes ("'pcs'") while a
    // number does not ("0.0", "1").
    const char *defaultSql = ""; // the DEFAULT literal as the table definition writes it; "" when none
    // Holds the primary key or a REFERENCES clause. The 0-or-1 CHECK of a bool column is not
    // written here, because the header comment has it follow from the field's type.
    const char *constraint = ""; // the key or REFERENCES clause; "" when none
    // QString length counts UTF-16 units, so a character outside the Basic Multilingual Plane uses
    // two of, for example, the 200 a title allows.
    int maxLength = 0;           // the longest text in UTF-16 units; 0 when unlimited
    // A NOT NULL column with a non-zero addedIn needs a defaultSql, because SQLite refuses ALTER
    // TABLE ADD COLUMN ... NOT NULL without a non-NULL default. Every such line below, such as
    // status with 'active' or vat_amount with 0.0, has one; the columns without one are
    // std::optional and so NULL.
    int addedIn = 0;             // the version whose upgrade adds the column; 0: made with its table

    // Reads the first character, so a default is present exactly when the literal is non-empty; it
    // relies on the pointer never being null, which the "" default gives unless a spec sets
    // nullptr. Being constexpr, it can be used in compile-time checks.
    constexpr bool hasDefault() const { return defaultSql[0] != '\0'; }
};

// Every list's first line is id with this clause, which is what lets ColumnDef::isAutoIncrement in
// schema.h decide by the name "id" alone.
inline constexpr const char *kPrimaryKey = "PRIMARY KEY AUTOINCREMENT";
// A quoted SQL literal, so rows already present when an upgrade adds a status column read
// 'active'. That is also the value the queries in trade_lines.cpp filter on.
inline constexpr const char *kActiveStatus = "'active'";

// Each backslash-joined line is one X call, and the last line of a list has no backslash. For
// example, date is a Timestamp held as INTEGER, while wallet_id (added in 7) and category_id
// (added in 3) are nullable, so upgraded rows get NULL.
#define TOLVEN_TRANSACTIONS_COLUMNS(X)                                                                       \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(title, std::optional<QString>, "title", .maxLength = 200)                                              \
    X(amount, double, "amount")                                                                              \
    X(isIncome, bool, "is_income")                                                                           \
    X(date, Timestamp, "date")                                                                               \
    X(status, QString, "status", .defaultSql = kActiveStatus, .addedIn = 2)                                  \
    X(categoryId, std::optional<qint64>, "category_id", .addedIn = 3)                                        \
    X(walletId, std::optional<qint64>, "wallet_id", .addedIn = 7)

// The SQL name "order" is an SQL keyword; it works as a column only because statements write
// identifiers between double quotation marks (quotedIdentifier in schema.h). Here status has
// addedIn 8, so files older than that gain it with every row set to 'active'.
#define TOLVEN_CATEGORIES_COLUMNS(X)                                                                         \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(name, QString, "name", .maxLength = 100)                                                               \
    X(order, qint64, "order")                                                                                \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus, .addedIn = 8)

// is_default is a bool column, so its default "0" must stay within the 0-or-1 CHECK. Unlike the
// categories list, status has no addedIn here, so it comes only with the CREATE TABLE.
#define TOLVEN_WALLETS_COLUMNS(X)                                                                            \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(name, QString, "name", .maxLength = 100)                                                               \
    X(balance, double, "balance")                                                                            \
    X(isDefault, bool, "is_default", .defaultSql = "0")                                                      \
    X(order, qint64, "order")                                                                                \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus)

// Only name has a length limit; type is free TEXT with no CHECK, so the list enforces no set of
// party kinds.
#define TOLVEN_PARTIES_COLUMNS(X)                                                                            \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(name, QString, "name", .maxLength = 200)                                                               \
    X(type, QString, "type")                                                                                 \
    X(phoneNumber, std::optional<QString>, "phone_number")                                                   \
    X(email, std::optional<QString>, "email")                                                                \
    X(address, std::optional<QString>, "address")                                                            \
    X(imageUrl, std::optional<QString>, "image_url")                                                         \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus)

// party_id is added by upgrade 15 with a REFERENCES clause. With foreign-key enforcement on,
// SQLite accepts that in ADD COLUMN only when the column's default is NULL, which holds because it
// is nullable with no DEFAULT.
#define TOLVEN_PERSONS_COLUMNS(X)                                                                            \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(name, QString, "name", .maxLength = 200)                                                               \
    X(phoneNumber, std::optional<QString>, "phone_number")                                                   \
    X(address, std::optional<QString>, "address")                                                            \
    X(imageUrl, std::optional<QString>, "image_url")                                                         \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus, .addedIn = 5)                                  \
    X(partyId, std::optional<qint64>, "party_id", .constraint = "REFERENCES parties (id)", .addedIn = 15)

// person_id cascades, so with foreign keys enforced, deleting a person deletes its ledger lines.
// wallet_id carries no REFERENCES, so nothing ties it to a wallet row.
#define TOLVEN_LEDGER_TRANSACTIONS_COLUMNS(X)                                                                \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(personId, qint64, "person_id", .constraint = "REFERENCES persons (id) ON DELETE CASCADE")              \
    X(amount, double, "amount")                                                                              \
    X(type, QString, "type")                                                                                 \
    X(description, std::optional<QString>, "description")                                                    \
    X(date, Timestamp, "date")                                                                               \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus, .addedIn = 5)                                  \
    X(walletId, std::optional<qint64>, "wallet_id", .addedIn = 11)

// The stock columns default to the REAL literal 0.0. A new product inserted without a unit stores
// 'pcs'.
#define TOLVEN_PRODUCTS_COLUMNS(X)                                                                           \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(name, QString, "name", .maxLength = 200)                                                               \
    X(sku, std::optional<QString>, "sku")                                                                    \
    X(imageUrl, std::optional<QString>, "image_url")                                                         \
    X(sellingPrice, double, "selling_price")                                                                 \
    X(purchasePrice, double, "purchase_price")                                                               \
    X(currentStock, double, "current_stock", .defaultSql = "0.0")                                            \
    X(minimumStock, double, "minimum_stock", .defaultSql = "0.0")                                            \
    X(unit, QString, "unit", .defaultSql = "'pcs'")                                                          \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus)

// A purchase and a sale have the same columns under their own date and party names.
#define TOLVEN_DOCUMENT_COLUMNS(X, DATE_FIELD, DATE_SQL, PARTY_FIELD, PARTY_SQL)                             \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(invoiceNumber, QString, "invoice_number", .maxLength = 50)                                             \
    X(DATE_FIELD, Timestamp, DATE_SQL)                                                                       \
    X(PARTY_FIELD, std::optional<qint64>, PARTY_SQL,                                                         \
      .constraint = "REFERENCES parties (id) ON DELETE SET NULL")                                            \
    X(totalAmount, double, "total_amount")                                                                   \
    X(discountAmount, double, "discount_amount", .defaultSql = "0.0")                                        \
    X(paidAmount, double, "paid_amount", .defaultSql = "0.0")                                                \
    X(dueAmount, double, "due_amount", .defaultSql = "0.0")                                                  \
    X(shippingCost, double, "shipping_cost", .defaultSql = "0.0", .addedIn = 10)                             \
    X(otherCost, double, "other_cost", .defaultSql = "0.0", .addedIn = 10)                                   \
    X(vatAmount, double, "vat_amount", .defaultSql = "0.0", .addedIn = 18)                                   \
    X(paymentMethod, QString, "payment_method")                                                              \
    X(walletId, std::optional<qint64>, "wallet_id", .addedIn = 12)                                           \
    X(notes, std::optional<QString>, "notes")                                                                \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus)                                                \
    X(linkedTransactionId, std::optional<qint64>, "linked_transaction_id", .addedIn = 17)                    \
    X(linkedLedgerTransactionId, std::optional<qint64>, "linked_ledger_transaction_id", .addedIn = 17)

// The lines of a purchase, a sale or a return: the same columns under their own owner.
#define TOLVEN_ITEM_COLUMNS(X, OWNER_FIELD, OWNER_SQL, OWNER_REFERENCE)                                      \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(OWNER_FIELD, qint64, OWNER_SQL, .constraint = OWNER_REFERENCE)                                         \
    X(productId, qint64, "product_id", .constraint = "REFERENCES products (id) ON DELETE CASCADE")           \
    X(quantity, double, "quantity")                                                                          \
    X(unitPrice, double, "unit_price")                                                                       \
    X(totalPrice, double, "total_price")                                                                     \
    X(createdAt, Timestamp, "created_at")

// Expands the shared document list with purchase_date and supplier_id. Because supplier_id is ON
// DELETE SET NULL, deleting a party keeps its purchases with a NULL supplier.
#define TOLVEN_PURCHASES_COLUMNS(X)                                                                          \
    TOLVEN_DOCUMENT_COLUMNS(X, purchaseDate, "purchase_date", supplierId, "supplier_id")

// purchase_id cascades from purchases and product_id from products. trade_lines.cpp reads
// purchase_id, created_at, id, product_id, quantity and unit_price from this table.
#define TOLVEN_PURCHASE_ITEMS_COLUMNS(X)                                                                     \
    TOLVEN_ITEM_COLUMNS(X, purchaseId, "purchase_id", "REFERENCES purchases (id) ON DELETE CASCADE")

// The same document columns as purchases, with sale_date and customer_id. Any change to
// TOLVEN_DOCUMENT_COLUMNS alters both tables.
#define TOLVEN_SALES_COLUMNS(X) TOLVEN_DOCUMENT_COLUMNS(X, saleDate, "sale_date", customerId, "customer_id")

// Deleting a sale or a product removes its lines through the two cascading references.
#define TOLVEN_SALE_ITEMS_COLUMNS(X)                                                                         \
    TOLVEN_ITEM_COLUMNS(X, saleId, "sale_id", "REFERENCES sales (id) ON DELETE CASCADE")

// transaction_type and transaction_id name their row with no REFERENCES clause. Nothing in the
// table definition keeps transaction_id pointing at an existing row or removes the history when
// that row goes.
#define TOLVEN_PAYMENT_HISTORY_COLUMNS(X)                                                                    \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(transactionType, QString, "transaction_type")                                                          \
    X(transactionId, qint64, "transaction_id")                                                               \
    X(amount, double, "amount")                                                                              \
    X(paymentMethod, QString, "payment_method")                                                              \
    X(paymentDate, Timestamp, "payment_date")                                                                \
    X(notes, std::optional<QString>, "notes")                                                                \
    X(createdAt, Timestamp, "created_at")

// Version 19 adds a prefix and a next number for each of the three document kinds, for example
// 'S-' and 1 for sales. 19 is the highest addedIn in all the lists and equals kSchemaVersion in
// schema.h.
#define TOLVEN_INVOICE_SETTINGS_COLUMNS(X)                                                                   \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(companyName, QString, "company_name", .maxLength = 200)                                                \
    X(companySubtitle, std::optional<QString>, "company_subtitle", .maxLength = 200)                         \
    X(companyLogoUrl, std::optional<QString>, "company_logo_url")                                            \
    X(companyPhone, std::optional<QString>, "company_phone", .maxLength = 50)                                \
    X(companyEmail, std::optional<QString>, "company_email", .maxLength = 100)                               \
    X(companyAddress, std::optional<QString>, "company_address")                                             \
    X(signatureUrl, std::optional<QString>, "signature_url")                                                 \
    X(authorizedPersonName, std::optional<QString>, "authorized_person_name", .maxLength = 100)              \
    X(authorizedPersonDesignation, std::optional<QString>, "authorized_person_designation",                  \
      .maxLength = 100)                                                                                      \
    X(termsAndConditions, std::optional<QString>, "terms_and_conditions")                                    \
    X(currency, QString, "currency", .defaultSql = "'Tk'")                                                   \
    X(defaultVatRate, double, "default_vat_rate", .defaultSql = "0.0", .addedIn = 16)                        \
    X(purchaseInvoicePrefix, QString, "purchase_invoice_prefix", .defaultSql = "'P-'", .addedIn = 19)        \
    X(purchaseInvoiceNextNumber, qint64, "purchase_invoice_next_number", .defaultSql = "1", .addedIn = 19)   \
    X(saleInvoicePrefix, QString, "sale_invoice_prefix", .defaultSql = "'S-'", .addedIn = 19)                \
    X(saleInvoiceNextNumber, qint64, "sale_invoice_next_number", .defaultSql = "1", .addedIn = 19)           \
    X(returnInvoicePrefix, QString, "return_invoice_prefix", .defaultSql = "'R-'", .addedIn = 19)            \
    X(returnInvoiceNextNumber, qint64, "return_invoice_next_number", .defaultSql = "1", .addedIn = 19)       \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(updatedAt, Timestamp, "updated_at")

// Two bool columns with the defaults 0 and 1, so a row inserted without them has offline backup
// off and online backup on.
#define TOLVEN_APP_SETTINGS_COLUMNS(X)                                                                       \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(autoOfflineBackup, bool, "auto_offline_backup", .defaultSql = "0")                                     \
    X(autoOnlineBackup, bool, "auto_online_backup", .defaultSql = "1")                                       \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(updatedAt, Timestamp, "updated_at")

// Unlike the party column of a purchase or sale, party_id and wallet_id here carry no REFERENCES
// clause, and original_transaction_id is NOT NULL with no reference. refund_method defaults to the
// text 'Cash'.
#define TOLVEN_PRODUCT_RETURNS_COLUMNS(X)                                                                    \
    X(id, qint64, "id", .constraint = kPrimaryKey)                                                           \
    X(returnNumber, QString, "return_number", .maxLength = 50)                                               \
    X(returnType, QString, "return_type")                                                                    \
    X(originalTransactionId, qint64, "original_transaction_id")                                              \
    X(partyId, std::optional<qint64>, "party_id")                                                            \
    X(returnDate, Timestamp, "return_date")                                                                  \
    X(totalAmount, double, "total_amount")                                                                   \
    X(refundAmount, double, "refund_amount", .defaultSql = "0.0")                                            \
    X(refundMethod, QString, "refund_method", .defaultSql = "'Cash'")                                        \
    X(walletId, std::optional<qint64>, "wallet_id")                                                          \
    X(reason, std::optional<QString>, "reason")                                                              \
    X(notes, std::optional<QString>, "notes")                                                                \
    X(createdAt, Timestamp, "created_at")                                                                    \
    X(status, QString, "status", .defaultSql = kActiveStatus)

// return_id cascades from product_returns, so deleting a return removes its lines along with it.
#define TOLVEN_PRODUCT_RETURN_ITEMS_COLUMNS(X)                                                               \
    TOLVEN_ITEM_COLUMNS(X, returnId, "return_id", "REFERENCES product_returns (id) ON DELETE CASCADE")

// The sixteen tables in creation order: the record, its value set and its columns.
#define TOLVEN_TABLES(T)                                                                                     \
    T(Transaction, TransactionsCompanion, TOLVEN_TRANSACTIONS_COLUMNS)                                       \
    T(Category, CategoriesCompanion, TOLVEN_CATEGORIES_COLUMNS)                                              \
    T(Wallet, WalletsCompanion, TOLVEN_WALLETS_COLUMNS)                                                      \
    T(Party, PartiesCompanion, TOLVEN_PARTIES_COLUMNS)                                                       \
    T(Person, PersonsCompanion, TOLVEN_PERSONS_COLUMNS)                                                      \
    T(LedgerTransaction, LedgerTransactionsCompanion, TOLVEN_LEDGER_TRANSACTIONS_COLUMNS)                    \
    T(Product, ProductsCompanion, TOLVEN_PRODUCTS_COLUMNS)                                                   \
    T(Purchase, PurchasesCompanion, TOLVEN_PURCHASES_COLUMNS)                                                \
    T(PurchaseItem, PurchaseItemsCompanion, TOLVEN_PURCHASE_ITEMS_COLUMNS)                                   \
    T(Sale, SalesCompanion, TOLVEN_SALES_COLUMNS)                                                            \
    T(SaleItem, SaleItemsCompanion, TOLVEN_SALE_ITEMS_COLUMNS)                                               \
    T(PaymentHistoryData, PaymentHistoryCompanion, TOLVEN_PAYMENT_HISTORY_COLUMNS)                           \
    T(InvoiceSetting, InvoiceSettingsCompanion, TOLVEN_INVOICE_SETTINGS_COLUMNS)                             \
    T(AppSetting, AppSettingsCompanion, TOLVEN_APP_SETTINGS_COLUMNS)                                         \
    T(ProductReturn, ProductReturnsCompanion, TOLVEN_PRODUCT_RETURNS_COLUMNS)                                \
    T(ProductReturnItem, ProductReturnItemsCompanion, TOLVEN_PRODUCT_RETURN_ITEMS_COLUMNS)
