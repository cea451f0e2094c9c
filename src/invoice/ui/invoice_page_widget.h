#pragma once

#include "invoice/invoice_page.h"

#include <QWidget>
#include <memory>

// One invoice page on screen, drawn by the page painter at `scale` screen pixels per page pixel.
class InvoicePageWidget : public QWidget
{
    Q_OBJECT

public:
    InvoicePageWidget(std::shared_ptr<const InvoicePageLayout> layout, InvoicePage page,
                      QWidget *parent = nullptr);

    void setLayoutAndPage(std::shared_ptr<const InvoicePageLayout> layout, InvoicePage page);
    void setScale(double scale);
    double scale() const { return m_scale; }
    const InvoicePage &page() const { return m_page; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const InvoicePageLayout> m_layout;
    InvoicePage m_page;
    double m_scale = 1.0;
};
