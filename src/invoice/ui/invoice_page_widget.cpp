/*
 * Paints one laid-out invoice page at a chosen scale over a three-band shadow, and sizes itself
 * from that page's height in the layout. The layout is held by shared pointer; without one nothing
 * is drawn and the size assumes a full page.
 */
#include "invoice/ui/invoice_page_widget.h"

#include "core/remote_image_loader.h"
#include "widgets/book_theme.h"

#include <QPainter>
#include <cmath>

InvoicePageWidget::InvoicePageWidget(std::shared_ptr<const InvoicePageLayout> layout, InvoicePage page,
                                     QWidget *parent)
    : QWidget(parent), m_layout(std::move(layout)), m_page(page)
{
    // A fixed policy makes the parent layout use sizeHint exactly, so updateGeometry after a scale
    // change resizes the widget.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Pictures arrive after the first drawing; each arrival redraws the page.
    connect(&RemoteImageLoader::instance(), &RemoteImageLoader::finished, this, [this] { update(); });
}

void InvoicePageWidget::setLayoutAndPage(std::shared_ptr<const InvoicePageLayout> layout, InvoicePage page)
{
    m_layout = std::move(layout);
    m_page = page;
    updateGeometry();
    update();
}

void InvoicePageWidget::setScale(double scale)
{
    // Changes smaller than 1e-6 are ignored, sparing a relayout and repaint.
    if (std::abs(scale - m_scale) < 1e-6)
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

QSize InvoicePageWidget::sizeHint() const
{
    // Without a layout, the full page height stands in for the page's own.
    const double height = m_layout ? m_layout->heightOf(m_page) : InvoicePageLayout::pageHeight;
    // Room for the soft shadow around the page.
    return {int(std::ceil(InvoicePageLayout::pageWidth * m_scale)) + 6, int(std::ceil(height * m_scale)) + 6};
}

void InvoicePageWidget::paintEvent(QPaintEvent *)
{
    if (!m_layout)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double height = m_layout->heightOf(m_page);
    // The bands are drawn from widest (i = 3, tint 10) to narrowest (i = 1, tint 30). The
    // innermost sits at (3, 4), two pixels below the page origin (3, 2), so the darkest band shows
    // along the bottom. The outermost spans 1 to W*scale + 5 across, inside the +6 of sizeHint.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(BookTheme::tint(Qt::black, 10 * (4 - i)));
        painter.drawRoundedRect(QRectF(3 - i + 1, 3 - i + 2,
                                       InvoicePageLayout::pageWidth * m_scale + 2 * i - 2,
                                       height * m_scale + 2 * i - 2),
                                8 * m_scale, 8 * m_scale);
    }
    // Translating before scaling keeps the offset in screen pixels, while everything after is
    // drawn in page pixels.
    painter.translate(3, 2);
    painter.scale(m_scale, m_scale);
    m_layout->paintPage(painter, m_page);
}
