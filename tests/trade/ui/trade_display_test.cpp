// What the dashboard's cards, the document tiles and the invoice opened from a tile show.

#include "trade/trade_display.h"
#include "trade/trade_document_actions.h"
#include "trade/trade_fixture.h"
#include "trade/ui/transaction_list_tile.h"

namespace {

// Local date and time in 2025 on the hour, 10:00 unless given, used as document dates.
QDateTime at2025(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, 0));
}

// Card titles in display order, to check the layout.
QStringList titles(const QList<TradeDisplay::StatCardData> &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out << card.title;
    return out;
}

// Returns a sentinel for an absent card, so a missing title fails the comparison with a readable
// value.
QString valueOf(const QList<TradeDisplay::StatCardData> &cards, const QString &title)
{
    for (const auto &card : cards)
        if (card.title == title)
            return card.value;
    return QStringLiteral("<missing>");
}

} // namespace

class TradeDisplayTest : public TradeControllerTest
{
protected:
    // Today is 10 March 2025. Rice bought today, oil earlier this month, rice again in January; some
    // rice sold today with one unit brought back, and one oil sold below its cost.
    void seedShop()
    {
        // Both products start with no stock, so Current Stock counts only the seeded documents.
        rice = addProductRow(QStringLiteral("Rice"), 0, 100);
        oil = addProductRow(QStringLiteral("Oil"), 0, 50);
        // 10 × 100 = 1000 with 600 paid gives today's Purchase of 1000 and Purchase Due of 400.
        ASSERT_TRUE(shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                          .items = {{rice, 10, 100}},
                                          .paidAmount = 600,
                                          .paymentMethod = QStringLiteral("Cash"),
                                          .date = at2025(3, 10)}));
        // 5 × 50 + 12.6 VAT = 262.6, dated in March but not today. The month's purchases come to
        // 1000 + 262.6 = 1262.6 → "1263/-", and its VAT to 12.6 → "13/-".
        ASSERT_TRUE(shop->createPurchase({.invoiceNumber = QStringLiteral("P-02"),
                                          .items = {{oil, 5, 50}},
                                          .paidAmount = 250,
                                          .vatAmount = 12.6,
                                          .paymentMethod = QStringLiteral("Cash"),
                                          .date = at2025(3, 2)}));
        // Dated in January, so only the all-time panel counts it: 1000 + 262.6 + 400 = 1662.6 →
        // "1663/-", and 10 + 5 + 4 = 19 purchased.
        ASSERT_TRUE(shop->createPurchase({.invoiceNumber = QStringLiteral("P-03"),
                                          .items = {{rice, 4, 100}},
                                          .paidAmount = 400,
                                          .paymentMethod = QStringLiteral("Cash"),
                                          .date = at2025(1, 15)}));
        // 3 × 150 + 20.4 VAT = 470.4 with 300 paid, which leaves a due of 170.4 → "170/-".
        // Together with S-02 it makes today's Sale 480.4 → "480/-". Its id is kept for the delete
        // and invoice tests.
        sale = *shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                  .items = {{rice, 3, 150}},
                                  .paidAmount = 300,
                                  .vatAmount = 20.4,
                                  .paymentMethod = QStringLiteral("Cash"),
                                  .date = at2025(3, 10)});
        // One oil sold at 10 after buying at 50 puts today's figures into loss.
        ASSERT_TRUE(shop->createSale({.invoiceNumber = QStringLiteral("S-02"),
                                      .items = {{oil, 1, 10}},
                                      .paidAmount = 10,
                                      .paymentMethod = QStringLiteral("Cash"),
                                      .date = at2025(3, 10)}));
        // At 12:00 the same day, one rice comes back, which shows as "1 item" under Sale Returns.
        ASSERT_TRUE(shop->createSaleReturn({.documentId = sale,
                                            .items = {{rice, 1, 150}},
                                            .date = at2025(3, 10, 12),
                                            .returnNumber = QStringLiteral("R-01")}));
        // Later checks then see only invoices opened by the test itself.
        invoices.opened.clear();
    }

    // Ids of the two products and of sale S-01; they stay zero until seedShop runs.
    qint64 rice = 0;
    qint64 oil = 0;
    qint64 sale = 0;
};

TEST_F(TradeDisplayTest, CardsOfEachPeriodAgainstASeededShop)
{
    seedShop();
    const TodayStatistics today = *shop->todayStatistics();
    const MonthStatistics month = *shop->monthStatistics();
    // A loss today means the Loss card must be present, which makes 13 cards.
    ASSERT_GT(today.loss, 0);

    const auto day = TradeDisplay::statCards(*shop, QStringLiteral("today"));
    EXPECT_EQ(titles(day), (QStringList{"Purchase", "Sale", "Purchase Due", "Sale Due", "Purchased", "Sold",
                                        "Purchase Returns", "Sale Returns", "Current Stock", "Net Profit",
                                        "Purchase VAT", "Sale VAT", "Loss"}));
    EXPECT_EQ(valueOf(day, "Purchase"), "1000/-");
    EXPECT_EQ(valueOf(day, "Sale"), "480/-");
    EXPECT_EQ(valueOf(day, "Purchase Due"), "400/-");
    EXPECT_EQ(valueOf(day, "Sale Due"), "170/-");
    EXPECT_EQ(valueOf(day, "Purchased"), "10 item");
    // Sold nets returns against sales: 3 + 1 sold − 1 returned = 3.
    EXPECT_EQ(valueOf(day, "Sold"), "3 item");
    EXPECT_EQ(valueOf(day, "Purchase Returns"), "0 item");
    EXPECT_EQ(valueOf(day, "Sale Returns"), "1 item");
    // 10 + 5 + 4 bought, 3 + 1 sold, 1 back.
    EXPECT_EQ(valueOf(day, "Current Stock"), "16 item");
    EXPECT_EQ(valueOf(day, "Net Profit"), TradeDisplay::wholeMoney(today.netProfit));
    EXPECT_EQ(valueOf(day, "Sale VAT"), "20/-");
    EXPECT_EQ(valueOf(day, "Loss"), TradeDisplay::wholeMoney(today.loss));
    // The Loss card closes the list and spans the full width.
    EXPECT_TRUE(day.last().fullWidth);
    // Only the Purchase and Sale cards have a tap action; the rest have none.
    EXPECT_EQ(day.at(0).tap, TradeDisplay::StatCardData::Tap::Purchases);
    EXPECT_EQ(day.at(1).tap, TradeDisplay::StatCardData::Tap::Sales);
    EXPECT_EQ(day.at(2).tap, TradeDisplay::StatCardData::Tap::None);

    // "month" covers P-01 and P-02 but not January's P-03.
    const auto thisMonth = TradeDisplay::statCards(*shop, QStringLiteral("month"));
    EXPECT_EQ(valueOf(thisMonth, "Purchase"), "1263/-");
    EXPECT_EQ(valueOf(thisMonth, "Purchased"), "15 item");
    EXPECT_EQ(valueOf(thisMonth, "Purchase VAT"), "13/-");
    EXPECT_EQ(valueOf(thisMonth, "Net Profit"), TradeDisplay::wholeMoney(month.netProfit));

    // Anything but "today" and "month" reads as the all-time panel.
    for (const QString &period : {QStringLiteral("total"), QStringLiteral("year")}) {
        const auto total = TradeDisplay::statCards(*shop, period);
        EXPECT_EQ(titles(total).mid(0, 4),
                  (QStringList{"Total Purchases", "Total Sales", "Purchase Due", "Sales Due"}));
        EXPECT_EQ(titles(total).mid(10, 2), (QStringList{"Total Purchase VAT", "Total Sale VAT"}));
        EXPECT_EQ(valueOf(total, "Total Purchases"), "1663/-");
        EXPECT_EQ(valueOf(total, "Purchased"), "19 item");
        EXPECT_EQ(valueOf(total, "Sold"), "3 item");
        EXPECT_EQ(valueOf(total, "Net Profit"), TradeDisplay::wholeMoney(shop->totalProfit()));
        // The all-time panel has 12 cards, plus a Loss card only when the total loss is positive.
        EXPECT_EQ(total.size() == 13, shop->totalLoss() > 0);
    }
}

// Every period gives twelve zero-valued cards and no Loss card.
TEST_F(TradeDisplayTest, AbsentRecordsReadAsZerosWithoutALossCard)
{
    // Never initialised: no statistics, summaries or stock have been read.
    PurchaseSalesController bare;
    for (const QString &period :
         {QStringLiteral("today"), QStringLiteral("month"), QStringLiteral("total")}) {
        const auto cards = TradeDisplay::statCards(bare, period);
        ASSERT_EQ(cards.size(), 12) << period.toStdString();
        for (const auto &card : cards)
            EXPECT_TRUE(card.value == "0/-" || card.value == "0 item") << card.title.toStdString();
        EXPECT_EQ(valueOf(cards, "Current Stock"), "0 item");
    }
}

TEST_F(TradeDisplayTest, MoreReturnedThanBoughtShowsANegativeCount)
{
    const qint64 rice = addProductRow(QStringLiteral("Rice"), 0, 100);
    const qint64 purchase = *shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                                   .items = {{rice, 5, 100}},
                                                   .paymentMethod = QStringLiteral("Cash"),
                                                   .date = at2025(2, 1)});
    ASSERT_TRUE(shop->createPurchaseReturn({.documentId = purchase,
                                            .items = {{rice, 2, 100}},
                                            .date = at2025(3, 10),
                                            .returnNumber = QStringLiteral("R-01")}));
    // Today's Purchased is today's bought quantity less today's returned quantity: 0 − 2 = −2. The
    // February purchase is not counted.
    EXPECT_EQ(valueOf(TradeDisplay::statCards(*shop, "today"), "Purchased"), "-2 item");
}

TEST(TradeTileText, DateDueChipAndRounding)
{
    struct Case
    {
        QDateTime date;
        // Sent to texts() in the order id, invoice number, date, amount, paid, due.
        double amount, paid, due;
        QStringList texts;
    };
    // Expected texts are the invoice number, the date as "dd MMM yyyy", the due chip (empty when
    // nothing is due), the rounded amount and the paid line. 1250.4 rounds to 1250 and 99.5 up to
    // 100, and 23:59 stays on its own day.
    const QList<Case> cases{
        {QDateTime(QDate(2025, 3, 5), QTime(23, 59)),
         1250.4,
         1000,
         250.4,
         {"INV", "05 Mar 2025", "Due: 250/-", "1250/-", "Paid: 1000/-"}},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0)),
         99.5,
         99.5,
         0,
         {"INV", "31 Dec 2024", "", "100/-", "Paid: 100/-"}},
        // A due of 0.4 still shows its chip, rounded to 0.
        {QDateTime(QDate(2025, 1, 1), QTime(8, 0)),
         10.4,
         10,
         0.4,
         {"INV", "01 Jan 2025", "Due: 0/-", "10/-", "Paid: 10/-"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransactionListTile::texts({1, QStringLiteral("INV"), c.date, c.amount, c.paid, c.due}),
                  c.texts);
    // A negative amount that rounds to zero shows no sign, and NaN also shows "0/-".
    EXPECT_EQ(TradeDisplay::wholeMoney(-0.4), "0/-");
    EXPECT_EQ(TradeDisplay::wholeMoney(std::nan("")), "0/-");
}

TEST_F(TradeDisplayTest, InvoiceFromATileKeepsGoneProductsAndNamesADeletedWallet)
{
    // Rice carries the unit "kg"; Gone is added with no unit.
    const qint64 rice = addProductRow(QStringLiteral("Rice"), 10, 100, 0, QStringLiteral("kg"));
    const qint64 gone = addProductRow(QStringLiteral("Gone"), 10, 20);
    const qint64 wallet = addWalletRow(QStringLiteral("bKash"), 0);
    const qint64 id = *shop->createSale({.invoiceNumber = QStringLiteral("S-07"),
                                         .items = {{rice, 2, 150}, {gone, 1, 30}},
                                         .paidAmount = 100,
                                         .shippingCost = 12.5,
                                         .paymentMethod = QStringLiteral("Cash"),
                                         .date = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
                                         .walletId = wallet});
    // The product row is gone for good while the sale's line still names it.
    db.connection().exec("PRAGMA foreign_keys = OFF");
    // Foreign keys are switched off only while the product row is deleted under a sale line that
    // still points to it.
    db.connection().exec("DELETE FROM products WHERE id = " + std::to_string(gone));
    db.connection().exec("PRAGMA foreign_keys = ON");
    // The wallet is only marked deleted; its row and name remain.
    db.connection().exec("UPDATE wallets SET status = 'deleted' WHERE name = 'bKash'");
    invoices.opened.clear();

    TradeDocumentActions actions(shop);
    actions.openInvoice(DocumentKind::Sale, id);
    ASSERT_EQ(invoices.opened.size(), 1);
    const InvoiceViewData &invoice = invoices.opened.first();
    EXPECT_EQ(invoice.invoiceNumber, "S-07");
    EXPECT_EQ(invoice.date, "05 Mar 2025");
    // The sale has no party, so the customer reads "N/A" with an empty phone.
    EXPECT_EQ(invoice.customerName, "N/A");
    EXPECT_EQ(invoice.customerPhone, "");
    // The wallet's name is shown in place of the stored "Cash", even though the wallet is deleted.
    EXPECT_EQ(invoice.paymentMethod, "bKash");
    EXPECT_EQ(invoice.invoiceType, InvoiceType::Sale);
    EXPECT_DOUBLE_EQ(invoice.shippingCost, 12.5);
    ASSERT_EQ(invoice.products.size(), 2);
    EXPECT_EQ(invoice.products[0].value("unit").toString(), "kg");
    // A line whose product is gone reads "Unknown Product" in "pcs", and its quantity and price
    // come from the sale line.
    EXPECT_EQ(invoice.products[1].value("name").toString(), "Unknown Product");
    EXPECT_EQ(invoice.products[1].value("unit").toString(), "pcs");
    EXPECT_DOUBLE_EQ(invoice.products[1].value("qty").toDouble(), 1);
    EXPECT_DOUBLE_EQ(invoice.products[1].value("price").toDouble(), 30);

    // A purchase with its supplier and without a wallet: paid in "Cash".
    const auto [supplier, person] = addPartyRow(QStringLiteral("Karim Traders"), QStringLiteral("supplier"));
    const qint64 purchase = *shop->createPurchase({.partyId = supplier,
                                                   .invoiceNumber = QStringLiteral("P-01"),
                                                   .items = {{rice, 1, 90}},
                                                   .paymentMethod = QStringLiteral("Cash"),
                                                   .date = clock.now()});
    // On a purchase invoice the supplier fills the customer fields, and with no wallet the stored
    // method "Cash" is shown.
    actions.openInvoice(DocumentKind::Purchase, purchase);
    ASSERT_EQ(invoices.opened.size(), 2);
    EXPECT_EQ(invoices.opened[1].customerName, "Karim Traders");
    EXPECT_EQ(invoices.opened[1].customerAddress, "Dhaka");
    EXPECT_EQ(invoices.opened[1].paymentMethod, "Cash");
    EXPECT_EQ(invoices.opened[1].invoiceType, InvoiceType::Purchase);
}

// An opener that is activated again while it is still putting the invoice together, as a second
// click delivered during the opening does.
class ReenteringOpener : public InvoiceOpener
{
public:
    // Records the invoice first and only then re-enters, so a repeat open can be counted.
    void open(const InvoiceViewData &invoice) override
    {
        opened.append(invoice);
        if (again)
            again();
    }
    std::function<void()> again;
    QList<InvoiceViewData> opened;
};

TEST_F(TradeDisplayTest, ASecondActivationWhileTheInvoiceOpensOpensItOnce)
{
    seedShop();
    ReenteringOpener opener;
    Ports::setInvoiceOpener(&opener);
    TradeDocumentActions actions(shop);
    // The re-entrant call arrives while the first open is still inside open(); it must be ignored,
    // leaving one invoice recorded.
    opener.again = [&] { actions.openInvoice(DocumentKind::Sale, sale); };
    actions.openInvoice(DocumentKind::Sale, sale);
    EXPECT_EQ(opener.opened.size(), 1);
    // Once it has opened, the tile opens it again.
    opener.again = nullptr;
    actions.openInvoice(DocumentKind::Sale, sale);
    EXPECT_EQ(opener.opened.size(), 2);
}

TEST_F(TradeDisplayTest, DeletingADocumentWithReturnsIsRefusedBeforeAnyConfirmation)
{
    seedShop();
    TradeDocumentActions actions(shop);
    // S-01 has a return, so the delete is refused with an error before any confirmation is asked.
    actions.confirmDelete(DocumentKind::Sale, sale);
    EXPECT_TRUE(dialogs.confirms.isEmpty());
    EXPECT_EQ(notices.lastError(), "Failed to delete sale: Sale S-01 has returns; delete its returns first");
    EXPECT_EQ(shop->sales().size(), 2);

    // Without returns the confirmation asks, and "Cancel" keeps the document.
    const qint64 other =
        shop->sales().first().id == sale ? shop->sales().last().id : shop->sales().first().id;
    // Queued answers reply to confirmation dialogs in order: false acts as Cancel, true as
    // confirm.
    dialogs.confirmAnswers.enqueue(false);
    actions.confirmDelete(DocumentKind::Sale, other);
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, "Delete Sale");
    EXPECT_EQ(dialogs.confirms[0].message, "Are you sure you want to delete this sale?");
    EXPECT_EQ(shop->sales().size(), 2);
    dialogs.confirmAnswers.enqueue(true);
    // The confirmed delete removes S-02 and reports success.
    actions.confirmDelete(DocumentKind::Sale, other);
    EXPECT_EQ(shop->sales().size(), 1);
    EXPECT_EQ(notices.lastSuccess(), "Sale deleted successfully");
}
