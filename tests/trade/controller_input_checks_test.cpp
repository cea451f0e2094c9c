// The controllers driven directly, as a screen other than the forms (or a future one) could: each
// operation refuses what its form refuses, with the short text the form shows, and writes nothing.

#include "invoice/invoice_settings_controller.h"
#include "trade_fixture.h"

#include <functional>

// The fixture adds one product, one customer and one sale for the operations to refer to, so that
// each case's refusal comes from the field it changes.
class ControllerInputChecksTest : public TradeControllerTest
{
protected:
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        oil = addProductRow(QStringLiteral("Oil"), 100, 80);
        // Only the party id is kept; the pair's second value is not used here.
        std::tie(customer, std::ignore) = addPartyRow(QStringLiteral("Karim"));
        // The line {oil, 2, 5} is what the return cases later give back whole; the refund rule
        // values it at 10.
        sale = *shop->createSale({.partyId = customer,
                                  .invoiceNumber = QStringLiteral("S-01"),
                                  .items = {{oil, 2, 5}},
                                  .paymentMethod = QStringLiteral("Cash"),
                                  .date = clock.now()});
        // The settings controller is put after the sale is made, and the notices are cleared next,
        // so the sale's own success notice is not counted by the first case.
        settings = registry().put<InvoiceSettingsController>();
        notices.notices.clear();
    }

    struct Case
    {
        const char *name;
        std::function<void()> run;
        QString refusal; // empty: accepted
    };

    // For each case, the whole file is dumped before the operation runs. An accepted case must
    // raise no error and exactly one success. A refused case must raise exactly its one error
    // text, no success, and leave the dump unchanged line for line, which shows that nothing was
    // written.
    void check(const QList<Case> &cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            notices.notices.clear();
            // The dump is taken again for every case, because an accepted case earlier in the list
            // changes the file.
            const QStringList before = dumpFile();
            c.run();
            if (c.refusal.isEmpty()) {
                EXPECT_TRUE(notices.errors().isEmpty()) << notices.lastError().toStdString();
                EXPECT_EQ(notices.successes().size(), 1);
                continue;
            }
            EXPECT_EQ(notices.errors(), QStringList{c.refusal});
            EXPECT_TRUE(notices.successes().isEmpty());
            EXPECT_SAME_LINES(dumpFile(), before);
        }
    }

    // A product that passes: each case changes one field of it, so the refusal belongs to that
    // field alone.
    static ProductFields product() { return {.name = QStringLiteral("Rice"), .unit = QStringLiteral("kg")}; }
    static PartyFields party(const QString &type = QStringLiteral("customer"))
    {
        return {.name = QStringLiteral("Rahim"), .type = type};
    }
    // Invoice S-02 differs from the S-01 made in SetUp, so the date is the field under test.
    DocumentInput saleOf(const QDateTime &date) const
    {
        return {.invoiceNumber = QStringLiteral("S-02"),
                .items = {{oil, 1, 5}},
                .paymentMethod = QStringLiteral("Cash"),
                .date = date};
    }

    // At 1,048,576 characters this is far past every length limit checked; the cases call it 1 MB.
    const QString huge = QString(1 << 20, QLatin1Char('x'));
    qint64 oil = 0, customer = 0, sale = 0;
    InvoiceSettingsController *settings = nullptr;
};

TEST_F(ControllerInputChecksTest, ProductsRefuseWhatTheProductFormRefuses)
{
    // add returns a closure, so the product is added inside check after the dump is taken, not
    // while the case list is built; with copies product() and applies one change to it.
    const auto add = [this](ProductFields fields) { return [this, fields] { shop->addProduct(fields); }; };
    const auto with = [](auto change) {
        ProductFields fields = product();
        change(fields);
        return fields;
    };
    // The selling price 1e13 equals the stated limit of 10,000,000,000,000 and is still refused.
    const QString refused = QStringLiteral("Failed to add product: ");
    check({
        {"a negative purchase price", add(with([](ProductFields &f) { f.purchasePrice = -1; })),
         refused + "Purchase Price: Cannot be negative"},
        {"a negative minimum stock", add(with([](ProductFields &f) { f.minimumStock = -5; })),
         refused + "Minimum Stock Alert: Cannot be negative"},
        {"a selling price that is no number",
         add(with([](ProductFields &f) { f.sellingPrice = std::nan(""); })),
         refused + "Selling Price: Invalid"},
        {"a price beyond the books' bound", add(with([](ProductFields &f) { f.sellingPrice = 1e13; })),
         refused + "Selling Price: The number is too large (the limit is 10,000,000,000,000)"},
        {"a long name", add(with([](ProductFields &f) { f.name = QString(201, QLatin1Char('n')); })),
         refused + "Product name can be at most 200 characters"},
        {"no name", add(with([](ProductFields &f) { f.name.clear(); })),
         refused + "Product name is required"},
        {"a 1 MB SKU", add(with([this](ProductFields &f) { f.sku = huge; })),
         refused + "SKU can be at most 100 characters"},
        {"a 1 MB unit", add(with([this](ProductFields &f) { f.unit = huge; })),
         refused + "Unit can be at most 50 characters"},
        {"a 1 MB picture address", add(with([this](ProductFields &f) { f.imageUrl = huge; })),
         refused + "Image URL can be at most 2048 characters"},
        {"an edit with a negative purchase price",
         [this, with] { shop->updateProduct(oil, with([](ProductFields &f) { f.purchasePrice = -1; })); },
         "Failed to update product: Purchase Price: Cannot be negative"},
        {"everything at its limit", add(with([](ProductFields &f) {
             // Each length sits exactly at its limit (100, 2048, 50) and is accepted, while the
             // refused cases go past it.
             f.sku = QString(100, QLatin1Char('s'));
             f.imageUrl = QString(2048, QLatin1Char('i'));
             f.unit = QString(50, QLatin1Char('u'));
         })),
         ""},
    });
}

TEST_F(ControllerInputChecksTest, PartiesRefuseWhatThePartyFormRefusesAndUnknownTypes)
{
    const auto add = [this](PartyFields fields) { return [this, fields] { shop->addParty(fields); }; };
    const auto with = [](auto change) {
        PartyFields fields = party();
        change(fields);
        return fields;
    };
    // The prefix names a customer because party() defaults to that type; an unknown type gets the
    // generic party prefix instead.
    const QString refused = QStringLiteral("Failed to add customer: ");
    check({
        {"a type other than customer or supplier", add(party(QStringLiteral("vendor"))),
         "Failed to add party: A party is a customer or a supplier"},
        {"no name", add(with([](PartyFields &f) { f.name.clear(); })), refused + "Name is required"},
        {"a 1 MB phone", add(with([this](PartyFields &f) { f.phoneNumber = huge; })),
         refused + "Phone number can be at most 50 characters"},
        {"a 1 MB e-mail", add(with([this](PartyFields &f) { f.email = QStringLiteral("@") + huge; })),
         refused + "Email can be at most 100 characters"},
        {"an e-mail without @",
         add(with([](PartyFields &f) { f.email = QStringLiteral("karim.example.com"); })),
         refused + "Invalid email"},
        {"a 1 MB address", add(with([this](PartyFields &f) { f.address = huge; })),
         refused + "Address can be at most 500 characters"},
        {"a 1 MB picture address", add(with([this](PartyFields &f) { f.imageUrl = huge; })),
         refused + "Image URL can be at most 2048 characters"},
        {"an edit with a 1 MB phone",
         [this, with] {
             // This edits the customer made in SetUp; the refusal text has its own update prefix.
             shop->updateParty(customer, with([this](PartyFields &f) { f.phoneNumber = huge; }));
         },
         "Failed to update: Phone number can be at most 50 characters"},
        {"a supplier at every limit", add(with([](PartyFields &f) {
             f.type = QStringLiteral("supplier");
             f.phoneNumber = QString(50, QLatin1Char('0'));
             // One "@" and 99 letters make exactly 100 characters, the e-mail limit. The oversized
             // e-mail case above also starts with "@", so it is refused by length and not by the
             // missing-@ rule.
             f.email = QStringLiteral("@") + QString(99, QLatin1Char('e'));
             f.address = QString(500, QLatin1Char('a'));
         })),
         ""},
    });
}

TEST_F(ControllerInputChecksTest, DocumentsAndReturnsRefuseAnInvalidDateAndAnOversizedRefund)
{
    // A default QDateTime is invalid. The purchase and the first return below leave out .date, so
    // they carry it as well.
    const QDateTime invalid;
    check({
        {"a sale without a valid date", [&] { shop->createSale(saleOf(invalid)); },
         "Failed to create sale: Enter a valid date"},
        {"a sale edited to an invalid date", [&] { shop->updateSale(sale, saleOf(invalid)); },
         "Failed to update sale: Enter a valid date"},
        {"a sale in the year 10000",
         [&] { shop->createSale(saleOf(QDateTime(QDate(10000, 1, 1), QTime(0, 0)))); },
         "Failed to create sale: Enter a valid date"},
        {"a sale in the year 1", [&] { shop->createSale(saleOf(QDateTime(QDate(1, 1, 1), QTime(0, 0)))); },
         "Failed to create sale: Enter a valid date"},
        {"a purchase without a valid date",
         [&] {
             shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                   .items = {{oil, 1, 5}},
                                   .paymentMethod = QStringLiteral("Cash")});
         },
         "Failed to create purchase: Enter a valid date"},
        {"a return without a valid date",
         [&] {
             shop->createSaleReturn(
                 {.documentId = sale, .items = {{oil, 1, 5}}, .returnNumber = QStringLiteral("R-01")});
         },
         "Failed to create sale return: Enter a valid date"},
        {"a refund of 9.99e12 on goods worth 10",
         [&] {
             // 9.99e12 is under the 1e13 number limit, so the refusal comes from the refund rule
             // (at most the goods' 10) and not from the size of the number.
             shop->createSaleReturn({.documentId = sale,
                                     .items = {{oil, 2, 5}},
                                     .refundAmount = 9.99e12,
                                     .date = clock.now(),
                                     .returnNumber = QStringLiteral("R-02")});
         },
         "Failed to create sale return: The refund cannot be more than ৳10.00, the returned goods' "
         "share of the invoice total"},
        {"a refund of just what the goods are worth",
         [&] {
             // Accepted at exactly 10, and placed last, so the returns refused before it still saw
             // the goods unreturned.
             shop->createSaleReturn({.documentId = sale,
                                     .items = {{oil, 2, 5}},
                                     .refundAmount = 10,
                                     .date = clock.now(),
                                     .returnNumber = QStringLiteral("R-03")});
         },
         ""},
    });
    // The refused updateSale with an invalid date left the stored date as SetUp wrote it.
    EXPECT_EQ(db.getSaleById(sale)->saleDate, stamp(clock.now()));
}

TEST_F(ControllerInputChecksTest, InvoiceSettingsRefuseUnreadableNumbersAndOverlongTexts)
{
    // Checked first so that each refusal below comes from a field's own check and not from the
    // form being unable to save.
    ASSERT_TRUE(settings->canSave());
    const auto save = [this](InvoiceTextField *field, const QString &text) {
        // The field's text is put back after each save, so the next case starts from the stored
        // values with only its own field changed.
        return [this, field, text] {
            const QString kept = field->text();
            field->setText(text);
            settings->saveSettings();
            field->setText(kept);
        };
    };
    const QString refused = QStringLiteral("Failed to save: ");
    // "1e2" is refused although it reads as 100, while "100" itself is accepted at the end.
    const QString vat = refused + "Default VAT (%) must be a number from 0 to 100.";
    check({
        {"a VAT that is no number", save(settings->defaultVatRateController(), "abc"), vat},
        {"a VAT of 1e20", save(settings->defaultVatRateController(), "100000000000000000000"), vat},
        {"a VAT with an exponent", save(settings->defaultVatRateController(), "1e2"), vat},
        {"a negative VAT", save(settings->defaultVatRateController(), "-2"), vat},
        {"a next number that is no number", save(settings->saleInvoiceNextNumberController(), "x"),
         refused + "Sale Invoice Next No. must be a whole number from 0 to 999999999999999."},
        {"a negative next number", save(settings->returnInvoiceNextNumberController(), "-5"),
         refused + "Return Invoice Next No. must be a whole number from 0 to 999999999999999."},
        {"a 1 MB prefix", save(settings->purchaseInvoicePrefixController(), huge),
         refused + "Prefix must be at most 30 characters."},
        {"1 MB terms", save(settings->termsAndConditionsController(), huge),
         refused + "Terms and Conditions must be at most 2000 characters."},
        {"a 1 MB address", save(settings->companyAddressController(), huge),
         refused + "Address must be at most 500 characters."},
        {"a 1 MB logo address", save(settings->companyLogoUrlController(), huge),
         refused + "Company Logo URL must be at most 2048 characters."},
        {"a VAT of 100", save(settings->defaultVatRateController(), "100"), ""},
    });
    // The accepted VAT of 100 is stored, so the upper bound is inclusive.
    EXPECT_DOUBLE_EQ(db.getInvoiceSettings()->defaultVatRate, 100.0);
}
