/*
 * Checks the backup dialog's pure helpers, which turn per-table maps into what the dialog shows.
 * From table counts they build the export and confirmation totals and the titled count sections
 * with their rows. From per-table added, replaced and skipped statistics they build the import
 * summary sections and totals. From a fraction between 0 and 1 they build the progress stage text
 * and percentage. Small helpers here build statistics entries and flatten sections into titles or
 * labels, so that each result compares in one assertion.
 */
#include "backup/backup_dialog_model.h"

#include <gtest/gtest.h>

using namespace BackupDialogModel;

namespace {

// Builds one table's import statistics as a map of added, replaced and skipped counts; skipped
// defaults to 0.
QVariantMap stat(qint64 added, qint64 replaced, qint64 skipped = 0)
{
    return {{QStringLiteral("added"), added},
            {QStringLiteral("replaced"), replaced},
            {QStringLiteral("skipped"), skipped}};
}

// Flattens a section list into its titles so the whole list compares in one assertion.
QStringList titles(const QList<CountSection> &sections)
{
    QStringList out;
    for (const auto &s : sections)
        out << s.title;
    return out;
}

// Returns one section's row labels in the order the model produced them.
QStringList labels(const CountSection &section)
{
    QStringList out;
    for (const auto &r : section.rows)
        out << r.label;
    return out;
}

TEST(BackupDialogModel, TheTwoCountTotalsDifferByLinesAndPayments)
{
    const QVariantMap counts{{QStringLiteral("categories"), 3},      {QStringLiteral("wallets"), 2},
                             {QStringLiteral("transactions"), 10},   {QStringLiteral("purchases"), 5},
                             {QStringLiteral("purchase_items"), 12}, {QStringLiteral("invoice_settings"), 1},
                             {QStringLiteral("app_settings"), 1},    {QStringLiteral("product_returns"), 4}};
    // The two totals differ by 33 − 21 = 12, which matches the purchase_items count in this map.
    EXPECT_EQ(exportTotal(counts), 21);
    EXPECT_EQ(confirmTotal(counts), 33);
}

TEST(BackupDialogModel, MissingAndNullCountsAreZero)
{
    const QVariantMap counts{{QStringLiteral("sales"), QVariant()}, {QStringLiteral("persons"), 2}};
    // A null value and a missing key both count as zero. Only persons' 2 reaches the export total,
    // and it opens a section by itself.
    EXPECT_EQ(countOf(counts, QStringLiteral("sales")), 0);
    EXPECT_EQ(countOf(counts, QStringLiteral("parties")), 0);
    EXPECT_EQ(exportTotal(counts), 2);
    EXPECT_EQ(titles(countSections(counts)), QStringList{QStringLiteral("পাবো-দিবো")});
}

TEST(BackupDialogModel, CountSectionsShowByTheirTestKeysAndListCountedRowsInOrder)
{
    const QVariantMap counts{{QStringLiteral("transactions"), 10},    {QStringLiteral("categories"), 3},
                             {QStringLiteral("purchases"), 5},        {QStringLiteral("purchase_items"), 12},
                             {QStringLiteral("invoice_settings"), 1}, {QStringLiteral("app_settings"), 1}};
    // QVariantMap sorts its keys, so purchase_items comes before purchases, yet the rows below
    // expect purchases first. Row order therefore comes from the model, not from the map.
    // app_settings has a count of 1 but opens no section.
    const auto sections = countSections(counts);
    EXPECT_EQ(titles(sections), (QStringList{QStringLiteral("আয়-ব্যয়"), QStringLiteral("স্টক ম্যানেজমেন্ট"),
                                             QStringLiteral("ইনভয়েস সেটিংস")}));
    EXPECT_EQ(labels(sections[0]), (QStringList{QStringLiteral("ক্যাটাগরি"), QStringLiteral("লেনদেন")}));
    EXPECT_EQ(labels(sections[1]), (QStringList{QStringLiteral("ক্রয়"), QStringLiteral("ক্রয় আইটেম")}));
    EXPECT_EQ(labels(sections[2]), QStringList{QStringLiteral("ইনভয়েস সেটিংস")});
    // The invoice settings row carries the raw count, 1.
    EXPECT_EQ(sections[2].rows[0].count, 1);
}

TEST(BackupDialogModel, LinesAndPaymentsAloneOpenNoStockSectionButReturnsDo)
{
    // Counted alone, sale line items and payment history open no section. Product returns and
    // their items do open the stock section, with English labels. An empty map gives no sections.
    EXPECT_TRUE(
        countSections({{QStringLiteral("sale_items"), 4}, {QStringLiteral("payment_history"), 2}}).isEmpty());

    const auto returns =
        countSections({{QStringLiteral("product_returns"), 1}, {QStringLiteral("product_return_items"), 2}});
    ASSERT_EQ(returns.size(), 1);
    EXPECT_EQ(returns[0].section, Section::Stock);
    EXPECT_EQ(labels(returns[0]),
              (QStringList{QStringLiteral("Product Returns"), QStringLiteral("Return Items")}));
    EXPECT_TRUE(countSections({}).isEmpty());
}

TEST(BackupDialogModel, ImportSummaryCountsReturnsInTotalsButShowsNoStockSectionForThem)
{
    const QVariantMap stats{{QStringLiteral("product_returns"), stat(2, 0)},
                            {QStringLiteral("product_return_items"), stat(1, 3, 5)}};
    // Returns open no summary section, yet both totals include them: added is 2 + 1 = 3 and
    // replaced is 0 + 3 = 3. The 5 skipped count in neither total.
    EXPECT_TRUE(statSections(stats).isEmpty());
    EXPECT_EQ(totalAdded(stats), 3);
    EXPECT_EQ(totalReplaced(stats), 3);
}

TEST(BackupDialogModel, ImportSummaryRowsCarryAddedAndReplacedAndLeaveOutEmptyRows)
{
    const QVariantMap stats{{QStringLiteral("sales"), stat(0, 4)},
                            {QStringLiteral("sale_items"), stat(6, 2)},
                            {QStringLiteral("products"), stat(0, 0, 9)},
                            {QStringLiteral("categories"), stat(0, 0)}};
    // Only sales and sale_items have an added or replaced count above zero. Products, with 9
    // skipped only, and categories, at zero, are dropped, which leaves one Stock Management
    // section with two rows. The sum is 6 added plus 4 + 2 replaced, 12 in all.
    const auto sections = statSections(stats);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].title, QStringLiteral("Stock Management"));
    ASSERT_EQ(sections[0].rows.size(), 2);
    EXPECT_EQ(sections[0].rows[0].label, QStringLiteral("Sales"));
    EXPECT_EQ(sections[0].rows[0].added, 0);
    EXPECT_EQ(sections[0].rows[0].replaced, 4);
    EXPECT_EQ(sections[0].rows[1].label, QStringLiteral("Sale Items"));
    EXPECT_EQ(sections[0].rows[1].added, 6);
    EXPECT_EQ(totalAdded(stats) + totalReplaced(stats), 12);
}

TEST(BackupDialogModel, AllZeroStatisticsShowNothing)
{
    QVariantMap stats;
    // Every table is present but at zero, so the result is no sections and zero totals.
    for (const char *key : {"transactions", "sales", "invoice_settings"})
        stats.insert(QLatin1String(key), stat(0, 0));
    EXPECT_TRUE(statSections(stats).isEmpty());
    EXPECT_EQ(totalAdded(stats), 0);
    EXPECT_EQ(totalReplaced(stats), 0);
}

TEST(BackupDialogModel, ProgressTextsAndPercentages)
{
    // Each row pairs a fraction with its expected stage text and percentage.
    const struct
    {
        double progress;
        const char *text;
        const char *percent;
    } cases[] = {
        {0.0, "Preparing...", "0%"},
        {0.1, "Reading file...", "10%"},
        {0.25, "Validating data...", "25%"},
        {0.3, "Importing categories...", "30%"},
        {0.35, "Importing categories...", "35%"},
        {0.4, "Importing transactions...", "40%"},
        {0.55, "Importing ledger data...", "55%"},
        {0.65, "Importing stock data...", "65%"},
        {0.75, "Importing products...", "75%"},
        {0.85, "Finalizing...", "85%"},
        {0.9, "Almost done...", "90%"},
        {0.96, "Almost done...", "96%"},
        {0.97, "Completing...", "97%"},
        {0.996, "Completing...", "100%"},
        {1.0, "Completing...", "100%"},
    };
    // The stage boundaries fall between neighbouring rows: 0.35 still reads categories, 0.96 reads
    // almost done and 0.97 reads completing. The percentage rounds instead of truncating, so 0.996
    // shows 100%.
    for (const auto &c : cases) {
        EXPECT_EQ(progressText(c.progress), QLatin1String(c.text)) << c.progress;
        EXPECT_EQ(percentText(c.progress), QLatin1String(c.percent)) << c.progress;
    }
}

} // namespace
