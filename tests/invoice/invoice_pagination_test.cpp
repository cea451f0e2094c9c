#include "invoice_fixture.h"

#include <numeric>

namespace {

using InvoicePagination::Capacities;
using InvoicePagination::fill;

std::vector<double> rows(int count, double height)
{
    return std::vector<double>(size_t(count), height);
}

struct FillCase
{
    const char *name;
    std::vector<double> heights;
    QList<int> pages;
};

class PaginationFill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(PaginationFill, FillsPagesGreedily)
{
    EXPECT_EQ(fill(GetParam().heights, Capacities{}), GetParam().pages) << GetParam().name;
}

std::vector<double> join(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaginationFill,
    ::testing::Values(
        FillCase{"no lines", {}, {}}, FillCase{"one line", {15.0}, {1}},
        // 195.0 fits, 210.0 would exceed 202.9.
        FillCase{"fourteen rows of 15", rows(14, 15.0), {13, 1}},
        // Equality fits on the first page; the next line begins page 2.
        FillCase{"exactly 202.9", {100.0, 102.9, 10.0}, {2, 1}},
        FillCase{"middle page 247.9 stays", join({rows(13, 15.0), {200.0, 47.9}, {5.0}}), {13, 2, 1}},
        FillCase{"middle page 248.0 moves", join({rows(13, 15.0), {200.0, 48.0}, {5.0}}), {13, 1, 2}},
        FillCase{"a tall row stands alone", join({rows(13, 15.0), {300.0}, {15.0}}), {13, 1, 1}},
        FillCase{"a tall first row", {400.0, 10.0}, {1, 1}}));

TEST(Pagination, EveryLinePlacedWithoutAPageCap)
{
    const auto heights = rows(5000, 15.0);
    const QList<int> pages = fill(heights, Capacities{});
    EXPECT_GT(pages.size(), 101);
    EXPECT_EQ(std::accumulate(pages.begin(), pages.end(), 0), 5000);
    for (int count : pages)
        EXPECT_GE(count, 1);
}

TEST(Pagination, TrailingRowsMoveWhenTheTotalsDoNotFit)
{
    Capacities caps;
    caps.onlyFinal = 100;
    caps.laterFinal = 40;
    // One page would hold the rows, but not beside the totals: the rows that fit move along.
    EXPECT_EQ(fill(rows(10, 15.0), caps), (QList<int>{8, 2}));
    // Everything fits beside the totals: one page.
    EXPECT_EQ(fill(rows(6, 15.0), caps), QList<int>{6});
    // A final row too tall for the room beside the totals: the totals go alone to a new page.
    EXPECT_EQ(fill({50.0, 60.0}, caps), (QList<int>{2, 0}));
    // Later pages too.
    EXPECT_EQ(fill(rows(13 + 16, 15.0), caps), (QList<int>{13, 14, 2}));
}

// With the real layout: the content of every page, the final page's totals and footer included,
// stands inside the page box.
struct LayoutCase
{
    const char *name;
    int lines;
    int nameRepeat; // long product names wrap onto further lines
    bool longTerms;
};

class PaginationLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(PaginationLayout, EveryPageFitsItsBoxAndEveryLineIsPlaced)
{
    const auto &c = GetParam();
    InvoiceViewData data = InvoiceTesting::invoice(c.lines, QString::fromUtf8("মোঃ রহিম উদ্দিন"));
    data.customerPhone = QStringLiteral("01712-345678");
    data.customerEmail = QStringLiteral("rahim@example.com");
    data.customerAddress = QStringLiteral("House 12, Road 5, Dhanmondi, Dhaka");
    data.paidAmount = 100;
    data.dueAmount = 50;
    for (int i = 0; i < data.products.size(); i += 3)
        data.products[i][QStringLiteral("name")] =
            QString::fromUtf8("চাল মিনিকেট ").repeated(c.nameRepeat) + "x";
    InvoiceCompany company;
    company.companyPhone = QStringLiteral("01XX XXX XXXX");
    company.companyEmail = QStringLiteral("info@example.com");
    company.companyAddress = QStringLiteral("Dhaka, Bangladesh");
    company.signatureUrl = QStringLiteral("https://example.com/s.png");
    company.authorizedPersonName = QStringLiteral("Your Name");
    company.authorizedPersonDesignation = QStringLiteral("Administrator");
    if (c.longTerms)
        company.termsAndConditions = QStringLiteral("Goods once sold are not taken back. ").repeated(60);
    const InvoicePageLayout layout(data, company);
    const QList<InvoicePage> pages = layout.paginate();
    int placed = 0;
    for (const InvoicePage &page : pages) {
        EXPECT_EQ(page.first, placed) << c.name;
        placed += page.count;
        EXPECT_LE(layout.contentHeightOf(page), InvoicePageLayout::contentHeight + 1e-6)
            << c.name << ": page " << page.number << " of " << page.total;
        if (!page.isLast()) {
            EXPECT_GE(page.count, 1);
        }
    }
    EXPECT_EQ(placed, c.lines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaginationLayout,
    ::testing::Values(LayoutCase{"one line", 1, 1, false}, LayoutCase{"full page", 13, 1, false},
                      LayoutCase{"fourteen", 14, 1, false}, LayoutCase{"forty, long names", 40, 6, false},
                      LayoutCase{"long terms", 12, 1, true}, LayoutCase{"huge names", 9, 80, false},
                      LayoutCase{"five hundred", 500, 1, false}));

TEST(PaginationLayout, RowsAreMeasuredWithTheirWrappedText)
{
    InvoiceViewData data = InvoiceTesting::invoice(2);
    data.products[1][QStringLiteral("name")] = QStringLiteral("A rather long product name ").repeated(6);
    const InvoicePageLayout layout(data, InvoiceCompany{});
    EXPECT_GT(layout.rowHeight(0), 6.0);
    EXPECT_GT(layout.rowHeight(1), 2 * (layout.rowHeight(0) - 6));
}

// A Bengali name sat about a pixel above the numbers of its row: the cells were aligned by their
// tops, and the Bengali face rises less above its baseline than the Latin one.
TEST(PaginationLayout, TheCellsOfARowStandOnOneBaseline)
{
    constexpr double scale = 4;
    // Columns of the row in logical pixels: the name after the number, the price after the quantity.
    const double nameLeft = InvoicePageLayout::padding + 0.5 + 6 + 22;
    const double priceLeft = InvoicePageLayout::padding + InvoicePageLayout::contentWidth - 0.5 - 6 - 55 - 50;
    const auto dark = [](const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 110; };
    // The lowest row of dark pixels between columns [left, right) and rows [top, bottom).
    const auto inkBottom = [&](const QImage &image, double left, double right, int top, int bottom) {
        int lowest = -1;
        for (int y = top; y < std::min(bottom, image.height()); ++y)
            for (int x = int(left * scale); x < int(right * scale); ++x)
                if (dark(image, x, y))
                    lowest = y;
        return lowest;
    };
    for (const char *name : {"Rice", "চাল", "চাল Rice"}) {
        SCOPED_TRACE(name);
        InvoiceViewData data = InvoiceTesting::invoice(1);
        data.products[0] = InvoiceTesting::line(QString::fromUtf8(name), 3, QStringLiteral("pcs"), 60);
        const InvoicePageLayout layout(data, InvoiceCompany{});
        const QImage page = layout.renderPage(layout.paginate().first(), scale);
        // The row lies under the table's heading, the band tinted in the brand's colour that is
        // followed by a price.
        const int edge = int((InvoicePageLayout::padding + 3) * scale);
        int top = -1;
        int price = -1;
        bool tinted = false;
        for (int y = 0; y < page.height() && price < 0; ++y) {
            const QColor c = page.pixelColor(edge, y);
            const bool now = c.green() > c.red() + 8;
            if (tinted && !now) {
                top = y;
                price = inkBottom(page, priceLeft, priceLeft + 50, top, top + int(14 * scale));
            }
            tinted = now;
        }
        ASSERT_GT(price, 0);
        const int bottom = top + int(14 * scale);
        const int nameBottom = inkBottom(page, nameLeft, nameLeft + 60, top, bottom);
        ASSERT_GT(nameBottom, 0);
        EXPECT_LE(std::abs(nameBottom - price), 0.5 * scale) << nameBottom << " against " << price;
    }
}

} // namespace
