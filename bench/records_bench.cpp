// Row records to JSON and back, and the value-set insert path against a bare prepared INSERT, over
// 100,000 sale items.

#include "db/companions.h"
#include "db/records.h"
#include "db/row_json.h"
#include "db/schema.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kRows = 100'000;
// Product ids cycle from 1 to kProducts, and BenchDatabase inserts that many products, so each
// product_id an item names exists while foreign keys are on.
constexpr int kProducts = 100;

// Builds the rows without randomness, so every run sees the same data; for example, i = 10 gives
// id 11, productId 11, quantity 1 + 10 % 7 = 4, unitPrice 12.5 + 10 × 0.25 = 15.0 and totalPrice
// 60.0. Every item belongs to sale 1.
std::vector<SaleItem> makeItems()
{
    std::vector<SaleItem> items;
    items.reserve(kRows);
    const qint64 base = 1'700'000'000;
    for (int i = 0; i < kRows; ++i) {
        const double quantity = 1 + i % 7;
        const double unitPrice = 12.5 + (i % 311) * 0.25;
        items.push_back(SaleItem{.id = i + 1,
                                 .saleId = 1,
                                 .productId = 1 + i % kProducts,
                                 .quantity = quantity,
                                 .unitPrice = unitPrice,
                                 .totalPrice = quantity * unitPrice,
                                 .createdAt = Timestamp::fromSecs(base + i)});
    }
    return items;
}

// Built once on the first call and then shared by every benchmark in this file.
const std::vector<SaleItem> &items()
{
    static const std::vector<SaleItem> rows = makeItems();
    return rows;
}

// Writes each item as one element of a single JSON array; recordsFromJson parses this same text.
QByteArray itemsJson()
{
    JsonWriter writer;
    writer.startArray();
    for (const SaleItem &item : items())
        item.toJson(writer);
    writer.endArray();
    return writer.text();
}

void recordsToJson(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray text = itemsJson();
        benchmark::DoNotOptimize(text.constData());
    }
    // Items processed are iterations times kRows, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(recordsToJson)->Unit(benchmark::kMillisecond);

void recordsFromJson(benchmark::State &state)
{
    // The text is produced once, outside the loop, so only parsing and building the records are
    // timed.
    const QByteArray text = itemsJson();
    for (auto _ : state) {
        const rapidjson::Document document = parseJson(text);
        std::vector<SaleItem> read;
        read.reserve(kRows);
        for (const auto &row : document.GetArray())
            read.push_back(SaleItem::fromJson(row));
        benchmark::DoNotOptimize(read.data());
        // Only the last row is compared with its source; a mismatch marks the benchmark as failed.
        if (read.back() != items().back())
            state.SkipWithError("round trip changed a row");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(recordsFromJson)->Unit(benchmark::kMillisecond);

// A file database with the real tables, one sale and the products its items name.
class BenchDatabase
{
public:
    // m_dir is declared before m_db, so it is built first and its path already exists when m_db
    // opens the file there.
    BenchDatabase()
        : m_db(QFile::encodeName(m_dir.filePath(QStringLiteral("bench.sqlite"))).toStdString(),
               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        for (const TableDef &table : schemaTables())
            m_db.exec(table.createStatement().toStdString());
        m_db.exec("PRAGMA journal_mode=WAL");
        m_db.exec("PRAGMA foreign_keys=ON");
        const Timestamp now = Timestamp::fromSecs(1'700'000'000);
        // The products and the sale are written in one transaction. On the empty table the sale is
        // the first row, which is the sale that every item's saleId of 1 refers to.
        SQLite::Transaction transaction(m_db);
        for (int i = 0; i < kProducts; ++i)
            insertInto(m_db, ProductsCompanion{.name = QStringLiteral("Product %1").arg(i),
                                               .sellingPrice = 20.0,
                                               .purchasePrice = 15.0,
                                               .createdAt = now});
        insertInto(m_db, SalesCompanion{.invoiceNumber = QStringLiteral("S-1"),
                                        .saleDate = now,
                                        .totalAmount = 0.0,
                                        .paymentMethod = QStringLiteral("Cash"),
                                        .createdAt = now});
        transaction.commit();
    }

    SQLite::Database &db() { return m_db; }

    // The delete runs with timing paused, so each iteration starts from an empty sale_items table
    // and only the inserts are timed.
    void clearItems(benchmark::State &state)
    {
        state.PauseTiming();
        m_db.exec("DELETE FROM \"sale_items\"");
        state.ResumeTiming();
    }

private:
    QTemporaryDir m_dir;
    SQLite::Database m_db;
};

// Each iteration inserts all kRows rows in one transaction through insertInto with companions,
// inside a WriteStatementScope on the same connection. This is the path that insertBarePrepared is
// compared against.
void insertThroughValueSets(benchmark::State &state)
{
    BenchDatabase bench;
    for (auto _ : state) {
        bench.clearItems(state);
        SQLite::Transaction transaction(bench.db());
        WriteStatementScope statements(bench.db());
        for (const SaleItem &item : items())
            insertInto(bench.db(), SaleItemsCompanion{.saleId = item.saleId,
                                                      .productId = item.productId,
                                                      .quantity = item.quantity,
                                                      .unitPrice = item.unitPrice,
                                                      .totalPrice = item.totalPrice,
                                                      .createdAt = item.createdAt});
        transaction.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(insertThroughValueSets)->Unit(benchmark::kMillisecond);

void insertBarePrepared(benchmark::State &state)
{
    BenchDatabase bench;
    for (auto _ : state) {
        bench.clearItems(state);
        SQLite::Transaction transaction(bench.db());
        // The statement is prepared once per iteration and rebound for each row. reset() after
        // exec() lets it run again, and createdAt is stored as whole seconds.
        SQLite::Statement insert(
            bench.db(), "INSERT INTO \"sale_items\" (\"sale_id\", \"product_id\", \"quantity\", "
                        "\"unit_price\", \"total_price\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?)");
        for (const SaleItem &item : items()) {
            insert.bind(1, int64_t(item.saleId));
            insert.bind(2, int64_t(item.productId));
            insert.bind(3, item.quantity);
            insert.bind(4, item.unitPrice);
            insert.bind(5, item.totalPrice);
            insert.bind(6, int64_t(item.createdAt.secs()));
            insert.exec();
            insert.reset();
            // The new row id is read for each row, so this loop does that work as well.
            benchmark::DoNotOptimize(bench.db().getLastInsertRowid());
        }
        transaction.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(insertBarePrepared)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
