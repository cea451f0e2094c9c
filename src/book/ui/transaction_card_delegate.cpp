/*
 * Paints the three row kinds of a BookListModel: day headers with the day and its income and
 * expense totals, fixed-height entry cards, and empty gaps. On a card the right part, amount above
 * the category and wallet chips, is measured and drawn first, and its left edge bounds the title
 * and time drawn beside it. The card and menu rectangles come from static helpers, so editorEvent
 * hit-tests the same areas that painting uses, turning a left click on the menu dots or a right
 * click on the card into menuRequested. The controller may be null, in which case no chips are
 * drawn.
 */
#include "book/ui/transaction_card_delegate.h"

#include "book/transaction_controller.h"
#include "book/ui/book_list_model.h"
#include "core/app_colors.h"
#include "core/format.h"
#include "widgets/book_theme.h"
#include "widgets/one_line.h"

#include <QAbstractItemView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Row heights sizeHint answers; a header after the first is 12 pixels taller to hold the extra
// spacing paintHeader leaves above it.
constexpr int kCardHeight = 70;
constexpr int kGapHeight = 8;
constexpr int kHeaderHeight = 34;
constexpr int kSideMargin = TransactionCardDelegate::kCardMargins.left();
// The widest a chip may be, its padding included; chipText leaves 14 of these pixels for the
// 7-pixel side insets paintChip applies to the text.
constexpr int kChipMaxWidth = 84;

// Null when the row's model is not a BookListModel; sizeHint then falls back to card height and
// paint draws nothing.
const BookListModel *bookModel(const QModelIndex &index)
{
    return qobject_cast<const BookListModel *>(index.model());
}

QFont sized(const QFont &base, qreal pixelSize, int weight = QFont::Normal)
{
    QFont f = base;
    // The pixel size is truncated to an int, so any fraction in the requested size is dropped.
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The card of a row: the theme's card colour under a wash of the entry's kind colour.
void paintCardFill(QPainter &painter, const QRect &card, const QColor &kindColor, bool dark)
{
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so antialiasing draws it
    // sharp instead of spreading it over two pixels.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, ThemeShades::current().card);
    // The kind colour goes over the theme's card colour, more strongly in dark mode (38 against
    // 22), and the outline uses a stronger tint still.
    painter.fillPath(path, BookTheme::tint(kindColor, dark ? 38 : 22));
    painter.setPen(QPen(BookTheme::tint(kindColor, dark ? 70 : 45), 1));
    painter.drawPath(path);
}

// A category chip is outlined, a wallet chip filled.
void paintChip(QPainter &painter, const QRectF &chip, const QString &text, const QFont &font, bool filled,
               bool dark)
{
    QPainterPath path;
    path.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    if (filled) {
        painter.fillPath(path, BookTheme::tint(BookTheme::grey(), dark ? 90 : 60));
    } else {
        painter.setPen(QPen(BookTheme::tint(BookTheme::grey(), 170), 1));
        painter.drawPath(path);
    }
    painter.setFont(font);
    painter.setPen(dark ? AppColors::bChipText : AppColors::wChipText);
    painter.drawText(chip.adjusted(7, 0, -7, 0), Qt::AlignCenter, text);
}

// The title (or the kind's name when it has none), then the kind badge and the time under it.
void paintTitleAndTime(QPainter &painter, const QStyleOptionViewItem &option, const Transaction &t,
                       const QRect &part, const QColor &kindColor)
{
    const bool dark = ThemeShades::current().dark;
    const QFont titleFont = sized(option.font, 15, QFont::DemiBold);
    // A missing or empty title falls back to "Income" or "Expense" from the entry's kind.
    const QString title = t.title && !t.title->isEmpty()
                              ? *t.title
                              : (t.isIncome ? QStringLiteral("Income") : QStringLiteral("Expense"));
    painter.setFont(titleFont);
    painter.setPen(BookTheme::listText(dark));
    // The title takes a 24-pixel line at the top of its part and is cut to one line of the part's
    // width, so a long title never runs under the amount.
    painter.drawText(QRect(part.left(), part.top(), part.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                     oneLine(QFontMetrics(titleFont), title, part.width()));

    // The badge sits 30 pixels down, under the title; a horizontal stroke is drawn for every entry
    // and a vertical one is added for income, giving a plus against a minus.
    const QRectF badge(part.left(), part.top() + 30, 16, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(BookTheme::tint(kindColor, 50));
    painter.drawEllipse(badge);
    painter.setPen(QPen(kindColor, 1.6));
    const QPointF c = badge.center();
    painter.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
    if (t.isIncome)
        painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
    painter.setFont(sized(option.font, 12));
    painter.setPen(BookTheme::grey());
    // The time starts 6 pixels right of the 16-pixel badge, so its width is the part's width less
    // 22.
    painter.drawText(QRect(int(badge.right()) + 6, int(badge.top()) - 2, part.width() - 22, 20),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     TransactionCardDelegate::timeText(t.date.toDateTime()));
}

} // namespace

TransactionCardDelegate::TransactionCardDelegate(const TransactionController *controller, QObject *parent)
    : QStyledItemDelegate(parent), m_controller(controller)
{
}

QString TransactionCardDelegate::amountText(double amount)
{
    return toFormattedString(amount);
}

QString TransactionCardDelegate::timeText(const QDateTime &time)
{
    // A fixed US English locale keeps times in the form "3:05 PM" whatever the system locale is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time.time(), QStringLiteral("h:mm AP"));
}

QRect TransactionCardDelegate::cardRect(const QRect &rowRect)
{
    // The same kCardMargins give kSideMargin, so header text lines up with the cards.
    return rowRect.marginsRemoved(kCardMargins);
}

QString TransactionCardDelegate::chipText(const QString &name, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal room = kChipMaxWidth - 14;
    // A name that fits in 70 pixels is kept whole; a longer one is cut with an ellipsis inside
    // that room.
    if (metrics.horizontalAdvance(name) <= room)
        return name;
    return metrics.elidedText(name, Qt::ElideRight, room);
}

QRect TransactionCardDelegate::menuButtonRect(const QRect &rowRect)
{
    const QRect card = cardRect(rowRect);
    // A 28 by 32 area whose right edge is card.right() − 3, centred vertically; for example a card
    // with top 8 and height 54 gives a top of 8 + (54 − 32) / 2 = 19.
    return QRect(card.right() - 30, card.top() + (card.height() - 32) / 2, 28, 32);
}

QSize TransactionCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = bookModel(index);
    // Before the view has laid the row out, option.rect can have no width, and 360 is answered as
    // the width then.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    if (!model)
        return {width, kCardHeight};
    switch (model->kindAt(index.row())) {
    case BookListModel::RowKind::Card:
        return {width, kCardHeight};
    case BookListModel::RowKind::Gap:
        return {width, kGapHeight};
    case BookListModel::RowKind::Header:
        // The first header needs no extra height because nothing sits above it; later ones add 12
        // for the space before the day.
        return {width, index.row() == 0 ? kHeaderHeight : kHeaderHeight + 12};
    }
    // Reached only when kindAt answers a value outside the three cases handled above.
    return {width, kCardHeight};
}

void TransactionCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto *model = bookModel(index);
    if (!model)
        return;
    switch (model->kindAt(index.row())) {
    case BookListModel::RowKind::Header:
        paintHeader(painter, option, index);
        break;
    case BookListModel::RowKind::Card:
        paintCard(painter, option, index);
        break;
    case BookListModel::RowKind::Gap:
        break;
    }
}

void TransactionCardDelegate::paintHeader(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const auto *model = bookModel(index);
    const int row = index.row();
    const auto totals = model->totalsAt(row);
    // Later headers carry a gap above and below them.
    QRect r = option.rect.adjusted(kSideMargin + 4, row == 0 ? 4 : 10, -kSideMargin - 4, row == 0 ? -2 : -6);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont small = sized(option.font, 12);
    const QFont bold = sized(option.font, 12, QFont::DemiBold);
    const QColor grey = BookTheme::grey();

    const QString dayText = BookListModel::headerText(model->dayAt(row));
    const QString incomeText = toFormattedString(totals.income);
    const QString expenseText = toFormattedString(totals.expense);
    const QString totalLabel = QStringLiteral("Total");

    const QFontMetrics fmSmall(small);
    const QFontMetrics fmBold(bold);
    int x = r.left();
    painter->setFont(small);
    painter->setPen(grey);
    painter->drawText(QRect(x, r.top(), fmSmall.horizontalAdvance(dayText) + 2, r.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, dayText);
    // x now marks where the connecting rule may start, 10 pixels past the day text.
    x += fmSmall.horizontalAdvance(dayText) + 10;

    const int expenseWidth = fmBold.horizontalAdvance(expenseText);
    const int incomeWidth = fmBold.horizontalAdvance(incomeText);
    const int labelWidth = fmSmall.horizontalAdvance(totalLabel);
    // Texts are placed right to left, expense at the edge, then income, then "Total", 10 pixels
    // apart; with r.right() 300 and widths 50, 60 and 30 they span 250 to 300, 180 to 240 and 140
    // to 170, leaving right at 130.
    int right = r.right();
    painter->setFont(bold);
    painter->setPen(BookTheme::red());
    painter->drawText(QRect(right - expenseWidth, r.top(), expenseWidth + 1, r.height()),
                      Qt::AlignVCenter | Qt::AlignRight, expenseText);
    right -= expenseWidth + 10;
    painter->setPen(BookTheme::brand());
    painter->drawText(QRect(right - incomeWidth, r.top(), incomeWidth + 1, r.height()),
                      Qt::AlignVCenter | Qt::AlignRight, incomeText);
    right -= incomeWidth + 10;
    painter->setFont(small);
    painter->setPen(grey);
    painter->drawText(QRect(right - labelWidth, r.top(), labelWidth + 1, r.height()),
                      Qt::AlignVCenter | Qt::AlignRight, totalLabel);
    right -= labelWidth + 10;

    // The rule is drawn only when space is left between the day text and "Total"; on a narrow row
    // the texts can meet and the rule is left out.
    if (right > x) {
        painter->setPen(QPen(BookTheme::tint(grey, 110), 1));
        const int y = r.center().y();
        painter->drawLine(x, y, right, y);
    }
    painter->restore();
}

void TransactionCardDelegate::paintCard(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // Called only from paint, which has already checked that the model is a BookListModel.
    const Transaction &t = bookModel(index)->entryAt(index.row());
    const bool dark = ThemeShades::current().dark;
    const QColor kindColor = t.isIncome ? BookTheme::brand() : BookTheme::red();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    paintCardFill(*painter, card, kindColor, dark);
    const QRect menu = menuButtonRect(option.rect);
    // The content area is the card inset 14 on the left and 9 at top and bottom, ending 2 pixels
    // left of the menu area.
    const QRect content = card.adjusted(14, 9, -(card.right() - menu.left() + 2), -9);
    // The right part first: its width decides what the title may take.
    const int rightLeft = paintAmountAndChips(*painter, option, t, content, kindColor);
    // The title part ends 10 pixels before the amount column's left edge.
    const QRect leftPart(content.left(), content.top(), rightLeft - content.left() - 10, content.height());
    paintTitleAndTime(*painter, option, t, leftPart, kindColor);
    BookTheme::paintMenuDots(*painter, menu, dark);
    painter->restore();
}

int TransactionCardDelegate::paintAmountAndChips(QPainter &painter, const QStyleOptionViewItem &option,
                                                 const Transaction &t, const QRect &content,
                                                 const QColor &kindColor) const
{
    const bool dark = ThemeShades::current().dark;
    const QFont amountFont = sized(option.font, 16, QFont::Bold);
    const QFont chipFont = sized(option.font, 10);
    const QString amount = amountText(t.amount);
    const QFontMetricsF fmChip(chipFont);

    // Without a controller both names are absent and no chips are drawn; a name the controller
    // does not give drops just that chip.
    const auto categoryName = m_controller ? m_controller->getCategoryName(t.categoryId) : std::nullopt;
    const auto walletName = m_controller ? m_controller->getWalletName(t.walletId) : std::nullopt;
    // A name is cut only when it is wider than the chip's limit: measured in fractions of a
    // pixel and rounded up, so that rounding never elides a short name such as "Food".
    auto chipWidth = [&](const QString &text) {
        // Example: a name measuring 30.2 pixels gives 31 + 1 + 14 = 46; one measuring 100 pixels
        // is capped at 84.
        return std::min(kChipMaxWidth, int(std::ceil(fmChip.horizontalAdvance(text))) + 1 + 14);
    };
    int chipsWidth = 0;
    if (categoryName)
        chipsWidth += chipWidth(*categoryName);
    if (walletName)
        chipsWidth += chipWidth(*walletName) + (categoryName ? 4 : 0);
    // The right column is as wide as the wider of the amount and the chips, and its left edge is
    // what this method answers.
    const int rightWidth = std::max(QFontMetrics(amountFont).horizontalAdvance(amount), chipsWidth);
    const int left = content.right() - rightWidth;

    painter.setFont(amountFont);
    painter.setPen(kindColor);
    painter.drawText(QRect(left, content.top(), rightWidth, 24), Qt::AlignRight | Qt::AlignVCenter, amount);

    // Chips are right-aligned: each advances by its width plus 4, so with widths a and b the
    // wallet chip starts at content.right() − b + 1 and ends flush with the content's right edge.
    int chipX = content.right() - chipsWidth + 1;
    auto drawChip = [&](const QString &text, bool filled) {
        // The chips sit 29 pixels down, level with the badge and time on the left.
        const QRectF chip(chipX, content.top() + 29, chipWidth(text), 18);
        paintChip(painter, chip, chipText(text, chipFont), chipFont, filled, dark);
        chipX += int(chip.width()) + 4;
    };
    if (categoryName)
        drawChip(*categoryName, false);
    if (walletName)
        drawChip(*walletName, true);
    return left;
}

bool TransactionCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Headers, gaps and rows of other models get the base class's handling unchanged.
    const auto *bm = qobject_cast<const BookListModel *>(model);
    if (!bm || bm->kindAt(index.row()) != BookListModel::RowKind::Card)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Both menu cases report the pointer's global position, so the menu opens where the click was
    // released.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        // A left click counts only inside the menu button's area; elsewhere on the card it falls
        // through to the base class and the view's usual handling.
        if (mouse->button() == Qt::LeftButton && menuButtonRect(option.rect).contains(pos)) {
            emit menuRequested(index.row(), mouse->globalPosition().toPoint());
            return true;
        }
        // A right click anywhere on the card opens the same menu; answering true keeps the view
        // from acting on the event as well.
        if (mouse->button() == Qt::RightButton && cardRect(option.rect).contains(pos)) {
            emit menuRequested(index.row(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
