/*
 * Turns the controller's products into list rows, optionally only the low-stock ones, and paints
 * each row as a card. The model copies the products, filtered when lowOnly is set, into its own
 * rows through followRows on every product change, with the product id as row identity. The
 * delegate serves both the plain products list and the low-stock screen: the lowStockRow flag
 * picks the leading mark, drops the SKU line and replaces the price column with a "Low Stock"
 * badge. Painting works right column first, so the name, SKU and stock texts are elided to the
 * room that is left.
 */
#include "trade/ui/product_list_model.h"

#include "core/format.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_text.h"
#include "widgets/book_theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

ProductListModel::ProductListModel(PurchaseSalesController *controller, bool lowOnly, QObject *parent)
    : RowFollowingModel(parent), m_controller(controller), m_lowOnly(lowOnly)
{
    // Every product change reloads, so the low-stock filter is applied again and a product whose
    // stock rose drops out of a lowOnly model.
    connect(controller, &PurchaseSalesController::productsChanged, this, &ProductListModel::reload);
    // Fills the rows at once, before any change signal.
    reload();
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end yields an empty QVariant.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Product &product = productAt(index.row());
    if (role == Qt::DisplayRole)
        return product.name;
    if (role == Qt::AccessibleTextRole)
        return spokenRow({product.name, product.sku.value_or(QString()),
                          QStringLiteral("stock ") + TradeText::whole(product.currentStock) +
                              QLatin1Char(' ') + product.unit,
                          TradeText::isLowStock(product) ? QStringLiteral("low stock") : QString(),
                          QStringLiteral("price ") + spokenAmount(product.sellingPrice),
                          QStringLiteral("cost ") + spokenAmount(product.purchasePrice)});
    return {};
}

void ProductListModel::reload()
{
    // The product id tells followRows which old and new rows are the same product.
    const auto idOf = [](const Product &p) { return p.id; };
    if (!m_lowOnly) {
        followRows(m_rows, m_controller->products(), idOf);
        return;
    }
    QList<Product> low;
    // The filter keeps the controller's order, so the low list is ordered like the full one.
    for (const Product &product : m_controller->products())
        if (TradeText::isLowStock(product))
            low.append(product);
    followRows(m_rows, low, idOf);
}

ProductRowDelegate::ProductRowDelegate(bool lowStockRow, QObject *parent)
    : QStyledItemDelegate(parent), m_lowStockRow(lowStockRow)
{
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const ProductListModel *>(index.model());
    // Low-stock rows never show a SKU, matching paint's hasSku, so the height and the drawn lines
    // agree.
    const bool hasSku = !m_lowStockRow && model->productAt(index.row()).sku.has_value();
    const int line = option.fontMetrics.height();
    // Example: a line height of 16 gives 30 + 48 + 8 = 86 with a SKU and 70 without; unlike party
    // rows there is no minimum.
    return QSize(200, 30 + line * (hasSku ? 3 : 2) + 8);
}

namespace {

// The selling price over the cost at the card's right edge; returns the room it took.
qreal paintPriceColumn(QPainter *painter, const Product &product, const QRectF &card, qreal right,
                       const QFont &base, const QFont &bold)
{
    const QFontMetricsF metrics(base);
    const qreal line = metrics.height();
    const QString price = TradeText::whole(product.sellingPrice) + QStringLiteral("/-");
    const QString cost =
        QStringLiteral("Cost: ") + TradeText::whole(product.purchasePrice) + QStringLiteral("/-");
    // The column is as wide as the wider of the bold price and the cost, and both are
    // right-aligned to it: the price in the line above the card's centre, the cost from 1 px below
    // it.
    const qreal width = qMax(QFontMetricsF(bold).horizontalAdvance(price), metrics.horizontalAdvance(cost));
    painter->setFont(bold);
    painter->setPen(ThemeShades::current().text);
    painter->drawText(QRectF(right - width, card.center().y() - line, width, line), Qt::AlignRight, price);
    painter->setFont(base);
    painter->setPen(ThemeShades::current().muted);
    painter->drawText(QRectF(right - width, card.center().y() + 1, width, line), Qt::AlignRight, cost);
    // The 12 px added keeps a gap before the name. Example: a price 50 wide and a cost 70 wide
    // return 82.
    return width + 12;
}

// The card: filled, tinted by its accent (more when the stock is low) and outlined.
void paintCard(QPainter *painter, const QRectF &card, const QColor &accent, bool low)
{
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    painter->fillPath(path, ThemeShades::current().card);
    // A low product gets a stronger tint and outline and a 1.3 px border instead of 1.
    painter->fillPath(path, BookTheme::tint(accent, low ? 30 : 18));
    painter->setPen(QPen(BookTheme::tint(accent, low ? 170 : 60), low ? 1.3 : 1.0));
    painter->drawPath(path);
}

// The warning sign of a low-stock row, or the product's round avatar; returns where the texts start.
qreal paintLeadingMark(QPainter *painter, const QRectF &card, bool lowStockRow, const QColor &accent)
{
    // Both marks start 14 px inside the card and leave 12 px before the texts. Example:
    // card.left() 12 gives x 26, so texts start at 64 after the 26 px warning sign or at 78 after
    // the 40 px avatar.
    const qreal x = card.left() + 14;
    if (lowStockRow) {
        BookTheme::paintIcon(*painter, BookTheme::Icon::Warning, QRectF(x, card.center().y() - 13, 26, 26),
                             BookTheme::red());
        return x + 38;
    }
    const QRectF avatar(x, card.center().y() - 20, 40, 40);
    painter->setPen(Qt::NoPen);
    painter->setBrush(BookTheme::tint(accent, 45));
    painter->drawEllipse(avatar);
    BookTheme::paintIcon(*painter, BookTheme::Icon::Product, avatar.adjusted(9, 9, -9, -9), accent);
    return x + 52;
}

} // namespace

void ProductRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const auto *model = static_cast<const ProductListModel *>(index.model());
    const Product &product = model->productAt(index.row());
    const bool low = TradeText::isLowStock(product);
    // The accent is red when the product itself is low or the row is on the low-stock screen; the
    // tint strength in paintCard follows only the product's own state.
    const QColor accent = low || m_lowStockRow ? BookTheme::red() : BookTheme::saleBlue();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(12, 4, -12, -4);
    paintCard(painter, card, accent, low);

    const QFont base = option.font;
    const QFontMetricsF metrics(base);
    const qreal line = metrics.height();
    const qreal x = paintLeadingMark(painter, card, m_lowStockRow, accent);

    // Right column first, so the name knows how much room is left.
    QFont bold = base;
    bold.setBold(true);
    qreal right = card.right() - 14;
    const QString stock =
        QStringLiteral("Stock: ") + TradeText::whole(product.currentStock) + QLatin1Char(' ') + product.unit;
    if (m_lowStockRow) {
        // paintBadge's result is taken as the width the badge used; 10 more px are kept before the
        // texts.
        right -= BookTheme::paintBadge(*painter, QStringLiteral("Low Stock"), right, card.center().y(),
                                       BookTheme::red(), Qt::white, true) +
                 10;
    } else {
        right -= paintPriceColumn(painter, product, card, right, base, bold);
    }

    // Must match sizeHint's choice, or the texts would not fit the row's height.
    const bool hasSku = !m_lowStockRow && product.sku.has_value();
    const qreal textHeight = line * (hasSku ? 3 : 2);
    // Centres two or three lines on the card.
    qreal y = card.center().y() - textHeight / 2;
    painter->setFont(bold);
    painter->setPen(ThemeShades::current().text);
    const QFontMetricsF boldMetrics(bold);
    // On the plain list a low product gets a small "LOW" badge after its name, so 44 px are kept
    // free for it; on the low-stock screen the badge is at the right instead. Example: 150 px of
    // room elide the name to 106, but never below 20.
    const qreal badgeRoom = low && !m_lowStockRow ? 44 : 0;
    const QString name =
        boldMetrics.elidedText(product.name, Qt::ElideRight, qMax(20.0, right - x - badgeRoom));
    painter->drawText(QRectF(x, y, right - x, line), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (badgeRoom > 0)
        BookTheme::paintBadge(*painter, QStringLiteral("LOW"), x + boldMetrics.horizontalAdvance(name) + 6,
                              y + line / 2, BookTheme::red());
    y += line;
    painter->setFont(base);
    if (hasSku) {
        painter->setPen(ThemeShades::current().muted);
        painter->drawText(
            QRectF(x, y, right - x, line), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(QStringLiteral("SKU: ") + *product.sku, Qt::ElideRight, right - x));
        y += line;
    }
    QFont stockFont = base;
    // The stock line turns demi-bold and red when the product is low or shown on the low-stock
    // screen.
    if (low || m_lowStockRow)
        stockFont.setWeight(QFont::DemiBold);
    painter->setFont(stockFont);
    painter->setPen(low || m_lowStockRow ? BookTheme::red() : ThemeShades::current().muted);
    painter->drawText(QRectF(x, y, right - x, line), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(stockFont).elidedText(stock, Qt::ElideRight, right - x));
    painter->restore();
}
