#include "core/ports.h"
#include "core/work_slices.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "db/entry_owners.h"
#include "db/query_errors.h"
#include "db/query_helpers.h"
#include "db/wallet_effects.h"

#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <iterator>

namespace {

// Items of documents that can still come back keep a product from being removed for good: the
// cascade would otherwise take lines out of them, and a sale or purchase restored from the trash would
// no longer add up to its total. Sales and purchases count whatever their status (the trash keeps
// them); a deleted return is not in the trash and never comes back.
const QString kProductInUse =
    QStringLiteral("(EXISTS (SELECT 1 FROM sale_items WHERE sale_items.product_id = products.id)"
                   " OR EXISTS (SELECT 1 FROM purchase_items WHERE purchase_items.product_id = products.id)"
                   " OR EXISTS (SELECT 1 FROM product_return_items"
                   " JOIN product_returns ON product_returns.id = product_return_items.return_id"
                   " WHERE product_return_items.product_id = products.id AND product_returns.status <> ?1))");

// Tables emptied by the wipe, children before their parents; app_settings is kept on purpose, so
// that the automatic-backup switches survive.
const char *const kWipedTables[] = {
    "transactions",
    "categories",
    "wallets",
    "ledger_transactions",
    "persons",
    "sale_items",
    "purchase_items",
    "payment_history",
    "sales",
    "purchases",
    "product_return_items",
    "product_returns",
    "products",
    "parties",
    "invoice_settings",
};

// Rows the wipe deletes in one step. A step over a table with several indexes takes about 0.1 ms a
// row on the large book (more on a larger one), so a step stays well inside a slice (WorkSlices).
constexpr int kWipeBatchRows = 100;

Timestamp now()
{
    return Timestamp::fromDateTime(Ports::clock().now());
}

// Removing persons for good takes all their ledger entries with them (the foreign key cascades). The
// active ones among them still hold their wallet effects; these go with the entries, or the wallets
// would keep money of entries that no longer exist. `persons` is a condition on persons.id.
template <class... Args>
void reverseActiveLedgerEffects(SQLite::Database &db, const QString &persons, const Args &...values)
{
    const QList<LedgerTransaction> entries = selectRecords<LedgerTransaction>(
        db,
        QStringLiteral("SELECT * FROM ledger_transactions WHERE status = ? AND wallet_id IS NOT NULL"
                       " AND person_id IN (SELECT id FROM persons WHERE %1)")
            .arg(persons),
        kStatusActive, values...);
    for (const LedgerTransaction &entry : entries)
        WalletEffects::reverse({entry.walletId, entry.type == QLatin1String("received"), entry.amount});
}

// The ids a statement lists in its first column.
template <class... Args>
QList<qint64> selectIds(SQLite::Database &db, const QString &sql, const Args &...values)
{
    SQLite::Statement statement = boundStatement(db, sql, values...);
    QList<qint64> ids;
    while (statement.executeStep())
        ids.append(statement.getColumn(0).getInt64());
    return ids;
}

} // namespace

ProductInUseException::ProductInUseException()
    : std::runtime_error("This product is still used by sales, purchases or returns, in the books or in the "
                         "trash. Delete those for good first.")
{
}

QList<Transaction> AppDatabase::getDeletedTransactions()
{
    return selectRecords<Transaction>(connection(),
                                      QStringLiteral("SELECT * FROM transactions WHERE status = ?"
                                                     " ORDER BY date DESC, id DESC"),
                                      kStatusDeleted);
}

QList<Sale> AppDatabase::getDeletedSales()
{
    return selectRecords<Sale>(
        connection(), QStringLiteral("SELECT * FROM sales WHERE status = ? ORDER BY sale_date DESC, id DESC"),
        kStatusDeleted);
}

QList<Purchase> AppDatabase::getDeletedPurchases()
{
    return selectRecords<Purchase>(
        connection(),
        QStringLiteral("SELECT * FROM purchases WHERE status = ? ORDER BY purchase_date DESC, id DESC"),
        kStatusDeleted);
}

int AppDatabase::permanentlyDeletePerson(qint64 id)
{
    return transaction([&] {
        reverseActiveLedgerEffects(connection(), QStringLiteral("id = ?"), id);
        return execBound(connection(), QStringLiteral("DELETE FROM persons WHERE id = ?"), id);
    });
}

int AppDatabase::permanentlyDeleteCategory(qint64 id)
{
    return write(
        [&] { return execBound(connection(), QStringLiteral("DELETE FROM categories WHERE id = ?"), id); });
}

int AppDatabase::permanentlyDeleteParty(qint64 id)
{
    return transaction([&] {
        // The persons that mirror the party would block the delete; they stay in the ledger unlinked.
        updateWhere(connection(), PersonsCompanion{.partyId = std::nullopt}, QStringLiteral("party_id = ?"),
                    id);
        return execBound(connection(), QStringLiteral("DELETE FROM parties WHERE id = ?"), id);
    });
}

int AppDatabase::permanentlyDeleteProduct(qint64 id)
{
    return write([&] {
        SQLite::Statement inUse = boundStatement(
            connection(), QStringLiteral("SELECT 1 FROM products WHERE id = ?2 AND ") + kProductInUse,
            kStatusDeleted, id);
        if (inUse.executeStep())
            throw ProductInUseException();
        return execBound(connection(), QStringLiteral("DELETE FROM products WHERE id = ?"), id);
    });
}

namespace {

// Only a row in the trash comes back: a row restored already has nothing to restore.
int restoreStatus(SQLite::Database &db, const char *table, qint64 id)
{
    return execBound(
        db, QStringLiteral("UPDATE %1 SET status = ? WHERE id = ? AND status = ?").arg(QLatin1String(table)),
        kStatusActive, id, kStatusDeleted);
}

} // namespace

int AppDatabase::restoreTransaction(qint64 id)
{
    return transaction([&] {
        const std::optional<Transaction> entry = getTransactionById(id);
        // Only an entry in the trash has a reversed wallet effect to give back.
        if (!entry || entry->status != kStatusDeleted)
            return 0;
        const int changed = restoreStatus(connection(), "transactions", id);
        WalletEffects::reapply({entry->walletId, entry->isIncome, entry->amount});
        return changed;
    });
}

int AppDatabase::restoreLedgerTransaction(qint64 id)
{
    return transaction([&] {
        const std::optional<LedgerTransaction> entry = getLedgerTransactionById(id);
        if (!entry || entry->status != kStatusDeleted)
            return 0;
        const int changed = restoreStatus(connection(), "ledger_transactions", id);
        WalletEffects::reapply({entry->walletId, entry->type == QLatin1String("received"), entry->amount});
        return changed;
    });
}

int AppDatabase::restorePerson(qint64 id)
{
    return write([&] { return restoreStatus(connection(), "persons", id); });
}

int AppDatabase::restoreCategory(qint64 id)
{
    return write([&] { return restoreStatus(connection(), "categories", id); });
}

int AppDatabase::restoreParty(qint64 id)
{
    return write([&] { return restoreStatus(connection(), "parties", id); });
}

int AppDatabase::restoreProduct(qint64 id)
{
    return write([&] { return restoreStatus(connection(), "products", id); });
}

int AppDatabase::restoreSale(qint64 id)
{
    return transaction([&] {
        const std::optional<Sale> sale = getSaleById(id);
        if (!sale || sale->status != kStatusDeleted)
            return 0;
        const DocumentMirrors own = EntryOwners::mirrorsOf(*this, OwningDocument::Kind::Sale, id);
        if (sale->walletId && sale->paidAmount > 0)
            updateWalletBalance(*sale->walletId, true, sale->paidAmount);
        for (const SaleItem &item : getSaleItems(id))
            updateProductStock(item.productId, false, item.quantity);
        restoreStatus(connection(), "sales", id);

        const MirrorEntries mirrors =
            writeMirrorEntries({.title = QStringLiteral("Sale: ") + sale->invoiceNumber,
                                .dueDescription = QStringLiteral("Sale Due: ") + sale->invoiceNumber,
                                .isIncome = true,
                                .dueType = QStringLiteral("given"),
                                .date = sale->saleDate,
                                .paidAmount = sale->paidAmount,
                                .dueAmount = sale->dueAmount,
                                .walletId = sale->walletId,
                                .partyId = sale->customerId,
                                .hadLedgerEntry = sale->linkedLedgerTransactionId.has_value(),
                                .ownTransactionId = own.entryId,
                                .ownLedgerTransactionId = own.ledgerEntryId});
        updateSaleLinkedIds(id, mirrors.transactionId, mirrors.ledgerTransactionId);
        return 1;
    });
}

int AppDatabase::restorePurchase(qint64 id)
{
    return transaction([&] {
        const std::optional<Purchase> purchase = getPurchaseById(id);
        if (!purchase || purchase->status != kStatusDeleted)
            return 0;
        const DocumentMirrors own = EntryOwners::mirrorsOf(*this, OwningDocument::Kind::Purchase, id);
        restoreStatus(connection(), "purchases", id);
        if (purchase->walletId && purchase->paidAmount > 0)
            updateWalletBalance(*purchase->walletId, false, purchase->paidAmount);
        for (const PurchaseItem &item : getPurchaseItems(id))
            updateProductStock(item.productId, true, item.quantity);

        const MirrorEntries mirrors =
            writeMirrorEntries({.title = QStringLiteral("Purchase: ") + purchase->invoiceNumber,
                                .dueDescription = QStringLiteral("Purchase Due: ") + purchase->invoiceNumber,
                                .isIncome = false,
                                .dueType = QStringLiteral("received"),
                                .date = purchase->purchaseDate,
                                .paidAmount = purchase->paidAmount,
                                .dueAmount = purchase->dueAmount,
                                .walletId = purchase->walletId,
                                .partyId = purchase->supplierId,
                                .hadLedgerEntry = purchase->linkedLedgerTransactionId.has_value(),
                                .ownTransactionId = own.entryId,
                                .ownLedgerTransactionId = own.ledgerEntryId});
        updatePurchaseLinkedIds(id, mirrors.transactionId, mirrors.ledgerTransactionId);
        return 1;
    });
}

AppDatabase::MirrorEntries AppDatabase::writeMirrorEntries(const MirrorSource &source)
{
    MirrorEntries written;

    // Deleting a document removes its entries for good but keeps the link columns. A mirror of its own
    // that is still active was never removed and must not be written twice; any other row a link
    // names is not the document's to take.
    const auto isActive = [](const auto &row) { return row && row->status == kStatusActive; };
    if (source.ownTransactionId && isActive(getTransactionById(*source.ownTransactionId))) {
        written.transactionId = source.ownTransactionId;
    } else if (source.paidAmount > 0) {
        TransactionsCompanion entry{.title = std::optional<QString>(source.title),
                                    .amount = source.paidAmount,
                                    .isIncome = source.isIncome,
                                    .date = source.date,
                                    .status = kStatusActive};
        if (source.walletId)
            entry.walletId = source.walletId;
        written.transactionId = addTransactionAndGetId(entry);
    }

    // The ledger entry goes to the person that mirrors the party. A document whose creation wrote no
    // ledger entry (nobody chosen for the due) has no link, and gets none now either.
    if (source.ownLedgerTransactionId && isActive(getLedgerTransactionById(*source.ownLedgerTransactionId))) {
        written.ledgerTransactionId = source.ownLedgerTransactionId;
    } else if (source.hadLedgerEntry && source.dueAmount > 0 && source.partyId) {
        if (const std::optional<Person> person = getPersonByPartyId(*source.partyId)) {
            written.ledgerTransactionId =
                addLedgerTransactionAndGetId({.personId = person->id,
                                              .amount = source.dueAmount,
                                              .type = source.dueType,
                                              .description = std::optional<QString>(source.dueDescription),
                                              .date = source.date,
                                              .createdAt = now()});
        }
    }
    return written;
}

AppDatabase::EmptyTrashResult AppDatabase::emptyAllTrash()
{
    return transaction([&] {
        TrashEmptying emptying(*this);
        while (emptying.step()) {
        }
        return emptying.result();
    });
}

void AppDatabase::TrashEmptying::startRows(const QString &table)
{
    m_table = table;
    m_ids = selectIds(m_db.connection(), QStringLiteral("SELECT id FROM %1 WHERE status = ?").arg(table),
                      kStatusDeleted);
    m_next = 0;
}

bool AppDatabase::TrashEmptying::step()
{
    SQLite::Database &db = m_db.connection();
    if (m_next < m_ids.size()) {
        m_result.removed +=
            execBound(db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_table), m_ids[m_next++]);
        return true;
    }
    switch (m_stage++) {
    case 0:
        startRows(QStringLiteral("transactions"));
        return true;
    case 1:
        startRows(QStringLiteral("categories"));
        return true;
    case 2:
        startRows(QStringLiteral("ledger_transactions"));
        return true;
    case 3:
        reverseActiveLedgerEffects(db, QStringLiteral("status = ?"), kStatusDeleted);
        return true;
    case 4:
        startRows(QStringLiteral("persons"));
        return true;
    case 5:
        // Active persons that still mirror a party in the trash would make the whole emptying fail.
        updateWhere(db, PersonsCompanion{.partyId = std::nullopt},
                    QStringLiteral("party_id IN (SELECT id FROM parties WHERE status = ?)"), kStatusDeleted);
        return true;
    case 6:
        startRows(QStringLiteral("parties"));
        return true;
    // The documents of the trash go first: the products that only they name go with them.
    case 7:
        startRows(QStringLiteral("purchases"));
        return true;
    case 8:
        startRows(QStringLiteral("sales"));
        return true;
    case 9: {
        SQLite::Statement kept = boundStatement(
            db, QStringLiteral("SELECT COUNT(*) FROM products WHERE status = ?1 AND ") + kProductInUse,
            kStatusDeleted);
        kept.executeStep();
        m_result.keptProducts = kept.getColumn(0).getInt();
        m_table = QStringLiteral("products");
        m_ids = selectIds(
            db, QStringLiteral("SELECT id FROM products WHERE status = ?1 AND NOT ") + kProductInUse,
            kStatusDeleted);
        m_next = 0;
        return true;
    }
    case 10:
        m_db.announceReset(ResetReason::EmptyTrash);
        return false;
    default:
        m_stage = 11;
        return false;
    }
}

void AppDatabase::deleteFullDatabase()
{
    transaction([&] {
        Wiping wiping(*this);
        while (wiping.step()) {
        }
    });
}

bool AppDatabase::Wiping::step()
{
    SQLite::Database &db = m_db.connection();
    if (m_table == 0 && m_deleted == 0) {
        // Announced first: the rows that go need not be noted one by one for a reset.
        m_db.announceReset(ResetReason::Wipe);
        for (const char *table : kWipedTables)
            m_rows += db.execAndGet(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1")
                                        .arg(QLatin1String(table))
                                        .toStdString())
                          .getInt64();
    }
    while (m_table < std::size(kWipedTables)) {
        const QString table = QLatin1String(kWipedTables[m_table]);
        if (const int deleted =
                db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 LIMIT %2)")
                            .arg(table)
                            .arg(kWipeBatchRows)
                            .toStdString());
            deleted > 0) {
            m_deleted += deleted;
            return true;
        }
        ++m_table;
    }
    return false;
}

double AppDatabase::Wiping::progress() const
{
    if (m_table >= std::size(kWipedTables))
        return 1.0;
    return m_rows > 0 ? std::min(double(m_deleted) / double(m_rows), 1.0) : 0.0;
}

QCoro::Task<> AppDatabase::deleteFullDatabaseInSlices(std::function<void(double)> progress)
{
    // A sign-out's wipe follows an upload: a commit lent to a worker may still be under way.
    QCoro::Task<> writable = untilWritable();
    co_await writable;
    TransactionScope transaction(*this);
    Wiping wiping(*this);
    // Each slice deletes on a worker: the pages it frees go into the log, which may wait for the disk.
    QCoro::Task<> slices = transaction.runSlicesApart([&wiping] { return wiping.step(); },
                                                      [&] {
                                                          if (progress)
                                                              progress(wiping.progress());
                                                      });
    co_await slices;
    if (progress)
        progress(1.0);
    // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
    QCoro::Task<> committing = transaction.commitApart();
    co_await committing;
}
