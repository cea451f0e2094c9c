/*
 * Draws the settings screen's sample invoice from the controller's current form values and today's
 * date. The sample layout is rebuilt on every size query, paint and render. A preview change marks
 * the geometry dirty, repaints, and restarts a 600 ms single-shot timer; only when that fires are
 * the logo and signature addresses requested. Each finished image load anywhere triggers another
 * repaint.
 */
#include "invoice/ui/invoice_preview_widget.h"

#include "core/ports.h"
#include "core/remote_image_loader.h"
#include "invoice/invoice_sample.h"
#include "invoice/invoice_settings_controller.h"
#include "widgets/book_theme.h"

#include <QPainter>
#include <cmath>

InvoicePreviewWidget::InvoicePreviewWidget(InvoiceSettingsController *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("invoicePreview"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Restarting a running single-shot timer pushes the fetch back, so a URL being typed is
    // fetched only after 600 ms without change.
    m_pictureDelay.setSingleShot(true);
    m_pictureDelay.setInterval(600);
    connect(&m_pictureDelay, &QTimer::timeout, this, &InvoicePreviewWidget::requestPictures);
    connect(settings, &InvoiceSettingsController::previewChanged, this, [this] {
        updateGeometry();
        update();
        m_pictureDelay.start();
    });
    connect(&RemoteImageLoader::instance(), &RemoteImageLoader::finished, this, [this] { update(); });
    // The first request runs at once, so addresses present at construction load without waiting
    // for an edit.
    requestPictures();
}

void InvoicePreviewWidget::requestPictures()
{
    // Blank and whitespace-only addresses are skipped; the loader is given the untrimmed text.
    for (const QString &address : {m_settings->companyLogoUrl(), m_settings->signatureUrl()})
        if (!address.trimmed().isEmpty())
            RemoteImageLoader::instance().request(address);
}

void InvoicePreviewWidget::setScale(double scale)
{
    if (std::abs(scale - m_scale) < 1e-6)
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

QSize InvoicePreviewWidget::sizeHint() const
{
    const InvoicePageLayout layout = InvoiceSample::layout(*m_settings, Ports::clock().now().date());
    // sizeHint, render and paintEvent build the same page value, so the hint, the picture and the
    // drawing agree on its height.
    const InvoicePage page{0, int(layout.data().products.size()), 1, 1};
    return {int(std::ceil(InvoicePageLayout::pageWidth * m_scale)) + 6,
            int(std::ceil(layout.heightOf(page) * m_scale)) + 6};
}

QImage InvoicePreviewWidget::render(double scale) const
{
    const InvoicePageLayout layout = InvoiceSample::layout(*m_settings, Ports::clock().now().date());
    // The picture uses the scale it is given, not m_scale, and has no shadow.
    return layout.renderPage({0, int(layout.data().products.size()), 1, 1}, scale);
}

void InvoicePreviewWidget::paintEvent(QPaintEvent *)
{
    const InvoicePageLayout layout = InvoiceSample::layout(*m_settings, Ports::clock().now().date());
    const InvoicePage page{0, int(layout.data().products.size()), 1, 1};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double height = layout.heightOf(page);
    // A soft shadow under the page.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(BookTheme::tint(Qt::black, 10 * (4 - i)));
        painter.drawRoundedRect(QRectF(3 - i + 1, 3 - i + 2,
                                       InvoicePageLayout::pageWidth * m_scale + 2 * i - 2,
                                       height * m_scale + 2 * i - 2),
                                8 * m_scale, 8 * m_scale);
    }
    // Offsetting past the shadow before scaling keeps that offset in screen pixels.
    painter.translate(3, 2);
    painter.scale(m_scale, m_scale);
    layout.paintPage(painter, page);
}
