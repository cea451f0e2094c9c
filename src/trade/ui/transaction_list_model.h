#pragma once

#include "core/book_icons.h"
#include "core/newest_first_list.h"
#include "db/timestamp.h"
#include "trade/ui/transaction_list_tile.h"
#include "widgets/row_following_model.h"

#include <QList>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

struct Sale;
struct Purchase;

// The tiles of a sales or purchases list, narrowed by the invoice number search: the documents
// whose number, lower-cased, contains the query, lower-cased, in the controller's order. The query
// is used as typed (a trailing space counts). A new list changes only the rows that differ; a new
// query shows its matches afresh.
class TransactionListModel : public RowFollowingModel
{
    Q_OBJECT

public:
    explicit TransactionListModel(QObject *parent = nullptr);

    // What a row keeps of its document; the date is turned into local time only for the tiles
    // that are drawn.
    struct Row
    {
        qint64 id = 0;
        QString title;
        Timestamp date;
        double amount = 0;
        double paidAmount = 0;
        double dueAmount = 0;

        friend bool operator==(const Row &, const Row &) = default;
    };

    void setRows(QList<Row> rows);
    // setRows(rows(documents)), but a row the shown list already holds as the document shows it
    // is not made again: after a posting the list of a large shop is followed without copying it.
    void setDocuments(const QList<Sale> &sales);
    void setDocuments(const QList<Purchase> &purchases);
    // Follows the steps a patch of the documents made (PurchaseSalesController::salesPatched), row
    // by row, to the documents as they now stand; without them, what setDocuments does.
    void followSteps(const QList<RowStep> &steps, const QList<Sale> &sales);
    void followSteps(const QList<RowStep> &steps, const QList<Purchase> &purchases);
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }
    int totalCount() const { return int(m_rows.size() + (m_pendingEnd - m_pendingNext)); }
    // The first fill of a long list without a query shows its first rows at once and makes the
    // rest a piece per turn of the event loop; true until the last piece is in.
    bool isFilling() const { return m_pendingNext < m_pendingEnd; }
    static constexpr int kFillPiece = 4000;
    TransactionTileData tileAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static QList<Row> rows(const QList<Sale> &sales);
    static QList<Row> rows(const QList<Purchase> &purchases);

private:
    // The rows the query keeps, in list order; the query is not empty.
    QList<Row> matches() const;
    // The whole list without a query, else the matches.
    const QList<Row> &shown() const;
    template <class Document> void follow(const QList<Document> &documents);
    template <class Document> void followSteps(const QList<RowStep> &steps, const QList<Document> &documents);
    // Appends the next piece of the first fill and asks for a turn of the event loop for the one
    // after it.
    void fillPiece();
    // Appends what the first fill has not yet: whatever reads or changes the whole list needs it.
    void finishFilling();
    void appendPending(qsizetype count);

    QList<Row> m_rows;
    // The first fill's rows still to make: row i of its documents, for i in [next, end).
    std::function<Row(qsizetype)> m_pendingRow;
    qsizetype m_pendingNext = 0;
    qsizetype m_pendingEnd = 0;
    // The matches of a query; empty without one.
    QList<Row> m_shown;
    QString m_query;
};

// Paints each row as a TransactionListTile in the list's colour, 16 from the sides.
class TransactionTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TransactionTileDelegate(const QColor &color, BookIcon icon, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor m_color;
    BookIcon m_icon;
};

// A list of trade cards that reports a click as tapped() and a right click or a press held for
// half a second as menuRequested(), with the global point where the menu opens: the pointer's, or
// the row's middle for the keyboard's menu key.
class TradeListView : public QListView
{
    Q_OBJECT

public:
    // Between a row's edge and its tile: the list's side margins and the gap below each tile.
    static constexpr QMargins kCardMargins{16, 0, 16, 8};

    explicit TradeListView(QWidget *parent = nullptr);

signals:
    void tapped(int row);
    void menuRequested(int row, const QPoint &globalPos);

protected:
    bool viewportEvent(QEvent *event) override;

private:
    QTimer *m_hold;
    QPoint m_pressPos;
    bool m_held = false;
};
