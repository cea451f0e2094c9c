/*
 * Keeps the sale or purchase entry form's state and rules, with the header amounts held as typed
 * text in m_texts and the item rows in m_items. Every figure is worked out on demand from those
 * texts, and text that cannot be read counts as zero. Each check puts the field's own problem
 * first, then any part named by the posting refusal kept from the last save. That refusal is
 * checked again on each changed signal until the edits clear it. The openers load a stored sale or
 * purchase so that saving it unchanged writes back the stored values, and save() runs the checks,
 * draws the number, writes the document and leaves the page.
 */
#include "trade/document_entry_form.h"

#include "core/app_snack_bar.h"
#include "core/input_limits.h"
#include "core/ports.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_text.h"

#include <QPointer>
#include <cmath>

namespace {

// Available stock of zero or less gives the out-of-stock line. Otherwise the line gives both whole
// figures with the product's unit, e.g. 3 available against 5 entered.
QString stockIssueLine(const Product &product, double available, double quantity)
{
    if (available <= 0)
        return product.name + QStringLiteral(": Out of stock");
    return product.name + QStringLiteral(": ") + TradeText::whole(available) + QLatin1Char(' ') +
           product.unit + QStringLiteral(" available, ") + TradeText::whole(quantity) +
           QStringLiteral(" entered");
}

// A stored document's lines as the form takes them; a product deleted since keeps its line under
// a stand-in name, so an unchanged save stores the line as it was.
template <class Line>
QList<std::pair<std::optional<Product>, std::pair<double, double>>> storedLines(const QList<Line> &items)
{
    // Each entry pairs the product with its (quantity, unit price), the shape that loadItems
    // takes.
    QList<std::pair<std::optional<Product>, std::pair<double, double>>> lines;
    for (const Line &line : items) {
        std::optional<Product> product = line.product;
        // A product deleted since keeps its stored id under a name built from that id, e.g. id 42
        // becomes "Product #42", so the posted line points at the same product.
        if (!product)
            product = Product{.id = line.item.productId,
                              .name = QStringLiteral("Product #%1").arg(line.item.productId)};
        lines.append({product, {line.item.quantity, line.item.unitPrice}});
    }
    return lines;
}

std::optional<PostingRefusal::Part> partOf(DocumentEntryForm::Field field)
{
    using Field = DocumentEntryForm::Field;
    using Part = PostingRefusal::Part;
    // InvoiceNumber has no refusal part. fieldError returns before dereferencing the result for
    // that field.
    switch (field) {
    case Field::Shipping:
        return Part::Shipping;
    case Field::Other:
        return Part::Other;
    case Field::Discount:
        return Part::Discount;
    case Field::Paid:
        return Part::Paid;
    case Field::Vat:
        return Part::Vat;
    case Field::InvoiceNumber:
        break;
    }
    return std::nullopt;
}

} // namespace

DocumentEntryForm::DocumentEntryForm(Kind kind, PurchaseSalesController *controller, QObject *parent)
    : QObject(parent), m_kind(kind), m_controller(controller), m_date(Ports::clock().now())
{
    // Amount fields start at "0" so they read as zero and pass their checks. The invoice number is
    // kept apart, in m_invoiceNumber.
    for (Field field : {Field::Shipping, Field::Other, Field::Discount, Field::Paid, Field::Vat})
        m_texts.insert(int(field), QStringLiteral("0"));
    // Rows follow the catalogue: a purchase or return posted meanwhile changes what is in stock.
    connect(controller, &PurchaseSalesController::productsChanged, this, &DocumentEntryForm::refreshProducts);
    // Connected before any screen, so that a screen redrawing on a change reads the refusal anew.
    connect(this, &DocumentEntryForm::changed, this, &DocumentEntryForm::recheckRefusal);
}

void DocumentEntryForm::openNew()
{
    // Each default is read on its own, so one that fails to load leaves the others in place.
    try {
        if (const auto rate = m_controller->defaultVatRate())
            m_texts[int(Field::Vat)] = QString::number(*rate, 'f', 2);
    } catch (const std::exception &) {
        // Without settings the VAT stays 0, as on a fresh install.
    }
    try {
        // Only a preview of the next number. The real one is drawn at save through drawNumber, and
        // only for a new document.
        m_invoiceNumber = m_controller->nextNumber(documentKind());
    } catch (const std::exception &) {
        // An empty number fails the InvoiceNumber check with "Required" until the user types one.
        m_invoiceNumber.clear();
    }
    try {
        if (const auto wallet = m_controller->defaultWallet())
            m_walletId = wallet->id;
    } catch (const std::exception &) {
        // No wallet is chosen; the user may pick one.
    }
    // itemsChanged comes first so row views rebuild before anything listening to changed reads the
    // figures.
    m_items = {ItemInput{}};
    emit itemsChanged();
    emit changed();
}

std::optional<qint64> DocumentEntryForm::storedDuePerson(qint64 documentId) const
{
    // A failed read counts as no stored due person, so the openers fall back to the party's own
    // person.
    try {
        return m_controller->duePersonOf(documentKind(), documentId);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Must run after loadItems, because the VAT percentage is worked out from the subtotal of the
// loaded rows.
void DocumentEntryForm::loadStoredFigures(double discount, double paid, double shipping, double other,
                                          double vat)
{
    m_texts[int(Field::Discount)] = TradeText::plain(discount);
    m_texts[int(Field::Paid)] = TradeText::plain(paid);
    // Shown as stored: an unchanged save must not round the costs.
    m_texts[int(Field::Shipping)] = TradeText::plain(shipping);
    m_texts[int(Field::Other)] = TradeText::plain(other);
    const double sub = subtotal();
    m_texts[int(Field::Vat)] =
        sub > 0 && vat > 0 ? QString::number(vat / sub * 100.0, 'f', 2) : QStringLiteral("0");
    // The exact stored amount and the signature of the rows and VAT text it belongs to, read back
    // by vatAmount.
    m_storedVat = vat;
    m_storedVatSignature = vatSignature();
}

void DocumentEntryForm::loadItems(
    const QList<std::pair<std::optional<Product>, std::pair<double, double>>> &lines)
{
    m_items.clear();
    m_storedQuantities.clear();
    // Stored quantities add up per product, e.g. two lines of product 7 with 2 and 3 give 5, which
    // availableFor adds back to the stock.
    for (const auto &[product, figures] : lines) {
        ItemInput row;
        row.product = product;
        row.quantityText = TradeText::plain(figures.first);
        row.priceText = TradeText::plain(figures.second);
        if (product)
            m_storedQuantities[product->id] += figures.first;
        m_items.append(row);
    }
    // A document with no lines still opens with one empty row to type into.
    if (m_items.isEmpty())
        m_items.append(ItemInput{});
}

void DocumentEntryForm::openStored(const SaleWithDetails &details)
{
    const Sale &sale = details.sale;
    m_documentId = sale.id;
    m_invoiceNumber = sale.invoiceNumber;
    m_date = sale.saleDate.toDateTime();
    m_paymentMethod = sale.paymentMethod;
    m_notes = sale.notes.value_or(QString());
    m_walletId = sale.walletId;
    // The stored customer even when deleted since: an unchanged save keeps it.
    m_party = details.customer;
    // The person of the stored due comes first. Only without one does the party's person get
    // picked, and m_personByHand stays false either way.
    m_personId = storedDuePerson(sale.id);
    if (!m_personId && m_party)
        autoSelectPersonForParty(m_party->id);
    // The rows must be in place before loadStoredFigures computes the VAT percentage from their
    // subtotal.
    loadItems(storedLines(details.items));
    loadStoredFigures(sale.discountAmount, sale.paidAmount, sale.shippingCost, sale.otherCost,
                      sale.vatAmount);
    emit itemsChanged();
    emit changed();
}

void DocumentEntryForm::openStored(const PurchaseWithDetails &details)
{
    const Purchase &purchase = details.purchase;
    m_documentId = purchase.id;
    m_invoiceNumber = purchase.invoiceNumber;
    m_date = purchase.purchaseDate.toDateTime();
    m_paymentMethod = purchase.paymentMethod;
    m_notes = purchase.notes.value_or(QString());
    m_walletId = purchase.walletId;
    m_party = details.supplier;
    m_personId = storedDuePerson(purchase.id);
    if (!m_personId && m_party)
        autoSelectPersonForParty(m_party->id);
    loadItems(storedLines(details.items));
    // Purchases move stock the other way: nothing of theirs counts as available to sell.
    m_storedQuantities.clear();
    loadStoredFigures(purchase.discountAmount, purchase.paidAmount, purchase.shippingCost, purchase.otherCost,
                      purchase.vatAmount);
    emit itemsChanged();
    emit changed();
}

void DocumentEntryForm::refreshProducts()
{
    bool touched = false;
    // Rows without a product are skipped. A row whose product is missing from the catalogue keeps
    // its own copy.
    for (ItemInput &row : m_items) {
        if (!row.product)
            continue;
        for (const Product &product : m_controller->products())
            if (product.id == row.product->id) {
                // Only a product that differs is replaced, and only then is changed emitted.
                // itemsChanged is not, since the rows themselves stay.
                if (!(product == *row.product)) {
                    row.product = product;
                    touched = true;
                }
                break;
            }
    }
    if (touched)
        emit changed();
}

void DocumentEntryForm::setInvoiceNumber(const QString &text)
{
    m_invoiceNumber = text;
    emit changed();
}

void DocumentEntryForm::setDate(const QDateTime &date)
{
    m_date = date;
    emit changed();
}

void DocumentEntryForm::autoSelectPersonForParty(qint64 partyId)
{
    try {
        // Sets the person only and leaves m_personByHand as it was.
        m_personId = m_controller->personOfParty(partyId);
    } catch (const std::exception &) {
        // A failed look-up leaves no person rather than the previous party's.
        m_personId.reset();
    }
}

void DocumentEntryForm::selectParty(const Party &party)
{
    m_party = party;
    // The due of this party's document must never land on the previous party's person.
    if (!m_personByHand)
        autoSelectPersonForParty(party.id);
    emit changed();
}

void DocumentEntryForm::clearParty()
{
    // The by-hand flag is cleared too, so the next party chosen brings its own person.
    m_party.reset();
    m_personId.reset();
    m_personByHand = false;
    emit changed();
}

void DocumentEntryForm::choosePerson(std::optional<qint64> personId)
{
    m_personId = personId;
    // Choosing no person clears the by-hand flag, so a later party's person is taken again.
    m_personByHand = personId.has_value();
    emit changed();
}

void DocumentEntryForm::chooseWallet(std::optional<qint64> walletId)
{
    m_walletId = walletId;
    emit changed();
}

std::optional<Wallet> DocumentEntryForm::chosenWallet() const
{
    if (!m_walletId)
        return std::nullopt;
    try {
        return m_controller->wallet(*m_walletId);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void DocumentEntryForm::setNotes(const QString &notes)
{
    // Emits no changed, so no figure or refusal check runs again for a notes edit.
    m_notes = notes;
}

QString DocumentEntryForm::text(Field field) const
{
    // Fields other than InvoiceNumber come from m_texts, with "" for a key never set.
    return field == Field::InvoiceNumber ? m_invoiceNumber : m_texts.value(int(field));
}

void DocumentEntryForm::setText(Field field, const QString &text)
{
    if (field == Field::InvoiceNumber) {
        setInvoiceNumber(text);
        return;
    }
    m_texts[int(field)] = text;
    emit changed();
}

void DocumentEntryForm::addEmptyItem()
{
    m_items.append(ItemInput{});
    emit itemsChanged();
    emit changed();
}

void DocumentEntryForm::removeItem(int row)
{
    // Out-of-range rows and the only remaining row are ignored, so the form always has at least
    // one row.
    if (m_items.size() <= 1 || row < 0 || row >= m_items.size())
        return;
    m_items.removeAt(row);
    emit itemsChanged();
    emit changed();
}

void DocumentEntryForm::setQuantityText(int row, const QString &text)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].quantityText = text;
    emit changed();
}

void DocumentEntryForm::setPriceText(int row, const QString &text)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].priceText = text;
    emit changed();
}

QString DocumentEntryForm::pickProduct(int row, const Product &product)
{
    if (row < 0 || row >= m_items.size())
        return {};
    // A product already on another row is merged into it. E.g. row 0 holds product 5 at "2", and
    // picking product 5 on row 1 makes row 0 "3" and removes row 1.
    for (int other = 0; other < m_items.size(); ++other) {
        if (other == row || !m_items[other].product || m_items[other].product->id != product.id)
            continue;
        // An unreadable quantity counts as 0 here, so it becomes 1.
        m_items[other].quantityText = TradeText::plain(lenient(m_items[other].quantityText) + 1);
        m_items.removeAt(row);
        emit itemsChanged();
        emit changed();
        return product.name + QStringLiteral(" The quantity has been increased by 1.");
    }
    m_items[row].product = product;
    // The price comes from the product's selling price on a sale and its purchase price on a
    // purchase.
    m_items[row].priceText = TradeText::plain(isSale() ? product.sellingPrice : product.purchasePrice);
    emit itemsChanged();
    emit changed();
    return {};
}

double DocumentEntryForm::lenient(const QString &text)
{
    // Empty or unreadable text counts as 0 so the figures always compute. The checks report the
    // text itself.
    return TradeText::readNumber(text).value_or(0.0);
}

double DocumentEntryForm::availableFor(qint64 productId) const
{
    // The stock is taken from the first row holding the product. With no such row only the stored
    // quantity counts.
    double stock = 0.0;
    for (const ItemInput &row : m_items)
        if (row.product && row.product->id == productId) {
            stock = row.product->currentStock;
            break;
        }
    // E.g. a stock of 4 plus the 3 this stored sale took gives 7.
    return stock + m_storedQuantities.value(productId);
}

double DocumentEntryForm::rowAvailable(int row) const
{
    const auto &product = m_items.at(row).product;
    if (!product)
        return 0.0;
    // Negative quantities on other rows count as 0 and never add to what this row may take.
    double others = 0.0;
    for (int i = 0; i < m_items.size(); ++i)
        if (i != row && m_items[i].product && m_items[i].product->id == product->id)
            others += std::max(0.0, quantity(i));
    // E.g. 7 available with another row of the same product at 5 leaves 2 for this row.
    return availableFor(product->id) - others;
}

bool DocumentEntryForm::isOutOfStock(int row) const
{
    const auto &product = m_items.at(row).product;
    // Uses availableFor rather than rowAvailable: a row is out of stock only when the product has
    // none at all, and only on a sale.
    return isSale() && product && availableFor(product->id) <= 0;
}

bool DocumentEntryForm::isOverStock(int row) const
{
    return isSale() && m_items.at(row).product && quantity(row) > rowAvailable(row);
}

double DocumentEntryForm::quantity(int row) const
{
    return lenient(m_items.at(row).quantityText);
}

double DocumentEntryForm::unitPrice(int row) const
{
    return lenient(m_items.at(row).priceText);
}

double DocumentEntryForm::lineTotal(int row) const
{
    // Rows over or out of stock count as 0, so the totals never include stock the sale cannot
    // take.
    if (isOverStock(row) || isOutOfStock(row))
        return 0.0;
    return DocumentTotals::lineWorth(quantity(row), unitPrice(row));
}

double DocumentEntryForm::subtotal() const
{
    return lineTotals().subtotal();
}

DocumentTotals DocumentEntryForm::lineTotals() const
{
    DocumentTotals totals;
    // Rows without a product or with an empty quantity text add nothing.
    for (int row = 0; row < m_items.size(); ++row)
        if (m_items[row].product && !m_items[row].quantityText.isEmpty())
            totals.addWorth(lineTotal(row));
    return totals;
}

QString DocumentEntryForm::vatSignature() const
{
    // The VAT text, then each row's product id (0 when none), quantity text and price text.
    // Editing any of them changes the signature.
    QStringList parts{m_texts.value(int(Field::Vat))};
    for (const ItemInput &row : m_items)
        parts << QString::number(row.product ? row.product->id : 0) << row.quantityText << row.priceText;
    // The separator keeps neighbouring parts from running together, so different rows cannot give
    // the same joined text.
    return parts.join(QChar(0x1F));
}

double DocumentEntryForm::vatAmount() const
{
    // The percentage shown for a stored document is rounded; its amount is what was stored.
    if (m_storedVat && vatSignature() == m_storedVatSignature)
        return *m_storedVat;
    // E.g. a subtotal of 200 at "7.5" gives 15.
    return subtotal() * (lenient(m_texts.value(int(Field::Vat))) / 100.0);
}

double DocumentEntryForm::discount() const
{
    return lenient(m_texts.value(int(Field::Discount)));
}

double DocumentEntryForm::shippingCost() const
{
    return lenient(m_texts.value(int(Field::Shipping)));
}

double DocumentEntryForm::otherCost() const
{
    return lenient(m_texts.value(int(Field::Other)));
}

double DocumentEntryForm::paidAmount() const
{
    return lenient(m_texts.value(int(Field::Paid)));
}

double DocumentEntryForm::grandTotal() const
{
    // DocumentTotals combines the line worth with the costs, VAT and discount.
    return lineTotals().grandTotal(
        {.shipping = shippingCost(), .other = otherCost(), .vat = vatAmount(), .discount = discount()});
}

double DocumentEntryForm::due() const
{
    // Negative when more is paid than the grand total.
    return grandTotal() - paidAmount();
}

QString DocumentEntryForm::amountError(const QString &text, bool required) const
{
    // An empty text is an error only when the field is required. Text made only of whitespace is
    // "Invalid".
    if (text.trimmed().isEmpty())
        return required && text.isEmpty() ? QStringLiteral("Required")
               : text.isEmpty()           ? QString()
                                          : QStringLiteral("Invalid");
    const auto value = TradeText::readNumber(text);
    if (!value)
        return TradeText::numberProblem(text);
    if (*value < 0)
        return QStringLiteral("Cannot be negative");
    return {};
}

QString DocumentEntryForm::refusalOf(PostingRefusal::Part part, int row) const
{
    // Header parts match with row -1, the default, as the refusal line for them.
    return m_refusal && m_refusal->part == part && m_refusal->line == row ? m_refusal->message : QString();
}

QString DocumentEntryForm::fieldError(Field field) const
{
    if (field == Field::InvoiceNumber)
        return m_invoiceNumber.isEmpty() ? QStringLiteral("Required") : QString();
    // Paid is the only required amount. The field's own error comes before the posting's refusal.
    const QString own = amountError(m_texts.value(int(field)), field == Field::Paid);
    return own.isEmpty() ? refusalOf(*partOf(field)) : own;
}

QString DocumentEntryForm::quantityError(int row) const
{
    const ItemInput &item = m_items.at(row);
    // A row without a product carries no errors. rowsToPost skips it and it never reaches the
    // posting.
    if (!item.product)
        return {};
    if (item.quantityText.isEmpty())
        return QStringLiteral("Required");
    const auto value = TradeText::readNumber(item.quantityText);
    if (!value)
        return TradeText::numberProblem(item.quantityText);
    QString own;
    // E.g. with 2 left for the row, entering 3 shows "Stock: 2". The stock check comes before the
    // zero check.
    if (isSale() && *value > rowAvailable(row))
        own = QStringLiteral("Stock: ") + TradeText::plain(rowAvailable(row));
    else if (*value <= 0)
        own = isSale() ? QStringLiteral("Min 1") : QStringLiteral("Must be more than 0");
    return own.isEmpty() ? refusalOf(PostingRefusal::Part::Quantity, row) : own;
}

QString DocumentEntryForm::priceError(int row) const
{
    const ItemInput &item = m_items.at(row);
    if (!item.product)
        return {};
    if (item.priceText.isEmpty())
        return QStringLiteral("Required");
    if (!TradeText::readNumber(item.priceText))
        return TradeText::numberProblem(item.priceText);
    return refusalOf(PostingRefusal::Part::Price, row);
}

QString DocumentEntryForm::walletError() const
{
    return refusalOf(PostingRefusal::Part::Wallet);
}

QString DocumentEntryForm::totalError() const
{
    return refusalOf(PostingRefusal::Part::Total);
}

bool DocumentEntryForm::isValid() const
{
    // Every header field is checked, the invoice number included.
    for (Field field :
         {Field::InvoiceNumber, Field::Shipping, Field::Other, Field::Discount, Field::Paid, Field::Vat})
        if (!fieldError(field).isEmpty())
            return false;
    for (int row = 0; row < m_items.size(); ++row) {
        // Out-of-stock rows have their fields disabled; the stock check speaks for them.
        if (isOutOfStock(row))
            continue;
        if (!quantityError(row).isEmpty() || !priceError(row).isEmpty())
            return false;
    }
    return true;
}

// The number the document is posted under: its own when edited, the next of its series when new
// (taking it advances the series). Nothing, with the error shown, when the series cannot be read.
std::optional<QString> DocumentEntryForm::invoiceNumberToPost()
{
    QString number = m_invoiceNumber;
    if (!isEditMode()) {
        try {
            // Drawing advances the series. An edited document keeps whatever number is typed.
            number = m_controller->drawNumber(documentKind());
        } catch (const std::exception &e) {
            AppSnackBar::error(QStringLiteral("Failed to create %1: %2")
                                   .arg(isSale() ? QStringLiteral("sale") : QStringLiteral("purchase"),
                                        QString::fromUtf8(e.what())));
            return std::nullopt;
        }
    }
    return number;
}

// The rows that are posted: those with a product and, for a sale, a positive quantity.
QList<int> DocumentEntryForm::rowsToPost() const
{
    QList<int> rows;
    for (int row = 0; row < m_items.size(); ++row) {
        const ItemInput &item = m_items[row];
        if (!item.product)
            continue;
        // A sale drops rows with an unreadable or non-positive quantity. A purchase keeps every
        // row with a product.
        if (isSale()) {
            const auto value = TradeText::readNumber(item.quantityText);
            if (!value || *value <= 0)
                continue;
        }
        rows.append(row);
    }
    return rows;
}

// One line per sale row that asks for more than the stock holds.
QStringList DocumentEntryForm::stockIssues(const QList<int> &rows) const
{
    QStringList issues;
    for (int row : rows) {
        const Product &product = *m_items[row].product;
        const double available = rowAvailable(row);
        // A product with no stock at all gives the out-of-stock line, even when the row's own
        // figure would differ.
        if (availableFor(product.id) <= 0)
            issues << stockIssueLine(product, 0, 0);
        else if (quantity(row) > available)
            issues << stockIssueLine(product, available, quantity(row));
    }
    return issues;
}

QList<TradeLineData> DocumentEntryForm::linesOf(const QList<int> &rows) const
{
    QList<TradeLineData> lines;
    for (int row : rows)
        lines.append({m_items[row].product->id, quantity(row), unitPrice(row)});
    return lines;
}

DocumentInput DocumentEntryForm::posting(const QString &number, const QList<int> &rows) const
{
    // Empty notes are posted as none. The other figures are the same ones the form shows.
    return DocumentInput{.partyId = m_party ? std::optional<qint64>(m_party->id) : std::nullopt,
                         .invoiceNumber = number,
                         .items = linesOf(rows),
                         .ledgerPersonId = m_personId,
                         .notes = m_notes.isEmpty() ? std::nullopt : std::optional<QString>(m_notes),
                         .discountAmount = discount(),
                         .otherCost = otherCost(),
                         .paidAmount = paidAmount(),
                         .shippingCost = shippingCost(),
                         .vatAmount = vatAmount(),
                         .paymentMethod = m_paymentMethod,
                         .date = m_date,
                         .walletId = m_walletId};
}

std::optional<PostingRefusal> DocumentEntryForm::postingRefusal(const QList<int> &rows) const
{
    // An empty form is the save's own "no items" step, which comes after the number is drawn.
    if (rows.isEmpty())
        return std::nullopt;
    try {
        // The number is not checked; the preview stands in for the one drawn later.
        if (isSale())
            m_controller->checkSale(m_documentId, posting(m_invoiceNumber, rows));
        else
            m_controller->checkPurchase(m_documentId, posting(m_invoiceNumber, rows));
    } catch (const PostingRefused &e) {
        PostingRefusal refusal = e.refusal();
        if (refusal.line >= 0)
            refusal.line = rows.at(refusal.line);
        return refusal;
    } catch (const TradeNotFound &e) {
        return PostingRefusal{.message = QString::fromUtf8(e.what())};
    } catch (const std::exception &e) {
        // As the posting would report it, the file being unreadable included.
        return PostingRefusal{.message =
                                  QStringLiteral("Failed to %1 %2: %3")
                                      .arg(isEditMode() ? QStringLiteral("update") : QStringLiteral("create"),
                                           isSale() ? QStringLiteral("sale") : QStringLiteral("purchase"),
                                           QString::fromUtf8(e.what()))};
    }
    return std::nullopt;
}

void DocumentEntryForm::recheckRefusal()
{
    // Runs only while a refusal is held. Once the edits clear it, the checks stop until the next
    // save.
    if (m_refusal)
        m_refusal = postingRefusal(rowsToPost());
}

DocumentEntryForm::SaveOutcome DocumentEntryForm::save()
{
    // m_saving is set while a dialog or write is running, so a click that comes in during it does
    // nothing.
    if (m_saving)
        return SaveOutcome::Ignored;
    // Cleared so the checks below judge only the fields' own errors.
    m_refusal.reset();
    if (!isValid()) {
        if (!isSale())
            AppSnackBar::error(QStringLiteral("ফর্ম সঠিকভাবে পূরণ করুন"));
        return SaveOutcome::Refused;
    }
    const QList<int> rows = rowsToPost();
    // The posting's check runs before a number is drawn, so a refused save does not use up a
    // number of the series.
    m_refusal = postingRefusal(rows);
    if (m_refusal) {
        AppSnackBar::error(m_refusal->message);
        return SaveOutcome::Refused;
    }
    // Set before the number is drawn, and cleared on every early return that keeps the form open.
    m_saving = true;
    const std::optional<QString> number = invoiceNumberToPost();
    if (!number) {
        m_saving = false;
        return SaveOutcome::Refused;
    }

    // This step comes after the number is drawn, as SaveOutcome::NoItems states.
    if (rows.isEmpty()) {
        AppSnackBar::error(isSale() ? QStringLiteral("Please add at least one item with valid quantity")
                                    : QStringLiteral("অন্তত একটি প্রোডাক্ট যোগ করুন"));
        m_saving = false;
        return SaveOutcome::NoItems;
    }
    if (isSale()) {
        const QStringList issues = stockIssues(rows);
        if (!issues.isEmpty()) {
            // The dialog waits in an event loop of its own, where the page (and this form) may go.
            QPointer<DocumentEntryForm> self(this);
            Ports::dialogs().show(QStringLiteral("stockIssue"), {{QStringLiteral("lines"), issues}});
            if (!self)
                return SaveOutcome::Gone;
            m_saving = false;
            return SaveOutcome::StockIssue;
        }
    }

    // Copied into locals because once the page is left the form may be deleted, while these are
    // still needed.
    PurchaseSalesController *controller = m_controller;
    const std::optional<qint64> id = m_documentId;
    const bool sale = isSale();
    const DocumentInput input = posting(*number, rows);
    // The form closes once the document is written: a refusal (a date the book cannot take, a line
    // the stock no longer holds, a failing disk) is told while it still holds what was entered.
    std::optional<qint64> posted;
    // An update answers only success, and success keeps the stored id as the posted one.
    if (id)
        posted = (sale ? controller->updateSale(*id, input) : controller->updatePurchase(*id, input))
                     ? id
                     : std::nullopt;
    else
        posted = sale ? controller->postSale(input) : controller->createPurchase(input);
    // On failure the controller has already said why. The form stays open with what was entered.
    if (!posted) {
        m_saving = false;
        return SaveOutcome::Failed;
    }
    // Leaving the form may delete it: nothing of it is read from here on. A new sale's invoice opens
    // over the page the form leaves to.
    Ports::navigator().back();
    // Only a new sale has its invoice generated, from the id the post returned.
    if (sale && !id)
        controller->generateSaleInvoice(*posted);
    return SaveOutcome::Posted;
}
