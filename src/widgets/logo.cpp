/*
 * Draws an SVG resource stretched over the whole widget, whose size is fixed once at construction
 * to the given height and the image's width-to-height ratio.
 */
#include "widgets/logo.h"

#include "widgets/app_resources.h"

#include <QPainter>
#include <QSvgRenderer>

Logo::Logo(QWidget *parent) : Logo(QStringLiteral(":/logo/onlylogoc.svg"), 70, parent) {}

Logo::Logo(const QString &resource, int height, QWidget *parent)
    : QWidget(parent), m_resource(resource), m_height(height), m_renderer(new QSvgRenderer(this))
{
    initAppResources();
    m_renderer->load(resource);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize Logo::sizeHint() const
{
    const QSize natural = m_renderer->defaultSize();
    // An SVG that failed to load or has no size gives a square; otherwise the width follows the
    // ratio, so a 200x100 image at height 70 gives 140x70.
    if (natural.isEmpty())
        return {m_height, m_height};
    return {qRound(double(natural.width()) * m_height / natural.height()), m_height};
}

void Logo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(rect()));
}
