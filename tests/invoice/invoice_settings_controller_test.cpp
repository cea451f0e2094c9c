/*
 * Drives InvoiceSettingsController against the test database and the fake navigator and notices of
 * InvoiceTest. Opening a controller loads the settings row, creating it on first use, and fills
 * each field's text controller; the controller's own values (company name, currency, VAT rate,
 * preview numbers) follow those fields. saveSettings checks the trimmed texts (length limits, VAT
 * from 0 to 100, web picture addresses), writes the row, goes back and posts a success notice; the
 * refusals shown leave the row as it was and keep the screen open, each posting a single error.
 * InvoiceSample builds a preview layout from the controller's current values, read back with
 * pageText.
 */
#include "invoice/invoice_sample.h"
#include "invoice/invoice_settings_controller.h"
#include "invoice_fixture.h"

#include <QSignalSpy>

namespace {

using namespace InvoiceTesting;

class InvoiceSettingsTest : public InvoiceTest
{
protected:
    InvoiceSettingsController *open()
    {
        // Removing first forces a new controller that loads from the database again, which the
        // tests use to see what a later opening shows.
        registry().remove<InvoiceSettingsController>();
        return registry().put<InvoiceSettingsController>();
    }
};

TEST_F(InvoiceSettingsTest, FirstOpeningCreatesTheRowAndShowsItsValues)
{
    auto *c = open();
    ASSERT_TRUE(db().getInvoiceSettings());
    EXPECT_FALSE(c->isLoading());
    EXPECT_TRUE(c->canSave());
    EXPECT_EQ(c->companyNameController()->text(), "Tolven App");
    EXPECT_EQ(c->companySubtitleController()->text(), "Offline App");
    EXPECT_EQ(c->signatureUrlController()->text(), "");
    // The VAT rate is shown with one decimal, so the stored 0 reads "0.0".
    EXPECT_EQ(c->defaultVatRateController()->text(), "0.0");
    EXPECT_EQ(c->currencyController()->text(), "Tk");
    EXPECT_EQ(c->purchaseInvoicePrefixController()->text(), "P-");
    EXPECT_EQ(c->saleInvoiceNextNumberController()->text(), "1");
    // The copies followed the filling.
    EXPECT_EQ(c->companyName(), "Tolven App");
    // The preview joins the prefix to the counter padded to two digits: "P-" and 1 give "P-01".
    EXPECT_EQ(c->getPreviewPurchaseInvoice(), "P-01");
    EXPECT_EQ(c->getPreviewSaleInvoice(), "S-01");
    EXPECT_EQ(c->getPreviewReturnInvoice(), "R-01");
}

TEST_F(InvoiceSettingsTest, SampleNumbersFollowPrefixAndCounter)
{
    auto *c = open();
    struct Case
    {
        const char *prefix;
        const char *counter;
        const char *sample;
    };
    // The counter is trimmed, and empty or non-numeric text falls back to 1; values below 10 are
    // padded to two digits, so 0 gives "00" and " 7 " gives "07". A negative value is kept, so
    // "-5" gives "P--5". An empty prefix falls back to "P-", but a prefix of spaces is kept as
    // typed in the preview.
    for (const Case &k : {Case{"P-", "0", "P-00"}, Case{"P-", "9", "P-09"}, Case{"P-", "100", "P-100"},
                          Case{"P-", "-5", "P--5"}, Case{"P-", "abc", "P-01"}, Case{"P-", "", "P-01"},
                          Case{"P-", " 7 ", "P-07"}, Case{"", "3", "P-03"}, Case{"  ", "3", "  03"},
                          Case{"INV/", "12", "INV/12"}}) {
        c->purchaseInvoicePrefixController()->setText(QString::fromUtf8(k.prefix));
        c->purchaseInvoiceNextNumberController()->setText(QString::fromUtf8(k.counter));
        EXPECT_EQ(c->getPreviewPurchaseInvoice(), k.sample) << k.prefix << "|" << k.counter;
    }
    // Only that row's sample changed.
    EXPECT_EQ(c->getPreviewSaleInvoice(), "S-01");
}

TEST_F(InvoiceSettingsTest, SaveWritesTheRowClosesThenSaysSo)
{
    auto *c = open();
    // Gives the fake navigator the settings screen above the root, so the save's "back" step is
    // recorded.
    navigator.routes = {{"/", {}}, {"/invoice-settings", {}}};
    c->companyNameController()->setText(QStringLiteral("  Rahim Store  "));
    c->companySubtitleController()->setText(QString());
    c->companyEmailController()->setText(QStringLiteral("   "));
    c->termsAndConditionsController()->setText(QStringLiteral("\n\nLine one\nLine two\n\n"));
    c->currencyController()->setText(QString());
    c->defaultVatRateController()->setText(QStringLiteral("15"));
    c->purchaseInvoicePrefixController()->setText(QStringLiteral("  "));
    c->saleInvoicePrefixController()->setText(QStringLiteral("INV-"));
    c->saleInvoiceNextNumberController()->setText(QStringLiteral("42"));
    c->returnInvoiceNextNumberController()->setText(QStringLiteral(" "));
    navigator.log.clear();
    // The save trims the name, stores empty or blank optional texts as null, drops leading and
    // trailing blank lines from the terms, and falls back to "Tk", "P-" and 1 for an empty
    // currency, a blank prefix and a blank counter.
    c->saveSettings();
    EXPECT_EQ(navigator.log, QStringList{"back"});
    EXPECT_EQ(notices.successes(), QStringList{"Invoice settings saved."});

    const auto row = db().getInvoiceSettings();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->companyName, "Rahim Store");
    EXPECT_EQ(row->companySubtitle, std::nullopt);
    EXPECT_EQ(row->companyEmail, std::nullopt);
    EXPECT_EQ(row->termsAndConditions, QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(row->currency, "Tk");
    EXPECT_DOUBLE_EQ(row->defaultVatRate, 15.0);
    EXPECT_EQ(row->purchaseInvoicePrefix, "P-");
    EXPECT_EQ(row->saleInvoicePrefix, "INV-");
    EXPECT_EQ(row->saleInvoiceNextNumber, 42);
    EXPECT_EQ(row->returnInvoiceNextNumber, 1);
    // The database's next sale number uses the saved prefix and counter without padding: "INV-"
    // and 42 give "INV-42".
    EXPECT_EQ(db().getNextSaleInvoiceNumber(), "INV-42");

    // The next opening shows what was saved.
    auto *again = open();
    EXPECT_EQ(again->defaultVatRateController()->text(), "15.0");
    // Fields stored as null show as empty text on the next opening.
    EXPECT_EQ(again->companySubtitleController()->text(), "");
    EXPECT_EQ(again->companyEmailController()->text(), "");
}

TEST_F(InvoiceSettingsTest, CompanyNameClearedIsSavedEmptyNotNull)
{
    auto *c = open();
    c->companyNameController()->setText(QString());
    c->defaultVatRateController()->setText(QStringLiteral("7.5"));
    c->saveSettings();
    // Unlike the optional texts, an emptied company name is stored as "" rather than null.
    EXPECT_EQ(db().getInvoiceSettings()->companyName, "");
    EXPECT_EQ(open()->defaultVatRateController()->text(), "7.5");
}

struct VatCase
{
    const char *text;
    double sample;
    // The sample column is what defaultVatRate() reads from the typed text; for the refused cases
    // the fresh row's rate of 0 stays.
    std::optional<double> saved; // none: refused, the row keeps its rate
};

class InvoiceSettingsVat : public InvoiceSettingsTest, public ::testing::WithParamInterface<VatCase>
{
};

// The sample reads any plain decimal (0 for the rest); the save takes only one from 0 to 100.
TEST_P(InvoiceSettingsVat, ReadsPlainDecimalsOnly)
{
    auto *c = open();
    c->defaultVatRateController()->setText(QString::fromUtf8(GetParam().text));
    const std::optional<double> saved = GetParam().saved;
    EXPECT_DOUBLE_EQ(c->defaultVatRate(), GetParam().sample);
    c->saveSettings();
    EXPECT_DOUBLE_EQ(db().getInvoiceSettings()->defaultVatRate, saved.value_or(0.0)) << GetParam().text;
    // Each refused rate posts exactly one error and writes nothing.
    EXPECT_EQ(notices.errors().size(), saved ? 0 : 1) << GetParam().text;
}

// Exponents, hex, "nan" and "inf" are not plain decimals, so the sample reads 0 and the save
// refuses them; -2 and 100.5 are read by the sample but fall outside 0 to 100 and are refused on
// save.
INSTANTIATE_TEST_SUITE_P(Table, InvoiceSettingsVat,
                         ::testing::Values(VatCase{"7.5", 7.5, 7.5}, VatCase{" 15 ", 15, 15},
                                           VatCase{"", 0, 0}, VatCase{".5", 0.5, 0.5},
                                           VatCase{"100", 100, 100}, VatCase{"abc", 0, {}},
                                           VatCase{"nan", 0, {}}, VatCase{"inf", 0, {}},
                                           VatCase{"1e2", 0, {}}, VatCase{"0x10", 0, {}},
                                           VatCase{"-2", -2, {}}, VatCase{"100.5", 100.5, {}}));

TEST_F(InvoiceSettingsTest, OverLongTextsAreRefusedAndNothingIsWritten)
{
    auto *c = open();
    // Each field carries its own limit, which the save checks against the typed text.
    EXPECT_EQ(c->companyNameController()->maxLength(), 200);
    EXPECT_EQ(c->companyPhoneController()->maxLength(), 50);
    EXPECT_EQ(c->companyEmailController()->maxLength(), 100);
    EXPECT_EQ(c->authorizedPersonNameController()->maxLength(), 100);
    EXPECT_EQ(c->companyAddressController()->maxLength(), 500);
    EXPECT_EQ(c->termsAndConditionsController()->maxLength(), 2000);
    EXPECT_EQ(c->saleInvoicePrefixController()->maxLength(), 30);
    const auto before = db().getInvoiceSettings();
    // 201 characters is one over the company-name limit.
    c->companyNameController()->setText(QString(201, QLatin1Char('x')));
    navigator.log.clear();
    c->saveSettings();
    EXPECT_TRUE(navigator.log.isEmpty()); // the screen stays open
    EXPECT_EQ(notices.errors(), QStringList{"Failed to save: Company Name must be at most 200 characters."});
    // The stored row compares equal to the one read before, so the refused save changed nothing.
    EXPECT_EQ(db().getInvoiceSettings(), before);
    // The controller does not shorten over-long input; the whole typed text stays for the user to
    // edit.
    EXPECT_EQ(c->companyNameController()->text().size(), 201); // everything typed stays
    EXPECT_FALSE(c->isSaving());
    // 200 is fine.
    c->companyNameController()->setText(QString(200, QLatin1Char('x')));
    c->saveSettings();
    EXPECT_EQ(db().getInvoiceSettings()->companyName.size(), 200);
}

// The invoice loads its pictures from the web only: anything but an http(s) address with a host
// would show a broken image, so it is refused with what is wanted, and nothing is written.
TEST_F(InvoiceSettingsTest, PictureAddressesMustBeWebAddresses)
{
    struct Case
    {
        const char *typed;
        bool taken;
    };
    // The scheme is matched without regard to case, surrounding spaces are trimmed, and empty
    // means no picture; bare words, file paths, file: and ftp: addresses and an address without a
    // host are refused.
    const Case cases[] = {
        {"https://example.com/logo.png", true},
        {"  http://shop.example.com/sign.jpg  ", true},
        {"HTTPS://EXAMPLE.COM/A.PNG", true},
        {"", true},
        {"x", false},
        {"our shop logo", false},
        {"/home/rahim/logo.png", false},
        {"file:///home/rahim/logo.png", false},
        {"ftp://example.com/logo.png", false},
        {"https://", false},
        {"javascript:alert(1)", false},
    };
    auto *c = open();
    navigator.routes = {{"/", {}}, {"/invoice-settings", {}}};
    for (const bool logo : {true, false}) {
        InvoiceTextField *field = logo ? c->companyLogoUrlController() : c->signatureUrlController();
        const QString label = logo ? QStringLiteral("Company Logo URL") : QStringLiteral("Signature URL");
        for (const Case &cs : cases) {
            SCOPED_TRACE(label.toStdString() + " / " + cs.typed);
            const auto before = db().getInvoiceSettings();
            field->setText(QString::fromUtf8(cs.typed));
            notices.notices.clear();
            navigator.log.clear();
            c->saveSettings();
            if (cs.taken) {
                EXPECT_EQ(navigator.log, QStringList{"back"});
                const auto row = db().getInvoiceSettings();
                const auto stored = logo ? row->companyLogoUrl : row->signatureUrl;
                // Accepted text is stored trimmed; value_or lets an empty entry match whether it
                // was stored empty or as null.
                EXPECT_EQ(stored.value_or(QString()), QString::fromUtf8(cs.typed).trimmed());
            } else {
                EXPECT_TRUE(navigator.log.isEmpty());
                EXPECT_EQ(notices.errors(),
                          QStringList{"Failed to save: " + label +
                                      " must be a web address starting with http:// or https://, such as "
                                      "https://example.com/logo.png."});
                EXPECT_EQ(db().getInvoiceSettings(), before);
            }
        }
        // Clearing the logo field before the signature pass leaves it at a value that is accepted,
        // so those saves fail only for the signature.
        field->setText(QString());
    }
}

TEST_F(InvoiceSettingsTest, SaveWaitsForTheStoredSettingsAndRefusesAfterAFailedLoad)
{
    // A controller built directly has not read the stored settings yet, so it cannot save.
    auto *fresh = new InvoiceSettingsController;
    EXPECT_FALSE(fresh->canSave()); // nothing read yet
    QList<bool> saveableWhileLoading;
    // Records canSave each time loading starts, to show saving stays off until the load ends.
    QObject::connect(fresh, &InvoiceSettingsController::isLoadingChanged, [&] {
        if (fresh->isLoading())
            saveableWhileLoading << fresh->canSave();
    });
    // Registering it starts the load; afterwards the one recorded value is false and saving is on.
    registry().put<InvoiceSettingsController>([fresh] { return fresh; });
    EXPECT_EQ(saveableWhileLoading, QList<bool>{false});
    EXPECT_TRUE(fresh->canSave());
    registry().remove<InvoiceSettingsController>();

    // With the database broken, the next opening's load fails: the controller is neither loading
    // nor loaded and cannot save.
    breakTheDatabase();
    auto *c = open();
    EXPECT_FALSE(c->isLoading());
    EXPECT_FALSE(c->isLoaded());
    EXPECT_FALSE(c->canSave());
    EXPECT_TRUE(notices.notices.isEmpty()); // a failed load is only printed
    // The copies keep their first values: the samples show the defaults.
    EXPECT_EQ(c->getPreviewSaleInvoice(), "S-01");
    EXPECT_EQ(c->currency(), "Tk");
    c->companyNameController()->setText(QStringLiteral("Typed"));
    navigator.log.clear();
    // A save after a failed load does nothing at all: no navigation and no notice.
    c->saveSettings();
    EXPECT_TRUE(navigator.log.isEmpty());
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_F(InvoiceSettingsTest, ADatabaseRefusalKeepsTheScreenOpen)
{
    auto *c = open();
    // The controller loaded normally; breaking the database afterwards makes only the write fail,
    // which posts one error and leaves the screen open.
    AppDatabase::resetForTesting();
    breakTheDatabase();
    navigator.log.clear();
    c->saveSettings();
    EXPECT_TRUE(navigator.log.isEmpty());
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.lastError().startsWith("Failed to save: "));
    EXPECT_FALSE(c->isSaving());
}

// The sample invoice of the form: its totals, read back from the drawn page.
TEST_F(InvoiceSettingsTest, SampleShowsVatAndGrandTotalOfTheForm)
{
    auto *c = open();
    const QDate today(2025, 3, 5);
    struct Case
    {
        const char *vat;
        const char *currency;
        QStringList present;
    };
    // With 7.5% VAT the sample's 4850 subtotal gives 363.75, shown as "364", and a grand total of
    // 5213.75, shown as "5214"; unreadable VAT text counts as 0.
    for (const Case &k :
         {Case{"7.5", "Tk", {"VAT: 364 Tk", "GRAND TOTAL: 5214 Tk", "Sub Total: 4850 Tk"}},
          Case{"0", "Tk", {"VAT: 0 Tk", "GRAND TOTAL: 4850 Tk"}},
          Case{"abc", "Tk", {"VAT: 0 Tk", "GRAND TOTAL: 4850 Tk"}},
          Case{"0",
               "USD",
               {"500.0 USD", "1000 USD", "2.0 pcs", "Discount: -0 USD", "Paid: 0 USD", "Due: 0 USD"}}}) {
        c->defaultVatRateController()->setText(QString::fromLatin1(k.vat));
        c->currencyController()->setText(QString::fromLatin1(k.currency));
        const InvoicePageLayout layout = InvoiceSample::layout(*c, today);
        // A single page built directly, so the sample is drawn without paginating it.
        const QString text = pageText(layout, {0, 7, 1, 1}).simplified();
        for (const QString &p : k.present)
            EXPECT_TRUE(text.contains(p))
                << k.vat << " " << k.currency << ": missing " << p.toStdString() << "\n"
                << text.toStdString();
        EXPECT_TRUE(text.contains("Invoice no: #12345"));
        EXPECT_TRUE(text.contains("5/3/2025"));
        EXPECT_TRUE(text.contains("Name: Sample Customer"));
        EXPECT_TRUE(text.contains("Payment Method: Cash"));
    }
}

TEST_F(InvoiceSettingsTest, SampleFollowsTheCompanyFields)
{
    auto *c = open();
    const QDate today(2025, 3, 5);
    const auto text = [&] { return pageText(InvoiceSample::layout(*c, today), {0, 7, 1, 1}).simplified(); };
    c->companyNameController()->setText(QString());
    c->companySubtitleController()->setText(QString());
    c->termsAndConditionsController()->setText(QString());
    c->authorizedPersonNameController()->setText(QString());
    c->signatureUrlController()->setText(QString());
    c->authorizedPersonDesignationController()->setText(QStringLiteral("Director"));
    QString shown = text();
    // An emptied company name falls back to "My Business", while an emptied subtitle hides the
    // subtitle instead of restoring a default.
    EXPECT_TRUE(shown.contains("My Business"));
    EXPECT_FALSE(shown.contains("Offline App"));
    EXPECT_FALSE(shown.contains("Terms and Conditions:"));
    EXPECT_FALSE(shown.contains("Director")); // a designation alone makes no signature block
    c->companyNameController()->setText(QString::fromUtf8("রহিম স্টোর"));
    c->authorizedPersonNameController()->setText(QStringLiteral("Abdul Karim"));
    c->termsAndConditionsController()->setText(QStringLiteral("No returns."));
    shown = text();
    EXPECT_TRUE(shown.contains("Abdul Karim"));
    // Once a person's name is typed, the designation typed before it appears too.
    EXPECT_TRUE(shown.contains("Director"));
    EXPECT_TRUE(shown.contains("No returns."));
    EXPECT_FALSE(shown.contains("Page 1 of 1"));
}

} // namespace
