/*
 * Draws and handles the tile of one sale or purchase. paint is static, so the widget's paintEvent
 * and the list delegate draw the same card from the data, colour, icon and hover flag; it lays out
 * the right column of amount and paid line first, then fits title, date and due chip into the room
 * left of it. A left press starts a half-second single-shot timer: its timeout sets m_held and
 * reports longPressed, a release while it still runs reports tapped, and moving more than 12
 * pixels cancels it. Enter and leave toggle the hover tint and repaint.
 */
#include "trade/ui/transaction_list_tile.h"

#include "core/app_colors.h"
#include "trade/trade_display.h"
#include "widgets/book_theme.h"
#include "widgets/one_line.h"
#include "widgets/theme_palette.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// Left empty below each card inside the painted rect.
constexpr int kTileGap = 8;

QFont tileFont(const QFont &base, qreal factor, bool bold)
{
    QFont font = BookTheme::scaledFont(base, factor);
    font.setBold(bold);
    return font;
}

} // namespace

TransactionListTile::TransactionListTile(const TransactionTileData &data, const QColor &color, BookIcon icon,
                                         QWidget *parent)
    : QWidget(parent), m_data(data), m_color(color), m_icon(icon), m_hold(new QTimer(this))
{
    setObjectName(QStringLiteral("TransactionListTile"));
    // Includes the gap, so the card itself is 74 - 8 = 66 tall.
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);
    // m_held is set before emitting so the release that follows cannot also count as a tap.
    connect(m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        emit longPressed(mapToGlobal(m_pressPos));
    });
}

QStringList TransactionListTile::texts(const TransactionTileData &data)
{
    // Order is fixed: paint reads text[0] to text[4] by index. The due entry is empty unless
    // dueAmount is above zero, and paint skips the chip then.
    return {data.title, TradeDisplay::tileDate(data.date),
            data.dueAmount > 0 ? QStringLiteral("Due: ") + TradeDisplay::wholeMoney(data.dueAmount)
                               : QString(),
            TradeDisplay::wholeMoney(data.amount),
            QStringLiteral("Paid: ") + TradeDisplay::wholeMoney(data.paidAmount)};
}

void TransactionListTile::paint(QPainter &painter, const QRect &rect, const TransactionTileData &data,
                                const QColor &color, BookIcon icon, const QWidget *view, bool hovered)
{
    const QStringList text = texts(data);
    const bool dark = ThemeShades::current().dark;
    const QRect card = rect.adjusted(0, 0, 0, -kTileGap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a view the card falls back to a white base and black text.
    const QColor base = view ? view->window()->palette().color(QPalette::Base) : QColor(Qt::white);
    painter.setPen(QPen(ThemePalette::tint(color, dark ? 70 : 45), 1));
    painter.setBrush(base);
    // The same rounded rect is drawn twice: first its outline over the base colour, then the tint
    // fill with no pen.
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.setBrush(ThemePalette::tint(color, hovered ? (dark ? 46 : 34) : (dark ? 30 : 18)));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // A 42 by 42 circle, 12 in from the card's left and centred vertically; the icon below is
    // inset 10 on each side, leaving 22 by 22.
    const QRect badge(card.left() + 12, card.center().y() - 21, 42, 42);
    painter.setBrush(ThemePalette::tint(color, dark ? 70 : 40));
    painter.drawEllipse(badge);
    BookTheme::paintIcon(painter, icon, QRectF(badge).adjusted(10, 10, -10, -10), color);

    const QFont base0 = view ? view->font() : QFont();
    const QFont titleFont = tileFont(base0, 1.05, true);
    const QFont smallFont = tileFont(base0, 0.86, false);
    const QFont amountFont = tileFont(base0, 1.1, true);
    const QColor textColor = view ? view->window()->palette().color(QPalette::Text) : QColor(Qt::black);

    // The right column first, so the left texts know how far they may run.
    const QFontMetrics amountMetrics(amountFont);
    const QFontMetrics smallMetrics(smallFont);
    // Wide enough for the wider of the amount and the paid line, so both right-align to the same
    // edge.
    const int rightWidth =
        std::max(amountMetrics.horizontalAdvance(text[3]), smallMetrics.horizontalAdvance(text[4]));
    const int right = card.right() - 14;
    const int middle = card.center().y();
    painter.setFont(amountFont);
    painter.setPen(textColor);
    // Amount sits above the middle, bottom-aligned; the paid line starts 3 below it, top-aligned.
    painter.drawText(QRect(right - rightWidth, card.top(), rightWidth, middle - card.top()),
                     Qt::AlignRight | Qt::AlignBottom, text[3]);
    painter.setFont(smallFont);
    painter.setPen(ThemePalette::grey());
    painter.drawText(QRect(right - rightWidth, middle + 3, rightWidth, card.bottom() - middle - 3),
                     Qt::AlignRight | Qt::AlignTop, text[4]);

    const int left = badge.right() + 12;
    // Example: a 304 wide card gives badge right 53, left 65 and right 289; with rightWidth 80 the
    // left texts get 289 - 80 - 12 - 65 = 132.
    const int width = right - rightWidth - 12 - left;
    painter.setFont(titleFont);
    painter.setPen(textColor);
    painter.drawText(QRect(left, card.top(), width, middle - card.top()), Qt::AlignLeft | Qt::AlignBottom,
                     oneLine(QFontMetrics(titleFont), text[0], width));
    painter.setFont(smallFont);
    painter.setPen(ThemePalette::grey());
    const int dateWidth = smallMetrics.horizontalAdvance(text[1]);
    // The date is capped at the column's width.
    const QRect dateRect(left, middle + 3, std::min(dateWidth, width), smallMetrics.height());
    painter.drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter, text[1]);
    if (!text[2].isEmpty()) {
        const QColor red = AppColors::appRed;
        const int chipWidth = smallMetrics.horizontalAdvance(text[2]) + 12;
        const QRect chip(dateRect.right() + 8, dateRect.top() - 1, chipWidth, smallMetrics.height() + 2);
        // The chip starts 8 past the date and is 12 wider than its text; if it would pass the
        // column's end it is left out whole. Example: left 65, width 132, date 70 wide, chip text
        // 50: chip right is 203, beyond 197, so no chip.
        if (chip.right() <= left + width) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ThemePalette::tint(red, dark ? 60 : 30));
            painter.drawRoundedRect(chip, 6, 6);
            painter.setPen(red);
            painter.drawText(chip, Qt::AlignCenter, text[2]);
        }
    }
    // Restores the painter's state, as the delegate passes in the view's painter.
    painter.restore();
}

void TransactionListTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_data, m_color, m_icon, this, m_hovered);
}

void TransactionListTile::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts the hold; other buttons go on to the base handler untouched.
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_held = false;
        m_hold->start();
    }
    QWidget::mousePressEvent(event);
}

void TransactionListTile::mouseMoveEvent(QMouseEvent *event)
{
    // Manhattan distance: moving 8 right and 5 down is 13, which cancels the hold and so also the
    // tap.
    if (m_hold->isActive() && (event->position().toPoint() - m_pressPos).manhattanLength() > 12)
        m_hold->stop();
    QWidget::mouseMoveEvent(event);
}

void TransactionListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A tap needs the timer still running: a release after the half second, or after a move
        // cancelled it, reports nothing.
        const bool wasHolding = m_hold->isActive();
        m_hold->stop();
        if (wasHolding && !m_held && rect().contains(event->position().toPoint()))
            emit tapped();
    }
    QWidget::mouseReleaseEvent(event);
}

void TransactionListTile::contextMenuEvent(QContextMenuEvent *event)
{
    // Stopping a running hold keeps its timeout from reporting a second longPressed.
    m_hold->stop();
    // The keyboard's menu key has no pointer position, so the menu opens at the tile's centre.
    emit longPressed(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center())
                                                                    : event->globalPos());
    event->accept();
}

void TransactionListTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TransactionListTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
