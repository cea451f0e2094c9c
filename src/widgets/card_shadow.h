#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>

// A drop shadow under a widget that draws exactly as QGraphicsDropShadowEffect does, except that
// the blurred shadow is kept while the widget's outline (the alpha of what it draws) stays as it
// was. Qt's effect blurs again on every paint, and a dialog card whose content animates (the
// import's progress ring) is painted many times a second: the blur was about a third of the GUI
// thread's time during an import.
class CardShadow : public QGraphicsEffect
{
public:
    CardShadow(qreal blurRadius, QPointF offset, QColor color, QObject *parent = nullptr);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_radius;
    QPointF m_offset;
    QColor m_color;
    // The source's alpha the shadow was made from, and the shadow.
    QImage m_outline;
    QImage m_shadow;
};
