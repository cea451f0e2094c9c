// The pickers of the entry screens on a large catalogue: 5,000 products and 2,000 ledger persons.
// Opening the product picker and each keystroke of its search must stay under 50 ms; the person
// strip paints only the chips in view however many persons there are.
//
// Point TOLVEN_DOCUMENTS_DIR at a folder holding a book (the large book of make_large_book) to
// measure its own catalogue: the benchmark runs on a copy and never changes the book it was given.
// Without one it writes the catalogue above into a fresh book of its own.

#include "app/app_controllers.h"
#include "bench_support.h"
#include "core/controller_registry.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "ledger/ledger_controller.h"
#include "trade/purchase_sales_controller.h"
#include "trade/ui/ledger_person_selector.h"
#include "trade/ui/searchable_selection_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int productCount = 5'000;
constexpr int personCount = 2'000;

void seedCatalogue()
{
    auto &db = AppDatabase::instance();
    const QStringList words{"চাল", "Rice", "ডাল", "Oil", "Soap", "সাবান", "Tea", "চিনি", "Salt", "Flour"};
    db.transaction([&] {
        for (int i = 0; i < productCount; ++i)
            db.addProduct(ProductsCompanion{.name = words[i % words.size()] + QStringLiteral(" %1").arg(i),
                                            .sellingPrice = 100.0 + i % 50,
                                            .purchasePrice = 80.0 + i % 40,
                                            .currentStock = double(i % 30),
                                            .minimumStock = 5,
                                            .unit = QStringLiteral("pcs"),
                                            .createdAt = Timestamp::fromSecs(1700000000 + i)});
        for (int i = 0; i < personCount; ++i) {
            const qint64 person =
                db.addPerson(PersonsCompanion{.name = QStringLiteral("Person %1").arg(i),
                                              .createdAt = Timestamp::fromSecs(1700000000 + i)});
            if (i % 3 != 0)
                db.addLedgerTransaction(LedgerTransactionsCompanion{
                    .personId = person,
                    .amount = 100.0 * (i % 17),
                    .type = i % 2 ? QStringLiteral("given") : QStringLiteral("received"),
                    .date = Timestamp::fromSecs(1700000000),
                    .createdAt = Timestamp::fromSecs(1700000000)});
        }
    });
}

PurchaseSalesController *shop()
{
    return ControllerRegistry::instance().put<PurchaseSalesController>(true);
}

SearchableSelectionDialog *productPicker()
{
    PurchaseSalesController *controller = shop();
    auto *source = new SelectionSource<Product>(
        [controller] { return controller->products(); },
        [](const Product &product, const QString &query) {
            return SearchableSelectionDialog::nameMatches(product.name, query);
        },
        [](const Product &product) {
            return SelectionSource<Product>::RowTexts{product.name, product.unit,
                                                      QString::number(product.sellingPrice)};
        });
    SearchableSelectionDialog::Settings settings{QStringLiteral("Select Product"),
                                                 QStringLiteral("Search Product"),
                                                 QStringLiteral("No products found"),
                                                 BookTheme::Icon::Product,
                                                 BookTheme::saleBlue(),
                                                 {},
                                                 QStringLiteral("Add New Product")};
    return new SearchableSelectionDialog(settings, source, [](int) {});
}

// Building the picker over the whole catalogue and painting its first screen.
void BM_OpenProductPicker(benchmark::State &state)
{
    shop();
    for (auto _ : state) {
        std::unique_ptr<SearchableSelectionDialog> dialog(productPicker());
        dialog->resize(420, 760);
        dialog->show();
        dialog->list()->viewport()->repaint();
        benchmark::DoNotOptimize(dialog->rows()->rowCount());
    }
    state.counters["products"] = double(shop()->products().size());
}

// One keystroke of the search: filter, reset the list, paint what is in view.
void BM_ProductPickerKeystroke(benchmark::State &state)
{
    std::unique_ptr<SearchableSelectionDialog> dialog(productPicker());
    dialog->resize(420, 760);
    dialog->show();
    const QStringList steps{"r", "ri", "ric", "rice", "rice 1", "rice", "ric", "ri", "r", ""};
    qsizetype step = 0;
    for (auto _ : state) {
        dialog->searchField()->setText(steps[step++ % steps.size()]);
        dialog->list()->viewport()->repaint();
        benchmark::DoNotOptimize(dialog->rows()->rowCount());
    }
}

// The person strip over every ledger person: one full repaint of the strip in view.
void BM_PersonStripPaint(benchmark::State &state)
{
    ControllerRegistry::instance().put<LedgerController>(true);
    LedgerPersonSelector strip(BookTheme::saleBlue(), &AppControllers::ledger);
    strip.resize(420, 60);
    strip.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        strip.chips()->viewport()->repaint();
    state.counters["persons"] = double(strip.model()->rowCount());
}

BENCHMARK(BM_OpenProductPicker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductPickerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersonStripPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const QString given = qEnvironmentVariable("TOLVEN_DOCUMENTS_DIR");
    const QString name = QStringLiteral("income_expense.sqlite");
    QTemporaryDir own;
    const QString book = QDir(own.path()).filePath(name);
    const QString original = given.isEmpty() ? QString() : QDir(given).filePath(name);
    const bool copied = !original.isEmpty() && QFileInfo::exists(original);
    if (copied) {
        // With its log, which may hold writes not yet checkpointed into the file.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            if (QFileInfo::exists(original + suffix) && !QFile::copy(original + suffix, book + suffix)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(original + suffix));
                return 1;
            }
        }
    }
    qputenv("TOLVEN_DOCUMENTS_DIR", QFile::encodeName(own.path()));
    return runBookBenchmarks(argc, argv, [copied] {
        if (!copied)
            seedCatalogue();
    });
}
