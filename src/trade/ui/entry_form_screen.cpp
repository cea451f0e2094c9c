/*
 * Builds the entry page for a new or stored sale or purchase. EntryFormScreen lays out a title
 * bar, invoice header, party card, item rows, amount fields, wallet chips, persons, notes and a
 * summary in a scroll area. The data lives in DocumentEntryForm: widgets write each edit into it,
 * and it answers with itemsChanged, which rebuilds the ItemRowWidgets, or changed, which refreshes
 * every widget from the form. ItemRowWidget shows one item by index and reads stock state from the
 * form. Error messages stay hidden until the first Save, after which a refusal scrolls to the
 * first message.
 */
#include "trade/ui/entry_form_screen.h"

#include "book/wallet_controller.h"
#include "core/ports.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_text.h"
#include "trade/ui/ledger_person_selector.h"
#include "trade/ui/searchable_selection_dialog.h"
#include "trade/ui/summary_row.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/calculator_text_field.h"
#include "widgets/date_time_picker_dialogs.h"
#include "widgets/dialog_kinds.h"
#include "widgets/focus_ring.h"
#include "widgets/overlay_dialog.h"
#include "widgets/page_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using Field = DocumentEntryForm::Field;

namespace {

// The "Stock Issue!" dialog: the rows whose stock does not cover them, one "OK".
void registerStockIssueDialog()
{
    // Each form's constructor calls this, and the static flag keeps the "stockIssue" kind
    // registered once per process.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The dialog lists each string of the "lines" argument with a red cross and blocks until it is
    // closed. It returns true however it closed.
    DialogKinds::add(QStringLiteral("stockIssue"), [](QWidget *parent, const QVariantMap &arguments) {
        OverlayDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("stockIssueDialog"));
        dialog.setCardWidth(380);
        auto *content = dialog.contentLayout();
        auto *titleRow = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(BookTheme::pixmap(BookTheme::Icon::Warning, BookTheme::red(), 26));
        titleRow->addWidget(icon);
        auto *title = plainLabel(QStringLiteral("Stock Issue!"));
        setTextFont(title, 18, QFont::Bold);
        titleRow->addWidget(title, 1);
        content->addLayout(titleRow);
        content->addWidget(plainLabel(QStringLiteral("The following products have stock issues:")));
        for (const QString &line : arguments.value(QStringLiteral("lines")).toStringList()) {
            auto *row = new QHBoxLayout;
            auto *cross = new QLabel;
            cross->setPixmap(BookTheme::pixmap(BookTheme::Icon::Clear, BookTheme::red(), 16));
            row->addWidget(cross, 0, Qt::AlignTop);
            auto *text = plainLabel(line);
            text->setWordWrap(true);
            text->setProperty("ink", QStringLiteral("red"));
            row->addWidget(text, 1);
            content->addLayout(row);
        }
        auto *ok = new QPushButton(QStringLiteral("OK"));
        ok->setCursor(Qt::PointingHandCursor);
        ok->setProperty("look", QStringLiteral("textButton"));
        ok->setProperty("tone", StyleLook::toneOf(BookTheme::saleBlue()));
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        content->addWidget(ok, 0, Qt::AlignRight);
        dialog.exec();
        return QVariant(true);
    });
}

} // namespace

// ---- ItemRowWidget ----------------------------------------------------------------------------------

ItemRowWidget::ItemRowWidget(DocumentEntryForm *form, int row, const QColor &accent, QWidget *parent)
    : QFrame(parent), m_form(form), m_row(row), m_accent(accent)
{
    setObjectName(QStringLiteral("itemRow"));
    // The row index is fixed for the widget's life; buildRows makes new rows whenever the items
    // change, so the index stays in range.
    const ItemInput &item = form->items().at(row);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(6);
    buildHeader(column, row);

    m_product = new QPushButton(item.product ? item.product->name : QStringLiteral("Select Product"));
    m_product->setObjectName(QStringLiteral("productButton"));
    m_product->setCursor(Qt::PointingHandCursor);
    connect(m_product, &QPushButton::clicked, this, [this] { emit productRequested(m_row); });
    column->addWidget(m_product);
    // A row without a product has only its header and product button. The field, notice and total
    // widgets stay null, and refresh returns before it reaches them.
    if (!item.product) {
        refresh(false);
        return;
    }
    // Only a sale shows the stock notice.
    if (form->isSale()) {
        m_notice = plainLabel();
        m_notice->setObjectName(QStringLiteral("stockNotice"));
        m_notice->setWordWrap(true);
        m_notice->setProperty("ink", QStringLiteral("red"));
        setTextFont(m_notice, 0, QFont::DemiBold);
        column->addWidget(m_notice);
    }

    buildFields(column, item);
    buildStatusRow(column);
    refresh(false);
}

// "Item n" and, when there is more than one row, the remove button.
void ItemRowWidget::buildHeader(QVBoxLayout *column, int row)
{
    // The title counts from 1. The remove button appears only while there is more than one item,
    // so the last row cannot be removed here.
    auto *header = new QHBoxLayout;
    auto *title = plainLabel(QStringLiteral("Item ") + QString::number(row + 1));
    setTextFont(title, 0, QFont::Bold);
    header->addWidget(title, 1);
    if (m_form->items().size() > 1) {
        m_remove = new QToolButton;
        m_remove->setObjectName(QStringLiteral("removeItem"));
        m_remove->setToolTip(QStringLiteral("Remove item"));
        m_remove->setAccessibleName(QStringLiteral("Remove item ") + QString::number(row + 1));
        m_remove->setCursor(Qt::PointingHandCursor);
        m_remove->setIcon(BookTheme::icon(BookTheme::Icon::Delete, BookTheme::red(), 18));
        setIconLook(m_remove, BookTheme::red());
        connect(m_remove, &QToolButton::clicked, this, [this] { m_form->removeItem(m_row); });
        header->addWidget(m_remove);
    }
    column->addLayout(header);
}

// Quantity and unit price with their errors and, for a sale, the maximum line.
void ItemRowWidget::buildFields(QVBoxLayout *column, const ItemInput &item)
{
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(4);
    m_quantity = new QLineEdit(item.quantityText);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setFieldLook(m_quantity, m_accent);
    // textEdited fires only on user edits, so the form receives typing, not programmatic setText
    // calls.
    connect(m_quantity, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_form->setQuantityText(m_row, text); });
    auto *quantityBox = new QHBoxLayout;
    quantityBox->setSpacing(6);
    quantityBox->addWidget(m_quantity, 1);
    auto *unit = plainLabel(item.product->unit);
    unit->setProperty("ink", QStringLiteral("grey"));
    quantityBox->addWidget(unit);
    m_price = new QLineEdit(item.priceText);
    m_price->setObjectName(QStringLiteral("priceField"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setFieldLook(m_price, m_accent);
    connect(m_price, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_form->setPriceText(m_row, text); });
    auto *priceBox = new QHBoxLayout;
    priceBox->setSpacing(6);
    // The taka sign leads the price only on a sale.
    if (m_form->isSale()) {
        auto *taka = plainLabel(QStringLiteral("৳"));
        taka->setProperty("ink", QStringLiteral("grey"));
        setTextFont(taka, 0, QFont::DemiBold);
        priceBox->addWidget(taka);
    }
    priceBox->addWidget(m_price, 1);
    fields->addWidget(fieldLabel(QStringLiteral("Quantity")), 0, 0);
    fields->addWidget(fieldLabel(QStringLiteral("Unit Price")), 0, 1);
    fields->addLayout(quantityBox, 1, 0);
    fields->addLayout(priceBox, 1, 1);
    m_quantityError = fieldError();
    m_priceError = fieldError();
    fields->addWidget(m_quantityError, 2, 0);
    fields->addWidget(m_priceError, 2, 1);
    // m_max exists only on a sale; refresh touches it only in its sale branch.
    if (m_form->isSale()) {
        m_max = plainLabel();
        m_max->setObjectName(QStringLiteral("maxLine"));
        m_max->setProperty("ink", QStringLiteral("grey"));
        setTextFont(m_max, 12);
        fields->addWidget(m_max, 3, 0);
    }
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 1);
    column->addLayout(fields);
}

void ItemRowWidget::buildStatusRow(QVBoxLayout *column)
{
    auto *statusRow = new QHBoxLayout;
    // The status line exists only on a sale; a purchase gets a stretch so the total still sits at
    // the right.
    if (m_form->isSale()) {
        m_status = plainLabel();
        m_status->setObjectName(QStringLiteral("statusLine"));
        setTextFont(m_status, 0, QFont::DemiBold);
        statusRow->addWidget(m_status, 1);
    } else {
        statusRow->addStretch(1);
    }
    m_total = plainLabel();
    m_total->setObjectName(QStringLiteral("totalLine"));
    setTextFont(m_total, 0, QFont::Bold);
    statusRow->addWidget(m_total);
    column->addLayout(statusRow);
}

QString ItemRowWidget::quantityErrorText() const
{
    // Returns the message only while it is shown; a row without a product has no label and returns
    // empty.
    return m_quantityError && !m_quantityError->isHidden() ? m_quantityError->text() : QString();
}

QString ItemRowWidget::priceErrorText() const
{
    return m_priceError && !m_priceError->isHidden() ? m_priceError->text() : QString();
}

void ItemRowWidget::refresh(bool showErrors)
{
    // Trouble is out of stock or over stock, and it turns the frame, product button and total red.
    // A row out of stock disables both fields, hides the max line and suppresses the field errors.
    const ItemInput &item = m_form->items().at(m_row);
    const bool sale = m_form->isSale();
    const bool out = m_form->isOutOfStock(m_row);
    const bool over = m_form->isOverStock(m_row);
    const bool trouble = out || over;
    const QColor frame = trouble ? BookTheme::red() : m_accent;
    const QString frameTone = StyleLook::toneOf(frame);
    StyleLook::set(this, "look", QStringLiteral("itemRow"));
    StyleLook::set(this, "tone", frameTone);
    StyleLook::set(this, "trouble", trouble);
    m_product->setIcon(
        out ? BookTheme::icon(BookTheme::Icon::Warning, BookTheme::red(), 18)
            : BookTheme::icon(BookTheme::Icon::Product, item.product ? m_accent : BookTheme::grey(), 18));
    StyleLook::set(m_product, "look", QStringLiteral("productPick"));
    StyleLook::set(m_product, "tone", frameTone);
    StyleLook::set(m_product, "picked", item.product.has_value());
    StyleLook::set(m_product, "trouble", trouble);
    // A row with no product has nothing more to refresh.
    if (!item.product)
        return;
    const Product &product = *item.product;
    // The notice and max line use the form's available amount for this row, while the status line
    // shows the product's stored stock.
    const double available = m_form->rowAvailable(m_row);
    if (sale) {
        m_notice->setVisible(trouble);
        // If quantity is over what is available, say 8 of 5, the notice reads "Only" followed by
        // the whole available amount and the unit. The status then takes the warning sign in
        // orange.
        m_notice->setText(out ? QStringLiteral("This product is out of stock! Add stock before selling.")
                              : QStringLiteral("Only ") + TradeText::whole(available) + QLatin1Char(' ') +
                                    product.unit + QStringLiteral(" available in stock! Cannot sell more."));
        m_quantity->setEnabled(!out);
        m_price->setEnabled(!out);
        m_max->setVisible(!out);
        m_max->setText(QStringLiteral("Max: ") + TradeText::whole(available));
        const QColor state = out ? BookTheme::red() : over ? BookTheme::orange() : BookTheme::green();
        StyleLook::set(m_status, "ink", StyleLook::toneOf(state));
        m_status->setText((out    ? QStringLiteral("✕ ")
                           : over ? QStringLiteral("⚠ ")
                                  : QStringLiteral("✓ ")) +
                          QStringLiteral("Stock: ") + TradeText::whole(product.currentStock) +
                          QLatin1Char(' ') + product.unit);
        // A sale shows "Total: ৳ x"; a purchase shows "Total: x/-".
        m_total->setText(QStringLiteral("Total: ৳ ") + TradeText::twoDecimals(m_form->lineTotal(m_row)));
    } else {
        m_total->setText(QStringLiteral("Total: ") + TradeText::twoDecimals(m_form->lineTotal(m_row)) +
                         QStringLiteral("/-"));
    }
    StyleLook::set(m_total, "ink", StyleLook::toneOf(trouble ? BookTheme::red() : m_accent));
    // Messages show only once asked for and never on a disabled out-of-stock row.
    showFieldError(m_quantityError, showErrors && !out ? m_form->quantityError(m_row) : QString());
    showFieldError(m_priceError, showErrors && !out ? m_form->priceError(m_row) : QString());
    // A field's frame is thicker while it has focus: the row measures its fields again with each
    // change, so a field laid out while focused does not keep that height once it lost it.
    m_quantity->updateGeometry();
    m_price->updateGeometry();
}

// ---- EntryFormScreen ----------------------------------------------------------------------------------

EntryFormScreen::EntryFormScreen(DocumentEntryForm::Kind kind, PurchaseSalesController &shop,
                                 WalletController &wallets, const MadeFor<LedgerController> &ledger,
                                 QWidget *parent)
    : QWidget(parent), m_controller(&shop), m_wallets(&wallets),
      m_accent(kind == DocumentEntryForm::Kind::Sale ? BookTheme::saleBlue() : BookTheme::orange())
{
    // The form object is created before any builder runs, because the builders connect to it and
    // read isSale. The kind sets the accent, blue for a sale and orange for a purchase, and the
    // page's object name.
    registerStockIssueDialog();
    FocusRing::setPageTone(this, m_accent);
    m_form = new DocumentEntryForm(kind, m_controller, this);
    const bool sale = kind == DocumentEntryForm::Kind::Sale;
    setObjectName(sale ? QStringLiteral("AddSaleScreen") : QStringLiteral("AddPurchaseScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildTitleBar(outer, sale);

    auto *scroll = new QScrollArea;
    // The scroll area is kept so revealFirstError can bring a message into view.
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    // Placed while empty: the scroll area measures what it is given, and a form measured whole
    // before it is shown has each of its buttons and fields read the style sheet once more.
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 18);
    column->setSpacing(10);

    buildInvoiceHeader(column);
    buildPartyRow(column);
    buildItemArea(column);
    buildAmountFields(column);
    buildWalletStrip(column);
    buildPersonsAndNotes(column, ledger);
    buildSummaryCard(column);
    column->addStretch(1);
    outer->addWidget(scroll, 1);

    // Connected last, since buildRows and refresh touch every widget built above.
    connectForm();
}

void EntryFormScreen::buildTitleBar(QVBoxLayout *outer, bool sale)
{
    // openStored later renames the title to the "Edit" form and the button to "Update".
    m_titleBar = new TitleBar(sale ? QStringLiteral("New Sale") : QStringLiteral("New Purchase"));
    m_save = m_titleBar->addSaveAction(QStringLiteral("Save"));
    m_save->setProperty("look", QStringLiteral("formButton"));
    m_save->setProperty("tone", StyleLook::toneOf(m_accent));
    connect(m_save, &QPushButton::clicked, this, &EntryFormScreen::save);
    // Ctrl+Enter presses it (the page keys').
    m_save->setToolTip(QStringLiteral("Save (Ctrl+Enter)"));
    outer->addWidget(m_titleBar);
}

// Invoice number and date.
void EntryFormScreen::buildInvoiceHeader(QVBoxLayout *column)
{
    auto *header = new QGridLayout;
    header->setHorizontalSpacing(12);
    header->addWidget(fieldLabel(QStringLiteral("Invoice Number")), 0, 0);
    header->addWidget(fieldLabel(QStringLiteral("Date")), 0, 1);
    m_invoice = new QLineEdit;
    m_invoice->setObjectName(QStringLiteral("invoiceField"));
    setFieldLook(m_invoice, m_accent);
    // Typing goes straight to the form, and refresh writes the form's value back through
    // syncField.
    connect(m_invoice, &QLineEdit::textEdited, m_form, &DocumentEntryForm::setInvoiceNumber);
    header->addWidget(m_invoice, 1, 0);
    m_dateButton = new QPushButton;
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    m_dateButton->setIcon(BookTheme::icon(BookTheme::Icon::Calendar, m_accent, 18));
    m_dateButton->setProperty("look", QStringLiteral("dateField"));
    // The button's date text is written by refresh, not here.
    connect(m_dateButton, &QPushButton::clicked, this, &EntryFormScreen::selectDate);
    header->addWidget(m_dateButton, 1, 1);
    m_invoiceError = fieldError();
    header->addWidget(m_invoiceError, 2, 0);
    header->setColumnStretch(0, 1);
    header->setColumnStretch(1, 1);
    column->addLayout(header);
}

// The party card.
void EntryFormScreen::buildPartyRow(QVBoxLayout *column)
{
    auto *partyRow = new QHBoxLayout;
    partyRow->setSpacing(6);
    m_partyCard = new QPushButton;
    m_partyCard->setObjectName(QStringLiteral("partyCard"));
    m_partyCard->setCursor(Qt::PointingHandCursor);
    m_partyCard->setIconSize(QSize(22, 22));
    m_partyCard->setProperty("look", QStringLiteral("partyCard"));
    m_partyCard->setProperty("tone", StyleLook::toneOf(m_accent));
    connect(m_partyCard, &QPushButton::clicked, this, &EntryFormScreen::selectParty);
    partyRow->addWidget(m_partyCard, 1);
    m_partyClear = new QToolButton;
    m_partyClear->setObjectName(QStringLiteral("partyClear"));
    m_partyClear->setToolTip(QStringLiteral("Clear"));
    m_partyClear->setAccessibleName(m_form->isSale() ? QStringLiteral("Clear customer")
                                                     : QStringLiteral("Clear supplier"));
    m_partyClear->setIcon(BookTheme::icon(BookTheme::Icon::Close, m_accent, 18));
    setIconLook(m_partyClear, m_accent);
    // The clear button goes straight to the form; refresh hides it while no party is chosen.
    connect(m_partyClear, &QToolButton::clicked, m_form, &DocumentEntryForm::clearParty);
    partyRow->addWidget(m_partyClear);
    column->addLayout(partyRow);
}

// Item rows.
void EntryFormScreen::buildItemArea(QVBoxLayout *column)
{
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(10);
    column->addLayout(m_rowsLayout);
    m_addItem =
        new QPushButton(BookTheme::icon(BookTheme::Icon::Add, m_accent, 18), QStringLiteral("Add Item"));
    m_addItem->setObjectName(QStringLiteral("addItemButton"));
    m_addItem->setCursor(Qt::PointingHandCursor);
    // The style's focus frame filled the dashed box with the theme's own colour; the focus turns the
    // dash solid instead, and a hover tints the box in the form's colour.
    m_addItem->setProperty("look", QStringLiteral("addItem"));
    m_addItem->setProperty("tone", StyleLook::toneOf(m_accent));
    // The form answers with itemsChanged, which rebuilds every row.
    connect(m_addItem, &QPushButton::clicked, m_form, &DocumentEntryForm::addEmptyItem);
    column->addWidget(m_addItem);
    // An Enter meant for the next line must not post a document half entered.
    m_keysHint = plainLabel(QStringLiteral("Enter in an item goes to its next field, after the last to a new "
                                           "item. Ctrl+Enter, or Enter outside the items, saves the ") +
                            (m_form->isSale() ? QStringLiteral("sale.") : QStringLiteral("purchase.")));
    m_keysHint->setObjectName(QStringLiteral("keysHint"));
    m_keysHint->setWordWrap(true);
    m_keysHint->setProperty("ink", QStringLiteral("grey"));
    setTextFont(m_keysHint, 12);
    column->addWidget(m_keysHint);
}

// One amount field with its error line below.
QVBoxLayout *EntryFormScreen::makeAmountField(Field field, const QString &label)
{
    // The field's object name is its label, e.g. "Shipping Cost". textChanged also fires on
    // setText, so the value is passed on only when it differs from the form's. That keeps
    // refresh's write-back from echoing into the form. Field and error label are kept in maps
    // keyed by int(field).
    auto *edit = new CalculatorTextField(label);
    edit->setObjectName(label);
    edit->setAccentColor(m_accent);
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
        if (m_form->text(field) != text)
            m_form->setText(field, text);
    });
    m_amounts.insert(int(field), edit);
    m_amountErrors.insert(int(field), fieldError());
    auto *box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(edit);
    box->addWidget(m_amountErrors.value(int(field)));
    box->addStretch(1);
    return box;
}

// Amount fields, two a line.
void EntryFormScreen::buildAmountFields(QVBoxLayout *column)
{
    // Puts two layouts side by side with equal stretch.
    const auto pair = [&](QLayout *left, QLayout *right) {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        line->addLayout(left, 1);
        line->addLayout(right, 1);
        column->addLayout(line);
    };
    pair(makeAmountField(Field::Shipping, QStringLiteral("Shipping Cost")),
         makeAmountField(Field::Other, QStringLiteral("Other Cost")));
    pair(makeAmountField(Field::Discount, QStringLiteral("Discount")),
         makeAmountField(Field::Paid, QStringLiteral("Paid Amount")));
    auto *vatBox = new QVBoxLayout;
    auto *vatFrame = new QFrame;
    vatFrame->setObjectName(QStringLiteral("vatBox"));
    vatFrame->setProperty("look", QStringLiteral("tintedBox"));
    vatFrame->setProperty("tone", StyleLook::toneOf(m_accent));
    auto *vatRow = new QVBoxLayout(vatFrame);
    vatRow->setContentsMargins(12, 6, 12, 6);
    vatRow->setSpacing(0);
    auto *vatTitle = plainLabel(QStringLiteral("Vat Amount"));
    vatTitle->setProperty("ink", StyleLook::toneOf(m_accent));
    setTextFont(vatTitle, 12);
    vatRow->addWidget(vatTitle);
    m_vatAmount = plainLabel();
    m_vatAmount->setObjectName(QStringLiteral("vatAmount"));
    setTextFont(m_vatAmount, 15, QFont::Bold);
    vatRow->addWidget(m_vatAmount);
    vatBox->addWidget(vatFrame);
    vatBox->addStretch(1);
    // The VAT percent field sits beside a read-only box whose amount refresh fills from the form.
    QVBoxLayout *vatField = makeAmountField(Field::Vat, QStringLiteral("Vat %"));
    pair(vatField, vatBox);
    m_amounts.value(int(Field::Vat))->setPlaceholderText(QStringLiteral("0"));
    m_amounts.value(int(Field::Vat))
        ->setPrefixIcon(BookTheme::icon(BookTheme::Icon::Percent, BookTheme::grey(), 18));
}

// Wallets: a search field and a scrolling strip of chips.
void EntryFormScreen::buildWalletStrip(QVBoxLayout *column)
{
    m_walletStrip = new QWidget;
    m_walletStrip->setObjectName(QStringLiteral("walletStrip"));
    auto *walletRow = new QHBoxLayout(m_walletStrip);
    walletRow->setContentsMargins(0, 0, 0, 0);
    walletRow->setSpacing(8);
    m_walletSearch = new QLineEdit;
    m_walletSearch->setObjectName(QStringLiteral("walletSearch"));
    PageKeys::setFilterField(m_walletSearch);
    m_walletSearch->setPlaceholderText(QStringLiteral("Wallet Search"));
    m_walletSearch->setFixedWidth(140);
    setFieldLook(m_walletSearch, m_accent);
    m_walletSearch->setProperty("small", true);
    // Each keystroke filters the chips by a case-insensitive match on the wallet name.
    connect(m_walletSearch, &QLineEdit::textChanged, this, &EntryFormScreen::refreshWallets);
    walletRow->addWidget(m_walletSearch);
    auto *walletScroll = new QScrollArea;
    walletScroll->setFrameShape(QFrame::NoFrame);
    walletScroll->setWidgetResizable(true);
    walletScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height and the hidden vertical bar leave the chips scrolling sideways only.
    walletScroll->setFixedHeight(50);
    m_walletChipBox = new QWidget;
    auto *chipRow = new QHBoxLayout(m_walletChipBox);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    // A trailing stretch: addWalletChip inserts before it, so chips stay packed to the left.
    chipRow->addStretch(1);
    walletScroll->setWidget(m_walletChipBox);
    walletRow->addWidget(walletScroll, 1);
    column->addWidget(m_walletStrip);
    m_walletError = fieldError();
    m_walletError->setObjectName(QStringLiteral("walletError"));
    column->addWidget(m_walletError);
}

void EntryFormScreen::buildPersonsAndNotes(QVBoxLayout *column, const MadeFor<LedgerController> &ledger)
{
    // Made with its page as parent: a strip with persons to show would otherwise open as a window
    // of its own and take the keyboard from the main window.
    m_persons = new LedgerPersonSelector(m_accent, ledger, this);
    connect(m_persons, &LedgerPersonSelector::personSelected, m_form, &DocumentEntryForm::choosePerson);
    column->addWidget(m_persons);

    column->addWidget(fieldLabel(QStringLiteral("Notes (Optional)")));
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setFixedHeight(72);
    setFieldLook(m_notes, m_accent);
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_form->setNotes(m_notes->toPlainText()); });
    column->addWidget(m_notes);
}

// The summary card: the amounts, the totals and the due box.
void EntryFormScreen::buildSummaryCard(QVBoxLayout *column)
{
    auto *summary = new QFrame;
    summary->setObjectName(QStringLiteral("summaryCard"));
    summary->setProperty("look", QStringLiteral("summaryCard"));
    auto *sum = new QVBoxLayout(summary);
    sum->setContentsMargins(14, 12, 14, 12);
    sum->setSpacing(2);
    const auto divider = [&] {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setProperty("look", QStringLiteral("divider"));
        sum->addWidget(line);
    };
    // The rows are keyed by these exact names, which refresh and summaryRow look up as strings, so
    // a renamed row must be renamed there too.
    for (const char *name : {"Subtotal", "Shipping Cost", "Other Cost", "VAT", "Discount"}) {
        auto *row = new SummaryRow(QString::fromLatin1(name), 0);
        m_summary.insert(QString::fromLatin1(name), row);
        sum->addWidget(row);
    }
    divider();
    for (const char *name : {"Grand Total", "Paid"}) {
        auto *row = new SummaryRow(QString::fromLatin1(name), 0, true);
        m_summary.insert(QString::fromLatin1(name), row);
        sum->addWidget(row);
        // A refusal of the total stands under the total it names.
        if (qstrcmp(name, "Grand Total") == 0) {
            m_totalError = fieldError();
            m_totalError->setObjectName(QStringLiteral("totalError"));
            sum->addWidget(m_totalError);
        }
    }
    divider();
    m_dueBox = new QFrame;
    m_dueBox->setObjectName(QStringLiteral("dueBox"));
    auto *dueRow = new QHBoxLayout(m_dueBox);
    dueRow->setContentsMargins(12, 8, 12, 8);
    m_dueTitle = plainLabel(QStringLiteral("Due Amount"));
    setTextFont(m_dueTitle, 0, QFont::DemiBold);
    m_due = plainLabel();
    setTextFont(m_due, 16, QFont::Bold);
    m_due->setObjectName(QStringLiteral("dueAmount"));
    dueRow->addWidget(m_dueTitle, 1);
    dueRow->addWidget(m_due);
    sum->addWidget(m_dueBox);
    column->addWidget(summary);
}

void EntryFormScreen::connectForm()
{
    // A change in the item list rebuilds rows; any other form change refreshes in place. A wallet
    // change only rebuilds the chips.
    connect(m_form, &DocumentEntryForm::itemsChanged, this, &EntryFormScreen::buildRows);
    connect(m_form, &DocumentEntryForm::changed, this, &EntryFormScreen::refresh);
    connect(m_wallets, &WalletController::walletsChanged, this, &EntryFormScreen::refreshWallets);
    connect(m_wallets, &WalletController::isLoadingChanged, this, &EntryFormScreen::refreshWallets);
}

EntryFormScreen::~EntryFormScreen()
{
    // The QPointers may already be null if a controller went first.
    PageLifetime::disconnectFrom(this, {m_wallets.data()});
    PageLifetime::disconnectFrom(m_form, {m_controller.data()});
}

void EntryFormScreen::openStored(const SaleWithDetails &details)
{
    // Stored sales open as edits with the invoice number locked. Notes are copied afterwards
    // because refresh never writes m_notes.
    m_titleBar->setTitle(QStringLiteral("Edit Sale"));
    m_save->setText(QStringLiteral("Update"));
    m_invoice->setEnabled(false);
    m_form->openStored(details);
    m_notes->setPlainText(m_form->notes());
}

void EntryFormScreen::openStored(const PurchaseWithDetails &details)
{
    // The purchase counterpart of the sale overload, with the same title, button, invoice lock and
    // notes steps.
    m_titleBar->setTitle(QStringLiteral("Edit Purchase"));
    m_save->setText(QStringLiteral("Update"));
    m_invoice->setEnabled(false);
    m_form->openStored(details);
    m_notes->setPlainText(m_form->notes());
}

QString EntryFormScreen::fieldErrorText(Field field) const
{
    // The invoice number has its own label; every other field looks in the amount map. A hidden
    // label returns empty.
    const QLabel *label = field == Field::InvoiceNumber ? m_invoiceError : m_amountErrors.value(int(field));
    return label && !label->isHidden() ? label->text() : QString();
}

QString EntryFormScreen::walletErrorText() const
{
    return m_walletError->isHidden() ? QString() : m_walletError->text();
}

QString EntryFormScreen::totalErrorText() const
{
    return m_totalError->isHidden() ? QString() : m_totalError->text();
}

SummaryRow *EntryFormScreen::summaryRow(const QString &name) const
{
    return m_summary.value(name);
}

void EntryFormScreen::buildRows()
{
    // deleteLater, not delete: a row's remove button starts the rebuild from inside that row, so
    // it must not be destroyed during its own click.
    for (ItemRowWidget *row : m_rows)
        row->deleteLater();
    m_rows.clear();
    for (int i = 0; i < m_form->items().size(); ++i) {
        auto *row = new ItemRowWidget(m_form, i, m_accent);
        connect(row, &ItemRowWidget::productRequested, this, &EntryFormScreen::selectProduct);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}

void EntryFormScreen::syncField(QLineEdit *field, const QString &text)
{
    // Writing only on a difference keeps the cursor and selection of a field being typed in, and
    // avoids a needless textChanged.
    if (field->text() != text)
        field->setText(text);
}

// Every widget is re-read from the form. Errors show only after the first save set m_showErrors,
// and the rows are refreshed with the same flag.
void EntryFormScreen::refresh()
{
    syncField(m_invoice, m_form->invoiceNumber());
    m_dateButton->setText(
        QLocale(QLocale::English).toString(m_form->date().date(), QStringLiteral("dd/MM/yyyy")));
    const bool sale = m_form->isSale();
    if (const auto &party = m_form->party()) {
        m_partyCard->setText(party->name);
        m_partyCard->setIcon(BookTheme::icon(BookTheme::Icon::PersonOutline, m_accent, 22));
        m_partyClear->show();
    } else {
        m_partyCard->setText(sale ? QStringLiteral("Add Customer") : QStringLiteral("Add Supplier"));
        m_partyCard->setIcon(BookTheme::icon(BookTheme::Icon::AddCircle, m_accent, 22));
        m_partyClear->hide();
    }
    for (Field field : {Field::Shipping, Field::Other, Field::Discount, Field::Paid, Field::Vat}) {
        syncField(m_amounts.value(int(field)), m_form->text(field));
        showFieldError(m_amountErrors.value(int(field)),
                       m_showErrors ? m_form->fieldError(field) : QString());
    }
    showFieldError(m_invoiceError, m_showErrors ? m_form->fieldError(Field::InvoiceNumber) : QString());
    showFieldError(m_walletError, m_showErrors ? m_form->walletError() : QString());
    showFieldError(m_totalError, m_showErrors ? m_form->totalError() : QString());
    for (ItemRowWidget *row : m_rows)
        row->refresh(m_showErrors);
    m_vatAmount->setText(TradeText::twoDecimals(m_form->vatAmount()));
    m_persons->setSelectedPersonId(m_form->personId());

    m_summary.value(QStringLiteral("Subtotal"))->setAmount(m_form->subtotal());
    m_summary.value(QStringLiteral("Shipping Cost"))->setAmount(m_form->shippingCost());
    m_summary.value(QStringLiteral("Other Cost"))->setAmount(m_form->otherCost());
    SummaryRow *vat = m_summary.value(QStringLiteral("VAT"));
    // The label carries the raw VAT text: a sale with "15" reads "VAT (15%)", a purchase "vat
    // (15%)", and an empty field gives "VAT (%)".
    vat->setLabel((sale ? QStringLiteral("VAT (") : QStringLiteral("vat (")) + m_form->text(Field::Vat) +
                  QStringLiteral("%)"));
    vat->setAmount(m_form->vatAmount());
    m_summary.value(QStringLiteral("Discount"))->setAmount(m_form->discount());
    m_summary.value(QStringLiteral("Grand Total"))->setAmount(m_form->grandTotal());
    m_summary.value(QStringLiteral("Paid"))->setAmount(m_form->paidAmount());
    // A positive due is red and zero or less takes the brand colour. For example, a due of 200
    // shows "৳ 200.00" in red, and the box, title and amount all share that tone.
    const double due = m_form->due();
    const QColor dueColour = due > 0 ? BookTheme::red() : BookTheme::brand();
    m_due->setText(QStringLiteral("৳ ") + TradeText::twoDecimals(due));
    const QString dueTone = StyleLook::toneOf(dueColour);
    StyleLook::set(m_due, "ink", dueTone);
    StyleLook::set(m_dueTitle, "ink", dueTone);
    StyleLook::set(m_dueBox, "look", QStringLiteral("dueBox"));
    StyleLook::set(m_dueBox, "tone", dueTone);
    refreshWallets();
}

QString EntryFormScreen::unlistedChosenWallet() const
{
    // Returns a name only for a chosen wallet missing from the controller's list. There is none
    // with no choice or a listed wallet, "Removed wallet" when the form has no record, and the
    // name, marked "(in trash)" unless active, otherwise.
    const std::optional<qint64> id = m_form->walletId();
    if (!id)
        return {};
    for (const Wallet &wallet : m_wallets->wallets())
        if (wallet.id == *id)
            return {};
    const std::optional<Wallet> wallet = m_form->chosenWallet();
    if (!wallet)
        return QStringLiteral("Removed wallet");
    return wallet->status == QLatin1String("active") ? wallet->name
                                                     : wallet->name + QStringLiteral(" (in trash)");
}

void EntryFormScreen::refreshWallets()
{
    // Hidden while the wallets load; the chips stay for the list that comes back, most often the same.
    if (m_wallets->isLoading()) {
        m_walletStrip->setVisible(false);
        return;
    }
    const QString unlisted = unlistedChosenWallet();
    // The strip shows when there is any wallet or an unlisted chosen one.
    const bool shown = !m_wallets->wallets().isEmpty() || !unlisted.isEmpty();
    m_walletStrip->setVisible(shown);
    ChipKeys keys;
    if (shown) {
        const QString query = m_walletSearch->text().toLower();
        for (const Wallet &wallet : m_wallets->wallets())
            if (query.isEmpty() || wallet.name.toLower().contains(query))
                keys.append({wallet.name, wallet.id, m_form->walletId() == wallet.id, {}});
        if (!unlisted.isEmpty() && (query.isEmpty() || unlisted.toLower().contains(query)))
            keys.append({unlisted, m_form->walletId(), true, {}});
    }
    const QRgb text = ThemeShades::current().text.rgba();
    // Chips are rebuilt only when their keys or the theme's text colour differ from the last
    // build, so unrelated refreshes keep the same buttons.
    if (keys == m_walletChipKeys && text == m_walletChipText)
        return;
    for (QPushButton *chip : m_walletChips)
        chip->deleteLater();
    m_walletChips.clear();
    for (const ChipKey &key : keys)
        addWalletChip(key.text, key.id, key.chosen);
    m_walletChipKeys = std::move(keys);
    m_walletChipText = text;
}

void EntryFormScreen::addWalletChip(const QString &name, std::optional<qint64> id, bool chosen)
{
    const QColor chosenColour = BookTheme::orange();
    auto *chip = new QPushButton(
        BookTheme::icon(BookTheme::Icon::Wallet, chosen ? QColor(Qt::white) : chosenColour, 16), name);
    chip->setObjectName(QStringLiteral("walletChip"));
    // A chip without an id stores 0 in its property.
    chip->setProperty("walletId", QVariant::fromValue(id.value_or(0)));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("look", QStringLiteral("walletChip"));
    chip->setProperty("tone", StyleLook::toneOf(chosenColour));
    chip->setProperty("chosen", chosen);
    connect(chip, &QPushButton::clicked, this,
            [this, id] { m_form->chooseWallet(m_form->walletId() == id ? std::nullopt : id); });
    auto *row = static_cast<QHBoxLayout *>(m_walletChipBox->layout());
    row->insertWidget(row->count() - 1, chip);
    m_walletChips.append(chip);
}

void EntryFormScreen::selectParty()
{
    // The picker reports back later, so the screen is held through a QPointer and ignored once
    // gone.
    QPointer<EntryFormScreen> self(this);
    SearchableSelectionDialog::pickParty(
        m_controller, m_form->isSale() ? QStringLiteral("customer") : QStringLiteral("supplier"), m_accent,
        [self](const Party &party) {
            if (self)
                self->m_form->selectParty(party);
        });
}

void EntryFormScreen::selectProduct(int row)
{
    QPointer<EntryFormScreen> self(this);
    SearchableSelectionDialog::pickProduct(m_controller, m_form->isSale(), m_accent,
                                           [self, row](const Product &product) {
                                               if (!self)
                                                   return;
                                               // A non-empty text from pickProduct is shown as a
                                               // success notice. Focus is then found by product id,
                                               // not by `row`, so it lands on whichever row holds
                                               // the product.
                                               const QString merged = self->m_form->pickProduct(row, product);
                                               if (!merged.isEmpty())
                                                   Ports::notices().success(merged);
                                               self->focusQuantityOf(product.id);
                                           });
}

// The keyboard goes on where a picked product's row asks for its quantity, or stays on the row's
// product when it cannot be sold.
void EntryFormScreen::focusQuantityOf(qint64 productId)
{
    // The bound checks both lists, and the first row holding the product wins.
    for (int i = 0; i < m_rows.size() && i < m_form->items().size(); ++i) {
        const auto &product = m_form->items().at(i).product;
        if (!product || product->id != productId)
            continue;
        QLineEdit *quantity = m_rows.at(i)->quantityField();
        if (quantity && quantity->isEnabled()) {
            quantity->setFocus(Qt::TabFocusReason);
            quantity->selectAll();
        } else {
            m_rows.at(i)->productButton()->setFocus(Qt::TabFocusReason);
        }
        return;
    }
}

void EntryFormScreen::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a plain Enter or Return (keypad allowed) is taken here. Ctrl+Enter, or an Enter the
    // items don't claim, goes on to the base handler.
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && moveOnFromItem())
        return;
    QWidget::keyPressEvent(event);
}

// A row without a product contributes its product button; a row with one contributes its enabled
// quantity and price, in that order. This returns false, leaving Enter unhandled, unless focus is
// a line edit among these stops.
bool EntryFormScreen::moveOnFromItem()
{
    // The items' stops in order: a chosen product's quantity and price, else the product button.
    QList<QWidget *> stops;
    for (ItemRowWidget *row : std::as_const(m_rows)) {
        if (!row->quantityField()) {
            stops << row->productButton();
            continue;
        }
        for (QLineEdit *field : {row->quantityField(), row->priceField()})
            if (field->isEnabled())
                stops << field;
    }
    QWidget *focus = QApplication::focusWidget();
    const qsizetype at = stops.indexOf(focus);
    if (at < 0 || !qobject_cast<QLineEdit *>(focus))
        return false;
    // Moves to the next stop and selects its text if it is a field.
    if (at + 1 < stops.size()) {
        QWidget *next = stops.at(at + 1);
        next->setFocus(Qt::TabFocusReason);
        if (auto *field = qobject_cast<QLineEdit *>(next))
            field->selectAll();
        return true;
    }
    // Enter on the last stop adds an item, and the rows are rebuilt.
    m_form->addEmptyItem();
    // The new row shows once the event loop comes round.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_rows.isEmpty())
                m_rows.last()->productButton()->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
    return true;
}

void EntryFormScreen::selectDate()
{
    // Dates may range from 1 Jan 2020 to today by the ports clock; a picked day is stored at
    // midnight.
    const auto picked = DatePickerDialog::pick(this, m_form->date().date(), QDate(2020, 1, 1),
                                               Ports::clock().now().date(), m_accent);
    if (picked)
        m_form->setDate(QDateTime(*picked, QTime(0, 0)));
}

void EntryFormScreen::save()
{
    // The flag stays set, so every later refresh shows messages.
    m_showErrors = true;
    const DocumentEntryForm::SaveOutcome outcome = m_form->save();
    // On Gone, the page is not touched any further.
    if (outcome == DocumentEntryForm::SaveOutcome::Gone)
        return;
    refresh();
    if (outcome == DocumentEntryForm::SaveOutcome::Refused)
        // Once the messages shown take their room.
        QMetaObject::invokeMethod(this, &EntryFormScreen::revealFirstError, Qt::QueuedConnection);
}

// A refusal far down a long form would leave Save seeming to do nothing: the first message comes
// into view, and its field takes the keyboard.
void EntryFormScreen::revealFirstError()
{
    // Messages are checked in page order: invoice, each row's quantity then price, the amounts,
    // the wallet, then the total. The first one shown is scrolled into view with margins 24 and
    // 48, and its field takes focus if enabled; the total has no field. Row entries use the row
    // itself as the widget to reveal.
    QList<std::pair<QWidget *, QWidget *>> errors{{m_invoiceError, m_invoice}};
    for (ItemRowWidget *row : std::as_const(m_rows)) {
        if (!row->quantityErrorText().isEmpty())
            errors.append({row, row->quantityField()});
        if (!row->priceErrorText().isEmpty())
            errors.append({row, row->priceField()});
    }
    for (Field field : {Field::Shipping, Field::Other, Field::Discount, Field::Paid, Field::Vat})
        if (m_amountErrors.value(int(field)))
            errors.append({m_amountErrors.value(int(field)), m_amounts.value(int(field))});
    errors.append({m_walletError, m_walletSearch});
    errors.append({m_totalError, nullptr});
    for (const auto &[message, field] : std::as_const(errors)) {
        if (message->isHidden())
            continue;
        m_scroll->ensureWidgetVisible(message, 24, 48);
        if (field && field->isEnabled())
            field->setFocus(Qt::OtherFocusReason);
        return;
    }
}
