#include "backup/trash_controller.h"

#include "core/app_snack_bar.h"
#include "core/dialog_helper.h"
#include "db/app_database.h"
#include "db/read_apart.h"
#include "db/trash_rows.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace {

const QColor kRed(0xE5, 0x39, 0x35);
const QColor kBlue(0x1E, 0x88, 0xE5);

TrashItem itemOf(const Transaction &row)
{
    return {row.id,
            TrashItemType::transaction,
            row.title.value_or(QStringLiteral("Transaction")),
            row.isIncome ? QStringLiteral("Income") : QStringLiteral("Expense"),
            row.date,
            row.amount,
            std::nullopt};
}

TrashItem itemOf(const Category &row)
{
    return {row.id,      TrashItemType::category, row.name, std::nullopt, row.createdAt, std::nullopt,
            std::nullopt};
}

TrashItem itemOf(const Person &row)
{
    return {row.id, TrashItemType::person, row.name, std::nullopt, row.createdAt, std::nullopt, std::nullopt};
}

TrashItem itemOf(const LedgerTransaction &row)
{
    return {row.id,
            TrashItemType::ledgerTransaction,
            row.description.value_or(QStringLiteral("Ledger Transaction")),
            row.type,
            row.date,
            row.amount,
            row.personId};
}

TrashItem itemOf(const Party &row)
{
    return {row.id, TrashItemType::party, row.name, row.type, row.createdAt, std::nullopt, std::nullopt};
}

TrashItem itemOf(const Product &row)
{
    return {row.id,        TrashItemType::product, row.name,    std::nullopt,
            row.createdAt, std::nullopt,           std::nullopt};
}

TrashItem itemOf(const Purchase &row)
{
    return {row.id,           TrashItemType::purchase, row.invoiceNumber, std::nullopt,
            row.purchaseDate, row.totalAmount,         std::nullopt};
}

TrashItem itemOf(const Sale &row)
{
    return {row.id,       TrashItemType::sale, row.invoiceNumber, std::nullopt,
            row.saleDate, row.totalAmount,     std::nullopt};
}

template <class R> QList<TrashItem> itemsOf(const QList<R> &rows)
{
    QList<TrashItem> items;
    items.reserve(rows.size());
    for (const R &row : rows)
        items.append(itemOf(row));
    return items;
}

template <class R> QList<TrashItem> deletedAmong(AppDatabase &db, const QSet<qint64> &ids)
{
    return itemsOf(TrashRows::deletedAmong<R>(db, ids));
}

// How the trash reads one kind: whole, or the rows a write named.
struct KindReads
{
    TrashItemType type;
    const char *table;
    QList<TrashItem> (*all)(AppDatabase &);
    QList<TrashItem> (*among)(AppDatabase &, const QSet<qint64> &);
};

// In the order of the reads, which orders the items of one moment.
const KindReads kKinds[] = {
    {TrashItemType::transaction, Transaction::tableName,
     [](AppDatabase &db) { return itemsOf(db.getDeletedTransactions()); }, deletedAmong<Transaction>},
    {TrashItemType::category, Category::tableName,
     [](AppDatabase &db) { return itemsOf(TrashRows::deletedCategories(db)); }, deletedAmong<Category>},
    {TrashItemType::person, Person::tableName,
     [](AppDatabase &db) { return itemsOf(TrashRows::deletedPersons(db)); }, deletedAmong<Person>},
    {TrashItemType::ledgerTransaction, LedgerTransaction::tableName,
     [](AppDatabase &db) { return itemsOf(TrashRows::deletedLedgerTransactions(db)); },
     deletedAmong<LedgerTransaction>},
    {TrashItemType::party, Party::tableName,
     [](AppDatabase &db) { return itemsOf(TrashRows::deletedParties(db)); }, deletedAmong<Party>},
    {TrashItemType::product, Product::tableName,
     [](AppDatabase &db) { return itemsOf(TrashRows::deletedProducts(db)); }, deletedAmong<Product>},
    {TrashItemType::purchase, Purchase::tableName,
     [](AppDatabase &db) { return itemsOf(db.getDeletedPurchases()); }, deletedAmong<Purchase>},
    {TrashItemType::sale, Sale::tableName, [](AppDatabase &db) { return itemsOf(db.getDeletedSales()); },
     deletedAmong<Sale>},
};

int readRank(TrashItemType type)
{
    for (int rank = 0; rank < int(std::size(kKinds)); ++rank)
        if (kKinds[rank].type == type)
            return rank;
    return int(std::size(kKinds));
}

// Newest first. Items of one moment keep the order of the reads: by kind, then as the kind's read
// gives them (the dated lists newest id first, the others by id), so that a row patched in lands
// where a whole read would put it.
bool trashListedBefore(const TrashItem &a, const TrashItem &b)
{
    if (a.date.micros() != b.date.micros())
        return a.date.micros() > b.date.micros();
    if (a.type != b.type)
        return readRank(a.type) < readRank(b.type);
    const bool newestIdFirst = a.type == TrashItemType::transaction || a.type == TrashItemType::purchase ||
                               a.type == TrashItemType::sale;
    return newestIdFirst ? a.id > b.id : a.id < b.id;
}

// The whole trash in list order, read from `db` (the application's book or a worker's snapshot).
QList<TrashItem> readTrash(AppDatabase &db)
{
    QList<TrashItem> items;
    for (const KindReads &kind : kKinds)
        items.append(kind.all(db));
    std::sort(items.begin(), items.end(), trashListedBefore);
    return items;
}

// The chip label of each kind, in chip order after "All".
const std::pair<const char *, TrashItemType> kChipKinds[] = {
    {"Income-Expense", TrashItemType::transaction},
    {"Categories", TrashItemType::category},
    {"Persons", TrashItemType::person},
    {"Ledger", TrashItemType::ledgerTransaction},
    {"Parties", TrashItemType::party},
    {"Products", TrashItemType::product},
    {"Purchases", TrashItemType::purchase},
    {"Sales", TrashItemType::sale},
};

} // namespace

QString trashItemTypeText(TrashItemType type)
{
    static const char *const names[] = {"transaction", "person",  "ledgerTransaction", "category",
                                        "party",       "product", "purchase",          "sale"};
    return QStringLiteral("TrashItemType.") + QLatin1String(names[int(type)]);
}

const QStringList &TrashController::filterLabels()
{
    static const QStringList labels = [] {
        QStringList list{allFilter};
        for (const auto &[label, type] : kChipKinds)
            list << QLatin1String(label);
        return list;
    }();
    return labels;
}

TrashController::TrashController() : m_database(AppDatabase::instance()) {}

void TrashController::onInit()
{
    connect(&m_database.changes(), &BookChanges::changed, this, &TrashController::followChanges);
    QCoro::Task<> reading = readTrashApart();
}

QCoro::Task<> TrashController::readTrashApart()
{
    QPointer<TrashController> self(this);
    qInfo().noquote() << "loadTrashItems started";
    setReading(true);
    std::optional<QList<TrashItem>> read;
    try {
        // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
        QCoro::Task<QList<TrashItem>> reading = readApart(m_database, readTrash);
        read = co_await reading;
    } catch (const std::exception &) {
        // The load below reads again and tells what failed.
    }
    if (!self)
        co_return;
    if (read) {
        m_trashItems = std::move(*read);
        emit trashItemsChanged();
        qInfo().noquote() << "loadTrashItems completed. Total items: " << m_trashItems.size();
    }
    setReading(false);
    if (!read)
        loadTrashItems();
}

void TrashController::setReading(bool reading)
{
    if (m_isReading == reading)
        return;
    m_isReading = reading;
    emit isReadingChanged(reading);
}

void TrashController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged(loading);
}

QList<TrashItem> TrashController::filteredTrashItems() const
{
    if (m_selectedFilter == allFilter)
        return m_trashItems;
    for (const auto &[label, type] : kChipKinds) {
        if (m_selectedFilter == QLatin1String(label)) {
            QList<TrashItem> items;
            std::copy_if(m_trashItems.cbegin(), m_trashItems.cend(), std::back_inserter(items),
                         [type = type](const TrashItem &item) { return item.type == type; });
            return items;
        }
    }
    return {};
}

void TrashController::setFilter(const QString &label)
{
    if (m_selectedFilter == label)
        return;
    m_selectedFilter = label;
    emit selectedFilterChanged(label);
}

void TrashController::loadTrashItems()
{
    qInfo().noquote() << "loadTrashItems started";
    setLoading(true);
    try {
        m_trashItems = readTrash(m_database);
        emit trashItemsChanged();
        qInfo().noquote() << "loadTrashItems completed. Total items: " << m_trashItems.size();
    } catch (const std::exception &e) {
        qWarning().noquote() << "loadTrashItems ERROR: " << e.what();
        AppSnackBar::failure(QStringLiteral("Failed to load trash items: "), e);
    }
    setLoading(false);
}

void TrashController::followChanges(BookParts parts, const ChangedRows &rows)
{
    // A read under way answers the book as it is after this change (it reads again when a commit
    // was announced meanwhile): there is nothing to patch yet.
    if (m_isReading)
        return;
    QList<TrashItem> items = m_trashItems;
    bool named = false;
    try {
        for (const KindReads &kind : kKinds) {
            const QString table = QLatin1String(kind.table);
            if (!(parts & bookPartOfTable(table)))
                continue;
            const QSet<qint64> ids = rows.rowsOf(table);
            const bool known = rows.known(table);
            if (known && ids.isEmpty())
                continue;
            // A write of too many rows to name reads its kind again whole.
            const QList<TrashItem> fresh = known ? kind.among(m_database, ids) : kind.all(m_database);
            items.removeIf([&](const TrashItem &item) {
                return item.type == kind.type && (!known || ids.contains(item.id));
            });
            for (const TrashItem &item : fresh)
                items.insert(std::lower_bound(items.cbegin(), items.cend(), item, trashListedBefore) -
                                 items.cbegin(),
                             item);
            named = true;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "Trash patch ERROR: " << e.what();
        loadTrashItems();
        return;
    }
    if (!named)
        return;
    m_trashItems = std::move(items);
    emit trashItemsChanged();
}

namespace {

// Takes `item` out of the trash as its own kind is restored; answers 0 when it was not in the trash.
int restoreKind(AppDatabase &database, const TrashItem &item)
{
    switch (item.type) {
    case TrashItemType::transaction:
        return database.restoreTransaction(item.id);
    case TrashItemType::category:
        return database.restoreCategory(item.id);
    case TrashItemType::person:
        return database.restorePerson(item.id);
    case TrashItemType::ledgerTransaction:
        return database.restoreLedgerTransaction(item.id);
    case TrashItemType::party:
        return database.restoreParty(item.id);
    case TrashItemType::product:
        return database.restoreProduct(item.id);
    case TrashItemType::purchase:
        return database.restorePurchase(item.id);
    case TrashItemType::sale:
        return database.restoreSale(item.id);
    }
    return 0;
}

// Whether the row behind `item` is still in the trash: a list a moment old may name a row that was
// restored or removed for good since.
bool inTrash(AppDatabase &database, const TrashItem &item)
{
    for (const KindReads &kind : kKinds)
        if (kind.type == item.type)
            return !kind.among(database, {item.id}).isEmpty();
    return false;
}

// Removes a row in the trash for good; answers 0 when it was not in the trash. The removals of
// the query layer take any row, active ones too: one that came back meanwhile must stay.
int removeKind(AppDatabase &database, const TrashItem &item)
{
    if (!inTrash(database, item))
        return 0;
    switch (item.type) {
    case TrashItemType::transaction:
        return database.permanentlyDeleteTransaction(item.id);
    case TrashItemType::person:
        return database.permanentlyDeletePerson(item.id);
    case TrashItemType::ledgerTransaction:
        return database.permanentlyDeleteLedgerTransaction(item.id);
    case TrashItemType::category:
        return database.permanentlyDeleteCategory(item.id);
    case TrashItemType::party:
        return database.permanentlyDeleteParty(item.id);
    case TrashItemType::product:
        return database.permanentlyDeleteProduct(item.id);
    case TrashItemType::purchase:
        return TrashRows::permanentlyDeletePurchase(database, item.id);
    case TrashItemType::sale:
        return TrashRows::permanentlyDeleteSale(database, item.id);
    }
    return 0;
}

} // namespace

void TrashController::restoreItem(const TrashItem &item)
{
    qInfo().noquote() << "restoreItem started for ID: " << item.id
                      << ", Type: " << trashItemTypeText(item.type);
    int restored = 0;
    try {
        restored = m_database.transaction([&] { return restoreKind(m_database, item); });
    } catch (const std::exception &e) {
        qWarning().noquote() << "restoreItem ERROR: " << e.what();
        AppSnackBar::failure(QStringLiteral("Failed to restore: "), e);
        return;
    }
    if (restored == 0) {
        dropStale(item);
        return;
    }
    // The books and this list follow through the hub: the commit names what the restore wrote (the
    // row itself, an entry's wallet, a document's mirrors and stock), and each patches what it shows.
    AppSnackBar::success(QStringLiteral("Item restored successfully"));
    qInfo().noquote() << "restoreItem completed for ID: " << item.id;
}

void TrashController::permanentlyDelete(const TrashItem &item)
{
    qInfo().noquote() << "permanentlyDelete started for ID: " << item.id
                      << ", Type: " << trashItemTypeText(item.type);
    try {
        // Nothing to ask about a row that is gone from the trash.
        if (!inTrash(m_database, item)) {
            dropStale(item);
            return;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "permanentlyDelete ERROR: " << e.what();
        AppSnackBar::failure(QStringLiteral("Failed to delete: "), e);
        return;
    }
    const auto answer = DialogHelper::showConfirmDialog(
        this, {QStringLiteral("Delete Forever?"),
               QStringLiteral(
                   "Are you sure you want to delete this item permanently? This action cannot be undone."),
               QStringLiteral("Delete Forever"), QStringLiteral("Cancel"), kRed, QStringLiteral("delete"),
               kRed, true});
    if (answer != true)
        return;
    int removed = 0;
    try {
        // Asked again inside the transaction: the row may have come back while the question was open.
        removed = m_database.transaction([&] { return removeKind(m_database, item); });
    } catch (const std::exception &e) {
        qWarning().noquote() << "permanentlyDelete ERROR: " << e.what();
        AppSnackBar::failure(QStringLiteral("Failed to delete: "), e);
        return;
    }
    if (removed == 0) {
        dropStale(item);
        return;
    }
    // The commit named the row removed: the list lost it through the hub.
    AppSnackBar::success(QStringLiteral("Item permanently deleted"));
    qInfo().noquote() << "permanentlyDelete completed for ID: " << item.id;
}

void TrashController::dropStale(const TrashItem &item)
{
    qInfo().noquote() << "Not in the trash any more: ID " << item.id
                      << ", Type: " << trashItemTypeText(item.type);
    AppSnackBar::error(QStringLiteral("This item is no longer in the trash"));
    // Nothing was written, so nothing announces it: the list may still show the row.
    if (m_trashItems.removeIf([&](const TrashItem &t) { return t.type == item.type && t.id == item.id; }) > 0)
        emit trashItemsChanged();
}

QCoro::Task<> TrashController::emptyTrash()
{
    const qsizetype total = m_trashItems.size();
    qInfo().noquote() << "emptyTrash started. Total items: " << total;
    if (m_trashItems.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Trash is already empty"));
        co_return;
    }
    const auto answer = DialogHelper::showConfirmDialog(
        this,
        {QStringLiteral("Empty Trash?"),
         QStringLiteral("This will permanently delete all %1 items from trash. This action cannot be undone.")
             .arg(total),
         QStringLiteral("Empty Trash"), QStringLiteral("Cancel"), kRed, QStringLiteral("delete"), kRed,
         true});
    if (answer != true)
        co_return;
    setLoading(true);
    QPointer<TrashController> self(this);
    AppDatabase &database = m_database;
    AppDatabase::EmptyTrashResult result;
    try {
        // A large trash takes longer than the window may stand still: the removals run in slices on
        // a worker with the event loop turning, all in one transaction, and the COMMIT waits for the
        // disk on a worker. The trash screen holds the window's input meanwhile, so no other write
        // joins the transaction.
        QCoro::Task<> writable = database.untilWritable();
        co_await writable;
        AppDatabase::TransactionScope transaction(database);
        AppDatabase::TrashEmptying emptying(database);
        QCoro::Task<> slices = transaction.runSlicesApart([&emptying] { return emptying.step(); });
        co_await slices;
        // The emptying announces its reset: every book registered reloads after the commit.
        QCoro::Task<> committing = transaction.commitApart();
        co_await committing;
        result = emptying.result();
    } catch (const std::exception &e) {
        qWarning().noquote() << "emptyTrash ERROR: " << e.what();
        AppSnackBar::failure(QStringLiteral("Failed to empty trash: "), e);
        if (self)
            self->setLoading(false);
        co_return;
    }
    if (!self)
        co_return;
    if (result.removed == 0 && result.keptProducts == 0) {
        // The list named rows that had left the trash already.
        AppSnackBar::error(QStringLiteral("Trash is already empty"));
        loadTrashItems();
        setLoading(false);
        co_return;
    }
    // Told after the commit: before it, the rows could still come back.
    QString notice = QStringLiteral("%1 items permanently deleted").arg(result.removed);
    if (result.keptProducts > 0)
        notice += QStringLiteral(". %1 products were kept: sales, purchases or returns that are not deleted "
                                 "still use them")
                      .arg(result.keptProducts);
    AppSnackBar::success(notice);
    loadTrashItems();
    qInfo().noquote() << "emptyTrash completed";
    setLoading(false);
}

QCoro::Task<> TrashController::restoreAll()
{
    const qsizetype total = m_trashItems.size();
    qInfo().noquote() << "restoreAll started. Total items before restore: " << total;
    if (m_trashItems.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Trash is already empty"));
        co_return;
    }
    const auto answer = DialogHelper::showConfirmDialog(
        this, QStringLiteral("Restore All Items?"),
        QStringLiteral("Are you sure you want to restore all %1 items from trash?").arg(total),
        QStringLiteral("Restore All"), QStringLiteral("Cancel"), kBlue, QStringLiteral("restore"), kBlue);
    if (answer != true)
        co_return;
    setLoading(true);
    QPointer<TrashController> self(this);
    AppDatabase &database = m_database;
    const QList<TrashItem> items = m_trashItems;
    QList<qint64> purchases;
    QList<qint64> sales;
    QList<TrashItem> others;
    for (const TrashItem &item : items) {
        if (item.type == TrashItemType::purchase)
            purchases << item.id;
        else if (item.type == TrashItemType::sale)
            sales << item.id;
        else
            others << item;
    }
    qInfo().noquote() << "Collected: Purchases=" << purchases.size() << ", Sales=" << sales.size()
                      << ", Others=" << others.size();
    int restored = 0;
    try {
        // Thousands of restores take longer than the window may stand still: they run in slices on
        // a worker with the event loop turning, all in one transaction, and the COMMIT waits for the
        // disk on a worker, as the emptying does. Whole books change at once: one reset, after the
        // commit, reloads every registered book.
        QCoro::Task<> writable = database.untilWritable();
        co_await writable;
        AppDatabase::TransactionScope transaction(database);
        // Purchases, then sales, then the rest.
        qsizetype next = 0;
        const auto restoreNext = [&] {
            if (next < purchases.size()) {
                const qint64 id = purchases[next];
                restored += database.restorePurchase(id);
                qInfo().noquote() << "Restored purchase ID: " << id;
            } else if (next < purchases.size() + sales.size()) {
                const qint64 id = sales[next - purchases.size()];
                restored += database.restoreSale(id);
                qInfo().noquote() << "Restored sale ID: " << id;
            } else if (next < items.size()) {
                const TrashItem &item = others[next - purchases.size() - sales.size()];
                restored += restoreKind(database, item);
                qInfo().noquote() << "Restored other item ID: " << item.id
                                  << ", Type: " << trashItemTypeText(item.type);
            }
            return ++next < items.size();
        };
        QCoro::Task<> slices = transaction.runSlicesApart(restoreNext);
        co_await slices;
        // Nothing restored, nothing rewritten: the books have nothing to read again.
        if (restored > 0)
            database.announceReset(ResetReason::RestoreAllFromTrash);
        QCoro::Task<> committing = transaction.commitApart();
        co_await committing;
    } catch (const std::exception &e) {
        qWarning().noquote() << "restoreAll ERROR: " << e.what();
        AppSnackBar::failure(QStringLiteral("Failed to restore all items: "), e);
        if (self)
            self->setLoading(false);
        co_return;
    }
    if (!self)
        co_return;
    loadTrashItems();
    if (restored == 0) {
        // The list named rows that had left the trash already.
        AppSnackBar::error(QStringLiteral("Trash is already empty"));
        setLoading(false);
        co_return;
    }
    AppSnackBar::success(QStringLiteral("All items restored successfully"));
    qInfo().noquote() << "restoreAll completed successfully";
    setLoading(false);
}
