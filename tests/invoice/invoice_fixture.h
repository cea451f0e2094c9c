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

// The text of one drawn page.
inline QString pageText(const InvoicePageLayout &layout, const InvoicePage &page)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("page.pdf"));
    InvoicePdfDocument::write(path, layout, {page});
    return pdfText(path);
}

} // namespace InvoiceTesting

#include "support/database_fixture.h"

// Recording ports, an empty registry and a fresh database in a temporary documents folder.
class InvoiceTest : public FreshBookTest
{
protected:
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
};
