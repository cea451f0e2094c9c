#pragma once

// What a sale or purchase adds to its lines, and what it takes off.
struct DocumentCharges
{
    double shipping = 0.0;
    double other = 0.0;
    double vat = 0.0;
    double discount = 0.0;
};

// The sums of a sale, purchase or return: its lines' worth and its grand total. A sum of doubles
// depends on the order of its additions, so the entry form that shows a total, the writer that stores
// it and the invoice that prints it agree to the last bit only by all adding here.
class DocumentTotals
{
public:
    // A line's quantity times its unit price.
    static double lineWorth(double quantity, double unitPrice);

    // Lines are added in the document's order, starting from 0.
    void addLine(double quantity, double unitPrice);
    // A line whose worth its caller decides (the form counts a row beyond the stock as 0).
    void addWorth(double worth);

    double subtotal() const { return m_subtotal; }
    // The subtotal, plus shipping, other cost and VAT, less the discount, added in that order.
    double grandTotal(const DocumentCharges &charges) const;

private:
    double m_subtotal = 0.0;
};
