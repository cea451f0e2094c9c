/*
 * Drives the sale, purchase, product and party entry pages the way a user would: opening a route,
 * picking through the real picker page, typing into fields and pressing Save, then reading what
 * the shop, the database and the notices hold. Invoice settings decide the number a new form
 * previews, and the tests pin down which refusals draw that number and which leave the counter
 * alone. Refused writes must keep the page open with its input. A recorder installed before each
 * test collects the invoices a save opens, so a test can count them without a window.
 */
#include "book/wallet_controller.h"
#include "core/input_limits.h"
#include "ledger/ledger_controller.h"
#include "support/theme_scope.h"
#include "trade/ui/add_party_screen.h"
#include "trade/ui/add_product_screen.h"
#include "trade/ui/add_purchase_screen.h"
#include "trade/ui/add_sale_screen.h"
#include "trade/ui/ledger_person_selector.h"
#include "trade/ui/searchable_selection_dialog.h"
#include "trade/ui/summary_row.h"
#include "trade_screens_fixture.h"
#include "widgets/calculator_text_field.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <tuple>

namespace {

using Field = DocumentEntryForm::Field;

// Keeps each invoice handed to it, so a test can check which invoices a save opened.
class RecordingInvoices : public InvoiceOpener
{
public:
    void open(const InvoiceViewData &invoice) override { opened.append(invoice); }
    QList<InvoiceViewData> opened;
};

class EntryScreensTest : public TradeScreensTest
{
protected:
    void SetUp() override
    {
        TradeScreensTest::SetUp();
        // Installed before any page opens, so every save in the test reports here.
        Ports::setInvoiceOpener(&invoices);
    }

    // A fresh database has no settings row until a save draws a number; this writes one with
    // prefixes P- and S-, a purchase counter at 3, and the given sale counter and VAT rate.
    void useSettings(qint64 saleNext, double vat = 0)
    {
        db().createDefaultInvoiceSettingsIfNeeded();
        db().updateInvoiceSettings(InvoiceSettingsCompanion{.defaultVatRate = vat,
                                                            .purchaseInvoicePrefix = QStringLiteral("P-"),
                                                            .purchaseInvoiceNextNumber = 3,
                                                            .saleInvoicePrefix = QStringLiteral("S-"),
                                                            .saleInvoiceNextNumber = saleNext});
    }

    qint64 addWallet(const QString &name, double balance, bool isDefault = false)
    {
        const qint64 id = db().addWallet(WalletsCompanion{.name = name,
                                                          .balance = balance,
                                                          .isDefault = isDefault,
                                                          .order = 0,
                                                          .createdAt = Timestamp::fromSecs(1700000000)});
        // Pages show wallets through the controller, so it is reloaded when present to pick up the
        // row written straight to the database.
        if (auto *wallets = registry().tryFind<WalletController>())
            wallets->loadWallets();
        return id;
    }

    std::pair<qint64, qint64> addParty(const QString &name, const QString &type = QStringLiteral("customer"))
    {
        shop()->addParty({.name = name, .type = type});
        // The new party is read back as the first row of its list, so the pair is right only while
        // that list starts with the latest party.
        const auto &list = type == QLatin1String("customer") ? shop()->customers() : shop()->suppliers();
        const qint64 party = list.first().id;
        return {party, db().getPersonByPartyId(party)->id};
    }

    // Searches the picker page that a tap opened and takes its first row, as a tap on the row does.
    void chooseFirstMatch(const QString &name)
    {
        // The tap opened the picker as a new page; queued events must run before it becomes
        // current.
        settle();
        auto *dialog = current<SearchableSelectionDialog>();
        ASSERT_NE(dialog, nullptr);
        type(dialog->searchField(), name);
        ASSERT_GE(dialog->rows()->rowCount(), 1);
        dialog->choose(0);
        settle();
    }

    // Picks through the real picker page, as a tap on the product button and on the row does.
    void pickProduct(EntryFormScreen *screen, int row, const QString &name)
    {
        // Tapping the row's product button opens the picker; the chosen product then fills that
        // row.
        screen->itemRows().at(row)->productButton()->click();
        chooseFirstMatch(name);
    }

    void pickParty(EntryFormScreen *screen, const QString &name)
    {
        screen->partyCard()->click();
        chooseFirstMatch(name);
    }

    static void setAmount(EntryFormScreen *screen, Field field, const QString &text)
    {
        screen->amountField(field)->setText(text);
    }

    RecordingInvoices invoices;
};

TEST_F(EntryScreensTest, NewSaleWithTwoProductsCustomerAndPartPaymentPostsEverywhere)
{
    // Sale counter at 7 and VAT at 5 percent, which the new form shows as its number and VAT
    // field.
    useSettings(7, 5);
    const qint64 rice = addProductRow(QStringLiteral("চাল"), 10, 0, 50, 60, QStringLiteral("kg"));
    const qint64 oil = addProductRow(QStringLiteral("Oil"), 4, 0, 150, 180, QStringLiteral("liter"));
    const qint64 cash = addWallet(QStringLiteral("Cash"), 1000, true);
    const auto [customer, person] = addParty(QStringLiteral("রহিম"));

    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    // Numbers are padded to two digits: 7 shows as S-07.
    EXPECT_EQ(screen->invoiceField()->text(), QStringLiteral("S-07"));
    EXPECT_EQ(screen->amountField(Field::Vat)->text(), QStringLiteral("5.00"));
    // The default wallet is chosen without a tap.
    EXPECT_EQ(screen->form()->walletId(), cash);
    pickParty(screen, QStringLiteral("রহিম"));
    ASSERT_EQ(current<AddSaleScreen>(), screen);
    EXPECT_EQ(screen->partyCard()->text(), QStringLiteral("রহিম"));
    // Choosing a customer also sets its own person as the ledger person.
    EXPECT_EQ(screen->form()->personId(), person);
    pickProduct(screen, 0, QStringLiteral("চাল"));
    type(screen->itemRows().at(0)->quantityField(), QStringLiteral("3"));
    screen->addItemButton()->click();
    // A lower-case search still finds the product, and its selling price fills the row.
    pickProduct(screen, 1, QStringLiteral("oil"));
    EXPECT_EQ(screen->itemRows().at(1)->priceField()->text(), QStringLiteral("180.0"));
    setAmount(screen, Field::Paid, QStringLiteral("300"));
    // The shipping of 20 is what lifts 360 + 18 to the grand total of 398.
    setAmount(screen, Field::Shipping, QStringLiteral("20"));
    // 3 × 60 + 1 × 180 = 360; VAT 18; grand 398; due 98.
    EXPECT_EQ(screen->summaryRow(QStringLiteral("Subtotal"))->amountText(), QStringLiteral("360.00/-"));
    EXPECT_EQ(screen->summaryRow(QStringLiteral("VAT"))->labelText(), QStringLiteral("VAT (5.00%)"));
    EXPECT_EQ(screen->summaryRow(QStringLiteral("Grand Total"))->amountText(), QStringLiteral("398.00/-"));
    EXPECT_EQ(screen->dueLabel()->text(), QStringLiteral("৳ 98.00"));

    // One save posts the sale, the stock, the wallet payment and the ledger due together, and
    // closes the form.
    screen->saveButton()->click();
    settle();
    EXPECT_EQ(current<AddSaleScreen>(), nullptr);
    ASSERT_EQ(shop()->sales().size(), 1);
    const Sale sale = shop()->sales().first();
    EXPECT_EQ(sale.invoiceNumber, QStringLiteral("S-07"));
    // S-07 was drawn from the settings, leaving the counter one further at 8.
    EXPECT_EQ(db().getInvoiceSettings()->saleInvoiceNextNumber, 8);
    EXPECT_EQ(sale.customerId, customer);
    EXPECT_DOUBLE_EQ(sale.totalAmount, 398);
    EXPECT_DOUBLE_EQ(sale.dueAmount, 98);
    // Stock: 10 − 3 = 7 and 4 − 1 = 3; the wallet gains the 300 paid, 1000 + 300 = 1300.
    EXPECT_DOUBLE_EQ(db().getProductById(rice)->currentStock, 7);
    EXPECT_DOUBLE_EQ(db().getProductById(oil)->currentStock, 3);
    EXPECT_DOUBLE_EQ(db().getWalletById(cash)->balance, 1300);
    ASSERT_TRUE(sale.linkedTransactionId);
    EXPECT_EQ(db().getTransactionById(*sale.linkedTransactionId)->title, QStringLiteral("Sale: S-07"));
    ASSERT_TRUE(sale.linkedLedgerTransactionId);
    // The due of 98 sits on the customer's person through a ledger entry.
    const auto due = db().getLedgerTransactionById(*sale.linkedLedgerTransactionId);
    EXPECT_EQ(due->personId, person);
    EXPECT_DOUBLE_EQ(due->amount, 98);
    // A new sale opens its own invoice, once.
    ASSERT_EQ(invoices.opened.size(), 1);
    EXPECT_EQ(invoices.opened.first().invoiceNumber, QStringLiteral("S-07"));
}

// Hovered with the keyboard focus on it, the "Add Item" box was filled with a rectangle in the
// theme's colour (the style's focus frame), whatever the form's own colour.
TEST_F(EntryScreensTest, AddItemShowsNoRectangleOfTheThemesColour)
{
    const ThemeScope theme;
    // The palette's highlight is the colour a focus frame takes, so any area of it on the button
    // counts as such a frame.
    const QColor themeColour = QApplication::palette().color(QPalette::Highlight);
    for (const QString &route : {QStringLiteral("/add-sale"), QStringLiteral("/add-purchase")}) {
        SCOPED_TRACE(route.toStdString());
        QWidget *screen = open<QWidget>(route);
        ASSERT_NE(screen, nullptr);
        QPushButton *addItem = screen->findChild<QPushButton *>(QStringLiteral("addItemButton"));
        ASSERT_NE(addItem, nullptr);
        // Marking a keyboard focus change, activating the window and giving tab focus make the
        // style treat the button as focused from the keyboard; WA_UnderMouse makes it paint as
        // hovered.
        screen->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        QApplication::setActiveWindow(screen->window());
        addItem->setFocus(Qt::TabFocusReason);
        addItem->setAttribute(Qt::WA_UnderMouse);
        const QImage image = addItem->grab().toImage();
        int themed = 0;
        // Counts pixels whose red, green and blue differ from the highlight by less than 60 in
        // sum; a pixel 20 off in each channel sums to 60 and is not counted.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                themed += std::abs(c.red() - themeColour.red()) + std::abs(c.green() - themeColour.green()) +
                              std::abs(c.blue() - themeColour.blue()) <
                          60;
            }
        EXPECT_EQ(themed, 0);
        addItem->setAttribute(Qt::WA_UnderMouse, false);
    }
}

TEST_F(EntryScreensTest, NumberPreviewsAndTheCounterOnARefusedSave)
{
    {
        // Without a settings row the preview shows S-01 and a VAT of 0.
        auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->invoiceField()->text(), QStringLiteral("S-01"));
        EXPECT_EQ(screen->amountField(Field::Vat)->text(), QStringLiteral("0"));
        pages->back();
        settle();
    }
    useSettings(123);
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    // A longer number keeps all its digits: 123 shows as S-123.
    EXPECT_EQ(screen->invoiceField()->text(), QStringLiteral("S-123"));
    // Only a row without product: the number is drawn, then the save stops.
    screen->saveButton()->click();
    // The row without product is refused only after the number was drawn, which moves the counter
    // from 123 to 124.
    settle();
    EXPECT_EQ(notices.lastError(), QStringLiteral("Please add at least one item with valid quantity"));
    EXPECT_EQ(db().getInvoiceSettings()->saleInvoiceNextNumber, 124);
    EXPECT_EQ(current<AddSaleScreen>(), screen);
    // An empty number field blocks the save before anything is drawn.
    type(screen->invoiceField(), QString());
    screen->saveButton()->click();
    EXPECT_EQ(screen->fieldErrorText(Field::InvoiceNumber), QStringLiteral("Required"));
    // Still 124: the empty field stopped the save before the number was drawn.
    EXPECT_EQ(db().getInvoiceSettings()->saleInvoiceNextNumber, 124);
}

TEST_F(EntryScreensTest, StockLimitsAndTheStockIssueDialog)
{
    addProductRow(QStringLiteral("Three"), 3);
    addProductRow(QStringLiteral("Empty"), 0);
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    pickProduct(screen, 0, QStringLiteral("Three"));
    // Asking 5 when 3 are in stock shows the notice and counts the line as nothing, so the
    // subtotal stays 0.00.
    type(screen->itemRows().at(0)->quantityField(), QStringLiteral("5"));
    ItemRowWidget *row = screen->itemRows().at(0);
    EXPECT_FALSE(row->notice()->isHidden());
    EXPECT_EQ(row->notice()->text(), QStringLiteral("Only 3 pcs available in stock! Cannot sell more."));
    EXPECT_EQ(screen->form()->lineTotal(0), 0);
    EXPECT_EQ(screen->summaryRow(QStringLiteral("Subtotal"))->amountText(), QStringLiteral("0.00/-"));
    // Here the quantity mark is enough; no dialog opens.
    screen->saveButton()->click();
    EXPECT_EQ(screen->itemRows().at(0)->quantityErrorText(), QStringLiteral("Stock: 3.0"));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Half a unit fits within 3, so the first row no longer blocks the save.
    type(screen->itemRows().at(0)->quantityField(), QStringLiteral("0.5"));
    screen->addItemButton()->click();
    pickProduct(screen, 1, QStringLiteral("Empty"));
    row = screen->itemRows().at(1);
    EXPECT_EQ(row->notice()->text(),
              QStringLiteral("This product is out of stock! Add stock before selling."));
    // With no stock, the quantity cannot be typed and no maximum line shows.
    EXPECT_FALSE(row->quantityField()->isEnabled());
    EXPECT_TRUE(row->maxLine()->isHidden());
    screen->saveButton()->click();
    settle();
    // The out-of-stock row opens the stock issue dialog naming it, the form stays and no sale is
    // posted.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().kind, QStringLiteral("stockIssue"));
    EXPECT_EQ(dialogs.shown.first().arguments.value("lines").toStringList(),
              QStringList{"Empty: Out of stock"});
    EXPECT_EQ(current<AddSaleScreen>(), screen);
    EXPECT_TRUE(shop()->sales().isEmpty());
}

TEST_F(EntryScreensTest, PickingAProductTwiceRaisesTheFirstRow)
{
    addProductRow(QStringLiteral("Soap"), 20);
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    // A lone row has no remove button; a second row gets one.
    EXPECT_EQ(screen->itemRows().at(0)->removeButton(), nullptr);
    pickProduct(screen, 0, QStringLiteral("Soap"));
    type(screen->itemRows().at(0)->quantityField(), QStringLiteral("2"));
    screen->addItemButton()->click();
    EXPECT_NE(screen->itemRows().at(1)->removeButton(), nullptr);
    // Picking the same product in the new row drops that row and adds 1 to the first: 2 becomes
    // 3.0, with a notice saying so.
    pickProduct(screen, 1, QStringLiteral("Soap"));
    ASSERT_EQ(screen->itemRows().size(), 1);
    EXPECT_EQ(screen->itemRows().at(0)->quantityField()->text(), QStringLiteral("3.0"));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Soap The quantity has been increased by 1."));
}

TEST_F(EntryScreensTest, EditingAStoredSaleUnchangedStoresWhatWasStored)
{
    const qint64 kept = addProductRow(QStringLiteral("Kept"), 10, 0, 50, 100);
    const qint64 gone = addProductRow(QStringLiteral("Gone"), 10, 0, 50, 100);
    const auto [customer, person] = addParty(QStringLiteral("Customer A"));
    const auto [otherParty, otherPerson] = addParty(QStringLiteral("Customer B"));
    // The ledger person is the other customer's person, not the party's own; items total 2 × 100 +
    // 1 × 100 = 300.
    const auto id = shop()->createSale({.partyId = customer,
                                        .invoiceNumber = QStringLiteral("S-50"),
                                        .items = {{kept, 2, 100}, {gone, 1, 100}},
                                        .ledgerPersonId = otherPerson,
                                        .otherCost = 3.25,
                                        .paidAmount = 100,
                                        .shippingCost = 12.5,
                                        .vatAmount = 10,
                                        .paymentMethod = QStringLiteral("Cash"),
                                        .date = QDateTime(QDate(2025, 1, 10), QTime(9, 30))});
    ASSERT_TRUE(id);
    // The product and the party go to the trash, yet the edit form must still show and keep both.
    db().softDeleteProduct(gone);
    db().softDeleteParty(customer);
    shop()->loadAllData();
    const auto before = shop()->getSaleDetails(*id);

    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"), {{QStringLiteral("saleId"), *id}});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->titleBar()->title(), QStringLiteral("Edit Sale"));
    EXPECT_FALSE(screen->invoiceField()->isEnabled());
    EXPECT_EQ(screen->amountField(Field::Shipping)->text(), QStringLiteral("12.5"));
    // The stored VAT of 10 shows as a rate of the 300 subtotal: 10 / 300 = 3.33 percent.
    EXPECT_EQ(screen->amountField(Field::Vat)->text(), QStringLiteral("3.33"));
    EXPECT_EQ(screen->itemRows().size(), 2);
    EXPECT_EQ(screen->itemRows().at(1)->productButton()->text(), QStringLiteral("Gone"));
    EXPECT_EQ(screen->partyCard()->text(), QStringLiteral("Customer A"));
    EXPECT_EQ(screen->form()->personId(), otherPerson);
    // Saving unchanged must store the VAT of 10 as it was, not 300 × 3.33% = 9.99 worked back from
    // the shown rate.
    screen->saveButton()->click();
    settle();
    ASSERT_EQ(current<AddSaleScreen>(), nullptr);
    const auto after = shop()->getSaleDetails(*id);
    ASSERT_TRUE(after);
    const Sale &was = before->sale;
    const Sale &is = after->sale;
    EXPECT_EQ(is.invoiceNumber, was.invoiceNumber);
    EXPECT_EQ(is.customerId, customer);
    EXPECT_EQ(is.saleDate, was.saleDate);
    EXPECT_DOUBLE_EQ(is.shippingCost, 12.5);
    EXPECT_DOUBLE_EQ(is.otherCost, 3.25);
    EXPECT_DOUBLE_EQ(is.vatAmount, 10);
    EXPECT_DOUBLE_EQ(is.totalAmount, was.totalAmount);
    EXPECT_DOUBLE_EQ(is.dueAmount, was.dueAmount);
    ASSERT_EQ(after->items.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(after->items[i].item.productId, before->items[i].item.productId);
        EXPECT_DOUBLE_EQ(after->items[i].item.quantity, before->items[i].item.quantity);
        EXPECT_DOUBLE_EQ(after->items[i].item.unitPrice, before->items[i].item.unitPrice);
    }
    // The hand-chosen ledger person survives the edit.
    EXPECT_EQ(db().getLedgerTransactionById(*is.linkedLedgerTransactionId)->personId, otherPerson);
    // Stock 10 − 2 = 8: the edit does not take the kept product out a second time.
    EXPECT_DOUBLE_EQ(db().getProductById(kept)->currentStock, 8);
}

TEST_F(EntryScreensTest, AnotherCustomerReplacesTheAutomaticPersonOnly)
{
    const auto [a, personA] = addParty(QStringLiteral("Alpha"));
    const auto [b, personB] = addParty(QStringLiteral("Beta"));
    const qint64 loose = db().addPerson(
        PersonsCompanion{.name = QStringLiteral("Loose"), .createdAt = Timestamp::fromSecs(1)});
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    // While the person follows the party, each new customer brings its own person.
    pickParty(screen, QStringLiteral("Alpha"));
    EXPECT_EQ(screen->form()->personId(), personA);
    pickParty(screen, QStringLiteral("Beta"));
    EXPECT_EQ(screen->form()->personId(), personB);
    // Once a person is chosen directly, choosing a customer no longer replaces it.
    emit screen->personSelector()->personSelected(loose);
    pickParty(screen, QStringLiteral("Alpha"));
    EXPECT_EQ(screen->form()->personId(), loose);
    // Clearing the customer clears the person too, the hand-chosen one included, and the card
    // returns to its empty label.
    screen->partyClear()->click();
    EXPECT_EQ(screen->form()->personId(), std::nullopt);
    EXPECT_EQ(screen->partyCard()->text(), QStringLiteral("Add Customer"));
}

TEST_F(EntryScreensTest, AmountFieldsRefuseNegativeAndUnreadableValues)
{
    addProductRow(QStringLiteral("Tea"), 50);
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    pickProduct(screen, 0, QStringLiteral("Tea"));
    struct Case
    {
        Field field;
        QString text, message;
    };
    // Each case writes one bad value, presses Save and expects the page to stay with that field
    // marked, then resets the field to 0 so the next case meets only its own error. An exponent
    // form such as 1e3 is refused as unreadable, and fourteen nines go past the input limit.
    for (const Case &c :
         {Case{Field::Discount, "-5", "Cannot be negative"},
          Case{Field::Shipping, "-1", "Cannot be negative"}, Case{Field::Other, "1e3", "Invalid"},
          Case{Field::Paid, "", "Required"}, Case{Field::Paid, "-10", "Cannot be negative"},
          Case{Field::Vat, "-2", "Cannot be negative"},
          Case{Field::Paid, "99999999999999", InputLimits::numberTooLargeText()}}) {
        setAmount(screen, c.field, c.text);
        screen->saveButton()->click();
        settle();
        ASSERT_EQ(current<AddSaleScreen>(), screen) << c.text.toStdString();
        EXPECT_EQ(screen->fieldErrorText(c.field), c.message) << c.text.toStdString();
        setAmount(screen, c.field, QStringLiteral("0"));
    }
    // Every refusal came before a number was drawn, so no settings row was ever created.
    EXPECT_TRUE(shop()->sales().isEmpty());
    EXPECT_EQ(db().getInvoiceSettings(), std::nullopt);
}

// A refusal of the whole total used to stand at the very foot of a long form, out of sight, so
// that Save seemed to do nothing: it stands under the grand total it names and comes into view;
// a refused field comes into view with the keyboard on it.
TEST_F(EntryScreensTest, ARefusalFarDownTheFormComesIntoViewBesideWhatItNames)
{
    useSettings(5);
    addProductRow(QStringLiteral("Tea"), 2e6, 0, 50, 60);
    auto *screen = open<EntryFormScreen>(QStringLiteral("/add-purchase"));
    ASSERT_NE(screen, nullptr);
    pickProduct(screen, 0, QStringLiteral("Tea"));
    // Each amount alone passes, but 9e12 + 9e12 = 1.8e13 makes the total refused.
    setAmount(screen, Field::Shipping, "9000000000000");
    setAmount(screen, Field::Other, "9000000000000");
    QScrollArea *scroll = screen->scrollArea();
    // Scrolled to the top, so the message, low on the form, starts out of view.
    scroll->verticalScrollBar()->setValue(0);
    screen->saveButton()->click();
    settle();
    ASSERT_EQ(screen->totalErrorText(), "The total is too large");
    auto *message = screen->findChild<QLabel *>(QStringLiteral("totalError"));
    ASSERT_NE(message, nullptr);
    // After Save the whole message must lie inside the viewport.
    const QRect shown(message->mapTo(scroll->viewport(), QPoint(0, 0)), message->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << shown.y() << " in a view of " << scroll->viewport()->height();
    // And it must sit between the Grand Total row and the Paid row below it.
    const int at = message->mapTo(screen, QPoint(0, 0)).y();
    EXPECT_GT(at, screen->summaryRow(QStringLiteral("Grand Total"))->mapTo(screen, QPoint(0, 0)).y());
    EXPECT_LT(at, screen->summaryRow(QStringLiteral("Paid"))->mapTo(screen, QPoint(0, 0)).y());

    // A refused price far above: back up to it, with the keyboard in the field.
    setAmount(screen, Field::Shipping, "0");
    setAmount(screen, Field::Other, "0");
    type(screen->itemRows().at(0)->priceField(), "-5");
    // Scrolled to the bottom, away from the price field near the top.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    screen->saveButton()->click();
    settle();
    QLineEdit *price = screen->itemRows().at(0)->priceField();
    // Save gives the refused field the keyboard and scrolls it fully into view.
    EXPECT_EQ(QApplication::focusWidget(), price);
    const QRect field(price->mapTo(scroll->viewport(), QPoint(0, 0)), price->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(field)) << field.y();
}

TEST_F(EntryScreensTest, WhatThePostingWouldRefuseKeepsTheFormOpenWithTheFieldMarkedAndDrawsNoNumber)
{
    useSettings(5);
    addProductRow(QStringLiteral("Tea"), 2e6, 0, 50, 60);
    // Reads the first row's price mark, which most cases check.
    const auto price = [](EntryFormScreen *s) { return s->itemRows().at(0)->priceErrorText(); };
    struct Case
    {
        const char *name;
        QString route;
        std::function<void(EntryFormScreen *)> fill;
        std::function<QString(EntryFormScreen *)> mark;
        QString message;
    };
    const auto negativePrice = [](EntryFormScreen *s) { type(s->itemRows().at(0)->priceField(), "-5"); };
    const Case cases[] = {
        {"negative sale price", "/add-sale", negativePrice, price, "Enter a valid price"},
        {"negative purchase price", "/add-purchase", negativePrice, price, "Enter a valid price"},
        {"a line above the bound", "/add-sale",
         [](EntryFormScreen *s) {
             // One line of 1,000,000 × 100,000,000 = 1e14 is refused at the row's price.
             type(s->itemRows().at(0)->quantityField(), "1000000");
             type(s->itemRows().at(0)->priceField(), "100000000");
         },
         price, "The total is too large"},
        {"a total above the bound", "/add-purchase",
         [](EntryFormScreen *s) {
             setAmount(s, Field::Shipping, "9000000000000");
             setAmount(s, Field::Other, "9000000000000");
         },
         [](EntryFormScreen *s) { return s->totalErrorText(); }, "The total is too large"},
        {"a VAT amount above the bound", "/add-sale",
         [](EntryFormScreen *s) {
             type(s->itemRows().at(0)->priceField(), "1000000");
             // A VAT far above the subtotal of 1,000,000 is refused at the VAT field.
             setAmount(s, Field::Vat, "2000000000");
         },
         [](EntryFormScreen *s) { return s->fieldErrorText(Field::Vat); }, "Enter a valid VAT amount"},
    };
    for (const Case &c : cases) {
        auto *screen = open<EntryFormScreen>(c.route);
        ASSERT_NE(screen, nullptr) << c.name;
        pickProduct(screen, 0, QStringLiteral("Tea"));
        c.fill(screen);
        // Cleared so that only this save's notices are counted; exactly one error must come.
        notices.notices.clear();
        screen->saveButton()->click();
        settle();
        ASSERT_EQ(current<EntryFormScreen>(), screen) << c.name;
        EXPECT_EQ(c.mark(screen), c.message) << c.name;
        EXPECT_EQ(notices.errors(), QStringList{c.message}) << c.name;
        // Neither counter moves: these refusals come before any number is drawn, unlike the
        // empty-row refusal, which draws first.
        EXPECT_EQ(db().getInvoiceSettings()->saleInvoiceNextNumber, 5) << c.name;
        EXPECT_EQ(db().getInvoiceSettings()->purchaseInvoiceNextNumber, 3) << c.name;
        EXPECT_TRUE(db().getAllSales().isEmpty()) << c.name;
        EXPECT_TRUE(db().getAllPurchases().isEmpty()) << c.name;
        // Back to the page below before the next case opens its form.
        pages->back();
        settle();
    }

    // The mark follows the user's edits, and the mended form saves under the first number.
    auto *screen = open<EntryFormScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    pickProduct(screen, 0, QStringLiteral("Tea"));
    negativePrice(screen);
    screen->saveButton()->click();
    settle();
    ASSERT_EQ(price(screen), QStringLiteral("Enter a valid price"));
    // Typing a valid price clears the mark at once, without a save.
    type(screen->itemRows().at(0)->priceField(), QStringLiteral("60"));
    EXPECT_EQ(price(screen), QString());
    screen->saveButton()->click();
    settle();
    EXPECT_EQ(current<EntryFormScreen>(), nullptr);
    ASSERT_EQ(db().getAllSales().size(), 1);
    // The sale takes S-05, the number no refused save used up.
    EXPECT_EQ(db().getAllSales().first().invoiceNumber, QStringLiteral("S-05"));
}

TEST_F(EntryScreensTest, AnEditBelowWhatWasReturnedStaysOpenWithTheQuantityMarked)
{
    const qint64 rice = addProductRow(QStringLiteral("Rice"), 20, 0, 50, 80);
    const qint64 salt = addProductRow(QStringLiteral("Salt"), 20, 0, 4, 6);
    // Salt on row 0 and rice on row 1; 2 of the 5 rice are then returned.
    const auto id = shop()->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                        .items = {{salt, 2, 6}, {rice, 5, 80}},
                                        .paymentMethod = QStringLiteral("Cash"),
                                        .date = QDateTime(QDate(2025, 1, 10), QTime(9, 0))});
    ASSERT_TRUE(id);
    ASSERT_TRUE(shop()->createSaleReturn({.documentId = *id,
                                          .items = {{rice, 2, 80}},
                                          .date = QDateTime(QDate(2025, 1, 11), QTime(9, 0)),
                                          .returnNumber = QStringLiteral("R-01")}));
    const auto before = shop()->getSaleDetails(*id);

    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"), {{QStringLiteral("saleId"), *id}});
    ASSERT_NE(screen, nullptr);
    // 1 is below the 2 returned, so the save is refused.
    type(screen->itemRows().at(1)->quantityField(), QStringLiteral("1"));
    screen->saveButton()->click();
    settle();
    ASSERT_EQ(current<AddSaleScreen>(), screen);
    EXPECT_EQ(screen->itemRows().at(1)->quantityErrorText(),
              QStringLiteral("Rice cannot go below the 2 already returned"));
    // Only the rice row is marked.
    EXPECT_EQ(screen->itemRows().at(0)->quantityErrorText(), QString());
    EXPECT_EQ(notices.lastError(), QStringLiteral("Rice cannot go below the 2 already returned"));
    const auto after = shop()->getSaleDetails(*id);
    ASSERT_EQ(after->items.size(), 2);
    // The stored line keeps 5 and its row id; rice stock stays 20 − 5 + 2 = 17.
    EXPECT_DOUBLE_EQ(after->items[1].item.quantity, 5);
    EXPECT_EQ(after->items[1].item.id, before->items[1].item.id);
    EXPECT_DOUBLE_EQ(db().getProductById(rice)->currentStock, 17);

    // 2 equals what was returned and is allowed; the mark clears as it is typed.
    type(screen->itemRows().at(1)->quantityField(), QStringLiteral("2"));
    EXPECT_EQ(screen->itemRows().at(1)->quantityErrorText(), QString());
    screen->saveButton()->click();
    settle();
    EXPECT_EQ(current<AddSaleScreen>(), nullptr);
    EXPECT_DOUBLE_EQ(shop()->getSaleDetails(*id)->items[1].item.quantity, 2);
}

TEST_F(EntryScreensTest, AnEditOfASaleWhoseWalletIsInTheTrashSavesUnchangedAndRefusesANewPaymentIntoIt)
{
    const qint64 tea = addProductRow(QStringLiteral("Tea"), 20, 0, 50, 60);
    const qint64 cash = addWallet(QStringLiteral("Cash"), 1000, true);
    const qint64 bkash = addWallet(QStringLiteral("bKash"), 500);
    const auto [customer, person] = addParty(QStringLiteral("Karim"));
    const auto id = shop()->createSale({.partyId = customer,
                                        .invoiceNumber = QStringLiteral("S-01"),
                                        .items = {{tea, 3, 60}},
                                        .ledgerPersonId = person,
                                        .paidAmount = 100,
                                        .shippingCost = 12.5,
                                        .paymentMethod = QStringLiteral("Cash"),
                                        .date = QDateTime(QDate(2025, 1, 10), QTime(9, 0)),
                                        .walletId = bkash});
    ASSERT_TRUE(id);
    // The wallet the sale was paid into goes to the trash after the sale was posted.
    db().softDeleteWallet(bkash);
    if (auto *wallets = registry().tryFind<WalletController>())
        wallets->loadWallets();
    const Sale was = *db().getSaleById(*id);
    const double bkashBalance = db().getWalletById(bkash)->balance;

    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"), {{QStringLiteral("saleId"), *id}});
    ASSERT_NE(screen, nullptr);
    // The strip shows where the payment stays.
    QStringList chips;
    QString chosen;
    // The chip whose walletId property matches the form's wallet is the chosen one; the trashed
    // wallet still appears, marked as in the trash, and is chosen.
    for (QPushButton *chip : screen->walletChips()) {
        chips << chip->text();
        if (chip->property("walletId").toLongLong() == screen->form()->walletId())
            chosen = chip->text();
    }
    EXPECT_EQ(chips, (QStringList{"Cash", "bKash (in trash)"}));
    EXPECT_EQ(chosen, QStringLiteral("bKash (in trash)"));

    // A new payment into it is refused at the form, naming the wallet.
    const QString refusal = QStringLiteral("The wallet \"bKash\" is in the trash; choose another wallet");
    // Raising the paid amount to 150 would send a new payment into the trashed wallet.
    setAmount(screen, Field::Paid, QStringLiteral("150"));
    screen->saveButton()->click();
    settle();
    ASSERT_EQ(current<AddSaleScreen>(), screen);
    EXPECT_EQ(screen->walletErrorText(), refusal);
    EXPECT_EQ(notices.lastError(), refusal);
    // The stored paid amount is still 100.
    EXPECT_DOUBLE_EQ(db().getSaleById(*id)->paidAmount, 100);

    // The stored wallet and paid amount save as they were stored.
    setAmount(screen, Field::Paid, QStringLiteral("100"));
    // Back at the stored 100, the mark clears without a save.
    EXPECT_EQ(screen->walletErrorText(), QString());
    screen->saveButton()->click();
    settle();
    ASSERT_EQ(current<AddSaleScreen>(), nullptr);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Sale updated successfully"));
    const Sale is = *db().getSaleById(*id);
    EXPECT_EQ(is.walletId, bkash);
    EXPECT_EQ(is.customerId, customer);
    EXPECT_EQ(is.saleDate, was.saleDate);
    EXPECT_EQ(is.paymentMethod, was.paymentMethod);
    // Compared exactly: an unchanged save must write back the very same doubles, with nothing
    // recomputed and rounded.
    for (const auto &[name, stored, now] : {std::tuple{"paid", was.paidAmount, is.paidAmount},
                                            std::tuple{"total", was.totalAmount, is.totalAmount},
                                            std::tuple{"due", was.dueAmount, is.dueAmount},
                                            std::tuple{"shipping", was.shippingCost, is.shippingCost},
                                            std::tuple{"VAT", was.vatAmount, is.vatAmount},
                                            std::tuple{"discount", was.discountAmount, is.discountAmount}})
        EXPECT_EQ(now, stored) << name;
    // Neither wallet moves and stock stays 20 − 3 = 17; the linked entry keeps the trashed wallet
    // and the 100.
    EXPECT_DOUBLE_EQ(db().getWalletById(bkash)->balance, bkashBalance);
    EXPECT_DOUBLE_EQ(db().getWalletById(cash)->balance, 1000);
    EXPECT_DOUBLE_EQ(db().getProductById(tea)->currentStock, 17);
    const auto entry = db().getTransactionById(*is.linkedTransactionId);
    EXPECT_EQ(entry->walletId, bkash);
    EXPECT_DOUBLE_EQ(entry->amount, 100);
    EXPECT_EQ(db().getLedgerTransactionById(*is.linkedLedgerTransactionId)->personId, person);
}

TEST_F(EntryScreensTest, ASecondSavePressPostsOnce)
{
    addProductRow(QStringLiteral("Pen"), 10);
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    pickProduct(screen, 0, QStringLiteral("Pen"));
    // The second click comes before the event loop turns; only one sale may come of both.
    screen->saveButton()->click();
    screen->saveButton()->click();
    settle();
    EXPECT_EQ(shop()->sales().size(), 1);
}

// The form refreshes on every keystroke and on every write of the books; its wallet chips are made
// again only when what they show changes.
TEST_F(EntryScreensTest, WalletChipsAreMadeAgainOnlyWhenWhatTheyShowChanges)
{
    addWallet(QStringLiteral("Cash"), 1000, true);
    const qint64 bank = addWallet(QStringLiteral("Bank"), 500);
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    ASSERT_NE(screen, nullptr);
    // Chips are compared by pointer: a different list of widgets means they were made again.
    const QList<QPushButton *> first = screen->walletChips();
    ASSERT_EQ(first.size(), 2);

    struct Case
    {
        const char *name;
        std::function<void()> act;
        bool madeAgain;
    };
    // Keystrokes and an unchanged reload keep the chips; choosing a wallet or renaming one makes
    // them again.
    const Case cases[] = {
        {"a keystroke in an amount", [&] { setAmount(screen, Field::Shipping, QStringLiteral("5")); }, false},
        {"the wallets read again unchanged", [&] { registry().find<WalletController>()->loadWallets(); },
         false},
        {"a wallet chosen", [&] { screen->form()->chooseWallet(bank); }, true},
        {"another keystroke", [&] { setAmount(screen, Field::Shipping, QStringLiteral("7")); }, false},
        {"a wallet renamed",
         [&] {
             Wallet renamed = *db().getWalletById(bank);
             renamed.name = QStringLiteral("City Bank");
             db().updateWallet(renamed);
             registry().find<WalletController>()->loadWallets();
         },
         true},
    };
    QList<QPushButton *> before = first;
    for (const Case &c : cases) {
        c.act();
        settle();
        const QList<QPushButton *> after = screen->walletChips();
        EXPECT_EQ(after != before, c.madeAgain) << c.name;
        ASSERT_EQ(after.size(), 2) << c.name;
        // Each case compares with the chips left by the one before.
        before = after;
    }
    QStringList texts;
    for (QPushButton *chip : before)
        texts << chip->text();
    EXPECT_EQ(texts, (QStringList{"Cash", "City Bank"}));
}

TEST_F(EntryScreensTest, APurchaseHasNoStockRulesAndBengaliNotices)
{
    // No stock at all, yet a purchase of it goes through: purchases have no stock limit.
    const qint64 flour = addProductRow(QStringLiteral("আটা"), 0, 0, 40, 50, QStringLiteral("kg"));
    const auto [supplier, person] = addParty(QStringLiteral("North Depot"), QStringLiteral("supplier"));
    const qint64 cash = addWallet(QStringLiteral("Cash"), 5000, true);
    useSettings(1);
    auto *screen = open<AddPurchaseScreen>(QStringLiteral("/add-purchase"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->titleBar()->title(), QStringLiteral("New Purchase"));
    // The purchase counter of 3 shows as P-03.
    EXPECT_EQ(screen->invoiceField()->text(), QStringLiteral("P-03"));
    EXPECT_EQ(screen->partyCard()->text(), QStringLiteral("Add Supplier"));
    // An empty form is refused after the number is drawn, so the counter moves from 3 to 4.
    screen->saveButton()->click();
    settle();
    EXPECT_EQ(notices.lastError(), QStringLiteral("অন্তত একটি প্রোডাক্ট যোগ করুন"));
    EXPECT_EQ(db().getInvoiceSettings()->purchaseInvoiceNextNumber, 4);

    // A search on the start of the name finds the supplier.
    pickParty(screen, QStringLiteral("North"));
    pickProduct(screen, 0, QStringLiteral("আটা"));
    // The purchase price 40 fills the row, and a purchase row has no stock notice widget at all.
    EXPECT_EQ(screen->itemRows().at(0)->priceField()->text(), QStringLiteral("40.0"));
    EXPECT_EQ(screen->itemRows().at(0)->notice(), nullptr);
    // A quantity of 0 fails the form's own check, which draws no number: the counter stays at 4.
    type(screen->itemRows().at(0)->quantityField(), QStringLiteral("0"));
    screen->saveButton()->click();
    settle();
    EXPECT_EQ(notices.lastError(), QStringLiteral("ফর্ম সঠিকভাবে পূরণ করুন"));
    EXPECT_EQ(db().getInvoiceSettings()->purchaseInvoiceNextNumber, 4);

    type(screen->itemRows().at(0)->quantityField(), QStringLiteral("10"));
    // The VAT field takes a rate: 5 percent of 10 × 40 = 400 is 20, for a total of 420.
    setAmount(screen, Field::Vat, QStringLiteral("5.00"));
    setAmount(screen, Field::Paid, QStringLiteral("200"));
    EXPECT_EQ(screen->summaryRow(QStringLiteral("VAT"))->labelText(), QStringLiteral("vat (5.00%)"));
    EXPECT_EQ(screen->itemRows().at(0)->totalLine()->text(), QStringLiteral("Total: 400.00/-"));
    screen->saveButton()->click();
    settle();
    ASSERT_EQ(shop()->purchases().size(), 1);
    const Purchase purchase = shop()->purchases().first();
    // P-03 went to the first refused save, so this one takes P-04.
    EXPECT_EQ(purchase.invoiceNumber, QStringLiteral("P-04"));
    EXPECT_EQ(purchase.supplierId, supplier);
    EXPECT_DOUBLE_EQ(purchase.totalAmount, 420);
    EXPECT_DOUBLE_EQ(db().getProductById(flour)->currentStock, 10);
    // 5000 − 200 paid = 4800; stock 0 + 10 = 10.
    EXPECT_DOUBLE_EQ(db().getWalletById(cash)->balance, 4800);
    EXPECT_EQ(db().getLedgerTransactionById(*purchase.linkedLedgerTransactionId)->personId, person);
}

// A form closes only once its write has succeeded: every refusal of the controller or of the book (a
// date outside what the book shows, as an import can bring in; a row removed meanwhile; a book that
// refuses the write) is told while the form is still open with what the user entered, and a new
// sale's invoice opens only once the sale is written.
TEST_F(EntryScreensTest, EveryShopFormStaysOpenWithItsInputWhenItsWriteIsRefused)
{
    const qint64 rice = addProductRow(QStringLiteral("চাল"), 50, 0, 50, 60, QStringLiteral("kg"));
    const qint64 gone = addProductRow(QStringLiteral("Gone"), 0);
    addParty(QStringLiteral("North Depot"), QStringLiteral("supplier"));
    useSettings(1);
    // Imported: a date the book cannot show again.
    const qint64 old =
        TradeWriter::createDocument(DocumentKind::Sale, {.invoiceNumber = QStringLiteral("S-OLD"),
                                                         .items = {{rice, 2, 60}},
                                                         .date = QDateTime(QDate(1850, 3, 1), QTime(9, 0))});
    // The old sale was written straight through TradeWriter, past the form's date check, and took
    // rice from 50 to 48; the shop reloads to see it.
    shop()->loadAllData();
    // Creates a trigger named refuse that aborts every insert into the table with "the disk is
    // full"; it is dropped after each form.
    const auto refuseRowsOf = [this](const char *table) {
        db().connection().exec(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                               " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    };

    struct Form
    {
        const char *name;
        // Opens the form, fills it and presses Save; answers the form's page, while it lives, and what
        // its fields hold.
        std::function<std::pair<QPointer<QWidget>, QStringList>()> fillAndSave;
        QStringList input;
        QString error;
    };
    // A form that closed is deleted as the event loop turns: its fields are read only while it lives.
    const auto shown = [](QWidget *page, const std::function<QStringList()> &fields) {
        const QPointer<QWidget> alive(page);
        settle();
        // The fields are read only if the page survived the settle.
        return std::pair(alive, alive ? fields() : QStringList());
    };
    // Sets shipping, saves, and reads back the shipping and the first row's quantity.
    const auto saveEntry = [&](EntryFormScreen *screen, const QString &shipping) {
        setAmount(screen, Field::Shipping, shipping);
        screen->saveButton()->click();
        return shown(screen, [screen] {
            return QStringList{screen->amountField(Field::Shipping)->text(),
                               screen->itemRows().at(0)->quantityField()->text()};
        });
    };
    const Form forms[] = {
        {"an imported sale dated 1850, edited",
         [&] {
             auto *screen =
                 open<AddSaleScreen>(QStringLiteral("/add-sale"), {{QStringLiteral("saleId"), old}});
             return saveEntry(screen, QStringLiteral("15"));
         },
         {QStringLiteral("15"), QStringLiteral("2.0")},
         QStringLiteral("Failed to update sale: Enter a valid date")},
        {"a new sale the book refuses",
         [&] {
             refuseRowsOf("sales");
             auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
             pickProduct(screen, 0, QStringLiteral("চাল"));
             type(screen->itemRows().at(0)->quantityField(), QStringLiteral("3"));
             return saveEntry(screen, QStringLiteral("20"));
         },
         {QStringLiteral("20"), QStringLiteral("3")},
         QStringLiteral("Failed to create sale: the disk is full")},
        {"a new purchase the book refuses",
         [&] {
             refuseRowsOf("purchases");
             auto *screen = open<AddPurchaseScreen>(QStringLiteral("/add-purchase"));
             pickProduct(screen, 0, QStringLiteral("চাল"));
             type(screen->itemRows().at(0)->quantityField(), QStringLiteral("4"));
             return saveEntry(screen, QStringLiteral("5"));
         },
         {QStringLiteral("5"), QStringLiteral("4")},
         QStringLiteral("Failed to create purchase: the disk is full")},
        {"a new product the book refuses",
         [&] {
             refuseRowsOf("products");
             auto *form = open<AddProductScreen>(QStringLiteral("/add-product"));
             type(form->nameField(), QStringLiteral("ডাল"));
             type(form->sellingField(), QStringLiteral("130"));
             type(form->purchaseField(), QStringLiteral("110"));
             form->saveButton()->click();
             return shown(form, [form] {
                 return QStringList{form->nameField()->text(), form->sellingField()->text(),
                                    form->purchaseField()->text()};
             });
         },
         {QStringLiteral("ডাল"), QStringLiteral("130"), QStringLiteral("110")},
         QStringLiteral("Failed to add product: the disk is full")},
        {"a product removed for good while its form was open",
         [&] {
             auto *form = open<AddProductScreen>(QStringLiteral("/add-product"),
                                                 {{QStringLiteral("productId"), gone}});
             // The product row is removed for good after the form has loaded it, so the save finds
             // nothing to update.
             db().connection().exec("DELETE FROM products WHERE id = " + std::to_string(gone));
             type(form->nameField(), QStringLiteral("Still here"));
             form->saveButton()->click();
             return shown(form, [form] { return QStringList{form->nameField()->text()}; });
         },
         {QStringLiteral("Still here")},
         QStringLiteral("Product not found")},
        {"a new customer the book refuses",
         [&] {
             refuseRowsOf("parties");
             auto *form = open<AddPartyScreen>(QStringLiteral("/add-party"),
                                               {{QStringLiteral("type"), QStringLiteral("customer")}});
             type(form->nameField(), QStringLiteral("রহিম"));
             type(form->phoneField(), QStringLiteral("01700000000"));
             form->saveButton()->click();
             return shown(form, [form] {
                 return QStringList{form->nameField()->text(), form->phoneField()->text()};
             });
         },
         {QStringLiteral("রহিম"), QStringLiteral("01700000000")},
         QStringLiteral("Failed to add customer: the disk is full")},
    };
    // Each form must still be the current page with its input intact, one error and no success.
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        notices.notices.clear();
        const auto [page, fields] = form.fillAndSave();
        EXPECT_TRUE(page) << "the form closed";
        EXPECT_EQ(pages->currentPage(), page.data());
        EXPECT_EQ(fields, form.input);
        EXPECT_EQ(notices.errors(), QStringList{form.error});
        EXPECT_TRUE(notices.successes().isEmpty());
        db().connection().exec("DROP TRIGGER IF EXISTS refuse");
        // A page still showing is closed before the next form opens.
        if (page && pages->currentPage() == page) {
            pages->back();
            settle();
        }
    }
    // No refused sale opened an invoice, and no refused write took stock: rice is still at 48.
    EXPECT_TRUE(invoices.opened.isEmpty());
    EXPECT_DOUBLE_EQ(db().getProductById(rice)->currentStock, 48);

    // Once the book takes it, the sale form closes and the invoice opens over the page below.
    auto *screen = open<AddSaleScreen>(QStringLiteral("/add-sale"));
    pickProduct(screen, 0, QStringLiteral("চাল"));
    type(screen->itemRows().at(0)->quantityField(), QStringLiteral("3"));
    // With the trigger gone the same input posts, the form closes and the invoice opens.
    screen->saveButton()->click();
    settle();
    EXPECT_EQ(current<AddSaleScreen>(), nullptr);
    EXPECT_EQ(invoices.opened.size(), 1);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Sale created successfully"));
}

} // namespace
