// Writes a small sample shop (Bengali and English names, a sale below cost, returns, low stock, a
// few entries of the shop's own in the income and expense book, a lending in the ledger and the
// shop's invoice settings) as "income_expense.sqlite" into the folder named by
// TOLVEN_TRADE_SAMPLE_SHOP, for looking at the books in a real window; skipped otherwise.

#include "book/book_writer.h"
#include "ledger/ledger_writer.h"
#include "trade_fixture.h"

#include <QDir>
#include <QFile>

// Builds the sample through the same shop, book and ledger calls the app makes, then copies the
// whole database into the named folder.
TEST_F(TradeControllerTest, WritesTheSampleShopWhenAsked)
{
    const QString folder = qEnvironmentVariable("TOLVEN_TRADE_SAMPLE_SHOP");
    // Unset or empty leaves the test skipped, so an ordinary run writes no file.
    if (folder.isEmpty())
        GTEST_SKIP() << "TOLVEN_TRADE_SAMPLE_SHOP is not set";
    const QDateTime now = QDateTime::currentDateTime();
    // The fixture's clock follows real time, so every date below lands relative to the day the
    // file is written.
    clock.setNow(now);
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 40000);
    // Makes the cash wallet the default by a direct update; the id is a number, so joining it into
    // the statement gives valid SQL.
    db.connection().exec("UPDATE wallets SET is_default = 1 WHERE id = " + std::to_string(cash));
    const qint64 bkash = addWalletRow(QStringLiteral("bKash"), 8000);
    // Every product starts with no stock, so what each holds comes from the purchases, sales and
    // returns below.
    const qint64 rice = addProductRow(QStringLiteral("মিনিকেট চাল"), 0, 62, 20, QStringLiteral("kg"));
    const qint64 oil = addProductRow(QStringLiteral("Soybean Oil 5L"), 0, 780, 5);
    const qint64 sugar = addProductRow(QStringLiteral("চিনি"), 0, 120, 10, QStringLiteral("kg"));
    const qint64 soap = addProductRow(QStringLiteral("Lux Soap"), 0, 45, 12);
    const qint64 lentil =
        addProductRow(QStringLiteral("মসুর ডাল (মোটা দানা, বস্তা)"), 0, 95, 30, QStringLiteral("kg"));
    // Each party comes with its own person; the customer's is not needed, since no sale here names
    // a ledger person.
    const auto [rahim, rahimPerson] = addPartyRow(QStringLiteral("রহিম স্টোর"));
    const auto [karim, karimPerson] =
        addPartyRow(QStringLiteral("Karim Traders"), QStringLiteral("supplier"));
    Q_UNUSED(rahimPerson);

    // One counter shared by purchases and sales, padded to two digits: the three purchases become
    // P-01 to P-03 and the four sales S-04 to S-07.
    int number = 0;
    // Every purchase pays from the cash wallet with VAT 35 and, when it has a supplier, puts its
    // due on the supplier's person.
    auto buy = [&](QList<PurchaseItemData> items, int daysAgo, double paid, std::optional<qint64> supplier) {
        return *shop->createPurchase(
            {.partyId = supplier,
             .invoiceNumber = QStringLiteral("P-%1").arg(++number, 2, 10, QLatin1Char('0')),
             .items = std::move(items),
             .ledgerPersonId = supplier ? std::optional(karimPerson) : std::nullopt,
             .paidAmount = paid,
             .vatAmount = 35,
             .paymentMethod = QStringLiteral("Cash"),
             .date = now.addDays(-daysAgo),
             .walletId = cash});
    };
    // Every sale is paid into the second wallet and dated an hour before its day, so today's sales
    // fall earlier than the current time.
    auto sell = [&](QList<SaleItemData> items, int daysAgo, double paid, std::optional<qint64> customer) {
        return *shop->createSale(
            {.partyId = customer,
             .invoiceNumber = QStringLiteral("S-%1").arg(++number, 2, 10, QLatin1Char('0')),
             .items = std::move(items),
             .paidAmount = paid,
             .vatAmount = 18.5,
             .paymentMethod = QStringLiteral("Cash"),
             .date = now.addDays(-daysAgo).addSecs(-3600),
             .walletId = bkash});
    };
    // Purchases come first so the sales find stock: rice 50 + 10 bought, 30 + 5 sold and 3
    // returned leaves 28; sugar 12 bought, 4 sold and 2 sent back leaves 6; oil 6 bought and 3
    // sold leaves 3.
    const qint64 firstPurchase = buy({{rice, 50, 62}, {oil, 6, 780}, {sugar, 12, 120}}, 20, 5000, karim);
    buy({{soap, 20, 45}, {lentil, 25, 95}}, 3, 3000, std::nullopt);
    buy({{rice, 10, 64}}, 0, 640, karim);
    const qint64 bigSale = sell({{rice, 30, 75}, {oil, 2, 850}}, 2, 3000, rahim);
    sell({{sugar, 4, 135}, {soap, 8, 55}}, 1, 980, std::nullopt);
    // One oil sold at 700 against the 780 paid for it: the sale below cost.
    sell({{oil, 1, 700}}, 0, 700, std::nullopt);
    sell({{rice, 5, 76}, {lentil, 3, 110}}, 0, 200, rahim);
    // The refund of 225 is exactly 3 × 75, the full worth of the goods, paid out of the cash
    // wallet rather than the wallet the sale was paid into.
    ASSERT_TRUE(
        shop->createSaleReturn({.documentId = bigSale,
                                .partyId = rahim,
                                .items = {{rice, 3, 75}},
                                .reason = QStringLiteral("ভেজা চাল, বস্তা ছেঁড়া ছিল; the customer brought "
                                                         "back three kilograms the next morning"),
                                .refundAmount = 225,
                                .date = now.addDays(-1),
                                .returnNumber = QStringLiteral("R-01"),
                                .walletId = cash}));
    // A return to the supplier with no refund amount and no wallet, so only stock moves.
    ASSERT_TRUE(shop->createPurchaseReturn({.documentId = firstPurchase,
                                            .partyId = karim,
                                            .items = {{sugar, 2, 120}},
                                            .date = now,
                                            .returnNumber = QStringLiteral("R-02")}));

    // Categories first, since each entry names one by id.
    const qint64 food = BookWriter::addCategory(QStringLiteral("খাবার"));
    const qint64 rent = BookWriter::addCategory(QStringLiteral("দোকান ভাড়া"));
    const qint64 commission = BookWriter::addCategory(QStringLiteral("Commission"));
    BookWriter::addEntry({.title = QStringLiteral("দোকান ভাড়া, মার্চ"),
                          .amount = 15000,
                          .date = stamp(now.addDays(-4)),
                          .categoryId = rent,
                          .walletId = cash});
    BookWriter::addEntry({.title = QStringLiteral("দুপুরের খাবার"),
                          .amount = 240,
                          .date = stamp(now.addSecs(-7200)),
                          .categoryId = food,
                          .walletId = cash});
    BookWriter::addEntry({.title = QStringLiteral("Wholesale commission"),
                          .amount = 1800,
                          .isIncome = true,
                          .date = stamp(now.addDays(-1)),
                          .categoryId = commission,
                          .walletId = bkash});
    // Given 5000, received back 2000, leaving 3000 lent to this person.
    const qint64 jamal = LedgerWriter::addPerson({.name = QStringLiteral("জামাল হোসেন"),
                                                  .phoneNumber = QStringLiteral("01811-223344"),
                                                  .address = std::nullopt,
                                                  .imageUrl = std::nullopt,
                                                  .createdAt = stamp(now.addDays(-10))});
    LedgerWriter::addEntry({.personId = jamal,
                            .amount = 5000,
                            .type = QStringLiteral("given"),
                            .description = QStringLiteral("ধার, দোকানের জন্য"),
                            .date = stamp(now.addDays(-9)),
                            .walletId = cash});
    LedgerWriter::addEntry({.personId = jamal,
                            .amount = 2000,
                            .type = QStringLiteral("received"),
                            .description = QStringLiteral("Part paid back"),
                            .date = stamp(now.addDays(-2)),
                            .walletId = cash});
    // The default row must exist before the update can change it.
    db.createDefaultInvoiceSettingsIfNeeded();
    db.updateInvoiceSettings(
        {.companyName = QStringLiteral("রহিম স্টোর"),
         .companySubtitle = std::optional<QString>(QStringLiteral("Wholesale grocery since 1998")),
         .companyLogoUrl = std::optional<QString>(),
         .companyPhone = std::optional<QString>(QStringLiteral("01712-345678")),
         .companyEmail = std::optional<QString>(QStringLiteral("rahim.store@example.com")),
         .companyAddress =
             std::optional<QString>(QStringLiteral("House 12, Road 5, Kawran Bazar, Dhaka 1215")),
         .signatureUrl = std::optional<QString>(),
         .authorizedPersonName = std::optional<QString>(QStringLiteral("Abdur Rahim")),
         .authorizedPersonDesignation = std::optional<QString>(QStringLiteral("Proprietor"))});

    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("income_expense.sqlite"));
    // VACUUM INTO fails on an existing non-empty file, so an earlier sample is removed first.
    QFile::remove(target);
    // Writes a compacted copy of the whole open database to the target; the path is spliced
    // between single quotes.
    db.connection().exec("VACUUM INTO '" + target.toStdString() + "'");
}
