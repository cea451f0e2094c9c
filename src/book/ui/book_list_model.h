#pragma once

#include "book/book_listing.h"

#include <QAbstractListModel>
#include <QPointer>

class TransactionController;

// The book's entry list with its day headers: for n entries, 2n rows. Row 0 is the header of the
// first entry's day, row 2k-1 the card of entry k-1, and row 2k, between entries k-1 and k, a gap
// when both fall on the same local day, else the header of entry k's day.
class BookListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind
    {
        Header,
        Card,
        Gap
    };
    enum Role
    {
        KindRole = Qt::UserRole + 1,
        EntryIdRole,
    };

    // `names` gives the category and wallet names a card shows; may be null.
    explicit BookListModel(const TransactionController *names = nullptr, QObject *parent = nullptr);

    void setListing(BookListing listing);
    // The listing shown goes on reading the controller's list as it is now (BookListing::keepEntries).
    void keepEntries();
    // Follows a patch of the controller's entries row by row: the cards of the entries taken out or
    // put in go or come with the row before them, so that a view keeps its place and what it holds.
    void follow(const QList<EntryStep> &steps);
    const BookListing &listing() const { return m_listing; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only a card acts: the keys pass over a day's heading and the gap after it.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    RowKind kindAt(int row) const;
    // The entry a card shows, or the entry whose day a header introduces.
    int entryIndexAt(int row) const;
    const Transaction &entryAt(int row) const { return m_listing.entry(entryIndexAt(row)); }
    QDate dayAt(int row) const { return m_listing.day(entryIndexAt(row)); }
    BookListing::DayTotals totalsAt(int row) const { return m_listing.dayTotals(dayAt(row)); }
    // The card row of the entry with this id, or -1.
    int cardRowOf(qint64 id) const;

    static QString headerText(const QDate &day);

private:
    QString spokenText(int row) const;

    QPointer<const TransactionController> m_names;
    BookListing m_listing;
};
