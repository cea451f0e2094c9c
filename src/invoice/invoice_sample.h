#pragma once

#include "core/ports.h"
#include "invoice/invoice_page.h"

#include <QDate>

class InvoiceSettingsController;

// The sample invoice beside the invoice settings: fixed lines and customer, and the company data,
// currency and VAT as the form holds them while the user types.
namespace InvoiceSample {

// Seven lines whose sub total is 4850.
QList<QVariantMap> lines();
// The sample's VAT amount: sub total × rate / 100.
double vatAmount(double vatRate);
// `today` is shown as day/month/year without leading zeros.
InvoiceViewData data(double vatRate, const QDate &today);
InvoiceCompany company(const InvoiceSettingsController &settings);
// The sample page of the form's current values.
InvoicePageLayout layout(const InvoiceSettingsController &settings, const QDate &today);

} // namespace InvoiceSample
