#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// The line icons of the buying-and-selling screens, drawn at run time on a 24-unit grid so that
// they follow the theme's colours. Keys: "sale", "purchase", "due", "inbound", "outbound",
// "return", "saleReturn", "saleReturnOutline", "purchaseReturn", "purchaseReturnOutline", "stock",
// "profit", "loss", "vat", "products", "parties", "warning", "search", "clear", "edit", "delete",
// "person", "business", "close", "info", "check", "calendar", "back". An unknown key draws a dot.
namespace TradeIcons {

void paint(QPainter &painter, const QString &key, const QRectF &rect, const QColor &color);
QPixmap pixmap(const QString &key, const QColor &color, int size = 20);
QIcon icon(const QString &key, const QColor &color, int size = 20);

} // namespace TradeIcons
