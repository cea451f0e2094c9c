#pragma once

// The column lists of the sixteen tables as the records, value sets, validation and row JSON see them:
// one entry per column in column order, with the SQL name, the field name, the record field, the value
// set field, whether the column has a default, and its maximum text length. Everything that walks the
// columns of a table is written once over these lists.

#include "db/companions.h"
#include "db/records.h"

#include <optional>
#include <tuple>

template <class T> struct FieldTraits
{
    static constexpr bool nullable = false;
    using Base = T;
};

template <class T> struct FieldTraits<std::optional<T>>
{
    static constexpr bool nullable = true;
    using Base = T;
};

template <class R, class C, class T> struct TableColumn
{
    using Type = T;
    using Base = typename FieldTraits<T>::Base;
    static constexpr bool nullable = FieldTraits<T>::nullable;

    const char *sql;
    const char *name;
    T R::*field;
    Value<T> C::*value;
    bool hasDefault;
    int maxLength; // 0: no limit

    // Required on insert: not nullable, no default, not the auto-increment key.
    bool required() const { return !nullable && !hasDefault && qstrcmp(sql, "id") != 0; }
};

template <class R, class C, class T>
constexpr TableColumn<R, C, T> tableColumn(const char *sql, const char *name, T R::*field, Value<T> C::*value,
                                           bool hasDefault, int maxLength)
{
    return {sql, name, field, value, hasDefault, maxLength};
}

#define COL(member, sql) tableColumn(sql, #member, &R::member, &C::member, false, 0)
#define COL_DEFAULT(member, sql) tableColumn(sql, #member, &R::member, &C::member, true, 0)
#define COL_MAX(member, sql, max) tableColumn(sql, #member, &R::member, &C::member, false, max)

template <class R> struct Table;

template <> struct Table<Transaction>
{
    using R = Transaction;
    using C = TransactionsCompanion;
    static constexpr const char *recordName = "Transaction";
    static constexpr const char *valueSetName = "TransactionsCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL_MAX(title, "title", 200), COL(amount, "amount"),
                        COL(isIncome, "is_income"), COL(date, "date"), COL_DEFAULT(status, "status"),
                        COL(categoryId, "category_id"), COL(walletId, "wallet_id"));
};

template <> struct Table<Category>
{
    using R = Category;
    using C = CategoriesCompanion;
    static constexpr const char *recordName = "Category";
    static constexpr const char *valueSetName = "CategoriesCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL_MAX(name, "name", 100), COL(order, "order"),
                        COL(createdAt, "created_at"), COL_DEFAULT(status, "status"));
};

template <> struct Table<Wallet>
{
    using R = Wallet;
    using C = WalletsCompanion;
    static constexpr const char *recordName = "Wallet";
    static constexpr const char *valueSetName = "WalletsCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL_MAX(name, "name", 100), COL(balance, "balance"),
                        COL_DEFAULT(isDefault, "is_default"), COL(order, "order"),
                        COL(createdAt, "created_at"), COL_DEFAULT(status, "status"));
};

template <> struct Table<Party>
{
    using R = Party;
    using C = PartiesCompanion;
    static constexpr const char *recordName = "Party";
    static constexpr const char *valueSetName = "PartiesCompanion";
    static constexpr auto columns = std::make_tuple(
        COL(id, "id"), COL_MAX(name, "name", 200), COL(type, "type"), COL(phoneNumber, "phone_number"),
        COL(email, "email"), COL(address, "address"), COL(imageUrl, "image_url"),
        COL(createdAt, "created_at"), COL_DEFAULT(status, "status"));
};

template <> struct Table<Person>
{
    using R = Person;
    using C = PersonsCompanion;
    static constexpr const char *recordName = "Person";
    static constexpr const char *valueSetName = "PersonsCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL_MAX(name, "name", 200), COL(phoneNumber, "phone_number"),
                        COL(address, "address"), COL(imageUrl, "image_url"), COL(createdAt, "created_at"),
                        COL_DEFAULT(status, "status"), COL(partyId, "party_id"));
};

template <> struct Table<LedgerTransaction>
{
    using R = LedgerTransaction;
    using C = LedgerTransactionsCompanion;
    static constexpr const char *recordName = "LedgerTransaction";
    static constexpr const char *valueSetName = "LedgerTransactionsCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL(personId, "person_id"), COL(amount, "amount"), COL(type, "type"),
                        COL(description, "description"), COL(date, "date"), COL(createdAt, "created_at"),
                        COL_DEFAULT(status, "status"), COL(walletId, "wallet_id"));
};

template <> struct Table<Product>
{
    using R = Product;
    using C = ProductsCompanion;
    static constexpr const char *recordName = "Product";
    static constexpr const char *valueSetName = "ProductsCompanion";
    static constexpr auto columns = std::make_tuple(
        COL(id, "id"), COL_MAX(name, "name", 200), COL(sku, "sku"), COL(imageUrl, "image_url"),
        COL(sellingPrice, "selling_price"), COL(purchasePrice, "purchase_price"),
        COL_DEFAULT(currentStock, "current_stock"), COL_DEFAULT(minimumStock, "minimum_stock"),
        COL_DEFAULT(unit, "unit"), COL(createdAt, "created_at"), COL_DEFAULT(status, "status"));
};

template <> struct Table<Purchase>
{
    using R = Purchase;
    using C = PurchasesCompanion;
    static constexpr const char *recordName = "Purchase";
    static constexpr const char *valueSetName = "PurchasesCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL_MAX(invoiceNumber, "invoice_number", 50),
                        COL(purchaseDate, "purchase_date"), COL(supplierId, "supplier_id"),
                        COL(totalAmount, "total_amount"), COL_DEFAULT(discountAmount, "discount_amount"),
                        COL_DEFAULT(paidAmount, "paid_amount"), COL_DEFAULT(dueAmount, "due_amount"),
                        COL_DEFAULT(shippingCost, "shipping_cost"), COL_DEFAULT(otherCost, "other_cost"),
                        COL_DEFAULT(vatAmount, "vat_amount"), COL(paymentMethod, "payment_method"),
                        COL(walletId, "wallet_id"), COL(notes, "notes"), COL(createdAt, "created_at"),
                        COL_DEFAULT(status, "status"), COL(linkedTransactionId, "linked_transaction_id"),
                        COL(linkedLedgerTransactionId, "linked_ledger_transaction_id"));
};

template <> struct Table<PurchaseItem>
{
    using R = PurchaseItem;
    using C = PurchaseItemsCompanion;
    static constexpr const char *recordName = "PurchaseItem";
    static constexpr const char *valueSetName = "PurchaseItemsCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL(purchaseId, "purchase_id"), COL(productId, "product_id"),
                        COL(quantity, "quantity"), COL(unitPrice, "unit_price"),
                        COL(totalPrice, "total_price"), COL(createdAt, "created_at"));
};

template <> struct Table<Sale>
{
    using R = Sale;
    using C = SalesCompanion;
    static constexpr const char *recordName = "Sale";
    static constexpr const char *valueSetName = "SalesCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL_MAX(invoiceNumber, "invoice_number", 50),
                        COL(saleDate, "sale_date"), COL(customerId, "customer_id"),
                        COL(totalAmount, "total_amount"), COL_DEFAULT(discountAmount, "discount_amount"),
                        COL_DEFAULT(paidAmount, "paid_amount"), COL_DEFAULT(dueAmount, "due_amount"),
                        COL_DEFAULT(shippingCost, "shipping_cost"), COL_DEFAULT(otherCost, "other_cost"),
                        COL_DEFAULT(vatAmount, "vat_amount"), COL(paymentMethod, "payment_method"),
                        COL(walletId, "wallet_id"), COL(notes, "notes"), COL(createdAt, "created_at"),
                        COL_DEFAULT(status, "status"), COL(linkedTransactionId, "linked_transaction_id"),
                        COL(linkedLedgerTransactionId, "linked_ledger_transaction_id"));
};

template <> struct Table<SaleItem>
{
    using R = SaleItem;
    using C = SaleItemsCompanion;
    static constexpr const char *recordName = "SaleItem";
    static constexpr const char *valueSetName = "SaleItemsCompanion";
    static constexpr auto columns = std::make_tuple(
        COL(id, "id"), COL(saleId, "sale_id"), COL(productId, "product_id"), COL(quantity, "quantity"),
        COL(unitPrice, "unit_price"), COL(totalPrice, "total_price"), COL(createdAt, "created_at"));
};

template <> struct Table<PaymentHistoryData>
{
    using R = PaymentHistoryData;
    using C = PaymentHistoryCompanion;
    static constexpr const char *recordName = "PaymentHistoryData";
    static constexpr const char *valueSetName = "PaymentHistoryCompanion";
    static constexpr auto columns = std::make_tuple(
        COL(id, "id"), COL(transactionType, "transaction_type"), COL(transactionId, "transaction_id"),
        COL(amount, "amount"), COL(paymentMethod, "payment_method"), COL(paymentDate, "payment_date"),
        COL(notes, "notes"), COL(createdAt, "created_at"));
};

template <> struct Table<InvoiceSetting>
{
    using R = InvoiceSetting;
    using C = InvoiceSettingsCompanion;
    static constexpr const char *recordName = "InvoiceSetting";
    static constexpr const char *valueSetName = "InvoiceSettingsCompanion";
    static constexpr auto columns = std::make_tuple(
        COL(id, "id"), COL_MAX(companyName, "company_name", 200),
        COL_MAX(companySubtitle, "company_subtitle", 200), COL(companyLogoUrl, "company_logo_url"),
        COL_MAX(companyPhone, "company_phone", 50), COL_MAX(companyEmail, "company_email", 100),
        COL(companyAddress, "company_address"), COL(signatureUrl, "signature_url"),
        COL_MAX(authorizedPersonName, "authorized_person_name", 100),
        COL_MAX(authorizedPersonDesignation, "authorized_person_designation", 100),
        COL(termsAndConditions, "terms_and_conditions"), COL_DEFAULT(currency, "currency"),
        COL_DEFAULT(defaultVatRate, "default_vat_rate"),
        COL_DEFAULT(purchaseInvoicePrefix, "purchase_invoice_prefix"),
        COL_DEFAULT(purchaseInvoiceNextNumber, "purchase_invoice_next_number"),
        COL_DEFAULT(saleInvoicePrefix, "sale_invoice_prefix"),
        COL_DEFAULT(saleInvoiceNextNumber, "sale_invoice_next_number"),
        COL_DEFAULT(returnInvoicePrefix, "return_invoice_prefix"),
        COL_DEFAULT(returnInvoiceNextNumber, "return_invoice_next_number"), COL(createdAt, "created_at"),
        COL(updatedAt, "updated_at"));
};

template <> struct Table<AppSetting>
{
    using R = AppSetting;
    using C = AppSettingsCompanion;
    static constexpr const char *recordName = "AppSetting";
    static constexpr const char *valueSetName = "AppSettingsCompanion";
    static constexpr auto columns =
        std::make_tuple(COL(id, "id"), COL_DEFAULT(autoOfflineBackup, "auto_offline_backup"),
                        COL_DEFAULT(autoOnlineBackup, "auto_online_backup"), COL(createdAt, "created_at"),
                        COL(updatedAt, "updated_at"));
};

template <> struct Table<ProductReturn>
{
    using R = ProductReturn;
    using C = ProductReturnsCompanion;
    static constexpr const char *recordName = "ProductReturn";
    static constexpr const char *valueSetName = "ProductReturnsCompanion";
    static constexpr auto columns = std::make_tuple(
        COL(id, "id"), COL_MAX(returnNumber, "return_number", 50), COL(returnType, "return_type"),
        COL(originalTransactionId, "original_transaction_id"), COL(partyId, "party_id"),
        COL(returnDate, "return_date"), COL(totalAmount, "total_amount"),
        COL_DEFAULT(refundAmount, "refund_amount"), COL_DEFAULT(refundMethod, "refund_method"),
        COL(walletId, "wallet_id"), COL(reason, "reason"), COL(notes, "notes"), COL(createdAt, "created_at"),
        COL_DEFAULT(status, "status"));
};

template <> struct Table<ProductReturnItem>
{
    using R = ProductReturnItem;
    using C = ProductReturnItemsCompanion;
    static constexpr const char *recordName = "ProductReturnItem";
    static constexpr const char *valueSetName = "ProductReturnItemsCompanion";
    static constexpr auto columns = std::make_tuple(
        COL(id, "id"), COL(returnId, "return_id"), COL(productId, "product_id"), COL(quantity, "quantity"),
        COL(unitPrice, "unit_price"), COL(totalPrice, "total_price"), COL(createdAt, "created_at"));
};

#undef COL
#undef COL_DEFAULT
#undef COL_MAX

// The table of a record or of a value set.
template <class X> struct TableOf
{
    using type = Table<X>;
};
template <ValueSet C> struct TableOf<C>
{
    using type = Table<typename C::Record>;
};

template <class X, class F> void forEachColumn(F &&f)
{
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
