// The return entry screens: returnable quantities per product, the checks of "Process Return",
// the number it takes, and the return it hands to the controller.

#include "trade/return_entry.h"
#include "trade/trade_fixture.h"
#include "trade/ui/return_entry_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Builds on the trade controller fixture with invoice settings, two products (rice in kg, oil in
// the default unit), both with 100 in stock, and a Cash wallet of 1000 that is marked as the
// default.
class ReturnEntryTest : public TradeControllerTest
{
protected:
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        db.createDefaultInvoiceSettingsIfNeeded();
        rice = addProductRow(QStringLiteral("চাল"), 100, 50, 0, QStringLiteral("kg"));
        oil = addProductRow(QStringLiteral("Oil"), 100, 80);
        cash = addWalletRow(QStringLiteral("Cash"), 1000);
        // The default flag is set directly in the wallets table so that loadDefaultWallet finds
        // this wallet.
        db.connection().exec("UPDATE wallets SET is_default = 1 WHERE id = " + std::to_string(cash));
    }
    // Two lines of rice (3 and 2.5 kg) and one of oil.
    SaleWithDetails sale()
    {
        // Rice 3 × 70 = 210, oil 2 × 100 = 200 and rice 2.5 × 72 = 180 give the 590 the screen
        // header shows. 575 of it is paid from cash, and the sale is dated two days back.
        const qint64 id = *shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                             .items = {{rice, 3, 70}, {oil, 2, 100}, {rice, 2.5, 72}},
                                             .paidAmount = 575,
                                             .paymentMethod = QStringLiteral("Cash"),
                                             .date = clock.now().addDays(-2),
                                             .walletId = cash});
        return *shop->getSaleDetails(id);
    }

    // The wallets as the return route hands them to the screen.
    WalletController &wallets() { return *registry().put<WalletController>(true); }

    // Row ids set in SetUp, 0 until then.
    qint64 rice = 0;
    qint64 oil = 0;
    qint64 cash = 0;
};

TEST_F(ReturnEntryTest, OpeningReadsThePreviewReturnableFiguresAndDefaultWallet)
{
    ReturnEntry entry(*shop, sale());
    EXPECT_EQ(entry.partyName(), "Walk-in Customer");
    // Until loadReturnableQuantities runs, every line's returnable figure is 0.
    EXPECT_DOUBLE_EQ(entry.returnable(0), 0);
    // The three loads are separate calls, and each must run before its figure can be read.
    entry.loadNextReturnNumber();
    entry.loadReturnableQuantities();
    entry.loadDefaultWallet();
    EXPECT_EQ(entry.returnNumber(), "R-01");
    EXPECT_EQ(entry.walletId(), cash);
    ASSERT_EQ(entry.rows().size(), 3);
    // Rice's two lines share the 5.5 kg their product allows; each line returns at most itself.
    EXPECT_DOUBLE_EQ(entry.productReturnable(rice), 5.5);
    EXPECT_DOUBLE_EQ(entry.returnable(0), 3);
    EXPECT_DOUBLE_EQ(entry.returnable(2), 2.5);
    EXPECT_DOUBLE_EQ(entry.returnable(1), 2);
    EXPECT_EQ(entry.rows()[0].unit, "kg");
    // Toggling the wallet that is already chosen clears the choice.
    entry.toggleWallet(cash);
    EXPECT_EQ(entry.walletId(), std::nullopt);
}

TEST_F(ReturnEntryTest, ATickedLineIsFilledWithTheExactFigureThatPassesItsOwnCheck)
{
    SaleWithDetails details = sale();
    ASSERT_TRUE(shop->createSaleReturn({.documentId = details.sale.id,
                                        .items = {{rice, 3, 70}},
                                        .date = clock.now(),
                                        .returnNumber = QStringLiteral("R-00")}));
    ReturnEntry entry(*shop, details);
    entry.loadReturnableQuantities();
    // 5.5 kg sold, 3 back through the line at 70: 2.5 left, all on the line at 72, which would round
    // to 3 on a whole-unit fill.
    EXPECT_DOUBLE_EQ(entry.returnable(2), 2.5);
    EXPECT_DOUBLE_EQ(entry.returnable(0), 0);
    // Ticking a line fills it with exactly its returnable figure, 2.5, not a rounded whole number.
    entry.setSelected(2, true);
    EXPECT_EQ(entry.rows()[2].quantityText, "2.5");
    EXPECT_EQ(entry.quantityError(2), "");
    // The total is 2.5 × 72 = 180.
    EXPECT_DOUBLE_EQ(entry.returnTotal(), 2.5 * 72);

    struct Case
    {
        QString text, error;
    };
    // Blank text is "Required". Letters, zero, negatives, nan and an exponent are "Invalid". 2.6
    // is over the 2.5 left, and " 1.25 " passes once it is trimmed.
    for (const Case &c : QList<Case>{{"", "Required"},
                                     {"  ", "Required"},
                                     {"abc", "Invalid"},
                                     {"0", "Invalid"},
                                     {"-1", "Invalid"},
                                     {"nan", "Invalid"},
                                     {"1e1", "Invalid"},
                                     {"2.6", ReturnEntry::overLimitText},
                                     {" 1.25 ", ""}}) {
        entry.rows()[2].quantityText = c.text;
        EXPECT_EQ(entry.quantityError(2), c.error) << c.text.toStdString();
    }
    // Unticking resets the text to "0" and clears the error.
    entry.setSelected(2, false);
    EXPECT_EQ(entry.rows()[2].quantityText, "0");
    EXPECT_EQ(entry.quantityError(2), "");
}

TEST_F(ReturnEntryTest, RefundFieldRefusesNegativeNonNumbersAndMoreThanTheGoodsAreWorth)
{
    ReturnEntry entry(*shop, sale());
    entry.loadReturnableQuantities();
    entry.setSelected(1, true); // 2 oil at 100
    // The ticked oil is worth 2 × 100 = 200. An empty refund passes, and 200.004 passes because it
    // is still 200.00 to the cent, while 200.01 is refused. Negatives, inf, hex, an exponent and
    // the huge values are refused too.
    for (const auto &[text, refused] : QList<std::pair<QString, bool>>{{"0", false},
                                                                       {"", false},
                                                                       {"12.5", false},
                                                                       {"200", false},
                                                                       {"200.004", false},
                                                                       {"200.01", true},
                                                                       {"9990000000000", true},
                                                                       {"-5", true},
                                                                       {"inf", true},
                                                                       {"0x10", true},
                                                                       {"1e20", true}}) {
        entry.refundText = text;
        EXPECT_EQ(!entry.refundError().isEmpty(), refused) << text.toStdString();
    }
}

// The form lets through what the posting takes: the ticked goods' share of a total with VAT and
// shipping.
TEST_F(ReturnEntryTest, TheRefundFieldTakesTheTickedGoodsShareOfTheInvoiceTotal)
{
    // 3 kg rice at 84 and 1 oil at 48 (worth 300), 15% VAT 45 and shipping 15: 360 in all.
    const qint64 id = *shop->createSale({.invoiceNumber = QStringLiteral("S-02"),
                                         .items = {{rice, 3, 84}, {oil, 1, 48}},
                                         .shippingCost = 15,
                                         .vatAmount = 45,
                                         .paymentMethod = QStringLiteral("Cash"),
                                         .date = clock.now().addDays(-1)});
    // This sale has VAT and shipping, so the refund cap has to include its share of them.
    ReturnEntry entry(*shop, *shop->getSaleDetails(id));
    entry.loadReturnableQuantities();
    entry.setSelected(0, true);
    entry.rows()[0].quantityText = QStringLiteral("2"); // worth 168 of 300: 201.60 of 360
    // 168 / 300 × 360 = 201.60. 201.6049 still counts as 201.60 to the cent and passes, while
    // 201.61 is refused with the cap in the message.
    for (const auto &[text, error] : QList<std::pair<QString, QString>>{
             {"201.60", ""},
             {"201.6049", ""},
             {"201.61",
              "The refund cannot be more than ৳201.60, the returned goods' share of the invoice total"}}) {
        entry.refundText = text;
        EXPECT_EQ(entry.refundError(), error) << text.toStdString();
    }
}

TEST_F(ReturnEntryTest, RefusedSavesUseUpANumberAndNameTheProblemInBengali)
{
    ReturnEntry entry(*shop, sale());
    entry.loadNextReturnNumber();
    entry.loadReturnableQuantities();
    // With nothing ticked, prepare returns an error text instead of nullopt.
    EXPECT_EQ(entry.prepare(), QStringLiteral("অন্তত একটি প্রোডাক্ট সিলেক্ট করুন"));
    // Even so, the book's next number has already moved on to R-02; a refused save still uses up a
    // number.
    EXPECT_EQ(db.getNextReturnInvoiceNumber(), "R-02");

    entry.setSelected(1, true);
    entry.rows()[1].quantityText = QStringLiteral("3");
    // 3 is over the oil line's 2, and the message names the product and the maximum.
    EXPECT_EQ(entry.prepare(), QStringLiteral("Oil: সঠিক পরিমাণ দিন (সর্বোচ্চ 2)"));

    entry.rows()[1].quantityText = QStringLiteral("2");
    entry.reason = QStringLiteral("ভাঙা বোতল");
    entry.refundText = QStringLiteral("150");
    // nullopt from prepare means the entry passed every check and posting() can be built.
    ASSERT_EQ(entry.prepare(), std::nullopt);
    const ReturnInput posting = entry.posting();
    // After the two refused prepares, the posting carries R-03.
    EXPECT_EQ(posting.returnNumber, "R-03");
    EXPECT_EQ(posting.items.size(), 1);
    EXPECT_EQ(posting.reason, QStringLiteral("ভাঙা বোতল"));
    // No notes were entered, so they are nullopt rather than empty.
    EXPECT_EQ(posting.notes, std::nullopt);
    EXPECT_DOUBLE_EQ(posting.refundAmount, 150);
    ASSERT_TRUE(entry.post());
    EXPECT_EQ(shop->saleReturns().first().returnNumber, "R-03");
    // The sale took 2 oil and the return puts the 2 back, so the stock is 100 again.
    EXPECT_DOUBLE_EQ(stockOf(oil), 100);
}

TEST_F(ReturnEntryTest, ProcessReturnClosesTheScreenAndPostsOnceForTwoPresses)
{
    const SaleWithDetails details = sale();
    AddSaleReturnScreen screen(*shop, wallets(), details);
    // The date comes from the fixture clock two days back, and the total is 210 + 200 + 180.
    EXPECT_EQ(screen.headerTexts(), (QStringList{"Original Sale: S-01", "Date: 08 Mar 2025",
                                                 "Customer: Walk-in Customer", "Total: ৳590.00"}));
    ASSERT_NE(screen.rowCheck(1), nullptr);
    // Ticking row 1 fills in its quantity of 2, and the three summary texts follow it.
    static_cast<QCheckBox *>(screen.rowCheck(1))->setChecked(true);
    EXPECT_EQ(screen.quantityField(1)->text(), "2");
    EXPECT_EQ(screen.summaryTexts(), (QStringList{"200.00/-", "0.00/-", "1"}));

    // The second press arrives while the first is still saving.
    int presses = 0;
    // routeChanged fires while the first save navigates back. The handler presses save again on
    // that first signal only, which stands for a second press arriving mid-save; exactly one
    // return and one "back" must follow.
    QObject::connect(&navigator, &Navigator::routeChanged, [&] {
        if (presses++ == 0)
            screen.saveReturn();
    });
    // A route is pushed so that the screen's back has a page to pop; the fake navigator records
    // "back" in its log.
    navigator.routes.append({QStringLiteral("/sale-return"), {}});
    screen.processButton()->click();
    EXPECT_EQ(shop->saleReturns().size(), 1);
    EXPECT_EQ(navigator.log.count(QStringLiteral("back")), 1);
    EXPECT_EQ(notices.lastSuccess(), "Sale return created successfully");
}

// A return the book refuses (a full disk, a date it cannot take) is told while the screen still
// holds the user's choices; the screen closes only once the return is written.
TEST_F(ReturnEntryTest, ARefusedReturnKeepsTheScreenOpenWithWhatWasChosen)
{
    const SaleWithDetails details = sale();
    AddSaleReturnScreen screen(*shop, wallets(), details);
    navigator.routes.append({QStringLiteral("/sale-return"), {}});
    static_cast<QCheckBox *>(screen.rowCheck(1))->setChecked(true);
    screen.reasonField()->setText(QStringLiteral("ভাঙা বোতল"));
    // An SQLite trigger aborts every insert into product_returns with a message, which stands for
    // a write the book refuses.
    db.connection().exec("CREATE TRIGGER refuse BEFORE INSERT ON product_returns "
                         "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    // The notices are cleared so that only this press's error is counted.
    notices.notices.clear();
    screen.processButton()->click();
    EXPECT_FALSE(navigator.log.contains(QStringLiteral("back")));
    EXPECT_EQ(notices.errors(), QStringList{"Failed to create sale return: the disk is full"});
    EXPECT_TRUE(notices.successes().isEmpty());
    EXPECT_TRUE(static_cast<QCheckBox *>(screen.rowCheck(1))->isChecked());
    EXPECT_EQ(screen.quantityField(1)->text(), "2");
    EXPECT_EQ(screen.reasonField()->text(), QStringLiteral("ভাঙা বোতল"));
    // After the failure the button is enabled again for a retry.
    EXPECT_TRUE(screen.processButton()->isEnabled());
    EXPECT_TRUE(shop->saleReturns().isEmpty());

    // Once the trigger is dropped, the same choices post on the next press without being entered
    // again.
    db.connection().exec("DROP TRIGGER refuse");
    screen.processButton()->click();
    EXPECT_EQ(navigator.log.count(QStringLiteral("back")), 1);
    EXPECT_EQ(shop->saleReturns().size(), 1);
    EXPECT_EQ(notices.lastSuccess(), "Sale return created successfully");
}

TEST_F(ReturnEntryTest, AQuantityAboveTheLimitStopsAtTheFieldBeforeANumberIsTaken)
{
    AddSaleReturnScreen screen(*shop, wallets(), sale());
    static_cast<QCheckBox *>(screen.rowCheck(1))->setChecked(true);
    // The field is cleared and typed into key by key, as a user would.
    screen.quantityField(1)->clear();
    QTest::keyClicks(screen.quantityField(1), QStringLiteral("5"));
    screen.processButton()->click();
    EXPECT_EQ(screen.rowMessage(1), ReturnEntry::overLimitText);
    // The limit is said once, above the field, not again as the refusal below it.
    QStringList shown;
    // Gathers every visible "Max: " label. Only the limit above the field may show one, not the
    // refusal as well.
    for (const QLabel *label : screen.findChildren<QLabel *>())
        if (label->isVisibleTo(&screen) && label->text().startsWith(QStringLiteral("Max: ")))
            shown << label->text();
    EXPECT_EQ(shown, QStringList{"Max: 2"});
    // The field check stopped the save before a number was taken, so the next number is still
    // R-01.
    EXPECT_EQ(db.getNextReturnInvoiceNumber(), "R-01");
    EXPECT_TRUE(shop->saleReturns().isEmpty());
    EXPECT_TRUE(screen.processButton()->isEnabled());
}

TEST_F(ReturnEntryTest, APurchaseReturnTakesStockOutAndShowsItsOwnTexts)
{
    // addPartyRow gives the party and its ledger person; only the party is needed here.
    const auto [supplier, person] = addPartyRow(QStringLiteral("Karim Traders"), QStringLiteral("supplier"));
    Q_UNUSED(person);
    // Buying 10 oil raises its stock from 100 to 110.
    const qint64 id = *shop->createPurchase({.partyId = supplier,
                                             .invoiceNumber = QStringLiteral("P-01"),
                                             .items = {{oil, 10, 80}},
                                             .paymentMethod = QStringLiteral("Cash"),
                                             .date = clock.now()});
    AddPurchaseReturnScreen screen(*shop, wallets(), *shop->getPurchaseDetails(id));
    EXPECT_EQ(screen.headerTexts().at(2), "Supplier: Karim Traders");
    EXPECT_EQ(screen.rowTexts(0).at(1), "Purchased: 10 pcs @ ৳80.00");
    static_cast<QCheckBox *>(screen.rowCheck(0))->setChecked(true);
    screen.quantityField(0)->clear();
    QTest::keyClicks(screen.quantityField(0), QStringLiteral("4"));
    screen.refundField()->setText(QStringLiteral("320"));
    screen.processButton()->click();
    ASSERT_EQ(shop->purchaseReturns().size(), 1);
    EXPECT_EQ(shop->purchaseReturns().first().partyId, supplier);
    // 110 - 4 = 106: a purchase return takes stock out.
    EXPECT_DOUBLE_EQ(stockOf(oil), 106);
    // The 320 refund is added to the cash wallet, which the purchase had left at 1000.
    EXPECT_DOUBLE_EQ(balanceOf(cash), 1000 + 320);
}

TEST_F(ReturnEntryTest, TwoLinesOfOneProductAreCheckedOnTheirSum)
{
    const SaleWithDetails first = sale();
    // This return takes 1 rice at 72, the second rice line's price before the update.
    ASSERT_TRUE(shop->createSaleReturn({.documentId = first.sale.id,
                                        .items = {{rice, 1, 72}},
                                        .date = clock.now(),
                                        .returnNumber = QStringLiteral("R-00")}));
    // The second rice line's price changed since: the earlier return names no line any more, and
    // still counts for rice.
    ASSERT_TRUE(shop->updateSale(first.sale.id, {.invoiceNumber = QStringLiteral("S-01"),
                                                 .items = {{rice, 3, 70}, {oil, 2, 100}, {rice, 2.5, 73}},
                                                 .paidAmount = 575,
                                                 .paymentMethod = QStringLiteral("Cash"),
                                                 .date = clock.now().addDays(-2),
                                                 .walletId = cash}));
    ReturnEntry entry(*shop, *shop->getSaleDetails(first.sale.id));
    entry.loadReturnableQuantities();
    // 5.5 rice sold minus the 1 returned earlier leaves 4.5 for the product.
    ASSERT_DOUBLE_EQ(entry.productReturnable(rice), 4.5);
    // Each line alone is within what rice allows; together they are not.
    entry.setSelected(0, true);
    entry.setSelected(2, true);
    // Ticking fills each line to its own figure, 3 and 2.5, and neither line alone shows an error.
    EXPECT_EQ(entry.rows()[0].quantityText, "3");
    EXPECT_EQ(entry.rows()[2].quantityText, "2.5");
    EXPECT_EQ(entry.quantityError(0), "");
    EXPECT_EQ(entry.quantityError(2), "");
    // 3 + 2.5 = 5.5 is over the product's 4.5, so prepare refuses and names 4.5 as the maximum.
    EXPECT_EQ(entry.prepare(), QStringLiteral("চাল: সঠিক পরিমাণ দিন (সর্বোচ্চ 4.5)"));
    // 3 + 1.5 = 4.5 fits exactly.
    entry.rows()[2].quantityText = QStringLiteral("1.5");
    ASSERT_EQ(entry.prepare(), std::nullopt);
    ASSERT_TRUE(entry.post());
    // 100 - 5.5 sold + 1 + 4.5 returned brings the rice stock back to 100.
    EXPECT_DOUBLE_EQ(stockOf(rice), 100);
}

// A sale of 3 at 100 and 2 at 50 of one product: the line at 50 gives back at most its 2, however
// many returns go through it, while the line at 100 keeps its 3.
TEST_F(ReturnEntryTest, ALineReturnsNoMoreThanItselfLessWhatEarlierReturnsTookThroughIt)
{
    const qint64 id = *shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                         .items = {{oil, 3, 100}, {oil, 2, 50}},
                                         .paymentMethod = QStringLiteral("Cash"),
                                         .date = clock.now()});
    // A fresh entry is built each time, so the returnable figures are read again after a post.
    const auto open = [&] {
        auto entry = std::make_unique<ReturnEntry>(*shop, *shop->getSaleDetails(id));
        entry->loadReturnableQuantities();
        return entry;
    };
    auto entry = open();
    EXPECT_DOUBLE_EQ(entry->returnable(1), 2);
    entry->setSelected(1, true);
    ASSERT_EQ(entry->prepare(), std::nullopt);
    ASSERT_TRUE(entry->post());

    entry = open();
    EXPECT_DOUBLE_EQ(entry->productReturnable(oil), 3);
    EXPECT_DOUBLE_EQ(entry->returnable(0), 3);
    EXPECT_DOUBLE_EQ(entry->returnable(1), 0);
    // A line with nothing left shows this text instead of a limit.
    EXPECT_EQ(entry->unavailableText(1), "Already fully returned");
    // Setting the flag directly skips setSelected's fill, so a quantity of 2 can be checked
    // against a limit of 0.
    entry->rows()[1].isSelected = true;
    entry->rows()[1].quantityText = QStringLiteral("2");
    EXPECT_EQ(entry->quantityError(1), ReturnEntry::overLimitText);
    // The sum check names a maximum of 0 for the used-up line.
    EXPECT_EQ(entry->prepare(), QStringLiteral("Oil: সঠিক পরিমাণ দিন (সর্বোচ্চ 0)"));
    // The refused prepare wrote nothing, so there is still only the first return.
    EXPECT_EQ(shop->saleReturns().size(), 1);
}

// Bought 10, sold 3: the purchase return offers the 7 in stock, not the 10 bought.
TEST_F(ReturnEntryTest, APurchaseReturnOffersNoMoreThanTheStockOnHand)
{
    // Sugar starts at zero stock, so the purchase alone sets what is on hand.
    const qint64 sugar = addProductRow(QStringLiteral("Sugar"), 0, 60);
    const qint64 id = *shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                             .items = {{sugar, 10, 60}},
                                             .paymentMethod = QStringLiteral("Cash"),
                                             .date = clock.now()});
    // Selling 3 of the 10 bought leaves 7 on hand.
    ASSERT_TRUE(shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                  .items = {{sugar, 3, 90}},
                                  .paymentMethod = QStringLiteral("Cash"),
                                  .date = clock.now()}));
    ReturnEntry entry(*shop, *shop->getPurchaseDetails(id));
    entry.loadReturnableQuantities();
    EXPECT_DOUBLE_EQ(entry.returnable(0), 7);
    // Here the stock on hand sets the limit instead of the purchased quantity, and the limit text
    // says so.
    EXPECT_TRUE(entry.boundByStock(0));
    EXPECT_EQ(entry.limitText(0), "Max: 7 (in stock)");
    entry.setSelected(0, true);
    EXPECT_EQ(entry.rows()[0].quantityText, "7");
    entry.rows()[0].quantityText = QStringLiteral("10");
    EXPECT_EQ(entry.quantityError(0), ReturnEntry::overLimitText);
    entry.rows()[0].quantityText = QStringLiteral("7");
    EXPECT_EQ(entry.quantityError(0), "");
    ASSERT_EQ(entry.prepare(), std::nullopt);
    ASSERT_TRUE(entry.post());
    // Returning all 7 empties the stock.
    EXPECT_DOUBLE_EQ(stockOf(sugar), 0);

    // Nothing is left on hand: the line says so instead of offering a return.
    AddPurchaseReturnScreen screen(*shop, wallets(), *shop->getPurchaseDetails(id));
    // With nothing on hand the row has no checkbox to tick.
    EXPECT_EQ(screen.rowCheck(0), nullptr);
    EXPECT_EQ(screen.rowTexts(0), (QStringList{"Sugar", "Out of stock"}));
}
