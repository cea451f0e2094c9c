/*
 * Builds the preview invoice shown on the settings screen: seven fixed product lines, a fixed
 * customer with today's date, and the company fields taken from the controller's observable
 * copies. layout joins this data, the company and the controller's current VAT rate into an
 * InvoicePageLayout in its Sample style, so calling it again after the copies change gives an
 * updated preview.
 */
#include "invoice/invoice_sample.h"

#include "invoice/invoice_format.h"
#include "invoice/invoice_settings_controller.h"

namespace InvoiceSample {

QList<QVariantMap> lines()
{
    // Each line is a map keyed name, qty, unit and price.
    const auto line = [](const char *name, double qty, const char *unit, double price) {
        return QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)},
                           {QStringLiteral("qty"), qty},
                           {QStringLiteral("unit"), QString::fromLatin1(unit)},
                           {QStringLiteral("price"), price}};
    };
    return {line("Product 1", 2.0, "pcs", 500.0), line("Product 2", 1.0, "kg", 300.0),
            line("Product 3", 5.0, "pcs", 150.0), line("Product 3", 5.0, "pcs", 150.0),
            line("Product 1", 2.0, "pcs", 500.0), line("Product 2", 1.0, "kg", 300.0),
            line("Product 3", 5.0, "pcs", 150.0)};
}

double vatAmount(double vatRate)
{
    // The lines are built again and the rate is applied to their sub total; for example, 4850 at a
    // rate of 15 gives 727.5.
    return InvoiceFormat::subTotal(lines()) * vatRate / 100.0;
}

InvoiceViewData data(double vatRate, const QDate &today)
{
    InvoiceViewData sample;
    sample.invoiceNumber = QStringLiteral("#12345");
    sample.date = QStringLiteral("%1/%2/%3").arg(today.day()).arg(today.month()).arg(today.year());
    sample.customerName = QStringLiteral("Sample Customer");
    sample.customerPhone = QStringLiteral("01712-345678");
    sample.customerEmail = QStringLiteral("customer@example.com");
    sample.customerAddress = QStringLiteral("Dhaka, Bangladesh");
    sample.paymentMethod = QStringLiteral("Cash");
    // The VAT amount follows the rate passed in, so the preview tracks the form's current rate.
    sample.vatAmount = vatAmount(vatRate);
    sample.products = lines();
    sample.invoiceType = InvoiceType::Sale;
    return sample;
}

InvoiceCompany company(const InvoiceSettingsController &settings)
{
    InvoiceCompany company;
    // An empty name falls back to "My Business"; every other field is copied as it is, including
    // empty ones.
    company.companyName =
        settings.companyName().isEmpty() ? QStringLiteral("My Business") : settings.companyName();
    company.companySubtitle = settings.companySubtitle();
    company.companyLogoUrl = settings.companyLogoUrl();
    company.companyPhone = settings.companyPhone();
    company.companyEmail = settings.companyEmail();
    company.companyAddress = settings.companyAddress();
    company.signatureUrl = settings.signatureUrl();
    company.authorizedPersonName = settings.authorizedPersonName();
    company.authorizedPersonDesignation = settings.authorizedPersonDesignation();
    // An empty terms text shows no terms block in the sample.
    company.termsAndConditions = settings.termsAndConditions();
    company.currency = settings.currency();
    return company;
}

InvoicePageLayout layout(const InvoiceSettingsController &settings, const QDate &today)
{
    return InvoicePageLayout(data(settings.defaultVatRate(), today), company(settings),
                             InvoicePageLayout::Style::Sample);
}

} // namespace InvoiceSample
