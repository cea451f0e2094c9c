#include "widgets/book_theme.h"

#include "core/app_colors.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QWidget>
#include <QtMath>

namespace BookTheme {

QColor brand()
{
    return AppColors::appBrandColor;
}

QColor red()
{
    return AppColors::appRed;
}

QColor blue()
{
    return AppColors::blueAccent;
}

QColor saleBlue()
{
    return AppColors::blue;
}

QColor orange()
{
    return AppColors::orange;
}

QColor green()
{
    return AppColors::green;
}

QColor cardBackground(const QWidget *widget)
{
    return isDark(widget) ? AppColors::bCard : QColor(Qt::white);
}

QColor textColor(const QWidget *widget)
{
    return isDark(widget) ? AppColors::bIcon : AppColors::appBrandColorBlack;
}

QColor mutedText(const QWidget *widget)
{
    return isDark(widget) ? AppColors::bMutedText : AppColors::wMutedText;
}

QColor fieldBorder(const QWidget *widget)
{
    return isDark(widget) ? QColor(0x4A, 0x4B, 0x4D) : QColor(0xD6, 0xD6, 0xD6);
}

QFont scaledFont(const QFont &font, qreal factor)
{
    QFont scaled = font;
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return scaled;
}

// ---- style sheets ----------------------------------------------------------------------------------

QString chip(const QWidget *widget, bool chosen, const QColor &chosenColor, bool tinted)
{
    const QColor unchosenText = isDark(widget) ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x61, 0x61, 0x61);
    if (chosen)
        return QStringLiteral("QPushButton{background:%1;border:1px solid %1;border-radius:12px;color:white;"
                              "font-weight:600;padding:3px 12px;font-size:13px;}")
            .arg(rgba(chosenColor));
    if (tinted)
        return QStringLiteral(
                   "QPushButton{background:%1;border:1px solid transparent;border-radius:12px;color:%2;"
                   "padding:3px 12px;font-size:13px;}QPushButton:hover{background:%3;}")
            .arg(rgba(tint(brand(), 28)), rgba(unchosenText), rgba(tint(brand(), 55)));
    return QStringLiteral(
               "QPushButton{background:transparent;border:1px solid %1;border-radius:12px;color:%2;"
               "padding:3px 12px;font-size:13px;}QPushButton:hover{background:%3;}")
        .arg(rgba(tint(grey(), 160)), rgba(unchosenText), rgba(tint(grey(), 40)));
}

QString filledButton(const QColor &color, int radius)
{
    return QStringLiteral("QPushButton{background:%1;border:none;border-radius:%4px;color:white;"
                          "font-weight:bold;padding:6px 14px;font-size:15px;}"
                          "QPushButton:hover{background:%2;}QPushButton:disabled{background:%3;color:white;}")
        .arg(rgba(color), rgba(color.darker(115)), rgba(tint(grey(), 200)))
        .arg(radius);
}

QString outlinedButton(const QWidget *widget)
{
    return QStringLiteral(
               "QPushButton{background:transparent;border:1px solid %1;border-radius:10px;color:%2;"
               "padding:6px 14px;font-size:14px;}QPushButton:hover{background:%3;}")
        .arg(rgba(grey()), rgba(textColor(widget)), rgba(tint(grey(), 40)));
}

QString iconButton(const QColor &hover, int radius)
{
    return QStringLiteral("QPushButton,QToolButton{background:transparent;border:none;border-radius:%2px;"
                          "padding:0;}QPushButton:hover,QToolButton:hover{background:%1;}")
        .arg(rgba(tint(hover, 40)))
        .arg(radius);
}

QString textButton(const QColor &color)
{
    return QStringLiteral("QPushButton{background:transparent;border:none;border-radius:8px;color:%1;"
                          "font-weight:bold;padding:6px 12px;}QPushButton:hover{background:%2;}")
        .arg(rgba(color), rgba(tint(color, 36)));
}

QString roundTintButton(const QWidget *widget)
{
    return QStringLiteral(
               "QPushButton{background:%1;border:none;border-radius:18px;font-size:18px;font-weight:bold;"
               "color:%2;padding:0;}QPushButton:hover{background:%3;}")
        .arg(rgba(tint(brand(), 30)), rgba(textColor(widget)), rgba(tint(brand(), 60)));
}

QString lineEdit(const QWidget *widget)
{
    const QColor border = fieldBorder(widget);
    return QStringLiteral(
               "QLineEdit,QPlainTextEdit{background:%1;border:1px solid %2;border-radius:10px;"
               "padding:6px 8px;color:%3;}QLineEdit:focus,QPlainTextEdit:focus{border:1.5px solid %4;}")
        .arg(rgba(cardBackground(widget)), rgba(border), rgba(textColor(widget)), rgba(brand()));
}

QString searchField(const QWidget *widget, const QColor &focusColor)
{
    return QStringLiteral(
               "QLineEdit{background:%1;border:1px solid %2;border-radius:10px;padding:5px 8px;color:%3;}"
               "QLineEdit:focus{border:1px solid %4;}")
        .arg(rgba(cardBackground(widget)), rgba(tint(grey(), 140)), rgba(textColor(widget)),
             rgba(focusColor));
}

QString formField(const QWidget *widget, const QColor &focus)
{
    const QColor border = fieldBorder(widget);
    return QStringLiteral(
               "QLineEdit,QPlainTextEdit,QComboBox{background:%1;border:1px solid %2;border-radius:10px;"
               "padding:7px 9px;color:%3;}QLineEdit:focus,QPlainTextEdit:focus,QComboBox:focus{border:"
               "1.5px solid %4;}QLineEdit:disabled{color:%5;background:%6;}")
        .arg(rgba(cardBackground(widget)), rgba(border), rgba(textColor(widget)), rgba(focus),
             rgba(mutedText(widget)), rgba(tint(grey(), 40)));
}

QString formButton(const QColor &color, int radius)
{
    return QStringLiteral("QPushButton{background:%1;border:none;border-radius:%4px;color:white;"
                          "font-weight:bold;padding:8px 16px;}QPushButton:hover{background:%2;}"
                          "QPushButton:disabled{background:%3;color:white;}")
        .arg(rgba(color), rgba(color.darker(115)), rgba(grey()))
        .arg(radius);
}

QString tintedBox(const QString &name, const QColor &color, int alpha)
{
    return QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:12px;}")
        .arg(name, rgba(tint(color, alpha)), rgba(tint(color, alpha * 3)));
}

QString monthCell(const QWidget *widget)
{
    return QStringLiteral(
               "QPushButton{background:%1;border:2px solid transparent;border-radius:10px;color:%2;"
               "padding:4px;font-size:14px;font-weight:normal;}"
               "QPushButton:hover{background:%3;}")
        .arg(rgba(tint(grey(), isDark(widget) ? 50 : 30)), rgba(textColor(widget)), rgba(tint(grey(), 70)));
}

QString chosenMonthCell(const QWidget *)
{
    return QStringLiteral("QPushButton{background:%1;border:2px solid %2;border-radius:10px;color:%2;"
                          "font-weight:bold;padding:4px;font-size:14px;}")
        .arg(rgba(tint(brand(), 40)), rgba(brand()));
}

QString card(const QWidget *widget)
{
    return QStringLiteral("background:%1;border-radius:14px;").arg(rgba(cardBackground(widget)));
}

// ---- painted parts of rows -------------------------------------------------------------------------

void paintListCard(QPainter &painter, const QRect &card, bool dark)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    painter.fillPath(path, dark ? AppColors::bCard : QColor(Qt::white));
    painter.setPen(QPen(dark ? AppColors::bBorder : QColor(0xe4, 0xe4, 0xe4), 1));
    painter.drawPath(path);
}

void paintRowCard(QPainter &painter, const QRect &card, const QWidget *view, const QColor &wash)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardBackground(view));
    painter.drawRoundedRect(card, 12, 12);
    painter.setBrush(wash);
    painter.drawRoundedRect(card, 12, 12);
}

void paintMenuDots(QPainter &painter, const QRect &button, bool dark)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(0xbd, 0xbd, 0xbd) : QColor(0x75, 0x75, 0x75));
    const QPointF centre = QRectF(button).center();
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPointF(centre.x(), centre.y() + i * 6), 2.0, 2.0);
}

int paintBadge(QPainter &painter, const QString &text, qreal x, qreal centreY, const QColor &color,
               const QColor &textColor, bool alignRight)
{
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    font = scaledFont(font, 0.78);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text) + 12;
    const QRectF box(alignRight ? x - width : x, centreY - metrics.height() / 2 - 2, width,
                     metrics.height() + 4);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(box, 5, 5);
    painter.setPen(textColor);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return qCeil(box.width());
}

QWidget *inset(QWidget *content)
{
    auto *wrapper = new QWidget;
    auto *row = new QHBoxLayout(wrapper);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(content);
    return wrapper;
}

// ---- icons -----------------------------------------------------------------------------------------

void paintCovering(QPainter &painter, const QPainterPath &clip, const QImage &image, const QRect &rect,
                   qreal ratio)
{
    painter.save();
    painter.setClipPath(clip);
    const QImage scaled =
        image.scaled(rect.size() * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QRectF(rect), scaled,
                      QRectF((scaled.width() - rect.width() * ratio) / 2,
                             (scaled.height() - rect.height() * ratio) / 2, rect.width() * ratio,
                             rect.height() * ratio));
    painter.restore();
}

void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color)
{
    BookIcons::paint(painter, icon, rect, color);
}

QPixmap pixmap(Icon icon, const QColor &color, int size)
{
    const qreal ratio = qMax<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    const QString key = QStringLiteral("BookTheme:%1:%2:%3:%4")
                            .arg(int(icon))
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(size)
                            .arg(ratio);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = QPixmap(QSize(size, size) * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paintIcon(painter, icon, QRectF(0, 0, size, size), color);
    painter.end();
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(Icon icon, const QColor &color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(icon, color, size), QIcon::Normal);
    result.addPixmap(pixmap(icon, grey(), size), QIcon::Disabled);
    return result;
}

QLabel *glyphLabel(Icon glyph, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(icon(glyph, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace BookTheme
