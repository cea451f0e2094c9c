#pragma once

#include "core/ports.h"
#include "invoice/invoice_page.h"
#include "invoice/invoice_pdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Invoices made for tests, and the text of a drawn page read back from a PDF with pdftotext.
namespace InvoiceTesting {

inline QVariantMap line(const QString &name, double qty, const QString &unit, double price)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("qty"), qty},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("price"), price}};
}

inline InvoiceViewData invoice(int lines, const QString &customer = QStringLiteral("Walk-in Customer"))
{
    InvoiceViewData data;
    data.invoiceNumber = QStringLiteral("S-07");
    data.date = QStringLiteral("15 January 2025");
    data.customerName = customer;
    data.paymentMethod = QStringLiteral("Cash");
    for (int i = 1; i <= lines; ++i)
        data.products.append(line(QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')), 1 + i % 3,
                                  QStringLiteral("pcs"), 10.0 * i));
    return data;
}

// An invoice whose lines fill exactly `pages` pages.
inline InvoiceViewData invoiceOfPages(int pages)
{
    for (int lines = 1; lines < 400; ++lines) {
        const InvoiceViewData data = invoice(lines);
        if (InvoicePageLayout(data, InvoiceCompany{}).paginate().size() == pages)
            return data;
    }
    return {};
}

// The shop's and the customer's own texts at lengths that real shops write, with `clauses` lines
// of terms (each long enough to wrap, or short enough to stand on one line).
struct LongTexts
{
    InvoiceViewData data;
    InvoiceCompany company;
    QStringList terms;
    // The texts that the first page shows, and the final one.
    QStringList firstPage;
    QStringList finalPage;
};

inline LongTexts longTexts(int lines, int clauses, bool wrappingClauses)
{
    LongTexts t;
    t.data =
        invoice(lines, QStringLiteral("Mohammad Abdur Rahim Chowdhury, Rahim Traders and Brothers Limited"));
    t.data.invoiceNumber = QStringLiteral("RAHIM-TRADERS-2025-0001-MIRPUR-BRANCH-DHAKA-0042");
    t.data.customerPhone =
        QStringLiteral("01712-345678, 01819-222333, 01911-444555 (shop), 02-9876543 (home)");
    t.data.customerEmail =
        QStringLiteral("rahim.chowdhury.traders@example.com, accounts@rahim-brothers.example.com");
    t.data.customerAddress = QStringLiteral("House 12, Road 5, Block C, Section 10, Mirpur, Dhaka 1216, "
                                            "opposite the Shapla Market, second floor, shop number 214");
    t.company.companyName = QStringLiteral("Karim General Store and Wholesale Grocery Suppliers");
    t.company.companySubtitle =
        QStringLiteral("Rice, pulses, oil and spices: wholesale and retail since 1998");
    t.company.companyPhone = QStringLiteral("01XX-XXX-XXX1, 01XX-XXX-XXX2, 01XX-XXX-XXX3, 01XX-XXX-XXX4");
    t.company.companyEmail =
        QStringLiteral("orders.karim.general.store@example.com, billing.karim@example.com");
    t.company.companyAddress =
        QStringLiteral("Holding 221/B, Kazi Nazrul Islam Avenue, Kawran Bazar Commercial Area, Tejgaon, "
                       "Dhaka 1215, Bangladesh, beside the Sonali Bank branch, ground floor of Karim Tower");
    t.company.authorizedPersonName = QStringLiteral("Abdul Karim Mollah, Proprietor and Managing Partner");
    t.company.authorizedPersonDesignation = QStringLiteral("Head of Sales and Accounts, Kawran Bazar Branch");
    for (int i = 1; i <= clauses; ++i)
        t.terms << (wrappingClauses
                        ? QStringLiteral(
                              "%1. Clause number %1 of the shop's own terms: goods once sold are taken "
                              "back within seven days only with this invoice and in their original "
                              "packing.")
                        : QStringLiteral(
                              "%1. Clause %1: goods are taken back within seven days with this invoice."))
                       .arg(i);
    t.company.termsAndConditions = t.terms.join(QLatin1Char('\n'));
    t.firstPage = {t.data.customerName, t.data.customerPhone, t.data.customerEmail, t.data.customerAddress,
                   t.company.companySubtitle};
    t.finalPage = {t.company.companyPhone, t.company.companyEmail, t.company.companyAddress,
                   t.company.authorizedPersonName, t.company.authorizedPersonDesignation};
    return t;
}

// Runs a poppler tool and answers its standard output.
inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF file, page breaks as form feeds.
inline QString pdfText(const QString &path)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// The text of one drawn page; `columns` keeps side-by-side blocks apart instead of lines across the
// page.
inline QString pageText(const InvoicePageLayout &layout, const InvoicePage &page, bool columns = false)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("page.pdf"));
    InvoicePdfDocument::write(path, layout, {page});
    if (columns)
        return run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return pdfText(path);
}

} // namespace InvoiceTesting

#include "db/app_database.h"
#include "support/recording_ports.h"
#include "support/temp_documents.h"

// Recording ports, an empty registry and a fresh database in a temporary documents folder.
class InvoiceTest : public PortsTest
{
protected:
    void SetUp() override
    {
        AppDatabase::resetForTesting();
        PortsTest::SetUp();
    }
    void TearDown() override
    {
        PortsTest::TearDown();
        AppDatabase::resetForTesting();
    }

    AppDatabase &db() { return AppDatabase::instance(); }

    // Points the documents folder at a plain file, so that the database cannot be opened.
    void breakTheDatabase()
    {
        const QString blocker = documents.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("TOLVEN_DOCUMENTS_DIR", blocker.toUtf8());
        AppDatabase::resetForTesting();
    }

    TempDocumentsFolder documents;
};
