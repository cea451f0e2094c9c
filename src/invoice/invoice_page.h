#pragma once

#include "core/ports.h"
#include "db/records.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace InvoiceText {
struct Text;
struct TextStyle;
} // namespace InvoiceText

// What the invoice-settings row supplies to an invoice, with the texts a missing row stands for.
struct InvoiceCompany
{
    QString companyName = QStringLiteral("My Business");
    QString companySubtitle;
    QString companyLogoUrl;
    QString companyPhone;
    QString companyEmail;
    QString companyAddress;
    QString signatureUrl;
    QString authorizedPersonName;
    QString authorizedPersonDesignation;
    // nullopt (no row, or NULL in the column) shows the built-in terms; "" shows no terms block.
    std::optional<QString> termsAndConditions;
    QString currency = QStringLiteral("Tk");

    static InvoiceCompany fromSettings(const std::optional<InvoiceSetting> &row);
    static QString builtInTerms();
    QString terms() const { return termsAndConditions.value_or(builtInTerms()); }
};

// A picture of the invoice (logo, signature) as it stands while a page is drawn.
struct InvoicePicture
{
    enum class State
    {
        None,
        Loading,
        Loaded,
        Failed
    };
    State state = State::None;
    QImage image;
};
// Answers the picture of an address; the default reads the remote image loader's cache.
using InvoicePictureLookup = std::function<InvoicePicture(const QString &address)>;

// One page of an invoice: lines [first, first + count) of the document, page `number` of `total`.
struct InvoicePage
{
    int first = 0;
    int count = 0;
    int number = 1;
    int total = 1;
    // The parts after the rows (totals, payment line, the terms line by line, the contact and
    // signature row) on this page: [closingFirst, closingFirst + closingCount). -1 for the usual page,
    // which carries none of them, or all of them when it is the final one; only a closing taller than
    // a page is spread over several.
    int closingFirst = 0;
    int closingCount = -1;

    bool isFirst() const { return number == 1; }
    bool isLast() const { return number == total; }
    friend bool operator==(const InvoicePage &, const InvoicePage &) = default;
};

namespace InvoicePagination {

// Room for rows on each kind of page. `first` and `later` are the rooms of pages followed by
// another; `onlyFinal` and `laterFinal` the rooms of a final page, which also carries the totals
// and the final footer.
struct Capacities
{
    double first = 202.9;
    double later = 247.9;
    double onlyFinal = std::numeric_limits<double>::infinity();
    double laterFinal = std::numeric_limits<double>::infinity();
};

// Fills pages greedily from the row heights (equality fits; a row too tall for any page stands
// alone) and answers the number of rows on each page. Every row is placed, however many pages it
// takes. When the rows of the final page leave too little room for its totals and footer, its
// trailing rows (as many as fit, never all) move to one more page, which may then hold no row.
QList<int> fill(const std::vector<double> &heights, const Capacities &capacities);

} // namespace InvoicePagination

// The one drawing of an invoice page, used by the invoice view, the PDF file, the sample of the
// settings screen and the tests. Geometry is in logical pixels of a page 350 wide and 494.9 high
// (the proportion of an A4 sheet) with an inner padding of 16. Row heights, headers and footers are
// measured with the same text layout that draws them, so that the pagination and the drawn pages
// always agree.
//
// The texts of the shop and of the customer (number, names, contacts, addresses, terms) wrap and
// are shown whole. Terms longer than the final page holds go on over further pages line by line.
// Only a text that could not stand on a page at all beside the other parts of that page gives up
// its last lines, and then ends with "…"; the tallest such text gives first.
class InvoicePageLayout
{
public:
    enum class Style
    {
        // The invoice view and its PDF.
        Invoice,
        // The sample of the settings screen: whole-number amounts, decimal prices and quantities,
        // paid and due always shown, no page number, the page as high as its content.
        Sample
    };

    static constexpr double pageWidth = 350.0;
    static constexpr double pageHeight = 494.9;
    static constexpr double padding = 16.0;
    static constexpr double contentWidth = pageWidth - 2 * padding;
    static constexpr double contentHeight = pageHeight - 2 * padding;

    InvoicePageLayout(InvoiceViewData data, InvoiceCompany company, Style style = Style::Invoice);

    const InvoiceViewData &data() const { return m_data; }
    const InvoiceCompany &company() const { return m_company; }
    void setPictureLookup(InvoicePictureLookup lookup) { m_pictures = std::move(lookup); }

    // The height of line `index`'s row when it carries `number` (rows are as high as their cells,
    // which stand on one baseline, plus 6). Cached per line.
    double rowHeight(int index) const;
    // Rooms for rows derived from the measured fixed parts of each page kind, never more than the
    // fixed capacities 202.9 (first page) and 247.9 (later pages).
    InvoicePagination::Capacities capacities() const;
    // Every line on some page; no page for an invoice without lines.
    QList<InvoicePage> paginate() const;

    // Height of the drawn page: 494.9, or for the sample the height of its content.
    double heightOf(const InvoicePage &page) const;
    // Draws the page with its top-left corner at the painter's origin, in logical pixels.
    void paintPage(QPainter &painter, const InvoicePage &page) const;
    // The page as a picture of `scale` image pixels per logical pixel.
    QImage renderPage(const InvoicePage &page, double scale) const;

    // Heights of the fixed parts, for tests that check that a page's content fits its box.
    double contentHeightOf(const InvoicePage &page) const;

    // The wrapped texts of the header and the footers.
    enum class Wrapped
    {
        CompanyName,
        Subtitle,
        Number,
        CustomerName,
        CustomerPhone,
        CustomerEmail,
        CustomerAddress,
        PaymentMethod,
        ShopPhone,
        ShopEmail,
        ShopAddress,
        PersonName,
        Designation,
    };
    static constexpr int wrappedCount = int(Wrapped::Designation) + 1;
    // How many lines `text` may take; 0 when it is shown whole (every text of a page that fits).
    int lineCap(Wrapped text) const;

    // The fonts of every invoice text: a Latin face, then Bengali faces.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false);

private:
    double firstHeader(QPainter *p, double x, double y) const;
    double continuedHeader(QPainter *p, double x, double y) const;
    double headerRow(QPainter *p, double x, double y) const;
    double customerBlock(QPainter *p, double x, double y, bool details) const;
    double tableBox(QPainter *p, double x, double y, const InvoicePage &page) const;
    double tableHeading(QPainter *p, double x, double y, double width) const;
    double productRow(QPainter *p, double x, double y, double width, const QVariantMap &line,
                      int number) const;
    double grandTotal(QPainter *p, double x, double y) const;
    double finalFooter(QPainter *p, double x, double y, int number, int total) const;
    void paintThanksLine(QPainter *p, double x, double y, double &h) const;
    double contactsRow(QPainter *p, double x, double y, int number, int total) const;

    // A part of what follows the rows, as the pages carry it.
    struct ClosingPart
    {
        enum class Kind
        {
            Totals,
            Thanks,
            // One line of the terms; the first carries the heading.
            Terms,
            Contacts
        };
        Kind kind;
        int line = 0;
        double height = 0;
    };
    const std::vector<ClosingPart> &closingParts() const;
    double closingPart(QPainter *p, double x, double y, const ClosingPart &part, int number, int total) const;
    std::pair<int, int> closingRange(const InvoicePage &page) const;
    const InvoiceText::Text &termsText() const;
    // Header, table box and the gaps around it.
    double pageBase(const InvoicePage &page) const;
    QList<InvoicePage> flowClosing(const std::vector<double> &heights,
                                   InvoicePagination::Capacities caps) const;
    double continuedFooter(QPainter *p, double x, double y, int number, int total) const;
    void paintPicture(QPainter &p, const QRectF &box, const QString &address, bool logo) const;
    InvoicePicture picture(const QString &address) const;
    int descriptionLineLimit() const;
    // Lays `raw` out at `width`, at most lineCap(id) lines, and notes its height for fitToPage.
    InvoiceText::Text wrapped(Wrapped id, const QString &raw, const InvoiceText::TextStyle &style,
                              double width) const;
    // Sets the line caps so that the first header over one row, and each part of the closing under
    // a later header, stand on a page.
    void fitToPage() const;

    QString money(double amount) const;
    QString tablePrice(const QVariantMap &line) const;
    QString tableQuantity(const QVariantMap &line) const;
    QString tableTotal(const QVariantMap &line) const;

    InvoiceViewData m_data;
    InvoiceCompany m_company;
    Style m_style;
    InvoicePictureLookup m_pictures;
    mutable std::vector<double> m_rowHeights;
    mutable std::optional<InvoicePagination::Capacities> m_capacities;
    mutable int m_descriptionLines = 0;
    mutable std::array<int, wrappedCount> m_lineCaps{};
    struct Measured
    {
        int lines = 0;
        double lineHeight = 0;
    };
    mutable std::array<Measured, wrappedCount> m_measured{};
    mutable bool m_fitted = false;
    mutable std::shared_ptr<const InvoiceText::Text> m_terms;
    mutable std::optional<std::vector<ClosingPart>> m_closing;
};
