/*
 * Builds the product form inside a scroll area: a title bar, the identity fields with an image
 * preview, the two prices with a profit-margin box, a current-stock box when editing, and the unit
 * and minimum-stock row. Line fields are created by makeField, which registers an error label in
 * m_errors, and placed by addField. Once construction ends, edits to either price rerun
 * updateMargin. save validates every field, converts the three numbers and calls the controller's
 * update or add, leaving the screen only on success; stock is never among the saved values.
 */
#include "trade/ui/add_product_screen.h"

#include "core/ports.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_field_checks.h"
#include "trade/trade_text.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

} // namespace

const QStringList &AddProductScreen::units()
{
    // Built once on first call and shared by every form; fillFromProduct checks a stored unit
    // against it.
    static const QStringList list{QStringLiteral("pcs"),   QStringLiteral("kg"),  QStringLiteral("liter"),
                                  QStringLiteral("meter"), QStringLiteral("box"), QStringLiteral("dozen")};
    return list;
}

AddProductScreen *AddProductScreen::fromRouteArguments(const QVariantMap &arguments,
                                                       PurchaseSalesController &shop)
{
    std::optional<Product> product;
    if (arguments.contains(QStringLiteral("productId"))) {
        const qint64 id = arguments.value(QStringLiteral("productId")).toLongLong();
        // A later match overwrites an earlier one; no match leaves product empty and a new-product
        // form opens.
        for (const Product &candidate : shop.products())
            if (candidate.id == id)
                product = candidate;
    }
    return new AddProductScreen(shop, product);
}

AddProductScreen::AddProductScreen(PurchaseSalesController &shop, std::optional<Product> product,
                                   QWidget *parent)
    : QWidget(parent), m_controller(&shop), m_product(std::move(product))
{
    setObjectName(QStringLiteral("AddProductScreen"));
    setAutoFillBackground(true);
    // Products have a single accent, used by the title bar's save button and the image preview.
    const QColor accent = BookTheme::brand();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildTitleBar(outer, accent);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(6);
    buildIdentityFields(column, accent);
    buildPriceFields(column);
    // buildCurrentStockBox reads m_product, so it is only built when editing.
    if (isEditing())
        buildCurrentStockBox(column);
    buildStockFields(column);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Fields are filled before the price signals are connected, so writing the stored prices does
    // not trigger updateMargin; the explicit call below then sets the box's first state.
    fillFromProduct();
    connect(m_selling, &QLineEdit::textChanged, this, &AddProductScreen::updateMargin);
    connect(m_purchase, &QLineEdit::textChanged, this, &AddProductScreen::updateMargin);
    updateMargin();
}

void AddProductScreen::buildTitleBar(QVBoxLayout *outer, const QColor &accent)
{
    m_titleBar = new TitleBar(isEditing() ? QStringLiteral("Edit Product") : QStringLiteral("New Product"));
    // The save button reads Update when editing and Save for a new product.
    m_save = m_titleBar->addSaveAction(isEditing() ? QStringLiteral("Update") : QStringLiteral("Save"));
    m_save->setProperty("look", QStringLiteral("formButton"));
    m_save->setProperty("tone", StyleLook::toneOf(accent));
    connect(m_save, &QPushButton::clicked, this, &AddProductScreen::save);
    outer->addWidget(m_titleBar);
}

// A line field with its error label (placed by addField).
QLineEdit *AddProductScreen::makeField(const QString &name, const QString &hint, bool numeric)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    setFieldLook(field, BookTheme::brand());
    // Numeric fields ask the input method for formatted numbers.
    if (numeric)
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The error label is only registered here; addField must be called to place it, or it never
    // shows.
    m_errors.insert(field, fieldError());
    return field;
}

void AddProductScreen::addField(QVBoxLayout *into, const QString &label, QLineEdit *field)
{
    into->addWidget(fieldLabel(label));
    into->addWidget(field);
    into->addWidget(m_errors.value(field));
}

// Name, SKU and the image address with its preview.
void AddProductScreen::buildIdentityFields(QVBoxLayout *column, const QColor &accent)
{
    m_name = makeField(QStringLiteral("nameField"), QStringLiteral("Enter product name"), false);
    addField(column, QStringLiteral("Product Name"), m_name);
    m_sku = makeField(QStringLiteral("skuField"), QStringLiteral("Stock Keeping Unit"), false);
    addField(column, QStringLiteral("SKU (Optional)"), m_sku);
    m_image =
        makeField(QStringLiteral("imageField"), QStringLiteral("https://example.com/product.jpg"), false);
    m_image->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    addField(column, QStringLiteral("Image URL (Optional)"), m_image);
    // The preview watches the image field and uses the single product accent.
    m_preview = new ImagePreview(m_image, accent);
    column->addWidget(m_preview);
}

// The two prices side by side and the profit margin below them.
void AddProductScreen::buildPriceFields(QVBoxLayout *column)
{
    m_selling = makeField(QStringLiteral("sellingField"), QStringLiteral("0"), true);
    m_purchase = makeField(QStringLiteral("purchaseField"), QStringLiteral("0"), true);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(12);
    // Each price gets its own column of label, field and error; the stretch takes spare height so
    // both fields stay at the top.
    for (auto [label, field] : {std::pair{QStringLiteral("Selling Price"), m_selling},
                                std::pair{QStringLiteral("Purchase Price"), m_purchase}}) {
        auto *half = new QVBoxLayout;
        half->setSpacing(6);
        addField(half, label, field);
        half->addStretch(1);
        prices->addLayout(half, 1);
    }
    column->addLayout(prices);

    m_marginBox = new QFrame;
    m_marginBox->setObjectName(QStringLiteral("marginBox"));
    m_marginBox->setProperty("look", QStringLiteral("tintedBox"));
    // The margin box is always green, unlike the type-dependent tones of the party form.
    m_marginBox->setProperty("tone", QStringLiteral("green"));
    auto *marginRow = new QHBoxLayout(m_marginBox);
    marginRow->setContentsMargins(14, 10, 14, 10);
    marginRow->addWidget(new QLabel(QStringLiteral("Profit Margin")));
    m_margin = new QLabel;
    m_margin->setObjectName(QStringLiteral("marginText"));
    m_margin->setProperty("ink", QStringLiteral("green"));
    setTextFont(m_margin, 0, QFont::Bold);
    marginRow->addWidget(m_margin, 0, Qt::AlignRight);
    column->addWidget(m_marginBox);
}

// Editing only: the stock on hand, which only purchases raise.
void AddProductScreen::buildCurrentStockBox(QVBoxLayout *column)
{
    auto *stockBox = new QFrame;
    stockBox->setObjectName(QStringLiteral("stockBox"));
    stockBox->setProperty("look", QStringLiteral("tintedBox"));
    stockBox->setProperty("tone", StyleLook::toneOf(BookTheme::saleBlue()));
    auto *stockRow = new QHBoxLayout(stockBox);
    stockRow->setContentsMargins(14, 10, 14, 10);
    auto *stockText = new QVBoxLayout;
    stockText->addWidget(new QLabel(QStringLiteral("Current Stock")));
    // The label uses plain-text format, so the stored unit is shown as typed and never read as
    // markup.
    auto *stock = new QLabel(TradeText::whole(m_product->currentStock) + QLatin1Char(' ') + m_product->unit);
    stock->setObjectName(QStringLiteral("currentStock"));
    stock->setTextFormat(Qt::PlainText);
    setTextFont(stock, 17, QFont::Bold);
    stockText->addWidget(stock);
    stockRow->addLayout(stockText, 1);
    auto *tag = new QLabel(QStringLiteral("Increase from purchase"));
    tag->setProperty("look", QStringLiteral("stockTag"));
    setTextFont(tag, 12);
    stockRow->addWidget(tag, 0, Qt::AlignVCenter);
    column->addWidget(stockBox);
}

// The unit, the minimum stock alert and, for a new product, the note on its starting stock.
void AddProductScreen::buildStockFields(QVBoxLayout *column)
{
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("unitBox"));
    m_unit->addItems(units());
    setFieldLook(m_unit, BookTheme::brand());
    // The hint of 5 matches the value fillFromProduct writes for a new product.
    m_minimum = makeField(QStringLiteral("minimumField"), QStringLiteral("5"), true);
    auto *stockLine = new QHBoxLayout;
    stockLine->setSpacing(12);
    auto *unitHalf = new QVBoxLayout;
    unitHalf->setSpacing(6);
    unitHalf->addWidget(fieldLabel(QStringLiteral("Unit")));
    unitHalf->addWidget(m_unit);
    unitHalf->addStretch(1);
    auto *minimumHalf = new QVBoxLayout;
    minimumHalf->setSpacing(6);
    addField(minimumHalf, QStringLiteral("Minimum Stock Alert"), m_minimum);
    minimumHalf->addStretch(1);
    stockLine->addLayout(unitHalf, 1);
    stockLine->addLayout(minimumHalf, 1);
    column->addLayout(stockLine);

    // The starting-stock note appears only for a new product; an edited one shows the
    // current-stock box instead.
    if (!isEditing()) {
        auto *note =
            new QLabel(QStringLiteral("Stock will start from 0. Stock will increase if you purchase."));
        note->setObjectName(QStringLiteral("newProductNote"));
        note->setWordWrap(true);
        note->setProperty("look", QStringLiteral("newProductNote"));
        column->addWidget(note);
    }
}

void AddProductScreen::fillFromProduct()
{
    if (m_product) {
        m_name->setText(m_product->name);
        m_sku->setText(m_product->sku.value_or(QString()));
        m_image->setText(m_product->imageUrl.value_or(QString()));
        m_preview->follow();
        m_selling->setText(TradeText::plain(m_product->sellingPrice));
        m_purchase->setText(TradeText::plain(m_product->purchasePrice));
        m_minimum->setText(TradeText::plain(m_product->minimumStock));
        // A unit outside the list (from an import) stays the product's unit.
        if (!units().contains(m_product->unit))
            m_unit->addItem(m_product->unit);
        // setCurrentText on this non-editable box only selects an existing item, which is why an
        // unlisted unit is added first; otherwise the box would keep its first unit and save would
        // write that.
        m_unit->setCurrentText(m_product->unit);
    } else {
        // A new product starts with a minimum stock of 5; both price fields stay empty.
        m_minimum->setText(QStringLiteral("5"));
    }
}

QString AddProductScreen::marginText() const
{
    return m_margin->text();
}

QString AddProductScreen::errorOf(const QLineEdit *field) const
{
    const QLabel *error = m_errors.value(field);
    return error && !error->isHidden() ? error->text() : QString();
}

void AddProductScreen::updateMargin()
{
    // Both prices must read as numbers: with selling "12" and purchase "abc" the box hides and its
    // text is cleared; otherwise profitMargin formats the margin from the two texts.
    const bool shown = TradeText::readNumber(m_selling->text()) && TradeText::readNumber(m_purchase->text());
    m_marginBox->setVisible(shown);
    m_margin->setText(shown ? TradeText::profitMargin(m_selling->text(), m_purchase->text()) : QString());
}

bool AddProductScreen::validate()
{
    bool valid = true;
    // Every check runs and sets its own label, so all errors show together; one non-empty message
    // makes the whole form invalid.
    const auto check = [&](QLineEdit *field, const QString &message) {
        showFieldError(m_errors.value(field), message);
        valid = valid && message.isEmpty();
    };
    using namespace TradeFieldChecks;
    check(m_name, productName(m_name->text()));
    check(m_sku, length(QStringLiteral("SKU"), m_sku->text(), maxSkuLength));
    check(m_image, length(QStringLiteral("Image URL"), m_image->text(), maxImageUrlLength));
    for (QLineEdit *field : {m_selling, m_purchase, m_minimum}) {
        const std::optional<double> value = TradeText::readNumber(field->text());
        // A value that reads as a number is checked by amount; one that does not gets
        // numberProblem's message for its text.
        check(field, value ? amount(*value) : TradeText::numberProblem(field->text()));
    }
    return valid;
}

void AddProductScreen::save()
{
    // m_saved blocks a second save while one is in progress.
    if (m_saved || !validate())
        return;
    m_saved = true;
    ProductFields fields;
    fields.name = m_name->text();
    fields.sku = noneWhenEmpty(m_sku->text());
    fields.imageUrl = noneWhenEmpty(m_image->text());
    // These dereferences rely on validate having just accepted all three numeric fields.
    fields.sellingPrice = *TradeText::readNumber(m_selling->text());
    fields.purchasePrice = *TradeText::readNumber(m_purchase->text());
    fields.minimumStock = *TradeText::readNumber(m_minimum->text());
    // The box's current text is saved, so an unlisted unit added by fillFromProduct survives an
    // edit.
    fields.unit = m_unit->currentText();
    // A stored product is updated under its id; otherwise a new product is added.
    const std::optional<qint64> id = m_product ? std::optional<qint64>(m_product->id) : std::nullopt;
    // The form closes once the write is done: a refusal is told while it still holds what was typed.
    const bool saved = id ? m_controller->updateProduct(*id, fields) : m_controller->addProduct(fields);
    if (!saved) {
        // Clearing the flag lets the user correct the form and save again.
        m_saved = false;
        return;
    }
    // The screen is left only after the controller reports success.
    Ports::navigator().back();
}
