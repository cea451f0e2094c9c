#include "trade/document_totals.h"

// Out of line, so that the sums are compiled once, under one set of flags, for every caller.

double DocumentTotals::lineWorth(double quantity, double unitPrice)
{
    return quantity * unitPrice;
}

void DocumentTotals::addLine(double quantity, double unitPrice)
{
    addWorth(lineWorth(quantity, unitPrice));
}

void DocumentTotals::addWorth(double worth)
{
    m_subtotal += worth;
}

double DocumentTotals::grandTotal(const DocumentCharges &charges) const
{
    return m_subtotal + charges.shipping + charges.other + charges.vat - charges.discount;
}
