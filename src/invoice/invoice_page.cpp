/*
 * Lays out and paints the pages of one invoice: header, product table, totals, terms and contact
 * footer. Nearly every drawing method takes a nullable painter: with null it only measures and
 * returns the height, and with a painter it draws at the same positions, so measuring and painting
 * cannot disagree. fitToPage first caps the lines of the wrapped texts until the fixed parts fit a
 * page. capacities then turns those heights into room for rows, InvoicePagination::fill splits the
 * rows into pages, and paginate or flowClosing spreads the closing parts. paintPage draws each
 * page. Row heights, terms, closing parts, capacities and the description limit are cached in
 * mutable members on first use.
 */
#include "invoice/invoice_page.h"

#include "core/app_colors.h"
#include "core/book_icons.h"
#include "core/remote_image_loader.h"
#include "invoice/invoice_format.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace InvoiceText {

// A laid-out piece of text. Wrapped texts break at word boundaries (anywhere when a word is
// wider than the line); a text cut at `maxLines` ends with an ellipsis.
struct Text
{
    // Held through a shared pointer, so copies of a Text, such as those kept in lists or returned
    // by wrapped(), all share one layout.
    std::shared_ptr<QTextLayout> layout;
    QColor color;
    double width = 0;  // the widest line
    double height = 0; // every line
    int lines = 0;

    // A null painter or a Text without a layout makes this a no-op. That lets the measuring
    // passes, which run with a null painter, call draw exactly where the painting passes do.
    void draw(QPainter *p, double x, double y) const
    {
        if (!p || !layout)
            return;
        p->setPen(color);
        layout->draw(p, QPointF(x, y));
    }
    // How far below the top the first line's baseline lies.
    double baseline() const
    {
        // The first line's y already includes the centring offset that layOut gave it inside its
        // line box, so this baseline follows the box and not only the font.
        if (!layout || layout->lineCount() == 0)
            return 0;
        const QTextLine first = layout->lineAt(0);
        return first.y() + first.ascent();
    }
};

// Settings handed to makeText. px is the pixel size of the font and also the base that lineHeight
// multiplies.
struct TextStyle
{
    int px = 8;
    QFont::Weight weight = QFont::Normal;
    QColor color = AppColors::ink;
    bool italic = false;
    // Line box as a multiple of the size; 0 for the font's own line height.
    double lineHeight = 0;
    // Extra absolute spacing between letters in pixels; 0 keeps the font's own spacing.
    double letterSpacing = 0;
};

} // namespace InvoiceText

using InvoiceText::Text;
using InvoiceText::TextStyle;

namespace {

// Slack when comparing sums of floating heights with a capacity, so rows that add up to exactly
// the room are not pushed to the next page by rounding.
constexpr double epsilon = 1e-9;
// Pages of terms at the smallest size: beyond this many characters a text is laid out only this far
// and ends with "…", which keeps the layout of a text that no shop writes quick.
constexpr int longestLaidOutText = 20'000;

QColor brand()
{
    return AppColors::appBrandColor;
}

// Lays the whole text out line by line and reports the line count, the widest natural line, the
// total height and how many characters were placed. Each line gets a box of px × lineHeight, or
// the font's line height when that is 0, and is centred vertically in it. Example: px 6 with
// lineHeight 1.3 gives boxes of 7.8; a line whose font height is 8.2 is placed 0.2 above its box
// top, and three lines give a height of 23.4.
std::shared_ptr<QTextLayout> layOut(const QString &text, const QFont &font, double width, Qt::Alignment align,
                                    const TextStyle &style, int *lines, double *widest, double *height,
                                    int *usedChars)
{
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option(align);
    // A positive width wraps at word boundaries, or inside a word that is wider than the line.
    // Without a width wrapping is off, and each line gets a practically unbounded width below.
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    *lines = 0;
    *widest = 0;
    *usedChars = 0;
    // createLine returns an invalid line once all the text has been placed, which ends the loop;
    // usedChars then holds the end of the last line.
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width > 0 ? width : 1e6);
        const double box = style.lineHeight > 0 ? style.px * style.lineHeight : line.height();
        line.setPosition(QPointF(0, y + (box - line.height()) / 2));
        y += box;
        *widest = std::max(*widest, line.naturalTextWidth());
        ++*lines;
        *usedChars = line.textStart() + line.textLength();
    }
    layout->endLayout();
    *height = y;
    return layout;
}

// `width` <= 0 lays the text out on one line of its natural width.
Text makeText(const QString &raw, const TextStyle &style, double width = 0,
              Qt::Alignment align = Qt::AlignLeft, int maxLines = 0)
{
    // Line breaks of the text (terms, addresses) start new lines of the layout.
    QString text = raw.size() > longestLaidOutText ? raw.left(longestLaidOutText) + QChar(0x2026) : raw;
    // QTextLayout starts a new line at QChar::LineSeparator within one paragraph, so each newline
    // is turned into that character before layout.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QFont font = InvoicePageLayout::font(style.px, style.weight, style.italic);
    // Absolute spacing adds the given pixels between letters, independent of the font size.
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    Text out;
    out.color = style.color;
    int lines = 0;
    int used = 0;
    out.layout = layOut(text, font, width, align, style, &lines, &out.width, &out.height, &used);
    // Capping applies only to wrapped text: an unwrapped text is a single line and never exceeds a
    // cap. The first layout still counts the lines, and only a text over the cap is laid out a
    // second time.
    if (maxLines > 0 && lines > maxLines && width > 0) {
        // Lay out the lines that fit, then the rest of the text elided into the last line.
        QTextLayout probe(text, font);
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        probe.setTextOption(option);
        probe.beginLayout();
        int start = 0;
        // The probe places maxLines − 1 lines to find where the last allowed line begins. Example:
        // with maxLines 3, start ends up at the end of the second line, and everything after it is
        // squeezed into the third.
        for (int i = 0; i < maxLines - 1; ++i) {
            QTextLine line = probe.createLine();
            line.setLineWidth(width);
            start = line.textStart() + line.textLength();
        }
        probe.endLayout();
        QString rest = text.mid(start);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        // The remaining text, with its line breaks turned into spaces, is cut with an ellipsis to
        // one unit less than the width, leaving slack so it fits the last line when laid out
        // again.
        const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width - 1);
        QString head = text.left(start);
        out.layout = layOut(head + elided, font, width, align, style, &lines, &out.width, &out.height, &used);
    }
    // A centred or right-aligned text is placed inside the whole width by its alignment, so its
    // reported width is the full column width. Callers then draw it at the column's left edge.
    if (width > 0 && align != Qt::AlignLeft)
        out.width = width;
    out.lines = lines;
    return out;
}

// The height of one line in the given style. "Ag" includes both a tall letter and a descender, so
// the value covers a full line box.
double lineOf(const TextStyle &style)
{
    return makeText(QStringLiteral("Ag"), style).height;
}

// A thin rule drawn as a filled rectangle of the given thickness; a null painter draws nothing.
void hLine(QPainter *p, double x, double y, double width, double thickness, const QColor &color)
{
    if (p)
        p->fillRect(QRectF(x, y, width, thickness), color);
}

// The application's mark drawn `height` high with its top-left corner at (x, y): an open book
// with a rising line, and the name, after the logo of the application's assets.
double paintMark(QPainter *p, double x, double y, double height)
{
    // The mark is designed on a 330 × 100 grid and scaled to the requested height. Example: a
    // height of 7 gives a scale of 0.07 and a width of 23.1. The width is returned even for a null
    // painter, so the header can measure the mark without drawing it.
    const double scale = height / 100.0;
    const double width = 330.0 * scale;
    if (!p)
        return width;
    p->save();
    p->translate(x, y);
    p->scale(scale, scale);
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath left;
    left.moveTo(50, 30);
    left.cubicTo(40, 23, 27, 21, 12, 23);
    left.lineTo(12, 77);
    left.cubicTo(27, 75, 40, 77, 50, 84);
    left.closeSubpath();
    p->fillPath(left, brand());
    QPainterPath right;
    right.moveTo(50, 30);
    right.cubicTo(60, 23, 73, 21, 88, 23);
    right.lineTo(88, 77);
    right.cubicTo(73, 75, 60, 77, 50, 84);
    right.closeSubpath();
    QColor lighter = brand();
    lighter.setAlphaF(0.82);
    // The right page is the brand colour at 82% opacity, so the two halves of the book stand
    // apart.
    p->fillPath(right, lighter);
    QPainterPath rise;
    rise.moveTo(24, 62);
    rise.lineTo(38, 50);
    rise.lineTo(50, 57);
    rise.lineTo(70, 38);
    // The rising line is stroked in white across both filled pages, and a small filled white
    // triangle caps its end as an arrow head.
    p->setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawPath(rise);
    QPainterPath arrow;
    arrow.moveTo(62, 36);
    arrow.lineTo(73, 35);
    arrow.lineTo(72, 46);
    arrow.closeSubpath();
    p->setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::white);
    p->drawPath(arrow);
    // The name is set at 52 in design units, so the scale above shrinks it along with the drawing.
    QFont name = InvoicePageLayout::font(52, QFont::Bold);
    p->setFont(name);
    p->setPen(brand());
    p->drawText(QPointF(100, 70), QStringLiteral("Tolven"));
    p->restore();
    return width;
}

} // namespace

// ---- company ------------------------------------------------------------------------------------

InvoiceCompany InvoiceCompany::fromSettings(const std::optional<InvoiceSetting> &row)
{
    // With no settings row the company stays default-constructed, with empty strings, and every
    // optional field that is absent becomes an empty string.
    InvoiceCompany company;
    if (!row)
        return company;
    company.companyName = row->companyName;
    company.companySubtitle = row->companySubtitle.value_or(QString());
    company.companyLogoUrl = row->companyLogoUrl.value_or(QString());
    company.companyPhone = row->companyPhone.value_or(QString());
    company.companyEmail = row->companyEmail.value_or(QString());
    company.companyAddress = row->companyAddress.value_or(QString());
    company.signatureUrl = row->signatureUrl.value_or(QString());
    company.authorizedPersonName = row->authorizedPersonName.value_or(QString());
    company.authorizedPersonDesignation = row->authorizedPersonDesignation.value_or(QString());
    company.termsAndConditions = row->termsAndConditions;
    company.currency = row->currency;
    return company;
}

QString InvoiceCompany::builtInTerms()
{
    return QStringLiteral("The goods/services have been received after proper verification of quantity and "
                          "quality.\nNo claims or complaints will be accepted thereafter.");
}

// ---- pagination ---------------------------------------------------------------------------------

QList<int> InvoicePagination::fill(const std::vector<double> &heights, const Capacities &capacities)
{
    // Greedy filling: each page takes rows in order while their sum fits its capacity, the first
    // page using capacities.first and the others capacities.later. Example: heights 30, 30, 30
    // with first = 70 and later = 100 give counts 2 and 1, since a third row on the first page
    // would need 90. No heights give an empty list.
    QList<int> counts;
    const int n = int(heights.size());
    int next = 0;
    while (next < n) {
        const double capacity = counts.isEmpty() ? capacities.first : capacities.later;
        double used = 0;
        int taken = 0;
        while (next + taken < n && used + heights[size_t(next + taken)] <= capacity + epsilon) {
            used += heights[size_t(next + taken)];
            ++taken;
        }
        if (taken == 0)
            taken = 1; // taller than a whole page: it stands alone
        counts.append(taken);
        next += taken;
    }
    if (counts.isEmpty())
        return counts;

    // The last page must also hold the closing, whose room is onlyFinal when there is a single
    // page and laterFinal otherwise. Rows on that page beyond that room force another page.
    const int lastCount = counts.last();
    double lastRows = 0;
    for (int i = n - lastCount; i < n; ++i)
        lastRows += heights[size_t(i)];
    const double room = counts.size() == 1 ? capacities.onlyFinal : capacities.laterFinal;
    if (lastRows <= room + epsilon)
        return counts;
    // The page keeps at least one row and turns into a page followed by another; the rows that fit
    // beside the totals move with them to the new final page.
    int moved = 0;
    double movedHeight = 0;
    // Rows are moved from the end while they fit laterFinal, but the old page keeps at least one.
    // Example: last page with one row of 30 and laterFinal 20: nothing may move, so the counts
    // become 2, 1, 0 and the final page holds only the closing.
    while (moved < lastCount - 1 &&
           movedHeight + heights[size_t(n - 1 - moved)] <= capacities.laterFinal + epsilon) {
        movedHeight += heights[size_t(n - 1 - moved)];
        ++moved;
    }
    counts.last() -= moved;
    counts.append(moved);
    return counts;
}

// ---- layout -------------------------------------------------------------------------------------

InvoicePageLayout::InvoicePageLayout(InvoiceViewData data, InvoiceCompany company, Style style)
    : m_data(std::move(data)), m_company(std::move(company)), m_style(style)
{
    // −1 marks a row not measured yet; rowHeight fills each entry on first use.
    m_rowHeights.assign(size_t(m_data.products.size()), -1.0);
}

// A list of families, so text in Bengali script falls back to a face that covers it; the settings
// below make widths the same on screen and in print.
QFont InvoicePageLayout::font(int pixelSize, QFont::Weight weight, bool italic)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali"), QStringLiteral("Lohit Bengali")});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    // Unhinted outlines keep widths the same at every scale: screen, picture and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The Sample style shows amounts rounded; otherwise the full price format is used. Both go through
// the company's currency.
QString InvoicePageLayout::money(double amount) const
{
    return m_style == Style::Sample ? InvoiceFormat::roundedAmount(amount, m_company.currency)
                                    : InvoiceFormat::price(amount, m_company.currency);
}

// Sample shows the bare decimal followed by a space and the currency code; otherwise the price
// formatter is used.
QString InvoicePageLayout::tablePrice(const QVariantMap &line) const
{
    const double price = line.value(QStringLiteral("price")).toDouble();
    return m_style == Style::Sample ? InvoiceFormat::decimal(price) + QLatin1Char(' ') + m_company.currency
                                    : InvoiceFormat::price(price, m_company.currency);
}

// Sample joins the decimal quantity and the unit with a space; otherwise InvoiceFormat::quantity
// formats the whole line.
QString InvoicePageLayout::tableQuantity(const QVariantMap &line) const
{
    if (m_style == Style::Sample)
        return InvoiceFormat::decimal(line.value(QStringLiteral("qty")).toDouble()) + QLatin1Char(' ') +
               line.value(QStringLiteral("unit")).toString();
    return InvoiceFormat::quantity(line);
}

QString InvoicePageLayout::tableTotal(const QVariantMap &line) const
{
    return money(InvoiceFormat::lineTotal(line));
}

// An injected picture source, when set, answers every request. Otherwise the state of the shared
// remote image loader is copied one to one, and the image is taken only once it has loaded.
InvoicePicture InvoicePageLayout::picture(const QString &address) const
{
    if (m_pictures)
        return m_pictures(address);
    const auto &loader = RemoteImageLoader::instance();
    InvoicePicture out;
    switch (loader.state(address)) {
    case RemoteImageLoader::State::None:
        out.state = InvoicePicture::State::None;
        break;
    case RemoteImageLoader::State::Loading:
        out.state = InvoicePicture::State::Loading;
        break;
    case RemoteImageLoader::State::Loaded:
        out.state = InvoicePicture::State::Loaded;
        out.image = loader.image(address);
        break;
    case RemoteImageLoader::State::Failed:
        out.state = InvoicePicture::State::Failed;
        break;
    }
    return out;
}

// Logos are cropped: scaled to cover the box and centred under a rounded clip. Example: a 200 ×
// 100 image in a 26 × 26 box becomes 52 × 26, starting 13 left of the box. Signatures are scaled
// to fit inside the box and pinned to its bottom-right corner.
void InvoicePageLayout::paintPicture(QPainter &p, const QRectF &box, const QString &address, bool logo) const
{
    const InvoicePicture pic = picture(address);
    if (pic.state == InvoicePicture::State::Loaded && !pic.image.isNull()) {
        p.save();
        if (logo) {
            // Cropped to fill the rounded square.
            QPainterPath clip;
            clip.addRoundedRect(box, 8, 8);
            p.setClipPath(clip, Qt::IntersectClip);
            const QSizeF size = QSizeF(pic.image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                               size.width(), size.height()),
                        pic.image);
        } else {
            // Fitted into its box, at the right edge.
            const QSizeF size = QSizeF(pic.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            p.drawImage(
                QRectF(box.right() - size.width(), box.bottom() - size.height(), size.width(), size.height()),
                pic.image);
        }
        p.restore();
        return;
    }
    if (!logo)
        return; // a signature that is missing leaves its place empty
    // Logo placeholders: a broken-image icon after a failed load, a pale grey rounded square while
    // loading, and nothing when no load was started.
    if (pic.state == InvoicePicture::State::Failed)
        BookIcons::paint(p, BookIcon::BrokenImage, box, AppColors::wMutedText);
    else if (pic.state == InvoicePicture::State::Loading) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, 8, 8);
        p.fillPath(rounded, AppColors::paleGrey);
    }
}

// ---- header -------------------------------------------------------------------------------------

double InvoicePageLayout::headerRow(QPainter *p, double x, double y) const
{
    // Title block at the right: "INVOICE", then "Powered by" and the mark.
    const Text title = makeText(
        QStringLiteral("INVOICE"),
        {.px = 14, .weight = QFont::Bold, .color = brand(), .lineHeight = 1.0, .letterSpacing = 0.5});
    // Both the title and the "Powered by" row are measured first, because the right-hand title
    // block decides how much width is left for the company name.
    const Text powered = makeText(QStringLiteral("Powered by"), {.px = 8, .color = AppColors::wMutedText});
    Text wordmark;
    double markWidth = 0;
    if (m_style == Style::Sample) {
        wordmark = makeText(QStringLiteral("Tolven"), {.px = 8, .weight = QFont::Bold, .color = brand()});
        markWidth = wordmark.width;
    } else {
        // The Sample style writes the name as text, while the other styles draw the mark; it is
        // measured here with a null painter at 7 high.
        markWidth = paintMark(nullptr, 0, 0, 7);
    }
    // The "Powered by" row is as tall as the taller of its label and the mark or word beside it;
    // both are centred in it when drawn.
    const double poweredRow = std::max(powered.height, m_style == Style::Sample ? wordmark.height : 7.0);
    const double titleWidth = std::max(title.width, powered.width + 4 + markWidth);
    const double titleHeight = 2 + title.height + poweredRow;

    // Logo, then the company block in the width that is left.
    const double logoSize = 26;
    const double blockX = x + logoSize + 8;
    // The company block takes what is left after the logo, the title block and two 8-unit gaps,
    // but never less than 40.
    const double blockWidth = std::max(40.0, contentWidth - logoSize - 8 - titleWidth - 8);
    const Text name = wrapped(Wrapped::CompanyName, m_company.companyName,
                              {.px = 12, .weight = QFont::Bold, .color = AppColors::ink}, blockWidth);
    double blockHeight = name.height;
    Text subtitle;
    if (!m_company.companySubtitle.isEmpty()) {
        subtitle = wrapped(Wrapped::Subtitle, m_company.companySubtitle,
                           {.px = 8, .color = AppColors::wMutedText}, blockWidth);
        blockHeight += subtitle.height;
    }
    if (p) {
        const QRectF logo(x, y, logoSize, logoSize);
        // A blank logo address draws a generic business icon in muted grey in place of the logo.
        if (m_company.companyLogoUrl.trimmed().isEmpty())
            BookIcons::paint(*p, BookIcon::Business, logo, AppColors::wMutedText);
        else
            paintPicture(*p, logo, m_company.companyLogoUrl, true);
        name.draw(p, blockX, y);
        subtitle.draw(p, blockX, y + name.height);
        const double right = x + contentWidth;
        title.draw(p, right - title.width, y + 2);
        const double rowY = y + 2 + title.height;
        const double poweredX = right - markWidth - 4 - powered.width;
        powered.draw(p, poweredX, rowY + (poweredRow - powered.height) / 2);
        if (m_style == Style::Sample)
            wordmark.draw(p, right - markWidth, rowY + (poweredRow - wordmark.height) / 2);
        else
            paintMark(p, right - markWidth, rowY + (poweredRow - 7) / 2, 7);
    }
    // The row is as tall as the tallest of the logo, the company block and the title block.
    return std::max({logoSize, blockHeight, titleHeight});
}

// The customer block: the left column with `details` (phone, e-mail, address) on the first page,
// and the invoice number, date and kind at the right.
double InvoicePageLayout::customerBlock(QPainter *p, double x, double y, bool details) const
{
    const double width = contentWidth;
    const InvoiceViewData &data = m_data;
    const TextStyle rightGrey{.px = 9, .color = AppColors::wMutedText};
    const Text noLabel = makeText(QStringLiteral("Invoice no: "), rightGrey);
    // The right column may be up to 160 wide; the number wraps in whatever is left beside its
    // label, but gets at least 30.
    const double maxRight = 160;
    // A long number wraps under itself, beside its label.
    const Text number = wrapped(Wrapped::Number, data.invoiceNumber,
                                {.px = 9, .weight = QFont::Medium, .color = AppColors::ink},
                                std::max(30.0, maxRight - noLabel.width));
    const Text date = makeText(data.date, rightGrey, maxRight, Qt::AlignLeft, 1);
    const Text kind = makeText(QStringLiteral("Invoice Type : ") + (data.invoiceType == InvoiceType::Sale
                                                                        ? QStringLiteral("Sale")
                                                                        : QStringLiteral("Purchase")),
                               rightGrey, maxRight, Qt::AlignLeft, 1);
    const double numberRow = std::max(noLabel.height, number.height);
    // The height of one line of the number, used to centre the label on the number's first line.
    // Example: a two-line number 22 high gives 11, so a label 11 high is drawn at the top.
    const double labelLine = number.lines > 0 ? number.height / number.lines : noLabel.height;
    const double rightWidth = std::max({noLabel.width + number.width, date.width, kind.width});
    const double rightHeight = numberRow + date.height + kind.height;

    // The left column is the width left beside the right column and an 8-unit gap, never less than
    // 40.
    const double leftWidth = std::max(40.0, width - rightWidth - 8);
    QList<Text> left;
    left << makeText(QStringLiteral("Invoice to:"), {.px = 9, .color = AppColors::ink}, leftWidth,
                     Qt::AlignLeft, 1);
    left << wrapped(Wrapped::CustomerName, QStringLiteral("Name: ") + data.customerName,
                    {.px = 9, .weight = QFont::Medium, .color = AppColors::ink}, leftWidth);
    if (details) {
        const TextStyle small{.px = 8, .color = AppColors::wMutedText};
        if (!data.customerPhone.isEmpty())
            left << wrapped(Wrapped::CustomerPhone, QStringLiteral("Phone: ") + data.customerPhone, small,
                            leftWidth);
        if (!data.customerEmail.isEmpty())
            left << wrapped(Wrapped::CustomerEmail, QStringLiteral("Email: ") + data.customerEmail, small,
                            leftWidth);
        if (!data.customerAddress.isEmpty())
            left << wrapped(Wrapped::CustomerAddress, QStringLiteral("Address: ") + data.customerAddress,
                            small, leftWidth);
    }
    double leftHeight = 0;
    // Drawn even while measuring, since Text::draw does nothing with a null painter; the sum of
    // the heights is needed either way.
    for (const Text &t : left) {
        t.draw(p, x, y + leftHeight);
        leftHeight += t.height;
    }
    if (p) {
        const double right = x + width;
        // The label stands on the number's first line.
        noLabel.draw(p, right - noLabel.width - number.width, y + (labelLine - noLabel.height) / 2);
        number.draw(p, right - number.width, y);
        date.draw(p, right - date.width, y + numberRow);
        kind.draw(p, right - kind.width, y + numberRow + date.height);
    }
    // The block is as tall as its taller column.
    return std::max(leftHeight, rightHeight);
}

// First-page header: title row, a brand rule with 6 units of space on either side, then the
// customer block with contact details.
double InvoicePageLayout::firstHeader(QPainter *p, double x, double y) const
{
    double h = headerRow(p, x, y);
    h += 6;
    hLine(p, x, y + h, contentWidth, 0.3, brand());
    h += 0.3 + 6;
    h += customerBlock(p, x, y + h, true);
    return h;
}

// The header of later pages leaves no gap under the rule and omits the customer's phone, e-mail
// and address, so it is shorter than the first.
double InvoicePageLayout::continuedHeader(QPainter *p, double x, double y) const
{
    double h = headerRow(p, x, y);
    h += 6;
    hLine(p, x, y + h, contentWidth, 0.3, brand());
    h += 0.3;
    h += customerBlock(p, x, y + h, false);
    return h;
}

// ---- table --------------------------------------------------------------------------------------

namespace {

// Fixed column widths of the table; the description column takes whatever width is left.
constexpr double numberWidth = 22;
constexpr double quantityWidth = 45;
constexpr double priceWidth = 50;
constexpr double totalWidth = 55;
constexpr double border = 0.5;

// 12 covers the 6-unit padding at each end of a row. Example: a row 500 wide leaves 500 − 12 − 172
// = 316 for descriptions.
double descriptionWidth(double rowWidth)
{
    return rowWidth - 12 - numberWidth - quantityWidth - priceWidth - totalWidth;
}

} // namespace

double InvoicePageLayout::tableHeading(QPainter *p, double x, double y, double width) const
{
    const TextStyle style{.px = 6, .weight = QFont::Bold, .color = AppColors::ink};
    const double desc = descriptionWidth(width);
    const Text no = makeText(QStringLiteral("NO"), style, numberWidth, Qt::AlignLeft, 1);
    const Text description = makeText(QStringLiteral("DESCRIPTION"), style, desc, Qt::AlignLeft, 1);
    const Text qty = makeText(QStringLiteral("QTY"), style, quantityWidth, Qt::AlignHCenter, 1);
    const Text price = makeText(QStringLiteral("PRICE"), style, priceWidth, Qt::AlignRight, 1);
    const Text total = makeText(QStringLiteral("TOTAL"), style, totalWidth, Qt::AlignRight, 1);
    // Three units of padding above and below the one-line headings.
    const double height = no.height + 6;
    if (p) {
        QPainterPath band;
        // The band is rounded on all corners but 4 taller than the clip, so only its top corners
        // show rounded and its bottom meets the first row square.
        band.addRoundedRect(QRectF(x, y, width, height + 4), 2, 2);
        p->save();
        p->setClipRect(QRectF(x, y, width, height));
        QColor tint = brand();
        tint.setAlphaF(0.1);
        p->fillPath(band, tint);
        p->restore();
        double cx = x + 6;
        no.draw(p, cx, y + 3);
        cx += numberWidth;
        description.draw(p, cx, y + 3);
        cx += desc;
        qty.draw(p, cx, y + 3);
        cx += quantityWidth;
        price.draw(p, cx, y + 3);
        cx += priceWidth;
        total.draw(p, cx, y + 3);
    }
    return height;
}

int InvoicePageLayout::descriptionLineLimit() const
{
    // Computed once; 0 means not yet computed. The limit is the number of 7-pixel lines that fit
    // the smaller of the first and later row capacities after a row's 6 units of padding. Example:
    // capacities 400 and 500 with 9-unit lines give floor(394 / 9) = 43.
    if (m_descriptionLines == 0) {
        // A row never grows beyond the room of the smaller page, so that it always fits a box.
        const auto caps = capacities();
        const double line = lineOf({.px = 7});
        m_descriptionLines = std::max(1, int(std::floor((std::min(caps.first, caps.later) - 6) / line)));
    }
    return m_descriptionLines;
}

double InvoicePageLayout::productRow(QPainter *p, double x, double y, double width, const QVariantMap &line,
                                     int number) const
{
    const TextStyle style{.px = 7, .color = AppColors::ink};
    const double desc = descriptionWidth(width);
    const Text no = makeText(QString::number(number), style, numberWidth, Qt::AlignLeft, 1);
    const Text name = makeText(line.value(QStringLiteral("name")).toString(), style, desc, Qt::AlignLeft,
                               descriptionLineLimit());
    // Quantity, price and total may wrap to at most three lines each; only the description uses
    // the page-derived limit.
    const Text qty = makeText(tableQuantity(line), style, quantityWidth, Qt::AlignHCenter, 3);
    const Text price = makeText(tablePrice(line), style, priceWidth, Qt::AlignRight, 3);
    const Text total = makeText(tableTotal(line), style, totalWidth, Qt::AlignRight, 3);
    // The cells stand on one baseline: a Bengali face rises less above its baseline than the Latin
    // one, and a name in it aligned by its top sat above the numbers beside it.
    const Text *cells[] = {&no, &name, &qty, &price, &total};
    // The shared baseline is the deepest first baseline among the cells; each cell is shifted down
    // by the difference. Example: baselines 7 for the name and 8 for the numbers put the name 1
    // lower, and the row grows if that shift pushes its bottom past the others.
    double baseline = 0;
    for (const Text *cell : cells)
        baseline = std::max(baseline, cell->baseline());
    double content = 0;
    for (const Text *cell : cells)
        content = std::max(content, baseline - cell->baseline() + cell->height);
    const double height = content + 6;
    if (p) {
        // Odd-numbered rows are white and even-numbered rows take the background colour, giving
        // striped rows.
        p->fillRect(QRectF(x, y, width, height),
                    number % 2 == 1 ? QColor(Qt::white) : AppColors::wBackground);
        const double widths[] = {numberWidth, desc, quantityWidth, priceWidth, totalWidth};
        double cx = x + 6;
        for (int i = 0; i < 5; ++i) {
            cells[i]->draw(p, cx, y + 3 + baseline - cells[i]->baseline());
            cx += widths[i];
        }
    }
    return height;
}

double InvoicePageLayout::rowHeight(int index) const
{
    // Measured once at the table's inner width and stored; the row number only affects the width
    // of the number cell.
    double &cached = m_rowHeights[size_t(index)];
    if (cached < 0)
        cached = productRow(nullptr, 0, 0, contentWidth - 2 * border, m_data.products.at(index), index + 1);
    return cached;
}

double InvoicePageLayout::tableBox(QPainter *p, double x, double y, const InvoicePage &page) const
{
    const double inner = contentWidth - 2 * border;
    double h = border;
    // A page without rows gets no heading, only the two borders.
    if (page.count > 0) {
        h += tableHeading(p, x + border, y + h, inner);
        for (int i = 0; i < page.count; ++i) {
            const int index = page.first + i;
            // Measuring uses the cached row heights, while painting lays each row out again as it
            // draws it; both use the same width and number.
            const double row =
                p ? productRow(p, x + border, y + h, inner, m_data.products.at(index), index + 1)
                  : rowHeight(index);
            h += row;
        }
    }
    h += border;
    if (p) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(AppColors::faintGrey, border));
        p->setBrush(Qt::NoBrush);
        // The outline is inset by half the pen width, so the stroke stays inside the measured
        // height of the box.
        p->drawRoundedRect(QRectF(x + border / 2, y + border / 2, contentWidth - border, h - border), 2, 2);
        p->restore();
    }
    return h;
}

// ---- totals -------------------------------------------------------------------------------------

double InvoicePageLayout::grandTotal(QPainter *p, double x, double y) const
{
    struct Item
    {
        QString label;
        double amount;
        bool negative = false;
        bool highlight = false;
        bool due = false;
    };
    const double sub = InvoiceFormat::subTotal(m_data.products);
    QList<Item> left{{QStringLiteral("Shipping Cost:"), m_data.shippingCost},
                     {QStringLiteral("Other Cost:"), m_data.otherCost},
                     {QStringLiteral("VAT:"), m_data.vatAmount}};
    QList<Item> right{{QStringLiteral("Sub Total:"), sub},
                      {QStringLiteral("Discount:"), m_data.discountAmount, true}};
    const bool sample = m_style == Style::Sample;
    // Paid and Due appear only when greater than zero, except in the Sample style, which always
    // shows them.
    if (sample || m_data.paidAmount > 0)
        right.append({QStringLiteral("Paid:"), m_data.paidAmount, false, true});
    if (sample || m_data.dueAmount > 0)
        right.append({QStringLiteral("Due:"), m_data.dueAmount, false, false, true});

    // Two equal columns with a 20-unit gap between them; each label is cut to one line in the room
    // left beside its amount, but gets at least 20.
    const double columnWidth = (contentWidth - 20) / 2;
    const auto column = [&](const QList<Item> &items, double cx, double cy) {
        double h = 0;
        for (const Item &item : items) {
            const QColor color = item.highlight ? brand()
                                 : item.due     ? AppColors::appRed
                                                : AppColors::wMutedText;
            const QFont::Weight labelWeight = item.highlight || item.due ? QFont::DemiBold : QFont::Normal;
            const QFont::Weight amountWeight = item.due ? QFont::Bold : QFont::DemiBold;
            const Text amount =
                makeText((item.negative ? QStringLiteral("-") : QString()) + money(item.amount),
                         {.px = 8, .weight = amountWeight, .color = color});
            const Text label = makeText(item.label, {.px = 8, .weight = labelWeight, .color = color},
                                        std::max(20.0, columnWidth - amount.width - 4), Qt::AlignLeft, 1);
            const double lineHeight = std::max(label.height, amount.height) + 2;
            label.draw(p, cx, cy + h + 1);
            amount.draw(p, cx + columnWidth - amount.width, cy + h + 1);
            h += lineHeight;
        }
        return h;
    };
    // 6 units of space above the columns and 8 between the taller column and the grand-total bar.
    double h = 6;
    h += std::max(column(left, x, y + h), column(right, x + columnWidth + 20, y + h));
    h += 8;
    const Text label =
        makeText(QStringLiteral("GRAND TOTAL:"), {.px = 8, .weight = QFont::Bold, .color = Qt::white});
    const Text amount = makeText(money(InvoiceFormat::grandTotal(m_data)),
                                 {.px = 9, .weight = QFont::Bold, .color = Qt::white});
    // The bar is 3 units taller than its text at top and bottom; label and amount are centred
    // vertically in it.
    const double bar = std::max(label.height, amount.height) + 6;
    if (p) {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y + h, contentWidth, bar), 2, 2);
        p->fillPath(path, brand());
        label.draw(p, x + 8, y + h + (bar - label.height) / 2);
        amount.draw(p, x + contentWidth - 8 - amount.width, y + h + (bar - amount.height) / 2);
    }
    return h + bar;
}

// ---- footers ------------------------------------------------------------------------------------

namespace {

// A footer contact line: its icon, its text and, only for the address, the page number beside it.
struct FooterContact
{
    BookIcon glyph;
    Text text;
    Text page;
};

// The contact lines from `cy` down; each icon sits on its line's first row, the page number
// follows the address.
void paintContacts(QPainter *p, double x, double cy, const QList<FooterContact> &contacts,
                   const TextStyle &contactStyle, double textX)
{
    for (const FooterContact &c : contacts) {
        const double lineHeight = std::max(c.text.height, c.page.height);
        // The location pin is raised by one unit against the phone and mail icons.
        const double iconBottom = c.glyph == BookIcon::Location ? 2 : 0;
        // The 8-unit icon is centred on the first row of its text, or on the whole line when the
        // line is shorter than one row.
        const double first = std::min(lineHeight, lineOf(contactStyle));
        BookIcons::paint(*p, c.glyph, QRectF(x, cy + (first - 8) / 2 - iconBottom / 2, 8, 8),
                         AppColors::wMutedText);
        c.text.draw(p, x + textX, cy);
        if (c.page.layout)
            c.page.draw(p, x + textX + c.text.width + 16, cy + (first - c.page.height) / 2);
        cy += lineHeight + 1;
    }
}

// The rule under the signature, then the authorised person's name and designation, right-aligned.
void paintSignatureNames(QPainter *p, double right, double sy, const Text &person, const Text &designation)
{
    QPainterPath rule;
    // An 80-unit rule, 0.3 thick; the person's name and the designation follow under it, each
    // aligned to the right edge.
    rule.addRoundedRect(QRectF(right - 80, sy, 80, 0.3), 0.15, 0.15);
    p->fillPath(rule, brand());
    sy += 0.3 + 4;
    person.draw(p, right - person.width, sy);
    sy += person.height;
    designation.draw(p, right - designation.width, sy);
}

} // namespace

// Payment method and "Thank You" over the brand rule; advances `h` past them.
void InvoicePageLayout::paintThanksLine(QPainter *p, double x, double y, double &h) const
{
    const Text thanks = makeText(QStringLiteral("Thank You"), {.px = 8, .weight = QFont::DemiBold});
    const Text method =
        wrapped(Wrapped::PaymentMethod, QStringLiteral("Payment Method: ") + m_data.paymentMethod,
                {.px = 8, .color = AppColors::wMutedText}, contentWidth - thanks.width - 8);
    method.draw(p, x, y + h);
    thanks.draw(p, x + contentWidth - thanks.width, y + h);
    h += std::max(method.height, thanks.height);
    h += 4;
    hLine(p, x, y + h, contentWidth, 0.3, brand());
    h += 0.3 + 4;
}

// The terms laid out once: the closing parts draw them line by line.
const Text &InvoicePageLayout::termsText() const
{
    // Laid out once at the full content width with 1.3 line boxes, so every line has the same box
    // height, which the Terms parts rely on.
    if (!m_terms)
        m_terms = std::make_shared<Text>(makeText(
            m_company.terms(), {.px = 6, .color = AppColors::wMutedText, .lineHeight = 1.3}, contentWidth));
    return *m_terms;
}

const std::vector<InvoicePageLayout::ClosingPart> &InvoicePageLayout::closingParts() const
{
    if (m_closing)
        return *m_closing;
    // fitToPage runs first, because the part heights depend on the line caps it sets.
    fitToPage();
    using Kind = ClosingPart::Kind;
    // The closing is Totals, Thanks, one Terms part per line of the terms, then Contacts; without
    // terms there are no Terms parts.
    std::vector<ClosingPart> parts{{Kind::Totals}, {Kind::Thanks}};
    if (!m_company.terms().isEmpty())
        for (int line = 0; line < termsText().lines; ++line)
            parts.push_back({Kind::Terms, line});
    parts.push_back({Kind::Contacts});
    // The widest page numbers leave the least room beside the address.
    for (ClosingPart &part : parts)
        part.height = closingPart(nullptr, 0, 0, part, 99999, 99999);
    m_closing = std::move(parts);
    return *m_closing;
}

double InvoicePageLayout::closingPart(QPainter *p, double x, double y, const ClosingPart &part, int number,
                                      int total) const
{
    switch (part.kind) {
    case ClosingPart::Kind::Totals:
        return grandTotal(p, x, y);
    case ClosingPart::Kind::Thanks: {
        double h = 6;
        paintThanksLine(p, x, y, h);
        return h;
    }
    case ClosingPart::Kind::Terms: {
        // The heading goes with the first line.
        double h = 0;
        if (part.line == 0) {
            const Text heading = makeText(QStringLiteral("Terms and Conditions:"),
                                          {.px = 7, .weight = QFont::DemiBold, .color = AppColors::darkGrey});
            heading.draw(p, x, y);
            h += heading.height;
        }
        const Text &terms = termsText();
        // Every terms line has the same box, so dividing the height by the count gives it.
        // Example: px 6 × 1.3 gives 7.8.
        const double box = terms.height / terms.lines;
        if (p) {
            p->setPen(terms.color);
            terms.layout->lineAt(part.line).draw(p, QPointF(x, y + h - part.line * box));
        }
        return h + box;
    }
    case ClosingPart::Kind::Contacts: {
        // The contact row gets 4 units of space above it only when terms come before it.
        const double gap = m_company.terms().isEmpty() ? 0 : 4;
        return gap + contactsRow(p, x, y + gap, number, total);
    }
    }
    return 0;
}

// Everything after the totals: thanks, terms and contacts, stacked from y.
double InvoicePageLayout::finalFooter(QPainter *p, double x, double y, int number, int total) const
{
    double h = 0;
    for (const ClosingPart &part : closingParts())
        if (part.kind != ClosingPart::Kind::Totals)
            h += closingPart(p, x, y + h, part, number, total);
    return h;
}

// The bottom row: contact lines at the left, the signature block at the right, bottoms aligned.
double InvoicePageLayout::contactsRow(QPainter *p, double x, double y, int number, int total) const
{
    // A signature block appears when there is a signature image address or an authorised person's
    // name.
    const bool signature =
        !m_company.signatureUrl.trimmed().isEmpty() || !m_company.authorizedPersonName.isEmpty();
    const bool sample = m_style == Style::Sample;
    const double signatureImageWidth = sample ? 60 : 50;
    const double signatureImageHeight = 25;
    Text person;
    Text designation;
    double signatureWidth = 0;
    double signatureHeight = 0;
    // At least 80 wide for the rule, wider when a name or designation needs it; those wrap at 120.
    // Its height is the image, when present, plus the rule, 4 units of space and the two names.
    if (signature) {
        signatureWidth = 80;
        if (!m_company.authorizedPersonName.isEmpty()) {
            person = wrapped(Wrapped::PersonName, m_company.authorizedPersonName,
                             {.px = 7, .weight = QFont::Bold}, 120);
            signatureWidth = std::max(signatureWidth, person.width);
        }
        if (!m_company.authorizedPersonDesignation.isEmpty()) {
            designation = wrapped(Wrapped::Designation, m_company.authorizedPersonDesignation,
                                  {.px = 7, .color = AppColors::wMutedText}, 120);
            signatureWidth = std::max(signatureWidth, designation.width);
        }
        if (!m_company.signatureUrl.trimmed().isEmpty())
            signatureHeight += signatureImageHeight;
        signatureHeight += 0.3 + 4 + person.height + designation.height;
    }

    // The contact lines get the width left beside the signature block and an 8-unit gap.
    const double leftWidth = contentWidth - (signature ? signatureWidth + 8 : 0);
    QList<FooterContact> contacts;
    const TextStyle contactStyle{.px = 7, .color = AppColors::wMutedText};
    // Text starts after the 8-unit icon and a 3-unit gap.
    const double textX = 8 + 3;
    if (!m_company.companyPhone.isEmpty())
        contacts.append({BookIcon::Phone,
                         wrapped(Wrapped::ShopPhone, m_company.companyPhone, contactStyle, leftWidth - textX),
                         {}});
    if (!m_company.companyEmail.isEmpty())
        contacts.append({BookIcon::Mail,
                         wrapped(Wrapped::ShopEmail, m_company.companyEmail, contactStyle, leftWidth - textX),
                         {}});
    if (!m_company.companyAddress.isEmpty()) {
        Text pageText;
        double pageRoom = 0;
        // Only styles other than Sample print the page number; its width plus the 16-unit gap is
        // taken off the address's room, which stays at least 30.
        if (!sample) {
            pageText = makeText(QStringLiteral("Page %1 of %2").arg(number).arg(total),
                                {.px = 6, .color = AppColors::wMutedText, .italic = true});
            pageRoom = 16 + pageText.width;
        }
        contacts.append({BookIcon::Location,
                         wrapped(Wrapped::ShopAddress, m_company.companyAddress, contactStyle,
                                 std::max(30.0, leftWidth - textX - pageRoom)),
                         pageText});
    }
    double contactsHeight = 0;
    for (const FooterContact &c : contacts)
        contactsHeight += std::max(c.text.height, c.page.height) + 1;
    // The row is as tall as the taller side, and the shorter side is pushed down so both bottoms
    // line up.
    const double rowHeight = std::max(contactsHeight, signatureHeight);
    if (p) {
        paintContacts(p, x, y + rowHeight - contactsHeight, contacts, contactStyle, textX);
        if (signature) {
            const double right = x + contentWidth;
            double sy = y + rowHeight - signatureHeight;
            if (!m_company.signatureUrl.trimmed().isEmpty()) {
                paintPicture(
                    *p, QRectF(right - signatureImageWidth, sy, signatureImageWidth, signatureImageHeight),
                    m_company.signatureUrl, false);
                sy += signatureImageHeight;
            }
            paintSignatureNames(p, right, sy, person, designation);
        }
    }
    return rowHeight;
}

double InvoicePageLayout::continuedFooter(QPainter *p, double x, double y, int number, int total) const
{
    const Text text =
        makeText(QStringLiteral("Continued on next page...       Page %1 of %2").arg(number).arg(total),
                 {.px = 8, .color = AppColors::wMutedText, .italic = true});
    // Centred across the content width; the page label is part of the same italic line.
    text.draw(p, x + (contentWidth - text.width) / 2, y);
    return text.height;
}

// ---- fitting ------------------------------------------------------------------------------------

Text InvoicePageLayout::wrapped(Wrapped id, const QString &raw, const TextStyle &style, double width) const
{
    const int index = int(id);
    // The cap that fitToPage set for this text limits its lines. The lines and per-line height
    // measured here are kept for fitToPage to pick from in its next round.
    Text text = makeText(raw, style, width, Qt::AlignLeft, m_lineCaps[size_t(index)]);
    m_measured[size_t(index)] = {text.lines, text.lines > 0 ? text.height / text.lines : 0};
    return text;
}

int InvoicePageLayout::lineCap(Wrapped text) const
{
    // Ensures the caps are final before any are read.
    fitToPage();
    return m_lineCaps[size_t(text)];
}

void InvoicePageLayout::fitToPage() const
{
    if (m_fitted)
        return;
    // Set before the loop, so the fitting runs at most once for a layout and later calls return at
    // once.
    m_fitted = true;
    using W = Wrapped;
    static const QList<W> firstPageTexts{W::CompanyName,    W::Subtitle,      W::Number,
                                         W::CustomerName,   W::CustomerPhone, W::CustomerEmail,
                                         W::CustomerAddress};
    static const QList<W> laterHeaderTexts{W::CompanyName, W::Subtitle, W::Number, W::CustomerName};
    static const QList<W> contactTexts{W::ShopPhone, W::ShopEmail, W::ShopAddress, W::PersonName,
                                       W::Designation};
    // Fixed table parts on a page: 6 above the table, both borders, the heading, and 8 under the
    // table.
    const double table = 6 + 2 * border + tableHeading(nullptr, 0, 0, contentWidth - 2 * border) + 8;
    const double oneRow = lineOf({.px = 7}) + 6;
    const double continued = continuedFooter(nullptr, 0, 0, 99999, 99999);
    // The terms flow from page to page line by line; everything else must stand on one page: the
    // first header over one row, and each other part of the closing under a later header. Each
    // round measures those as they are drawn (the widest page numbers leave the least room beside
    // the address) and takes lines from the tallest text of one that overflows. A round gives at
    // least one line, so this ends.
    for (;;) {
        // Clearing the measurements first means only texts drawn in this round's measuring can be
        // picked to shrink.
        m_measured.fill({});
        double excess = firstHeader(nullptr, 0, 0) + table + oneRow + continued - contentHeight;
        QList<W> texts = firstPageTexts;
        // Once the first page fits, the later page is checked with its header and the tallest of
        // the totals, the thanks line or the contact row. The candidates are the later header's
        // texts plus those of the taller of thanks and contacts.
        if (excess <= epsilon) {
            m_measured.fill({});
            double thanks = 6;
            paintThanksLine(nullptr, 0, 0, thanks);
            const double contacts = 4 + contactsRow(nullptr, 0, 0, 99999, 99999);
            const double part = std::max({grandTotal(nullptr, 0, 0), thanks, contacts});
            excess = continuedHeader(nullptr, 0, 0) + table + part + continued - contentHeight;
            texts = laterHeaderTexts;
            if (thanks >= contacts)
                texts << W::PaymentMethod;
            else
                texts << contactTexts;
        }
        if (excess <= epsilon)
            return;
        std::optional<W> tallest;
        double tallestHeight = 0;
        // Picks the multi-line text that takes the most height among this round's candidates.
        for (W id : std::as_const(texts)) {
            const Measured &m = m_measured[size_t(id)];
            if (m.lines > 1 && m.lines * m.lineHeight > tallestHeight) {
                tallest = id;
                tallestHeight = m.lines * m.lineHeight;
            }
        }
        if (!tallest)
            return; // every text is down to one line: nothing is left to give
        const Measured &m = m_measured[size_t(*tallest)];
        // Lines to take off: the excess in lines of that text, rounded up and at least 1. Example:
        // excess 20 with 9-unit lines takes 3, so a 5-line text is capped at 2.
        const int give = std::max(1, int(std::ceil(excess / m.lineHeight)));
        m_lineCaps[size_t(*tallest)] = std::max(1, m.lines - give);
    }
}

// ---- pages --------------------------------------------------------------------------------------

InvoicePagination::Capacities InvoicePageLayout::capacities() const
{
    // Computed once and cached; fitToPage runs first, since every height below depends on the
    // caps.
    if (m_capacities)
        return *m_capacities;
    fitToPage();
    const double chrome = 2 * border + tableHeading(nullptr, 0, 0, contentWidth - 2 * border);
    const double firstFixed = firstHeader(nullptr, 0, 0) + 6 + chrome + 8;
    const double laterFixed = continuedHeader(nullptr, 0, 0) + 6 + chrome + 8;
    const double continued = continuedFooter(nullptr, 0, 0, 99999, 99999);
    // The widest page numbers leave the least room beside the address.
    const double closing = grandTotal(nullptr, 0, 0) + finalFooter(nullptr, 0, 0, 99999, 99999);
    InvoicePagination::Capacities caps;
    // The first and later capacities keep room for the continued footer. The minimum with the
    // Capacities defaults keeps those defaults as an upper bound.
    caps.first = std::min(caps.first, contentHeight - firstFixed - continued);
    caps.later = std::min(caps.later, contentHeight - laterFixed - continued);
    // The final capacities keep room for the whole closing and can be negative when the closing is
    // taller than the free part of a page.
    caps.onlyFinal = contentHeight - firstFixed - closing;
    caps.laterFinal = contentHeight - laterFixed - closing;
    m_capacities = caps;
    return caps;
}

QList<InvoicePage> InvoicePageLayout::paginate() const
{
    std::vector<double> heights;
    heights.reserve(size_t(m_data.products.size()));
    for (int i = 0; i < m_data.products.size(); ++i)
        heights.push_back(rowHeight(i));
    const InvoicePagination::Capacities caps = capacities();
    // When the whole closing fits under a later header, fill keeps it together on the final page.
    // Otherwise flowClosing spreads it over pages. With no products, fill gives no counts and the
    // result has no pages.
    if (caps.laterFinal >= -epsilon) {
        // The closing stands on one page: the rows make room for it.
        const QList<int> counts = InvoicePagination::fill(heights, caps);
        QList<InvoicePage> pages;
        int first = 0;
        for (int i = 0; i < counts.size(); ++i) {
            // Each page holds its first row index, row count, page number and the page total.
            pages.append({first, counts.at(i), i + 1, int(counts.size())});
            first += counts.at(i);
        }
        return pages;
    }
    return flowClosing(heights, caps);
}

QList<InvoicePage> InvoicePageLayout::flowClosing(const std::vector<double> &heights,
                                                  InvoicePagination::Capacities caps) const
{
    // The rows fill their pages; the closing follows them part by part over as many pages as it
    // takes, the contact row always on the final one.
    caps.onlyFinal = caps.laterFinal = std::numeric_limits<double>::infinity();
    const QList<int> counts = InvoicePagination::fill(heights, caps);
    QList<InvoicePage> pages;
    int first = 0;
    for (int count : counts) {
        pages.append({first, count, int(pages.size()) + 1, 0});
        first += count;
    }
    if (pages.isEmpty())
        return pages;
    const std::vector<ClosingPart> &parts = closingParts();
    const int n = int(parts.size());
    const double continued = continuedFooter(nullptr, 0, 0, 99999, 99999);
    int next = 0;
    for (;;) {
        InvoicePage &page = pages.last();
        page.closingFirst = next;
        // The room left on the current last page after its header, table and gaps.
        const double room = contentHeight - pageBase(page);
        double rest = 0;
        for (int i = next; i < n; ++i)
            rest += parts[size_t(i)].height;
        if (rest <= room + epsilon) {
            page.closingCount = n - next;
            break;
        }
        double used = 0;
        int taken = 0;
        // Parts are taken while they fit, leaving room for the continued footer, and never the
        // last part, so the contact row always lands on the final page.
        while (next + taken < n - 1 &&
               used + parts[size_t(next + taken)].height <= room - continued + epsilon)
            used += parts[size_t(next + taken++)].height;
        // On a page without rows a part that fits nowhere is placed anyway. Otherwise the page may
        // end with no closing parts, and the loop goes on with a new page.
        if (taken == 0 && page.count == 0)
            taken = 1; // taller than a whole page: it stands alone
        page.closingCount = taken;
        next += taken;
        // New pages start after the last row and hold no rows, only closing parts.
        pages.append({first, 0, int(pages.size()) + 1, 0});
    }
    // The total is known only once the loop ends, so it is filled in on every page afterwards.
    for (InvoicePage &page : pages)
        page.total = int(pages.size());
    return pages;
}

std::pair<int, int> InvoicePageLayout::closingRange(const InvoicePage &page) const
{
    // A negative count means flowClosing did not place the closing; then the whole closing goes on
    // the last page and none on the others.
    if (page.closingCount >= 0)
        return {page.closingFirst, page.closingFirst + page.closingCount};
    return {0, page.isLast() ? int(closingParts().size()) : 0};
}

double InvoicePageLayout::pageBase(const InvoicePage &page) const
{
    const double header = page.isFirst() ? firstHeader(nullptr, 0, 0) : continuedHeader(nullptr, 0, 0);
    // Header, 6 units of space, the table box and 8 units under it: the part of every page that
    // comes before any closing.
    return header + 6 + tableBox(nullptr, 0, 0, page) + 8;
}

double InvoicePageLayout::contentHeightOf(const InvoicePage &page) const
{
    fitToPage();
    double h = pageBase(page);
    const auto [from, to] = closingRange(page);
    for (int i = from; i < to; ++i)
        h += closingPart(nullptr, 0, 0, closingParts()[size_t(i)], page.number, page.total);
    if (!page.isLast())
        h += continuedFooter(nullptr, 0, 0, page.number, page.total);
    return h;
}

double InvoicePageLayout::heightOf(const InvoicePage &page) const
{
    // Sample pages shrink to their content plus padding at top and bottom; other styles always use
    // the fixed page height.
    if (m_style == Style::Sample)
        return contentHeightOf(page) + 2 * padding;
    return pageHeight;
}

void InvoicePageLayout::paintPage(QPainter &painter, const InvoicePage &page) const
{
    fitToPage();
    const double height = heightOf(page);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    // The page is a white card with rounded corners, and all drawing is clipped to it.
    box.addRoundedRect(QRectF(0, 0, pageWidth, height), 8, 8);
    painter.fillPath(box, Qt::white);
    painter.setClipRect(QRectF(0, 0, pageWidth, height), Qt::IntersectClip);

    QPainter *p = &painter;
    const double x = padding;
    double y = padding;
    y += page.isFirst() ? firstHeader(p, x, y) : continuedHeader(p, x, y);
    y += 6;
    y += tableBox(p, x, y, page);
    y += 8;
    const double bottom = height - padding;
    const std::vector<ClosingPart> &parts = closingParts();
    auto [i, to] = closingRange(page);
    if (page.isLast()) {
        // The totals follow the rows, and terms that went on from the page before follow the
        // header; the rest of the closing stands at the foot of the page.
        const bool flowing = page.closingCount >= 0 && page.closingFirst > 0;
        while (i < to && (parts[size_t(i)].kind == ClosingPart::Kind::Totals ||
                          (flowing && parts[size_t(i)].kind != ClosingPart::Kind::Contacts)))
            y += closingPart(p, x, y, parts[size_t(i++)], page.number, page.total);
        double rest = 0;
        for (int j = i; j < to; ++j)
            rest += closingPart(nullptr, 0, 0, parts[size_t(j)], page.number, page.total);
        // The rest is pinned to the bottom of the page, but never above what is already drawn.
        double cy = std::max(y, bottom - rest);
        for (; i < to; ++i)
            cy += closingPart(p, x, cy, parts[size_t(i)], page.number, page.total);
    } else {
        for (; i < to; ++i)
            y += closingPart(p, x, y, parts[size_t(i)], page.number, page.total);
        const double footer = continuedFooter(nullptr, 0, 0, page.number, page.total);
        // The continued footer sits at the foot of the page, or right under the content when that
        // is lower.
        continuedFooter(p, x, std::max(y, bottom - footer), page.number, page.total);
    }
    painter.restore();
}

QImage InvoicePageLayout::renderPage(const InvoicePage &page, double scale) const
{
    const double height = heightOf(page);
    // The image is the page size times the scale, rounded up. Example: a page 400 wide at scale
    // 1.5 gives 600 pixels.
    QImage image(int(std::ceil(pageWidth * scale)), int(std::ceil(height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // A transparent start leaves the corners outside the rounded white card clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.end();
    return image;
}
