#pragma once

#include "core/controller.h"
#include "db/book_changes.h"
#include "db/timestamp.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class AppDatabase;

// The kind of a record in the trash, in the order the trash reads them.
enum class TrashItemType
{
    transaction,
    person,
    ledgerTransaction,
    category,
    party,
    product,
    purchase,
    sale,
};

// "TrashItemType.sale" (console lines only).
QString trashItemTypeText(TrashItemType type);

struct TrashItem
{
    qint64 id = 0;
    TrashItemType type = TrashItemType::transaction;
    QString title;
    std::optional<QString> subtitle;
    // Shown in local time; converted when painted, as a long trash would spend its loading on it.
    Timestamp date;
    std::optional<double> amount;
    // Ledger entries only: the entry's person.
    std::optional<qint64> personId;

    bool operator==(const TrashItem &) const = default;
};

// The trash of the books: the deleted rows of eight tables as one list, newest first, filtered by
// kind, restored or removed for good one by one or all at once. Registered by the trash screen for
// as long as it is shown. It follows the hub like a book: a write that names rows of its tables
// (its own restores and removals among them) patches those rows into the list; the bulk operations,
// which the hub announces as resets, read the trash again.
class TrashController : public Controller
{
    Q_OBJECT

public:
    static inline const QString allFilter = QStringLiteral("All");
    // The chips, in order; each but "All" names one kind.
    static const QStringList &filterLabels();

    TrashController();

    void onInit() override;

    const QList<TrashItem> &trashItems() const { return m_trashItems; }
    QString selectedFilter() const { return m_selectedFilter; }
    bool isLoading() const { return m_isLoading; }
    // Whether the trash is being read as it opens (on a worker: a large book's trash takes longer to
    // read than the window may stand still). Unlike the bulk operations' loading, a read holds no
    // transaction, so nothing need keep the user out meanwhile.
    bool isReading() const { return m_isReading; }
    // The items of the selected chip's kind, in list order (the whole trash for "All").
    QList<TrashItem> filteredTrashItems() const;

    void loadTrashItems();
    void setFilter(const QString &label);
    void restoreItem(const TrashItem &item);
    void permanentlyDelete(const TrashItem &item);
    // Ends when the trash is empty (or the emptying failed); the event loop turns meanwhile, with the
    // controller loading.
    QCoro::Task<> emptyTrash();
    // Ends when every item is back (or the restore failed); the event loop turns meanwhile, with the
    // controller loading.
    QCoro::Task<> restoreAll();

signals:
    void trashItemsChanged();
    void selectedFilterChanged(const QString &filter);
    void isLoadingChanged(bool loading);
    void isReadingChanged(bool reading);

private:
    void setLoading(bool loading);
    void setReading(bool reading);
    // Tells that `item` is not in the trash any more and takes it off the list.
    void dropStale(const TrashItem &item);
    QCoro::Task<> readTrashApart();
    void followChanges(BookParts parts, const ChangedRows &rows);

    AppDatabase &m_database;
    QList<TrashItem> m_trashItems;
    QString m_selectedFilter = allFilter;
    bool m_isLoading = false;
    bool m_isReading = false;
};
