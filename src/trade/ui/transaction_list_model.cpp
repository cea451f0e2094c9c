#include "trade/ui/transaction_list_model.h"

#include "core/format.h"
#include "core/list_room.h"
#include "db/records.h"
#include "trade/trade_display.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

const Timestamp &dateOf(const Sale &sale)
{
    return sale.saleDate;
}

const Timestamp &dateOf(const Purchase &purchase)
{
    return purchase.purchaseDate;
}

template <class Document> TransactionListModel::Row rowOf(const Document &d)
{
    return {d.id, d.invoiceNumber, dateOf(d), d.totalAmount, d.paidAmount, d.dueAmount};
}

// Whether the row shows the document as it is. A number the row shares with the document is equal
// without reading its text: most rows are compared with the very document they were made from.
template <class Document> bool shows(const TransactionListModel::Row &row, const Document &d)
{
    const bool sameTitle =
        row.title.size() == d.invoiceNumber.size() &&
        (row.title.constData() == d.invoiceNumber.constData() || row.title == d.invoiceNumber);
    return row.id == d.id && row.date == dateOf(d) && row.amount == d.totalAmount &&
           row.paidAmount == d.paidAmount && row.dueAmount == d.dueAmount && sameTitle;
}

// Whether `title`, lower-cased, holds `needle`, which is lower-cased already. Invoice numbers are
// mostly ASCII, whose lower case is one letter for one: such a title is compared in place, letter
// by letter, instead of being lower-cased into a new text first (a search of a large shop went
// over a hundred thousand titles on every keystroke).
bool holdsLowered(QStringView title, QStringView needle)
{
    const auto ascii = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (!ascii(title))
        return title.toString().toLower().contains(needle);
    const qsizetype length = needle.size();
    const char16_t *letters = needle.utf16();
    const char16_t *text = title.utf16();
    for (qsizetype start = 0; start + length <= title.size(); ++start) {
        qsizetype i = 0;
        for (; i < length; ++i) {
            char16_t c = text[start + i];
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
            if (c != letters[i])
                break;
        }
        if (i == length)
            return true;
    }
    return false;
}

template <class Document> QList<TransactionListModel::Row> rowsOf(const QList<Document> &documents)
{
    QList<TransactionListModel::Row> rows;
    rows.reserve(documents.size());
    for (const Document &d : documents)
        rows.push_back(rowOf(d));
    return rows;
}

} // namespace

TransactionListModel::TransactionListModel(QObject *parent) : RowFollowingModel(parent) {}

QList<TransactionListModel::Row> TransactionListModel::rows(const QList<Sale> &sales)
{
    return rowsOf(sales);
}

QList<TransactionListModel::Row> TransactionListModel::rows(const QList<Purchase> &purchases)
{
    return rowsOf(purchases);
}

void TransactionListModel::setDocuments(const QList<Sale> &sales)
{
    follow(sales);
}

void TransactionListModel::setDocuments(const QList<Purchase> &purchases)
{
    follow(purchases);
}

void TransactionListModel::followSteps(const QList<RowStep> &steps, const QList<Sale> &sales)
{
    followSteps<Sale>(steps, sales);
}

void TransactionListModel::followSteps(const QList<RowStep> &steps, const QList<Purchase> &purchases)
{
    followSteps<Purchase>(steps, purchases);
}

// Each step names a place in the list as it stood when the step was taken, so a row put in is
// made from the documents only once every step is taken: a later step may still move it.
template <class Document>
void TransactionListModel::followSteps(const QList<RowStep> &steps, const QList<Document> &documents)
{
    // The matches of a query and a list still filling are followed by comparing them whole.
    if (!m_query.isEmpty() || isFilling() || m_rows.empty()) {
        follow(documents);
        return;
    }
    const std::vector<qsizetype> fresh = followRowSteps(
        steps,
        [this](qsizetype at) {
            beginRemoveRows({}, int(at), int(at));
            ListRoom::removeAt(m_rows, at);
            endRemoveRows();
        },
        [this](qsizetype at) {
            beginInsertRows({}, int(at), int(at));
            ListRoom::insertAt(m_rows, at, Row{});
            endInsertRows();
        });
    if (m_rows.size() != documents.size()) {
        follow(documents);
        return;
    }
    for (const qsizetype at : fresh) {
        if (shows(m_rows[at], documents[at]))
            continue;
        m_rows[at] = rowOf(documents[at]);
        emit dataChanged(index(int(at)), index(int(at)));
    }
}

// The steps of setRows without a query (the rows both lists share at their start and end kept, the
// rows between them removed and inserted, a kept row that differs reported changed), walking the
// documents instead of a copy of them.
template <class Document> void TransactionListModel::follow(const QList<Document> &documents)
{
    finishFilling();
    // A long list's first fill: its rows are made a piece at a time from the documents as they are
    // now (a shared copy of the list, so a posting meanwhile cannot move them).
    if (m_query.isEmpty() && m_rows.empty() && documents.size() > kFillPiece) {
        m_pendingRow = [documents](qsizetype i) { return rowOf(documents[i]); };
        m_pendingNext = 0;
        m_pendingEnd = documents.size();
        fillPiece();
        return;
    }
    if (!m_query.isEmpty() || m_rows.empty()) {
        setRows(rowsOf(documents));
        return;
    }
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = documents.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_rows[head].id == documents[head].id)
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           m_rows[oldCount - 1 - tail].id == documents[newCount - 1 - tail].id)
        ++tail;
    const qsizetype oldSpan = oldCount - head - tail;
    const qsizetype newSpan = newCount - head - tail;
    if (oldSpan > 0) {
        beginRemoveRows({}, int(head), int(head + oldSpan - 1));
        m_rows.erase(m_rows.begin() + head, m_rows.begin() + head + oldSpan);
        endRemoveRows();
    }
    if (newSpan > 0) {
        QList<Row> fresh;
        fresh.reserve(newSpan);
        for (qsizetype i = head; i < head + newSpan; ++i)
            fresh.push_back(rowOf(documents[i]));
        beginInsertRows({}, int(head), int(head + newSpan - 1));
        m_rows.insert(head, newSpan, Row{});
        std::move(fresh.begin(), fresh.end(), m_rows.begin() + head);
        endInsertRows();
    }
    const auto takeOver = [&](qsizetype first, qsizetype last) {
        qsizetype i = first;
        while (i < last) {
            if (shows(m_rows[i], documents[i])) {
                ++i;
                continue;
            }
            const qsizetype runStart = i;
            for (; i < last && !shows(m_rows[i], documents[i]); ++i)
                m_rows[i] = rowOf(documents[i]);
            emit dataChanged(index(int(runStart)), index(int(i - 1)));
        }
    };
    takeOver(0, head);
    takeOver(head + newSpan, newCount);
}

void TransactionListModel::setRows(QList<Row> rows)
{
    finishFilling();
    const auto idOf = [](const Row &r) { return r.id; };
    if (!m_query.isEmpty()) {
        m_rows = std::move(rows);
        followRows(m_shown, matches(), idOf);
        return;
    }
    // Without a query the list itself is shown. Its first fill takes the rows as they come: a
    // hundred thousand rows copied or moved one by one stood the window still on opening.
    if (m_rows.empty()) {
        if (rows.empty())
            return;
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
        return;
    }
    followRows(m_rows, rows, idOf);
}

void TransactionListModel::appendPending(qsizetype count)
{
    QList<Row> fresh;
    fresh.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        fresh.push_back(m_pendingRow(m_pendingNext + i));
    m_pendingNext += count;
    if (m_pendingNext >= m_pendingEnd)
        m_pendingRow = nullptr; // lets the documents go
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + count) - 1);
    m_rows.append(std::move(fresh));
    endInsertRows();
}

void TransactionListModel::fillPiece()
{
    if (!isFilling())
        return;
    appendPending(std::min(m_pendingEnd - m_pendingNext, qsizetype(kFillPiece)));
    if (isFilling())
        QTimer::singleShot(0, this, &TransactionListModel::fillPiece);
}

void TransactionListModel::finishFilling()
{
    if (isFilling())
        appendPending(m_pendingEnd - m_pendingNext);
}

void TransactionListModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    finishFilling();
    beginResetModel();
    m_query = query;
    m_shown = query.isEmpty() ? QList<Row>() : matches();
    endResetModel();
}

const QList<TransactionListModel::Row> &TransactionListModel::shown() const
{
    return m_query.isEmpty() ? m_rows : m_shown;
}

QList<TransactionListModel::Row> TransactionListModel::matches() const
{
    const QString needle = m_query.toLower();
    // The rows found first, then copied into a list of their exact size: a list grown row by row
    // copied itself again and again.
    std::vector<qsizetype> found;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (holdsLowered(m_rows[i].title, needle))
            found.push_back(i);
    QList<Row> shown;
    shown.reserve(qsizetype(found.size()));
    for (const qsizetype i : found)
        shown.push_back(m_rows[i]);
    return shown;
}

TransactionTileData TransactionListModel::tileAt(int row) const
{
    const Row &r = shown().at(row);
    return {r.id, r.title, r.date.toDateTime(), r.amount, r.paidAmount, r.dueAmount};
}

int TransactionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown().size());
}

QVariant TransactionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown().size()))
        return {};
    if (role == Qt::DisplayRole)
        return shown().at(index.row()).title;
    if (role == Qt::AccessibleTextRole) {
        const TransactionTileData tile = tileAt(index.row());
        return spokenRow(
            {tile.title, TradeDisplay::tileDate(tile.date), spokenAmount(tile.amount),
             QStringLiteral("paid ") + spokenAmount(tile.paidAmount),
             tile.dueAmount > 0 ? QStringLiteral("due ") + spokenAmount(tile.dueAmount) : QString()});
    }
    return {};
}

TransactionTileDelegate::TransactionTileDelegate(const QColor &color, BookIcon icon, QObject *parent)
    : QStyledItemDelegate(parent), m_color(color), m_icon(icon)
{
}

void TransactionTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TransactionListModel *>(index.model());
    if (!model)
        return;
    TransactionListTile::paint(*painter, option.rect.adjusted(16, 0, -16, 0), model->tileAt(index.row()),
                               m_color, m_icon, option.widget,
                               option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus));
}

QSize TransactionTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), TransactionListTile::kHeight};
}

TradeListView::TradeListView(QWidget *parent) : QListView(parent), m_hold(new QTimer(this))
{
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setProperty("look", QStringLiteral("cards"));
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);
    connect(m_hold, &QTimer::timeout, this, [this] {
        const QModelIndex index = indexAt(m_pressPos);
        if (!index.isValid())
            return;
        m_held = true;
        emit menuRequested(index.row(), viewport()->mapToGlobal(m_pressPos));
    });
}

bool TradeListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPos = mouse->position().toPoint();
            m_held = false;
            m_hold->start();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_hold->isActive() && (mouse->position().toPoint() - m_pressPos).manhattanLength() > 12)
            m_hold->stop();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const bool wasHolding = m_hold->isActive();
        m_hold->stop();
        const QModelIndex index = indexAt(mouse->position().toPoint());
        if (wasHolding && !m_held && index.isValid() && index == indexAt(m_pressPos))
            emit tapped(index.row());
        break;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        m_hold->stop();
        const QModelIndex index = indexAt(menu->pos());
        if (index.isValid())
            emit menuRequested(index.row(), menu->globalPos());
        return true;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}
