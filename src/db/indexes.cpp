#include "db/indexes.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

namespace {

// Each index serves a list order, a total or a foreign-key check that the large-book benchmark
// showed to be slow without it. Table definitions stay as the file format fixes them.
constexpr const char *kIndexStatements[] = {
    // Lists of one status, newest first, read in index order instead of sorted afterwards.
    R"(CREATE INDEX IF NOT EXISTS "idx_transactions_status_date" ON "transactions" ("status", "date"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_sales_status_sale_date" ON "sales" ("status", "sale_date"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_purchases_status_purchase_date" ON "purchases" ("status", "purchase_date"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_persons_status_created_at" ON "persons" ("status", "created_at"))",
    // Totals: covering indexes, so a sum reads the index alone. An index on the status alone would make
    // SQLite fetch every row through it, slower than reading the table.
    R"(CREATE INDEX IF NOT EXISTS "idx_transactions_status_totals" ON "transactions" ("status", "is_income", "amount"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_sales_status_totals" ON "sales" ("status", "total_amount", "due_amount", "vat_amount"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_purchases_status_totals" ON "purchases" ("status", "total_amount", "due_amount", "vat_amount"))",
    // A person's entries, and the grouped balances of all persons (covering: no table reads).
    R"(CREATE INDEX IF NOT EXISTS "idx_ledger_transactions_person_status" ON "ledger_transactions" ("person_id", "status", "type", "amount"))",
    // The mirror person of a party, and the foreign-key check when a party is removed.
    R"(CREATE INDEX IF NOT EXISTS "idx_persons_party_id" ON "persons" ("party_id"))",
    // Lines of one document, and the cascades when a document or a product is removed.
    R"(CREATE INDEX IF NOT EXISTS "idx_sale_items_sale_id" ON "sale_items" ("sale_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_sale_items_product_id" ON "sale_items" ("product_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_purchase_items_purchase_id" ON "purchase_items" ("purchase_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_purchase_items_product_id" ON "purchase_items" ("product_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_product_return_items_return_id" ON "product_return_items" ("return_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_product_return_items_product_id" ON "product_return_items" ("product_id"))",
    // Returns against one document, and the set-null of parties on sales and purchases.
    R"(CREATE INDEX IF NOT EXISTS "idx_product_returns_original" ON "product_returns" ("return_type", "original_transaction_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_sales_customer_id" ON "sales" ("customer_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_purchases_supplier_id" ON "purchases" ("supplier_id"))",
    // The document that claims a book or ledger entry as its mirror, asked on every edit and removal of
    // an entry.
    R"(CREATE INDEX IF NOT EXISTS "idx_sales_linked_transaction_id" ON "sales" ("linked_transaction_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_sales_linked_ledger_transaction_id" ON "sales" ("linked_ledger_transaction_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_purchases_linked_transaction_id" ON "purchases" ("linked_transaction_id"))",
    R"(CREATE INDEX IF NOT EXISTS "idx_purchases_linked_ledger_transaction_id" ON "purchases" ("linked_ledger_transaction_id"))",
};

} // namespace

void createIndexes(SQLite::Database &db)
{
    // An index only speeds reads up: a file where one cannot be made still opens and works.
    for (const char *sql : kIndexStatements) {
        try {
            db.exec(sql);
        } catch (const SQLite::Exception &e) {
            qWarning().noquote() << "[Index] skipped:" << e.what();
        }
    }
}
