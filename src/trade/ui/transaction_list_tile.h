#pragma once

#include "core/book_icons.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

class QTimer;

// What a tile of one sale or purchase shows.
struct TransactionTileData
{
    qint64 id = 0;
    // The document's invoice number.
    QString title;
    QDateTime date;
    double amount = 0;
    double paidAmount = 0;
    double dueAmount = 0;

    bool operator==(const TransactionTileData &) const = default;
};

// The tile of one sale or purchase: a round badge with the document's icon, the invoice number,
// the date with a red "Due" chip when something is due, and the total with what was paid. Lightly
// tinted in its colour (brand for a sale, orange for a purchase). A click reports tapped(); a
// right click or a press held for half a second reports longPressed().
class TransactionListTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 74;

    TransactionListTile(const TransactionTileData &data, const QColor &color, BookIcon icon,
                        QWidget *parent = nullptr);

    const TransactionTileData &data() const { return m_data; }
    QSize sizeHint() const override { return {320, kHeight}; }

    // The texts of the tile, in reading order: title, date, due chip (empty without due), amount,
    // paid line.
    static QStringList texts(const TransactionTileData &data);
    // Paints a tile into `rect` (the tile plus its small gap below); shared with the list delegate.
    static void paint(QPainter &painter, const QRect &rect, const TransactionTileData &data,
                      const QColor &color, BookIcon icon, const QWidget *view, bool hovered);

signals:
    void tapped();
    // Where the menu opens: the pointer's global position.
    void longPressed(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TransactionTileData m_data;
    QColor m_color;
    BookIcon m_icon;
    QTimer *m_hold;
    QPoint m_pressPos;
    bool m_held = false;
    bool m_hovered = false;
};
