// The invoice of a 500-line document: laying its rows out on pages, and writing its PDF. The PDF
// is drawn a page at a time; the peak memory of the process is reported beside the time, for 100
// and 500 lines, so that growth with the number of pages shows.

#include "invoice/invoice_page.h"
#include "invoice/invoice_pdf.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

InvoiceViewData invoiceOf(int lines)
{
    InvoiceViewData data;
    data.invoiceNumber = QStringLiteral("S-500");
    data.date = QStringLiteral("15 January 2025");
    data.customerName = QString::fromUtf8("মোঃ রহিম উদ্দিন");
    data.paymentMethod = QStringLiteral("Cash");
    for (int i = 1; i <= lines; ++i)
        data.products.append({{QStringLiteral("name"),
                               i % 7 ? QStringLiteral("Item %1").arg(i)
                                     : QString::fromUtf8("মিনিকেট চাল, প্রিমিয়াম, ৫০ কেজির বস্তা %1").arg(i)},
                              {QStringLiteral("qty"), 1 + i % 4},
                              {QStringLiteral("unit"), QStringLiteral("pcs")},
                              {QStringLiteral("price"), 12.5 * i}});
    return data;
}

InvoiceCompany company()
{
    InvoiceCompany c;
    c.companyName = QStringLiteral("Rahim Traders");
    c.companyPhone = QStringLiteral("01XX XXX XXXX");
    c.companyAddress = QStringLiteral("Dhaka, Bangladesh");
    c.authorizedPersonName = QStringLiteral("Your Name");
    return c;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_Paginate(benchmark::State &state)
{
    const InvoiceViewData data = invoiceOf(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        // A fresh layout each time: nothing measured before counts.
        const InvoicePageLayout layout(data, company());
        pages = int(layout.paginate().size());
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Paginate)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const InvoicePageLayout layout(invoiceOf(int(state.range(0))), company());
    const QList<InvoicePage> pages = layout.paginate();
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.pdf"));
    for (auto _ : state)
        InvoicePdfDocument::write(path, layout, pages);
    state.counters["pages"] = double(pages.size());
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["file_kB"] = QFileInfo(path).size() / 1024.0;
}
BENCHMARK(BM_WritePdf)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
