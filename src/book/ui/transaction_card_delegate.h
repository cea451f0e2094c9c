#pragma once

#include <QPoint>
#include <QStyledItemDelegate>

class TransactionController;
struct Transaction;

// Paints the rows of BookListModel: day headers with the day's totals, the small gaps, and the
// entry cards (title, kind badge and time, amount, category and wallet chips, menu button).
// Painting only: no widget per entry.
class TransactionCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TransactionCardDelegate(const TransactionController *controller, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Between a card row's edge and its card.
    static constexpr QMargins kCardMargins{12, 0, 12, 0};

    // Where a card's menu button sits within the card row's rectangle.
    static QRect menuButtonRect(const QRect &rowRect);
    static QRect cardRect(const QRect &rowRect);

    static QString amountText(double amount);
    static QString timeText(const QDateTime &time);
    // A category or wallet name as its chip on the card shows it in `font`: whole unless it is
    // wider than the chip's limit, then cut with an ellipsis.
    static QString chipText(const QString &name, const QFont &font);

signals:
    // The card menu was asked for at a global position (menu button or secondary click).
    void menuRequested(int row, const QPoint &globalPos);

private:
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintCard(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Paints the amount over the category and wallet chips at the right of `content`; answers
    // where that part begins.
    int paintAmountAndChips(QPainter &painter, const QStyleOptionViewItem &option, const Transaction &t,
                            const QRect &content, const QColor &kindColor) const;

    const TransactionController *m_controller;
};
