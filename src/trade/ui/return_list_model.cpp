/*
 * Supplies the cards of the returns list. The model holds the returns and answers the display and
 * accessible roles, while the delegate paints each row from the seven texts that texts() builds,
 * reading them by position. setReturns hands a new list to followRows keyed by return id, and
 * paint asks the model for the original invoice through the lookup set on it, so refreshOriginals
 * needs only a dataChanged over every row to redraw the "From: " chips. sizeHint and paint share
 * the height constants: a card grows by kReasonHeight only when its reason is non-empty, and paint
 * draws the reason box in exactly that space.
 */
#include "trade/ui/return_list_model.h"

#include "core/format.h"
#include "trade/trade_display.h"
#include "widgets/book_theme.h"
#include "widgets/theme_palette.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

// Heights shared by sizeHint and paint; a card with a reason takes 108 + 50 + 10 = 168 pixels, one
// without takes 118.
constexpr int kBaseHeight = 108;
constexpr int kReasonHeight = 50;
constexpr int kGap = ReturnCardDelegate::kCardMargins.bottom();

// Rounds half away from zero, so 1234.5 shows as 1235; NaN or infinity shows as 0 instead of
// reaching llround.
QString noDecimals(double value)
{
    return QString::number(std::isfinite(value) ? std::llround(value) : 0);
}

QFont sized(const QFont &base, qreal factor, bool bold)
{
    QFont font = BookTheme::scaledFont(base, factor);
    font.setBold(bold);
    return font;
}

// The reason box under the card's head, two lines at most; returns where the chips start.
int paintReason(QPainter *painter, const QRect &card, int y, const QString &reason, const QFont &small,
                const QColor &textColor, bool dark)
{
    // The box is 50 - 8 = 42 pixels tall and 12 in from each side of the card, leaving 8 below it
    // within kReasonHeight.
    const QRect reasonBox(card.left() + 12, y, card.width() - 24, kReasonHeight - 8);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ThemePalette::tint(ThemePalette::grey(), dark ? 50 : 30));
    painter->drawRoundedRect(reasonBox, 8, 8);
    painter->setPen(dark ? textColor : ThemeShades::current().muted);
    painter->setFont(small);
    const QFontMetrics smallMetrics(small);
    // Two lines at most, the second cut with an ellipsis.
    const QRect inner = reasonBox.adjusted(8, 4, -8, -4);
    // QTextLayout breaks the reason at the inner width; the loop keeps at most the first two lines
    // it creates.
    QTextLayout layout(reason, small);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(inner.width());
        lines << reason.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // When text remains after two lines, the second line is rebuilt from everything after the
    // first and elided to the width, so the ellipsis marks the cut.
    if (lines.size() == 2) {
        const int used = int(lines[0].size() + lines[1].size());
        if (used < reason.size())
            lines[1] = smallMetrics.elidedText(reason.mid(lines[0].size()), Qt::ElideRight, inner.width());
    }
    // trimmed drops the line break and spaces a wrap leaves at the end of a line.
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')).trimmed());
    // The chips start 8 below the box, the same 8 that the box's height leaves out of
    // kReasonHeight.
    return reasonBox.bottom() + 8;
}

} // namespace

ReturnListModel::ReturnListModel(QObject *parent) : RowFollowingModel(parent) {}

void ReturnListModel::setReturns(const QList<ProductReturn> &returns)
{
    // The id is the key followRows matches old and new rows by.
    followRows(m_returns, returns, [](const ProductReturn &r) { return r.id; });
}

void ReturnListModel::refreshOriginals()
{
    // With no rows, index(-1) would make the range invalid, so nothing is emitted.
    if (!m_returns.empty())
        emit dataChanged(index(0), index(int(m_returns.size()) - 1));
}

int ReturnListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_returns.size());
}

QVariant ReturnListModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range rows give an empty value rather than reaching returnAt, whose at() needs a
    // valid row.
    if (!index.isValid() || index.row() >= int(m_returns.size()))
        return {};
    const ProductReturn &row = returnAt(index.row());
    if (role == Qt::DisplayRole)
        return row.returnNumber;
    // The refund part is empty when no refund was paid, and a missing reason gives an empty part.
    if (role == Qt::AccessibleTextRole)
        return spokenRow(
            {row.returnNumber,
             row.returnType == QStringLiteral("sale_return") ? QStringLiteral("sale return")
                                                             : QStringLiteral("purchase return"),
             TradeDisplay::returnDate(row.returnDate.toDateTime()), spokenAmount(row.totalAmount),
             row.refundAmount > 0 ? QStringLiteral("refund ") + spokenAmount(row.refundAmount) : QString(),
             row.reason.value_or(QString())});
    return {};
}

ReturnCardDelegate::ReturnCardDelegate(const QColor &color, BookIcon icon, QObject *parent)
    : QStyledItemDelegate(parent), m_color(color), m_icon(icon)
{
}

QStringList ReturnCardDelegate::texts(const ProductReturn &row, const QString &original)
{
    // paint reads these by index (0 number, 1 date, 2 amount, 3 refund, 4 reason, 5 kind, 6
    // original), so the order must not change.
    return {row.returnNumber,
            TradeDisplay::returnDate(row.returnDate.toDateTime()),
            QStringLiteral("৳") + noDecimals(row.totalAmount),
            row.refundAmount > 0 ? QStringLiteral("Refund: ৳") + noDecimals(row.refundAmount) : QString(),
            row.reason.value_or(QString()),
            row.returnType == QStringLiteral("sale_return") ? QStringLiteral("Sale Return")
                                                            : QStringLiteral("Purchase Return"),
            original.isEmpty() ? QString() : QStringLiteral("From: ") + original};
}

QSize ReturnCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ReturnListModel *>(index.model());
    // This test must agree with paint's check of text[4]; both use an empty string for a missing
    // reason.
    const bool reason = model && !model->returnAt(index.row()).reason.value_or(QString()).isEmpty();
    return {option.rect.width(), kBaseHeight + (reason ? kReasonHeight : 0) + kGap};
}

void ReturnCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ReturnListModel *>(index.model());
    if (!model)
        return;
    const ProductReturn &row = model->returnAt(index.row());
    const QStringList text = texts(row, model->originalInvoice(row));
    const QWidget *view = option.widget;
    const bool dark = ThemeShades::current().dark;
    // Insets of 16 match kCardMargins' sides, and the bottom kGap stays empty as the space between
    // cards.
    const QRect card = option.rect.adjusted(16, 0, -16, -kGap);
    const QColor textColor = view ? view->window()->palette().color(QPalette::Text) : QColor(Qt::black);
    const QFont base = view ? view->font() : QFont();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ThemePalette::tint(m_color, dark ? 80 : 50), 1));
    painter->setBrush(view ? view->window()->palette().color(QPalette::Base) : QColor(Qt::white));
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Hover or focus adds a light tint over the card body.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ThemePalette::tint(m_color, 18));
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

    const QRect iconBox(card.left() + 12, card.top() + 12, 42, 42);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ThemePalette::tint(m_color, dark ? 60 : 36));
    painter->drawRoundedRect(iconBox, 10, 10);
    BookTheme::paintIcon(*painter, m_icon, QRectF(iconBox).adjusted(10, 10, -10, -10), m_color);

    const QFont bold = sized(base, 1.05, true);
    const QFont small = sized(base, 0.86, false);
    const QFont amount = sized(base, 1.1, true);
    const QFontMetrics smallMetrics(small);
    const int right = card.right() - 12;
    // The amount column is as wide as the wider of amount and refund, so both align right in one
    // column and the number and date get what is left, minus a 10-pixel gap.
    const int amountWidth =
        std::max(QFontMetrics(amount).horizontalAdvance(text[2]), smallMetrics.horizontalAdvance(text[3]));
    painter->setFont(amount);
    painter->setPen(m_color);
    painter->drawText(QRect(right - amountWidth, iconBox.top(), amountWidth, 22),
                      Qt::AlignRight | Qt::AlignVCenter, text[2]);
    if (!text[3].isEmpty()) {
        painter->setFont(small);
        painter->setPen(ThemePalette::grey());
        painter->drawText(QRect(right - amountWidth, iconBox.top() + 24, amountWidth, 18),
                          Qt::AlignRight | Qt::AlignVCenter, text[3]);
    }
    const int left = iconBox.right() + 12;
    const int width = right - amountWidth - 10 - left;
    painter->setFont(bold);
    painter->setPen(textColor);
    painter->drawText(QRect(left, iconBox.top(), width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(text[0], Qt::ElideRight, width));
    painter->setFont(small);
    painter->setPen(ThemePalette::grey());
    painter->drawText(QRect(left, iconBox.top() + 24, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      smallMetrics.elidedText(text[1], Qt::ElideRight, width));

    // Without a reason, the chips sit 10 below the icon box.
    int y = iconBox.bottom() + 10;
    if (!text[4].isEmpty())
        y = paintReason(painter, card, y, text[4], small, textColor, dark);

    // Returns the chip's right edge so the "From: " chip can start 8 pixels after the kind chip.
    auto chip = [&](int x, const QString &label, const QColor &color) {
        const int w = smallMetrics.horizontalAdvance(label) + 16;
        const QRect box(x, y, w, smallMetrics.height() + 6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ThemePalette::tint(color, dark ? 60 : 32));
        painter->drawRoundedRect(box, 8, 8);
        painter->setPen(dark ? color.lighter(135) : color);
        painter->setFont(small);
        painter->drawText(box, Qt::AlignCenter, label);
        return box.right();
    };
    const int after = chip(card.left() + 12, text[5], m_color);
    if (!text[6].isEmpty())
        chip(after + 8, text[6], ThemePalette::grey());
    painter->restore();
}
