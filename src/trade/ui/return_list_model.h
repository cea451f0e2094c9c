#pragma once

#include "core/book_icons.h"
#include "db/records.h"
#include "widgets/row_following_model.h"

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>

// The return cards of one tab of the returns list; a new list changes only the cards that differ.
class ReturnListModel : public RowFollowingModel
{
    Q_OBJECT

public:
    explicit ReturnListModel(QObject *parent = nullptr);

    void setReturns(const QList<ProductReturn> &returns);
    const ProductReturn &returnAt(int row) const { return m_returns.at(row); }
    // Called by the delegate for the "From: " chip.
    void setOriginalInvoice(std::function<QString(const ProductReturn &)> lookUp)
    {
        m_lookUp = std::move(lookUp);
    }
    QString originalInvoice(const ProductReturn &row) const { return m_lookUp ? m_lookUp(row) : QString(); }
    // Repaints every card after the table of original numbers changed.
    void refreshOriginals();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ProductReturn> m_returns;
    std::function<QString(const ProductReturn &)> m_lookUp;
};

// Paints a return card: the return icon in a tinted box, number and date, the amount and refund at
// the right, the reason in a grey box (two lines at most), and the kind and "From: " chips.
class ReturnCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Between a row's edge and its card: the gap below each card.
    static constexpr QMargins kCardMargins{16, 0, 16, 10};

    ReturnCardDelegate(const QColor &color, BookIcon icon, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The texts of a card in reading order: number, date, amount, refund line (empty at 0), reason,
    // kind chip, "From: " chip.
    static QStringList texts(const ProductReturn &row, const QString &original);

private:
    QColor m_color;
    BookIcon m_icon;
};
