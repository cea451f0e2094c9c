/*
 * Keeps the whole text in the QLabel and paints only its one-line cut, worked out again from the
 * contents width on each paint.
 */
#include "widgets/elided_label.h"

#include "widgets/one_line.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    setText(text);
    setToolTip(text);
}

QString ElidedLabel::shownText() const
{
    const QRect area = contentsRect();
    return oneLine(fontMetrics(), text(), area.width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Wide enough for one character and the ellipsis, so layouts may shrink it.
    return {fontMetrics().horizontalAdvance(QStringLiteral("0…")), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    // A label with no horizontal alignment set is drawn flush left.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    p.drawText(contentsRect(), Qt::AlignVCenter | (horizontal ? horizontal : Qt::AlignLeft), shownText());
}
