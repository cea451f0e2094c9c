/*
 * Returns the book's fixed colours and builds Qt style-sheet strings for buttons, chips, cards and
 * fields. Each builder fills its placeholders with colours chosen by whether the given widget's
 * palette is dark. filledButton and floatingButton take no widget and look the same in both
 * themes. The two paint helpers draw straight onto a painter for list delegates. emptyState
 * assembles a ready placeholder page.
 */
#include "book/ui/book_style.h"

#include "shell/app_colors.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

namespace BookStyle {

QColor brand()
{
    return AppColors::appBrandColor;
}

QColor expenseRed()
{
    return QColor(0xE5, 0x39, 0x35);
}

QColor incomeBlue()
{
    return QColor(0x44, 0x8A, 0xFF);
}

QColor cardBackground(const QWidget *widget)
{
    // Dark themes take the app's card colour; light themes use plain white.
    return isDark(widget) ? AppColors::bCard : QColor(Qt::white);
}

QColor textColor(const QWidget *widget)
{
    return isDark(widget) ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x21, 0x21, 0x21);
}

QString roundTintButton(const QWidget *widget)
{
    // Hover swaps tint(brand(), 30) for tint(brand(), 60) as the background, and the text keeps
    // the theme's text colour.
    return QStringLiteral(
               "QPushButton{background:%1;border:none;border-radius:18px;font-size:18px;font-weight:bold;"
               "color:%2;padding:0;}QPushButton:hover{background:%3;}")
        .arg(rgba(tint(brand(), 30)), rgba(textColor(widget)), rgba(tint(brand(), 60)));
}

QString outlinedButton(const QWidget *widget)
{
    return QStringLiteral(
               "QPushButton{background:transparent;border:1px solid %1;border-radius:10px;color:%2;"
               "padding:6px 14px;font-size:14px;}QPushButton:hover{background:%3;}")
        .arg(rgba(grey()), rgba(textColor(widget)), rgba(tint(grey(), 40)));
}

QString filledButton(const QColor &color)
{
    // darker(115) divides the colour's value by 1.15, so hover is about 13% darker. A disabled
    // button shows a tint of the same colour.
    return QStringLiteral(
               "QPushButton{background:%1;border:none;border-radius:10px;color:white;font-weight:bold;"
               "padding:6px "
               "14px;font-size:14px;}QPushButton:hover{background:%2;}QPushButton:disabled{background:%3;}")
        .arg(rgba(color), rgba(color.darker(115)), rgba(tint(color, 120)));
}

QString monthCell(const QWidget *widget)
{
    return QStringLiteral(
               "QPushButton{background:%1;border:2px solid transparent;border-radius:10px;color:%2;"
               "padding:4px;font-size:14px;font-weight:normal;}"
               "QPushButton:hover{background:%3;}")
        .arg(rgba(tint(grey(), isDark(widget) ? 50 : 30)), rgba(textColor(widget)), rgba(tint(grey(), 70)));
}

// The widget is ignored, so the chosen cell looks the same in both themes. %2 appears twice,
// giving the border and the text the same brand colour.
QString chosenMonthCell(const QWidget *)
{
    return QStringLiteral("QPushButton{background:%1;border:2px solid %2;border-radius:10px;color:%2;"
                          "font-weight:bold;padding:4px;font-size:14px;}")
        .arg(rgba(tint(brand(), 40)), rgba(brand()));
}

QString chip(const QWidget *widget, bool chosen, const QColor &chosenColor, bool tinted)
{
    // A chosen chip has the same colour for background and border, white text, and no hover rule,
    // so hovering does not change it.
    if (chosen)
        return QStringLiteral("QPushButton{background:%1;border:1px solid %1;border-radius:12px;color:white;"
                              "font-weight:600;padding:3px 12px;font-size:13px;}")
            .arg(rgba(chosenColor));
    // All three variants keep a 1px border (here transparent) and the same padding. This keeps a
    // chip the same size when its state changes, so the row does not shift.
    if (tinted)
        return QStringLiteral(
                   "QPushButton{background:%1;border:1px solid transparent;border-radius:12px;color:%2;"
                   "padding:3px 12px;font-size:13px;}QPushButton:hover{background:%3;}")
            .arg(rgba(tint(brand(), 28)),
                 rgba(isDark(widget) ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x61, 0x61, 0x61)),
                 rgba(tint(brand(), 55)));
    // The plain unchosen chip is an outline on a transparent background.
    return QStringLiteral(
               "QPushButton{background:transparent;border:1px solid %1;border-radius:12px;color:%2;"
               "padding:3px 12px;font-size:13px;}QPushButton:hover{background:%3;}")
        .arg(rgba(tint(grey(), 160)),
             rgba(isDark(widget) ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x61, 0x61, 0x61)),
             rgba(tint(grey(), 40)));
}

QString card(const QWidget *widget)
{
    return QStringLiteral("background:%1;border-radius:14px;").arg(rgba(cardBackground(widget)));
}

QString searchField(const QWidget *widget, const QColor &focusColor)
{
    return QStringLiteral(
               "QLineEdit{background:%1;border:1px solid %2;border-radius:10px;padding:5px 8px;color:%3;}"
               "QLineEdit:focus{border:1px solid %4;}")
        .arg(rgba(cardBackground(widget)), rgba(tint(grey(), 140)), rgba(textColor(widget)),
             rgba(focusColor));
}

QString floatingButton(const QColor &color)
{
    return QStringLiteral(
               "QPushButton{background:%1;border:none;border-radius:24px;color:white;font-weight:bold;"
               "padding:10px 18px;font-size:15px;}QPushButton:hover{background:%2;}")
        .arg(rgba(color), rgba(color.darker(115)));
}

void paintListCard(QPainter &painter, const QRect &card, bool dark)
{
    // The border is stroked on the same path as the fill, so it follows the rounded corners
    // exactly. dark comes from the caller rather than from a palette, since a delegate has no
    // widget of its own.
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    painter.fillPath(path, dark ? QColor(0x24, 0x25, 0x26) : Qt::white);
    painter.setPen(QPen(dark ? QColor(0x3a, 0x3b, 0x3c) : QColor(0xe4, 0xe4, 0xe4), 1));
    painter.drawPath(path);
}

void paintMenuDots(QPainter &painter, const QRect &button, bool dark)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(0xbd, 0xbd, 0xbd) : QColor(0x75, 0x75, 0x75));
    // Three dots of radius 2 at centre-6, centre and centre+6 on the vertical.
    const QPointF centre = QRectF(button).center();
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPointF(centre.x(), centre.y() + i * 6), 2.0, 2.0);
}

EmptyState emptyState(QWidget *parent, const QPixmap &icon, const QString &title, const QString &hint)
{
    // The page is parented but not placed; the caller puts it into its own layout or stack.
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    auto *iconLabel = new QLabel(page);
    iconLabel->setPixmap(icon);
    iconLabel->setAlignment(Qt::AlignCenter);
    auto *titleLabel = new QLabel(title, page);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    auto *hintLabel = new QLabel(hint, page);
    hintLabel->setTextFormat(Qt::PlainText);
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->setProperty("role", QStringLiteral("muted"));
    layout->addStretch();
    layout->addWidget(iconLabel);
    layout->addWidget(titleLabel);
    layout->addWidget(hintLabel);
    // The stretch is 1 above and 2 below, so the group sits at about a third of the free height
    // rather than at the centre.
    layout->addStretch(2);
    // The title label is returned so the caller can change its text later.
    return {page, titleLabel};
}

} // namespace BookStyle
