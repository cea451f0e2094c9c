// Saves pictures of the invoice pages (PNG and PDF; also of an invoice with long texts) and of the
// invoice settings screen in both themes when TOLVEN_INVOICE_SCREENSHOTS names a folder; skipped
// otherwise.

#include "app/app_controllers.h"
#include "invoice/invoice_fixture.h"
#include "invoice/invoice_settings_controller.h"
#include "invoice/invoice_view_controller.h"
#include "invoice/ui/invoice_settings_screen.h"
#include "invoice/ui/invoice_view_screen.h"
#include "support/screenshot_fixture.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QPainter>

namespace {

using namespace InvoiceTesting;

TEST(InvoiceScreenshots, SavesPagesAndScreens)
{
    const QString folder = qEnvironmentVariable("TOLVEN_INVOICE_SCREENSHOTS");
    // An unset or empty variable skips the whole test, so ordinary runs write nothing.
    if (folder.isEmpty())
        GTEST_SKIP() << "TOLVEN_INVOICE_SCREENSHOTS is not set";
    // mkpath creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    const QDir out(folder);

    InvoiceViewData data = invoice(0, QString::fromUtf8("মোঃ রহিম উদ্দিন (রহিম ট্রেডার্স)"));
    data.customerPhone = QStringLiteral("01712-345678");
    data.customerAddress = QString::fromUtf8("বাড়ি ১২, রোড ৫, ধানমন্ডি, ঢাকা");
    data.paidAmount = 5000;
    data.dueAmount = 1234.5;
    data.vatAmount = 420;
    data.shippingCost = 150;
    data.discountAmount = 100;
    data.paymentMethod = QStringLiteral("bKash");
    const QStringList names{QString::fromUtf8("মিনিকেট চাল ৫০ কেজি"), QStringLiteral("Soybean oil 5L"),
                            QString::fromUtf8("মসুর ডাল"), QStringLiteral("Sugar"),
                            QStringLiteral("Tea leaves, premium blend from Sylhet gardens, 400 g pack")};
    for (int i = 0; i < 30; ++i)
        data.products.append(line(names.at(i % names.size()), 1 + i % 4,
                                  i % 3 ? QStringLiteral("pcs") : QStringLiteral("kg"), 55.5 * (i + 1)));
    InvoiceCompany company;
    company.companyName = QStringLiteral("Rahim Traders");
    company.companySubtitle = QStringLiteral("Wholesale grocery");
    company.companyPhone = QStringLiteral("01XX XXX XXXX");
    company.companyEmail = QStringLiteral("info@example.com");
    company.companyAddress = QStringLiteral("Dhaka, Bangladesh");
    company.authorizedPersonName = QStringLiteral("Abdul Karim");
    company.authorizedPersonDesignation = QStringLiteral("Director");
    const InvoicePageLayout layout(data, company);
    const QList<InvoicePage> pages = layout.paginate();
    // Thirty such lines must fill exactly three pages.
    EXPECT_EQ(pages.size(), 3);
    for (const InvoicePage &page : pages)
        savePicture(layout.renderPage(page, 3),
                    out.filePath(QStringLiteral("invoice-page-%1.png").arg(page.number)));
    // The same pages also go into one PDF file.
    InvoicePdfDocument::write(out.filePath(QStringLiteral("invoice.pdf")), layout, pages);

    // The shop's and the customer's long texts, whole, with terms that go on over a further page.
    const LongTexts texts = longTexts(12, 40, false);
    const InvoicePageLayout longLayout(texts.data, texts.company);
    for (const InvoicePage &page : longLayout.paginate())
        savePicture(longLayout.renderPage(page, 3),
                    out.filePath(QStringLiteral("invoice-long-texts-page-%1.png").arg(page.number)));

    // Clears the controller registry and the database before the screens are built.
    ControllerRegistry::instance().resetForTesting();
    AppDatabase::resetForTesting();
    TempDocumentsFolder documents;
    auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
    // Each screen is pictured once per theme, and the theme is applied to the whole application
    // first.
    for (const bool dark : {false, true}) {
        AppTheme::apply(app, dark);
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        {
            InvoiceSettingsScreen screen(*AppControllers::invoiceSettings());
            screen.controller()->companyNameController()->setText(QString::fromUtf8("রহিম স্টোর"));
            screen.controller()->defaultVatRateController()->setText(QStringLiteral("7.5"));
            screen.resize(760, 2600);
            screen.show();
            QApplication::processEvents();
            savePicture(screen, out.filePath(QStringLiteral("invoice-settings") + suffix));
            // The settings controller is dropped from the registry before the next theme's pass.
            ControllerRegistry::instance().remove<InvoiceSettingsController>();
        }
        {
            InvoiceViewScreen screen(data);
            screen.resize(900, 1000);
            screen.show();
            // Three passes of events, as in the screen tests, so the settings load and the pages
            // are laid out before the picture.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            savePicture(screen, out.filePath(QStringLiteral("invoice-view") + suffix));
        }
    }
    // Restores the light theme and resets the registry and database so later tests in the same
    // process start as usual.
    AppTheme::apply(app, false);
    ControllerRegistry::instance().resetForTesting();
    AppDatabase::resetForTesting();
}

} // namespace
