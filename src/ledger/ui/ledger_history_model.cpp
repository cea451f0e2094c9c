/*
 * A list model of one person's ledger entries and the delegate that paints them as cards.
 * setEntries passes the new list to followRows keyed by entry id and keeps the wallet-name map
 * that WalletNameRole reads. data derives every role from the entry and that map, and the delegate
 * paints only from those roles, so spoken and painted rows agree. moreButtonRect is public and
 * static, so the same button geometry is available outside paint.
 */
#include "ledger/ui/ledger_history_model.h"

#include "core/format.h"
#include "ledger/ledger_writer.h"
#include "widgets/book_theme.h"
#include "widgets/one_line.h"

#include <QLocale>
#include <QPainter>

LedgerHistoryModel::LedgerHistoryModel(QObject *parent) : RowFollowingModel(parent) {}

// The old and new name maps are compared before the new map is stored. After followRows, a rename
// re-announces WalletNameRole for every row, including rows whose entries did not change. An empty
// list is skipped because index(0) to index(-1) would be an invalid range.
void LedgerHistoryModel::setEntries(const QList<LedgerTransaction> &entries,
                                    const QHash<qint64, QString> &walletNames)
{
    // A renamed wallet changes the pills of rows whose entries stayed the same.
    const bool renamed = walletNames != m_walletNames;
    m_walletNames = walletNames;
    followRows(m_entries, entries, [](const LedgerTransaction &e) { return e.id; });
    if (renamed && !m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {WalletNameRole});
}

int LedgerHistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LedgerHistoryModel::data(const QModelIndex &index, int role) const
{
    // A stale or out-of-range index gives an empty value instead of reading past the list.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const LedgerTransaction &entry = m_entries.at(index.row());
    // The entry type, through addsToWallet, decides the words, arrow and colour of the row.
    const bool received = LedgerWriter::addsToWallet(entry.type);
    switch (role) {
    case Qt::DisplayRole:
        // A missing or empty description falls back to "Received" or "Given".
        if (entry.description && !entry.description->isEmpty())
            return *entry.description;
        return received ? QStringLiteral("Received") : QStringLiteral("Given");
    case Qt::AccessibleTextRole:
        // The spoken text reuses the date and wallet roles, so it matches what is painted.
        return spokenRow({entry.description.value_or(QString()),
                          received ? QStringLiteral("received") : QStringLiteral("given"),
                          spokenAmount(entry.amount), data(index, DateTextRole).toString(),
                          data(index, WalletNameRole).toString()});
    case EntryIdRole:
        return entry.id;
    case ReceivedRole:
        return received;
    case AmountRole:
        return entry.amount;
    case DateTextRole:
        // The format is fixed to US English with a 12-hour clock and AM/PM.
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(entry.date.toDateTime(), QStringLiteral("dd MMM yyyy, h:mm AP"));
    case WalletNameRole:
        // An entry without a wallet, or with an id missing from the map, gets empty text, and the
        // delegate then draws no pill.
        return entry.walletId ? m_walletNames.value(*entry.walletId) : QString();
    default:
        return {};
    }
}

// The card is inset 12 px horizontally and 4 px vertically; the 30 by 36 button ends 4 px inside
// the card's right edge and is centred vertically. For a row at (0,0) sized 400 by 72, the card's
// right edge is 387, giving a button at x 353 and y 4+(64-36)/2=18.
QRect LedgerHistoryDelegate::moreButtonRect(const QRect &rowRect)
{
    const QRect card = rowRect.adjusted(12, 4, -12, -4);
    return QRect(card.right() - 34, card.top() + (card.height() - 36) / 2, 30, 36);
}

QSize LedgerHistoryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every row has the same height; the width follows the view.
    return QSize(option.rect.width(), rowHeight);
}

void LedgerHistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const bool received = index.data(LedgerHistoryModel::ReceivedRole).toBool();
    const QColor colour = received ? BookTheme::brand() : BookTheme::red();
    const QRect card = option.rect.adjusted(12, 4, -12, -4);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    BookTheme::paintRowCard(*painter, card, BookTheme::tint(colour, 24));

    // A 40 px circle 12 px from the card's left edge, centred vertically; the arrow points down
    // for money received and up for money given.
    const QRect badge(card.left() + 12, card.top() + (card.height() - 40) / 2, 40, 40);
    painter->setBrush(BookTheme::tint(colour, 46));
    painter->drawEllipse(badge);
    BookTheme::paintIcon(*painter, received ? BookTheme::Icon::ArrowDown : BookTheme::Icon::ArrowUp,
                         QRectF(badge).adjusted(10, 10, -10, -10), colour);

    const QRect more = moreButtonRect(option.rect);
    BookTheme::paintIcon(*painter, BookTheme::Icon::More, QRectF(more).adjusted(5, 8, -5, -8),
                         ThemeShades::current().text);

    QFont amountFont = option.font;
    amountFont = BookTheme::scaledFont(option.font, 1.1);
    amountFont.setBold(true);
    const QString amount = toFormattedString(index.data(LedgerHistoryModel::AmountRole).toDouble());
    const QString wallet = index.data(LedgerHistoryModel::WalletNameRole).toString();
    QFont pillFont = option.font;
    pillFont = BookTheme::scaledFont(option.font, 0.8);
    const QFontMetrics pillMetrics(pillFont);
    // The pill is the name's width plus 18, capped at 70. A 40 px name gives 58; an 80 px name
    // gives 70, and its text is elided to 58.
    const int pillWidth = wallet.isEmpty() ? 0 : qMin(70, pillMetrics.horizontalAdvance(wallet) + 18);
    // The right column is as wide as the wider of the amount and the pill, and it ends 6 px left
    // of the more button.
    const int rightWidth = qMax(QFontMetrics(amountFont).horizontalAdvance(amount), pillWidth);
    const int rightEdge = more.left() - 6;
    const int middle = card.center().y();
    painter->setFont(amountFont);
    painter->setPen(colour);
    // Without a wallet the amount is centred vertically in the card; with one, the amount sits
    // above the middle and the pill below it.
    if (wallet.isEmpty()) {
        painter->drawText(QRect(rightEdge - rightWidth, card.top(), rightWidth, card.height()),
                          Qt::AlignVCenter | Qt::AlignRight, amount);
    } else {
        painter->drawText(QRect(rightEdge - rightWidth, card.top(), rightWidth, middle - card.top()),
                          Qt::AlignBottom | Qt::AlignRight, amount);
        // A corner radius of half the height turns the pill into a capsule.
        const QRect pill(rightEdge - pillWidth, middle + 4, pillWidth, pillMetrics.height() + 4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(BookTheme::tint(colour, 50));
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setFont(pillFont);
        painter->setPen(ThemeShades::current().text);
        // The elide width subtracts the 6 px padding on each side.
        painter->drawText(pill.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                          pillMetrics.elidedText(wallet, Qt::ElideRight, pillWidth - 12));
    }

    const int textLeft = badge.right() + 12;
    // The text column runs from 12 px past the badge to 10 px short of the right column. The title
    // is bottom-aligned above the middle and the date top-aligned below it.
    const int textWidth = rightEdge - rightWidth - 10 - textLeft;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    painter->setFont(titleFont);
    painter->setPen(ThemeShades::current().text);
    painter->drawText(QRect(textLeft, card.top(), textWidth, middle - card.top()),
                      Qt::AlignBottom | Qt::AlignLeft,
                      oneLine(QFontMetrics(titleFont), index.data(Qt::DisplayRole).toString(), textWidth));
    QFont dateFont = option.font;
    dateFont = BookTheme::scaledFont(option.font, 0.88);
    painter->setFont(dateFont);
    painter->setPen(BookTheme::grey());
    painter->drawText(QRect(textLeft, middle + 3, textWidth, card.bottom() - middle),
                      Qt::AlignTop | Qt::AlignLeft, index.data(LedgerHistoryModel::DateTextRole).toString());
    // Restoring the painter undoes the font, pen, brush and hint changes before the next row is
    // painted.
    painter->restore();
}
