#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The small line icons of invoices and the invoice screens, drawn as vectors so that they stay
// sharp on screen and in the PDF.
namespace InvoiceGlyphs {

enum class Glyph
{
    Phone,
    Mail,
    Location,
    Business,
    BrokenImage,
    Image,
    Person,
    Badge,
    Notes,
    Money,
    Percent,
    Info,
    Tag,
    Clear,
    Pdf,
    Preview
};

void paint(QPainter &painter, Glyph glyph, const QRectF &rect, const QColor &color);

} // namespace InvoiceGlyphs
