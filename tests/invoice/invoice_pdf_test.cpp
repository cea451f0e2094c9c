/*
 * Renders invoices to PDF and reads them back: an InvoicePageLayout built from fixture data is
 * paginated into InvoicePage records, InvoicePdfDocument::write draws them to a file, and the
 * external tools pdfinfo, pdffonts and pdfimages, or the fixture helpers pdfText and pageText,
 * recover what was drawn. The tests check page count and A4 size, that every product line and its
 * running row number appear, the continuation and grand-total markers, embedded fonts, non-JPEG
 * pictures, and the error raised for an unwritable path. They also cover per-page text for a table
 * of company and invoice setups, and long texts that either flow over pages or are cut with an
 * ellipsis. Across all of these, pages must split the lines in order, each page's first index
 * equalling the sum of earlier counts, and each page's content height must stay within
 * InvoicePageLayout::contentHeight.
 */
#include "invoice/invoice_format.h"
#include "invoice_fixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

namespace {

using namespace InvoiceTesting;

// Each test gets its own QTemporaryDir, so written PDFs never collide between tests; path() joins
// a file name onto that directory.
class InvoicePdfTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(InvoicePdfTest, FiveHundredLinesEveryLineInTheFileOnA4Pages)
{
    const InvoicePageLayout layout(invoice(500), InvoiceCompany{});
    const QList<InvoicePage> pages = layout.paginate();
    // More than twenty pages makes the per-page checks below cover many continuation pages rather
    // than only a first/last pair.
    ASSERT_GT(pages.size(), 20);
    const QString file = path(QStringLiteral("big.pdf"));
    InvoicePdfDocument::write(file, layout, pages);

    // The -f/-l range makes pdfinfo print a size line for every page rather than only the first,
    // which the size loop below depends on.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("999"), file});
    // pdfinfo pads the "Pages:" label with spaces, so the expected text copies that exact spacing.
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1").arg(pages.size())))
        << info.left(600).toStdString();
    // Every page is A4 in points.
    const auto sizes =
        QRegularExpression(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)")).globalMatch(info);
    int sized = 0;
    for (auto it = sizes; it.hasNext();) {
        const auto m = it.next();
        // 595.28 by 841.89 points is A4; the 0.5 tolerance absorbs rounding in what pdfinfo
        // prints.
        EXPECT_NEAR(m.captured(1).toDouble(), 595.28, 0.5);
        EXPECT_NEAR(m.captured(2).toDouble(), 841.89, 0.5);
        ++sized;
    }
    // Counting matches keeps the loop from passing without checking anything if the regular
    // expression matched no page.
    EXPECT_EQ(sized, pages.size());

    const QString text = pdfText(file);
    ASSERT_FALSE(text.isEmpty());
    // The arguments zero-pad to four digits, e.g. 7 becomes "Item 0007"; ASSERT stops at the first
    // missing line so the failure names a single line number.
    for (int i = 1; i <= 500; ++i)
        ASSERT_TRUE(text.contains(QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')))) << "line " << i;
    // Row numbers run on across pages, and every page but the last says so.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(R"(\b500\s+Item 0500)"))));
    EXPECT_EQ(text.count(QStringLiteral("Continued on next page...")), pages.size() - 1);
    // Exactly one grand total means it is printed on the final page only, not once per page.
    EXPECT_EQ(text.count(QStringLiteral("GRAND TOTAL:")), 1);
    // The final page's grand total counts the lines of every page.
    const double sub = InvoiceFormat::subTotal(layout.data().products);
    // The subtotal of all 500 products, formatted as the layout formats prices, must appear, so
    // the total is not limited to the final page's own rows.
    EXPECT_TRUE(text.contains(InvoiceFormat::price(sub, QStringLiteral("Tk"))));
    // No part of the document is left behind under its temporary name.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
}

TEST_F(InvoicePdfTest, TextIsEmbeddedAndPicturesLossless)
{
    InvoiceCompany company;
    company.companyLogoUrl = QStringLiteral("https://example.com/logo.png");
    company.signatureUrl = QStringLiteral("https://example.com/sign.png");
    company.authorizedPersonName = QStringLiteral("Your Name");
    // A customer name in Bengali script requires a font that covers it, which the "Bengali" check
    // on the font list below looks for.
    InvoicePageLayout layout(invoice(3, QString::fromUtf8("করিম শেখ")), company);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor(0x19, 0x51, 0x46));
    // Every picture request is answered at once with the same loaded solid-colour image, so logo
    // and signature are drawn without fetching anything.
    layout.setPictureLookup([&](const QString &) {
        return InvoicePicture{InvoicePicture::State::Loaded, picture};
    });
    const QString file = path(QStringLiteral("fonts.pdf"));
    InvoicePdfDocument::write(file, layout, layout.paginate());
    const QString fonts = run(QStringLiteral("pdffonts"), {file});
    // Every font is embedded: the "emb" column of each font line says yes.
    const QStringList fontLines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontLines.isEmpty()) << fonts.toStdString();
    for (const QString &font : fontLines) {
        // The type column can hold spaces, so the "emb" column is found counting back from the
        // end: emb, sub, uni and the two-part object id are the last five tokens.
        const QStringList columns = font.simplified().split(QLatin1Char(' '));
        ASSERT_GE(columns.size(), 5);
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << font.toStdString();
    }
    EXPECT_TRUE(fonts.contains(QStringLiteral("Bengali"))) << fonts.toStdString();
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    // Logo and signature, neither stored as JPEG.
    EXPECT_GE(images.count(QStringLiteral("image ")), 1) << images.toStdString();
    // pdfimages lists each image's encoding; no "jpeg" entry means pictures were stored without
    // lossy compression.
    EXPECT_FALSE(images.contains(QStringLiteral("jpeg"))) << images.toStdString();
}

TEST_F(InvoicePdfTest, AFileThatCannotBeWrittenIsAnError)
{
    const InvoicePageLayout layout(invoice(1), InvoiceCompany{});
    try {
        // The parent folders do not exist, so the file cannot be created and write must throw.
        InvoicePdfDocument::write(path(QStringLiteral("missing/folder/x.pdf")), layout, layout.paginate());
        // Reached only if write returned normally.
        FAIL() << "no error";
    } catch (const InvoicePdfError &e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).startsWith(QStringLiteral("Multi-page PDF generation failed: ")));
    }
}

// What one page shows, read back from its PDF.
struct PageTextCase
{
    // Label printed in failure messages to tell the table rows apart.
    const char *name;
    // Adjusts the invoice data and company settings before the layout is built; an empty lambda
    // keeps the defaults.
    std::function<void(InvoiceViewData &, InvoiceCompany &)> setUp;
    // Substrings that must all appear in the page's whitespace-collapsed text; absent lists those
    // that must not.
    QStringList present;
    QStringList absent;
};

class InvoicePageText : public ::testing::TestWithParam<PageTextCase>
{
};

TEST_P(InvoicePageText, ShowsWhatThePartsSay)
{
    // The fixture invoice starts with no lines; the two fixed lines give known totals for the
    // amount cases.
    InvoiceViewData data = invoice(0);
    data.products = {line(QStringLiteral("Rice"), 2, QStringLiteral("pcs"), 99.999),
                     line(QStringLiteral("Oil"), 2.5, QStringLiteral("pcs"), 1200)};
    InvoiceCompany company;
    GetParam().setUp(data, company);
    const InvoicePageLayout layout(data, company);
    const QList<InvoicePage> pages = layout.paginate();
    ASSERT_EQ(pages.size(), 1);
    // simplified() turns newlines and runs of spaces into single spaces, so a phrase matches
    // however the page breaks it across text runs.
    const QString text = pageText(layout, pages.first()).simplified();
    for (const QString &p : GetParam().present)
        EXPECT_TRUE(text.contains(p)) << GetParam().name << ": missing \"" << p.toStdString() << "\" in\n"
                                      << text.toStdString();
    for (const QString &a : GetParam().absent)
        EXPECT_FALSE(text.contains(a)) << GetParam().name << ": unexpected \"" << a.toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvoicePageText,
    ::testing::Values(
        PageTextCase{"amounts and quantities",
                     [](InvoiceViewData &, InvoiceCompany &) {},
                     {"2 pcs", "2.50 pcs", "100.00 Tk", "200.00 Tk", "1200 Tk", "3000 Tk",
                      "Sub Total: 3200.00 Tk", "Discount: -0 Tk", "Shipping Cost: 0 Tk", "VAT: 0 Tk",
                      "GRAND TOTAL: 3200.00 Tk"},
                     {"Paid:", "Due:", "100 Tk "}},
        PageTextCase{"paid and due shown when above zero",
                     [](InvoiceViewData &d, InvoiceCompany &) {
                         // Paid and due rows appear once above zero; the fractional discount
                         // prints with two decimals after its minus sign.
                         d.paidAmount = 3000;
                         d.dueAmount = 200;
                         d.discountAmount = 12.5;
                     },
                     {"Paid: 3000 Tk", "Due: 200 Tk", "Discount: -12.50 Tk"},
                     {}},
        PageTextCase{"walk-in customer without contacts",
                     [](InvoiceViewData &, InvoiceCompany &) {},
                     {"Name: Walk-in Customer", "Invoice no: S-07", "Invoice Type : Sale", "My Business",
                      "Payment Method: Cash", "Thank You"},
                     {"Phone:", "Email:", "Address:"}},
        PageTextCase{"purchase with a supplier's contacts",
                     [](InvoiceViewData &d, InvoiceCompany &) {
                         // A purchase invoice with a phone and an address shows those two rows,
                         // but the email row stays hidden because it was not set.
                         d.invoiceType = InvoiceType::Purchase;
                         d.customerPhone = QStringLiteral("01819-222333");
                         d.customerAddress = QStringLiteral("Mirpur 10");
                     },
                     {"Invoice Type : Purchase", "Phone: 01819-222333", "Address: Mirpur 10"},
                     {"Email:"}},
        PageTextCase{"terms NULL show the built-in terms",
                     [](InvoiceViewData &, InvoiceCompany &c) { c.termsAndConditions.reset(); },
                     {"Terms and Conditions:", "of quantity and quality.",
                      "No claims or complaints will be accepted thereafter."},
                     {}},
        PageTextCase{"terms \"\" show no terms block",
                     [](InvoiceViewData &, InvoiceCompany &c) { c.termsAndConditions = QString(); },
                     {},
                     {"Terms and Conditions:"}},
        PageTextCase{"address carries the page number",
                     [](InvoiceViewData &, InvoiceCompany &c) {
                         // With a company address set, the page-number text "Page 1 of 1" is shown
                         // beside it; the next case, with a phone but no address, shows no page
                         // number on the final page.
                         c.companyAddress = QStringLiteral("Dhaka, Bangladesh");
                         c.companyPhone = QStringLiteral("01XX XXX XXXX");
                     },
                     {"Dhaka, Bangladesh", "Page 1 of 1", "01XX XXX XXXX"},
                     {}},
        PageTextCase{"no address, no page number on the final page",
                     [](InvoiceViewData &, InvoiceCompany &c) { c.companyPhone = QStringLiteral("01XX"); },
                     {"01XX"},
                     {"Page 1 of 1"}},
        PageTextCase{"signature block: name and designation",
                     [](InvoiceViewData &, InvoiceCompany &c) {
                         // A person's name is what creates the signature block; the designation is
                         // shown with it.
                         c.authorizedPersonName = QStringLiteral("Abdul Karim");
                         c.authorizedPersonDesignation = QStringLiteral("Director");
                     },
                     {"Abdul Karim", "Director"},
                     {}},
        PageTextCase{"a designation alone makes no signature block",
                     [](InvoiceViewData &, InvoiceCompany &c) {
                         // With only a designation, nothing of the signature block is drawn.
                         c.authorizedPersonDesignation = QStringLiteral("Director");
                     },
                     {},
                     {"Director"}},
        PageTextCase{"currency of the settings",
                     [](InvoiceViewData &, InvoiceCompany &c) { c.currency = QStringLiteral("USD"); },
                     {"1200 USD", "GRAND TOTAL: 3200.00 USD"},
                     {" Tk"}}));

// Letters and digits only: how a text wraps does not matter, only that every character is there
// (ligatures read back as their letters).
QString bare(const QString &text)
{
    // NFKC turns compatibility forms such as the "fi" ligature back into separate letters; keeping
    // only letters and digits then makes spaces, hyphens and line breaks irrelevant to the
    // comparison.
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC))
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

TEST(InvoiceLongTexts, AreShownWholeOnThePagesThatCarryThemAndThePagesStillFit)
{
    const struct
    {
        // Number of product lines; clauses is the number of terms clauses the fixture writes, and
        // wrappingClauses whether each clause is long enough to wrap.
        int lines;
        int clauses;
        bool wrappingClauses;
        // Whether the terms are long enough to go on over further pages.
        bool flows;
    } cases[] = {{1, 5, true, false},  {14, 5, true, false},  {40, 5, true, false},
                 {1, 40, false, true}, {14, 40, false, true}, {30, 120, false, true}};
    for (const auto &c : cases) {
        const std::string name =
            std::to_string(c.lines) + " lines, " + std::to_string(c.clauses) + " clauses";
        const LongTexts t = longTexts(c.lines, c.clauses, c.wrappingClauses);
        const InvoicePageLayout layout(t.data, t.company);
        // A line cap of zero for every wrapped text means none of these texts had to be shortened
        // to fit.
        for (int i = 0; i < InvoicePageLayout::wrappedCount; ++i)
            EXPECT_EQ(layout.lineCap(InvoicePageLayout::Wrapped(i)), 0) << name << ", text " << i;
        const QList<InvoicePage> pages = layout.paginate();
        int placed = 0;
        int pagesWithTerms = 0;
        QString allPages;
        for (const InvoicePage &page : pages) {
            // Pages must split the lines in order without gaps or overlap: each page starts where
            // the previous one ended.
            EXPECT_EQ(page.first, placed) << name;
            placed += page.count;
            // The 1e-6 slack absorbs floating-point error in summing row heights.
            EXPECT_LE(layout.contentHeightOf(page), InvoicePageLayout::contentHeight + 1e-6)
                << name << ", page " << page.number;
            const QString text = pageText(layout, page, true);
            // An ellipsis (U+2026) would mean some text was cut; in these cases everything must be
            // shown in full.
            EXPECT_FALSE(text.contains(QChar(0x2026))) << name << ", page " << page.number;
            // Pages carrying clause text are counted; more than one means the terms flowed over
            // pages.
            pagesWithTerms += text.contains(QStringLiteral("Clause"));
            const QString letters = bare(text);
            allPages += letters;
            // Invoice number and company name must be on every page, the first-page texts on the
            // first page and the final-page texts on the last.
            QStringList expected{t.data.invoiceNumber, t.company.companyName};
            if (page.isFirst())
                expected << t.firstPage;
            if (page.isLast())
                expected << t.finalPage;
            for (const QString &whole : std::as_const(expected))
                EXPECT_TRUE(letters.contains(bare(whole))) << name << ", page " << page.number << ": \""
                                                           << whole.toStdString() << "\" is not whole in\n"
                                                           << text.toStdString();
        }
        EXPECT_EQ(placed, c.lines) << name;
        EXPECT_EQ(pagesWithTerms > 1, c.flows) << name;
        for (const QString &clause : t.terms)
            EXPECT_TRUE(allPages.contains(bare(clause))) << name << ": " << clause.toStdString();
        // The company address appears exactly once across all pages, so it is not repeated on each
        // page.
        EXPECT_EQ(allPages.count(bare(t.company.companyAddress)), 1) << name;
    }
}

TEST(InvoiceLongTexts, TextsNoPageCouldHoldGiveLinesWithAMarkAndThePagesStillFit)
{
    const struct
    {
        const char *name;
        std::function<void(LongTexts &)> grow;
        // Whether texts of the header or of the contact row give lines; the terms go on over
        // further pages instead and are only cut where they pass what any shop could write.
        bool textsGiveLines;
    } cases[] = {
        {"terms of a whole book",
         [](LongTexts &t) {
             // The terms alone grow far past a page; this case expects them to be cut (an ellipsis
             // somewhere) without any wrapped text getting a line cap.
             t.company.termsAndConditions = QStringLiteral("Goods once sold. ").repeated(3000);
         },
         false},
        {"a customer address of a page",
         [](LongTexts &t) { t.data.customerAddress = QStringLiteral("Road 5, ").repeated(900); }, true},
        {"a shop address of a page",
         [](LongTexts &t) { t.company.companyAddress = QStringLiteral("Kawran Bazar, ").repeated(400); },
         true},
        {"every text huge",
         [](LongTexts &t) {
             t.company.termsAndConditions = QStringLiteral("Terms. ").repeated(40000);
             t.company.companyAddress = QStringLiteral("Dhaka ").repeated(40000);
             t.data.customerAddress = QStringLiteral("Mirpur ").repeated(40000);
             t.data.customerName = QStringLiteral("Rahim ").repeated(500);
         },
         true},
    };
    for (const auto &c : cases) {
        // Each case starts from 20 lines and 11 wrapping clauses, then grow enlarges one or more
        // texts beyond what a page holds.
        LongTexts t = longTexts(20, 11, true);
        c.grow(t);
        const InvoicePageLayout layout(t.data, t.company);
        const QList<InvoicePage> pages = layout.paginate();
        int placed = 0;
        bool marked = false;
        for (const InvoicePage &page : pages) {
            EXPECT_EQ(page.first, placed) << c.name;
            placed += page.count;
            EXPECT_LE(layout.contentHeightOf(page), InvoicePageLayout::contentHeight + 1e-6)
                << c.name << ", page " << page.number;
            // An ellipsis on any page shows some text was cut to make the pages fit.
            marked = marked || pageText(layout, page).contains(QChar(0x2026));
        }
        EXPECT_EQ(placed, 20) << c.name;
        EXPECT_TRUE(marked) << c.name;
        // Counts the wrapped texts that were given a positive line cap; only header or contact
        // texts that are too long get one.
        int capped = 0;
        for (int i = 0; i < InvoicePageLayout::wrappedCount; ++i)
            capped += layout.lineCap(InvoicePageLayout::Wrapped(i)) > 0;
        EXPECT_EQ(capped > 0, c.textsGiveLines) << c.name;
    }
}

TEST(InvoicePageTextMore, ContinuedPagesNumberTheirRowsOn)
{
    const InvoicePageLayout layout(invoice(30), InvoiceCompany{});
    const QList<InvoicePage> pages = layout.paginate();
    ASSERT_GE(pages.size(), 2);
    const QString second = pageText(layout, pages.at(1)).simplified();
    // The second page's first row number follows the first page's count, e.g. a first page of 18
    // rows makes the second start "19 Item 0019".
    const int firstRow = pages.at(0).count + 1;
    EXPECT_TRUE(
        second.contains(QStringLiteral("%1 Item %2").arg(firstRow).arg(firstRow, 4, 10, QLatin1Char('0'))))
        << second.toStdString();
    // With more than two pages the second is not last, so it carries the continuation marker
    // followed by its page number.
    EXPECT_TRUE(pages.size() == 2 || second.contains(QStringLiteral("Continued on next page... Page 2 of")));
    const QString first = pageText(layout, pages.at(0)).simplified();
    EXPECT_TRUE(first.contains(QStringLiteral("Continued on next page... Page 1 of %1").arg(pages.size())));
    // The first page of several is never the final one, so it has no grand total.
    EXPECT_FALSE(first.contains(QStringLiteral("GRAND TOTAL")));
}

} // namespace
