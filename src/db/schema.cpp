#include "db/schema.h"

#include <QStringList>
#include <optional>
#include <stdexcept>

namespace {

ColumnDef idColumn()
{
    return {"id", "id", ColumnType::Integer, false, {}, "PRIMARY KEY AUTOINCREMENT", 0};
}

ColumnDef text(const char *name, const char *field, int maxLength = 0)
{
    return {name, field, ColumnType::Text, false, {}, {}, maxLength};
}

ColumnDef nullableText(const char *name, const char *field, int maxLength = 0)
{
    return {name, field, ColumnType::Text, true, {}, {}, maxLength};
}

ColumnDef textWithDefault(const char *name, const char *field, const QString &value)
{
    QString literal = value;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return {name, field, ColumnType::Text, false, QLatin1Char('\'') + literal + QLatin1Char('\''), {}, 0};
}

ColumnDef integer(const char *name, const char *field)
{
    return {name, field, ColumnType::Integer, false, {}, {}, 0};
}

ColumnDef nullableInteger(const char *name, const char *field)
{
    return {name, field, ColumnType::Integer, true, {}, {}, 0};
}

ColumnDef integerWithDefault(const char *name, const char *field, int value)
{
    return {name, field, ColumnType::Integer, false, QString::number(value), {}, 0};
}

ColumnDef reference(const char *name, const char *field, bool nullable, const char *references)
{
    return {name, field, ColumnType::Integer, nullable, {}, references, 0};
}

ColumnDef real(const char *name, const char *field)
{
    return {name, field, ColumnType::Real, false, {}, {}, 0};
}

// Every real default of the schema is zero.
ColumnDef realZero(const char *name, const char *field)
{
    return {name, field, ColumnType::Real, false, "0.0", {}, 0};
}

ColumnDef boolean(const char *name, const char *field, std::optional<bool> defaultValue = std::nullopt)
{
    const QString check = QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(name));
    const QString literal = defaultValue ? QString::number(*defaultValue ? 1 : 0) : QString();
    return {name, field, ColumnType::Boolean, false, literal, check, 0};
}

ColumnDef timestamp(const char *name, const char *field)
{
    return {name, field, ColumnType::Timestamp, false, {}, {}, 0};
}

ColumnDef status()
{
    return textWithDefault("status", "status", QStringLiteral("active"));
}

// A purchase or a sale: the same columns under their own date and party names.
TableDef documentTable(const char *table, const char *dateColumn, const char *dateField,
                       const char *partyColumn, const char *partyField)
{
    return TableDef{table,
                    {idColumn(), text("invoice_number", "invoiceNumber", 50),
                     timestamp(dateColumn, dateField),
                     reference(partyColumn, partyField, true, "REFERENCES parties (id) ON DELETE SET NULL"),
                     real("total_amount", "totalAmount"), realZero("discount_amount", "discountAmount"),
                     realZero("paid_amount", "paidAmount"), realZero("due_amount", "dueAmount"),
                     realZero("shipping_cost", "shippingCost"), realZero("other_cost", "otherCost"),
                     realZero("vat_amount", "vatAmount"), text("payment_method", "paymentMethod"),
                     nullableInteger("wallet_id", "walletId"), nullableText("notes", "notes"),
                     timestamp("created_at", "createdAt"), status(),
                     nullableInteger("linked_transaction_id", "linkedTransactionId"),
                     nullableInteger("linked_ledger_transaction_id", "linkedLedgerTransactionId")}};
}

// The lines of a purchase, a sale or a return.
TableDef itemsTable(const char *table, const char *ownerColumn, const char *ownerField,
                    const char *ownerReference)
{
    return TableDef{
        table,
        {idColumn(), reference(ownerColumn, ownerField, false, ownerReference),
         reference("product_id", "productId", false, "REFERENCES products (id) ON DELETE CASCADE"),
         real("quantity", "quantity"), real("unit_price", "unitPrice"), real("total_price", "totalPrice"),
         timestamp("created_at", "createdAt")}};
}

// The book, its wallets and categories, the parties, the ledger and the products.
void addBookTables(std::vector<TableDef> &tables)
{
    tables.push_back(
        {"transactions",
         {idColumn(), nullableText("title", "title", 200), real("amount", "amount"),
          boolean("is_income", "isIncome"), timestamp("date", "date"), status(),
          nullableInteger("category_id", "categoryId"), nullableInteger("wallet_id", "walletId")}});
    tables.push_back({"categories",
                      {idColumn(), text("name", "name", 100), integer("order", "order"),
                       timestamp("created_at", "createdAt"), status()}});
    tables.push_back({"wallets",
                      {idColumn(), text("name", "name", 100), real("balance", "balance"),
                       boolean("is_default", "isDefault", false), integer("order", "order"),
                       timestamp("created_at", "createdAt"), status()}});
    tables.push_back({"parties",
                      {idColumn(), text("name", "name", 200), text("type", "type"),
                       nullableText("phone_number", "phoneNumber"), nullableText("email", "email"),
                       nullableText("address", "address"), nullableText("image_url", "imageUrl"),
                       timestamp("created_at", "createdAt"), status()}});
    tables.push_back({"persons",
                      {idColumn(), text("name", "name", 200), nullableText("phone_number", "phoneNumber"),
                       nullableText("address", "address"), nullableText("image_url", "imageUrl"),
                       timestamp("created_at", "createdAt"), status(),
                       reference("party_id", "partyId", true, "REFERENCES parties (id)")}});
    tables.push_back(
        {"ledger_transactions",
         {idColumn(), reference("person_id", "personId", false, "REFERENCES persons (id) ON DELETE CASCADE"),
          real("amount", "amount"), text("type", "type"), nullableText("description", "description"),
          timestamp("date", "date"), timestamp("created_at", "createdAt"), status(),
          nullableInteger("wallet_id", "walletId")}});
    tables.push_back({"products",
                      {idColumn(), text("name", "name", 200), nullableText("sku", "sku"),
                       nullableText("image_url", "imageUrl"), real("selling_price", "sellingPrice"),
                       real("purchase_price", "purchasePrice"), realZero("current_stock", "currentStock"),
                       realZero("minimum_stock", "minimumStock"), textWithDefault("unit", "unit", "pcs"),
                       timestamp("created_at", "createdAt"), status()}});
}

// Purchases and sales with their lines, and the payment history.
void addTradeTables(std::vector<TableDef> &tables)
{
    tables.push_back(
        documentTable("purchases", "purchase_date", "purchaseDate", "supplier_id", "supplierId"));
    tables.push_back(itemsTable("purchase_items", "purchase_id", "purchaseId",
                                "REFERENCES purchases (id) ON DELETE CASCADE"));
    tables.push_back(documentTable("sales", "sale_date", "saleDate", "customer_id", "customerId"));
    tables.push_back(
        itemsTable("sale_items", "sale_id", "saleId", "REFERENCES sales (id) ON DELETE CASCADE"));
    tables.push_back({"payment_history",
                      {idColumn(), text("transaction_type", "transactionType"),
                       integer("transaction_id", "transactionId"), real("amount", "amount"),
                       text("payment_method", "paymentMethod"), timestamp("payment_date", "paymentDate"),
                       nullableText("notes", "notes"), timestamp("created_at", "createdAt")}});
}

void addSettingsTables(std::vector<TableDef> &tables)
{
    tables.push_back({"invoice_settings",
                      {idColumn(),
                       text("company_name", "companyName", 200),
                       nullableText("company_subtitle", "companySubtitle", 200),
                       nullableText("company_logo_url", "companyLogoUrl"),
                       nullableText("company_phone", "companyPhone", 50),
                       nullableText("company_email", "companyEmail", 100),
                       nullableText("company_address", "companyAddress"),
                       nullableText("signature_url", "signatureUrl"),
                       nullableText("authorized_person_name", "authorizedPersonName", 100),
                       nullableText("authorized_person_designation", "authorizedPersonDesignation", 100),
                       nullableText("terms_and_conditions", "termsAndConditions"),
                       textWithDefault("currency", "currency", "Tk"),
                       realZero("default_vat_rate", "defaultVatRate"),
                       textWithDefault("purchase_invoice_prefix", "purchaseInvoicePrefix", "P-"),
                       integerWithDefault("purchase_invoice_next_number", "purchaseInvoiceNextNumber", 1),
                       textWithDefault("sale_invoice_prefix", "saleInvoicePrefix", "S-"),
                       integerWithDefault("sale_invoice_next_number", "saleInvoiceNextNumber", 1),
                       textWithDefault("return_invoice_prefix", "returnInvoicePrefix", "R-"),
                       integerWithDefault("return_invoice_next_number", "returnInvoiceNextNumber", 1),
                       timestamp("created_at", "createdAt"),
                       timestamp("updated_at", "updatedAt")}});
    tables.push_back({"app_settings",
                      {idColumn(), boolean("auto_offline_backup", "autoOfflineBackup", false),
                       boolean("auto_online_backup", "autoOnlineBackup", true),
                       timestamp("created_at", "createdAt"), timestamp("updated_at", "updatedAt")}});
}

void addReturnTables(std::vector<TableDef> &tables)
{
    tables.push_back(
        {"product_returns",
         {idColumn(), text("return_number", "returnNumber", 50), text("return_type", "returnType"),
          integer("original_transaction_id", "originalTransactionId"), nullableInteger("party_id", "partyId"),
          timestamp("return_date", "returnDate"), real("total_amount", "totalAmount"),
          realZero("refund_amount", "refundAmount"), textWithDefault("refund_method", "refundMethod", "Cash"),
          nullableInteger("wallet_id", "walletId"), nullableText("reason", "reason"),
          nullableText("notes", "notes"), timestamp("created_at", "createdAt"), status()}});
    tables.push_back(itemsTable("product_return_items", "return_id", "returnId",
                                "REFERENCES product_returns (id) ON DELETE CASCADE"));
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> tables;
    addBookTables(tables);
    addTradeTables(tables);
    addSettingsTables(tables);
    addReturnTables(tables);
    return tables;
}

} // namespace

QString quotedIdentifier(const QString &name)
{
    QString escaped = name;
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
    return QLatin1String("CREATE TABLE IF NOT EXISTS ") + quotedIdentifier(name) + QLatin1String(" (") +
           columnClauses() + QLatin1String(");");
}

QString TableDef::storedSql() const
{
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
