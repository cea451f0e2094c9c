#include "book/ui/book_list_model.h"

#include "book/transaction_controller.h"
#include "core/format.h"
#include "core/worker_thread.h"

#include <QLocale>

BookListModel::BookListModel(const TransactionController *names, QObject *parent)
    : QAbstractListModel(parent), m_names(names)
{
}

void BookListModel::setListing(BookListing listing)
{
    beginResetModel();
    BookListing old = std::exchange(m_listing, std::move(listing));
    endResetModel();
    // A listing that kept a replaced list may hold its last copy: a large book's is freed apart.
    dropList(old.releaseKept());
}

void BookListModel::keepEntries()
{
    m_listing.keepEntries();
}

void BookListModel::follow(const QList<EntryStep> &steps)
{
    // Entry k owns rows 2k (the header or gap before it) and 2k+1 (its card). The row before the
    // entry after one that came or went may turn from a gap into a header or back (row 0 is a header
    // of its own size): it changes as a whole.
    const auto kindMayChange = [this](int row) {
        if (row < rowCount())
            emit dataChanged(index(row), index(row));
    };
    const BookListing::Observer observer{
        .aboutToRemove = [this](qsizetype at) { beginRemoveRows({}, int(2 * at), int(2 * at + 1)); },
        .removed =
            [this, kindMayChange](qsizetype at) {
                endRemoveRows();
                kindMayChange(int(2 * at));
            },
        .aboutToInsert = [this](qsizetype at) { beginInsertRows({}, int(2 * at), int(2 * at + 1)); },
        .inserted =
            [this, kindMayChange](qsizetype at) {
                endInsertRows();
                kindMayChange(int(2 * at + 2));
            },
        .replaced =
            [this](qsizetype at) { emit dataChanged(index(int(2 * at + 1)), index(int(2 * at + 1))); },
    };
    m_listing.follow(steps, observer);
    // A header shows its day's totals, which any of the entries of its day may have changed; what a
    // row is (and so its height) changed only where told above.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole, Qt::AccessibleTextRole});
}

int BookListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_listing.size()) * 2;
}

BookListModel::RowKind BookListModel::kindAt(int row) const
{
    if (row == 0)
        return RowKind::Header;
    if (row % 2 == 1)
        return RowKind::Card;
    const int k = row / 2;
    return m_listing.day(k - 1) == m_listing.day(k) ? RowKind::Gap : RowKind::Header;
}

int BookListModel::entryIndexAt(int row) const
{
    return row % 2 == 1 ? (row - 1) / 2 : row / 2;
}

int BookListModel::cardRowOf(qint64 id) const
{
    for (int i = 0; i < m_listing.size(); ++i)
        if (m_listing.entry(i).id == id)
            return 2 * i + 1;
    return -1;
}

QString BookListModel::headerText(const QDate &day)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("d MMMM, yyyy"));
}

Qt::ItemFlags BookListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount() || kindAt(index.row()) != RowKind::Card)
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
}

QVariant BookListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const RowKind kind = kindAt(row);
    switch (role) {
    case KindRole:
        return int(kind);
    case EntryIdRole:
        return kind == RowKind::Card ? QVariant(entryAt(row).id) : QVariant();
    case Qt::DisplayRole:
        if (kind == RowKind::Header)
            return headerText(dayAt(row));
        if (kind == RowKind::Card) {
            const Transaction &t = entryAt(row);
            if (t.title && !t.title->isEmpty())
                return *t.title;
            return t.isIncome ? QStringLiteral("Income") : QStringLiteral("Expense");
        }
        return {};
    case Qt::AccessibleTextRole:
        return spokenText(row);
    default:
        return {};
    }
}

// What a screen reader says for a row: a card as "Rice, income, 1,250 Tk, 14 December 2025, 10:30
// AM, Food, Cash"; a day's header with its totals.
QString BookListModel::spokenText(int row) const
{
    switch (kindAt(row)) {
    case RowKind::Header: {
        const BookListing::DayTotals totals = totalsAt(row);
        return spokenRow({spokenDay(dayAt(row)), QStringLiteral("income ") + spokenAmount(totals.income),
                          QStringLiteral("expense ") + spokenAmount(totals.expense)});
    }
    case RowKind::Card: {
        const Transaction &t = entryAt(row);
        const QDateTime when = t.date.toDateTime();
        return spokenRow({t.title.value_or(QString()),
                          t.isIncome ? QStringLiteral("income") : QStringLiteral("expense"),
                          spokenAmount(t.amount), spokenDay(when.date()),
                          displayLocale().toString(when.time(), QStringLiteral("h:mm AP")),
                          m_names ? m_names->getCategoryName(t.categoryId).value_or(QString()) : QString(),
                          m_names ? m_names->getWalletName(t.walletId).value_or(QString()) : QString()});
    }
    case RowKind::Gap:
        break;
    }
    return {};
}
