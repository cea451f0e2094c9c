/*
 * Turns the counts and import statistics of a backup document into the rows, sections and totals
 * that the backup dialogs show, plus the progress step text. Two fixed tables drive it. The key
 * table gives each data key its section and labels, in display order. The section table gives each
 * section its titles and the keys whose presence makes it show. countSections and statSections
 * walk the sections in order and, inside each, the key table in order; the totals are plain sums
 * over fixed key lists or over every key of the statistics map.
 */
#include "backup/backup_dialog_model.h"

#include <cmath>

namespace BackupDialogModel {

namespace {

// One data key: its section, and the label it gets in the count dialogs and in the statistics
// dialog.
struct KeyEntry
{
    const char *key;
    Section section;
    const char *countLabel;
    const char *statLabel;
};

// Every data key the dialogs show, in their order ("app_settings" shows nowhere).
const KeyEntry kKeys[] = {
    {"categories", Section::IncomeExpense, "ক্যাটাগরি", "Categories"},
    {"wallets", Section::IncomeExpense, "ওয়ালেট", "Wallets"},
    {"transactions", Section::IncomeExpense, "লেনদেন", "Transactions"},
    {"persons", Section::Ledger, "ব্যক্তি", "Persons"},
    {"ledger_transactions", Section::Ledger, "লেজার লেনদেন", "Ledger Transactions"},
    {"parties", Section::Stock, "পার্টি (সরবরাহকারী/ক্রেতা)", "Parties (Supplier/Customer)"},
    {"products", Section::Stock, "পণ্য", "Products"},
    {"purchases", Section::Stock, "ক্রয়", "Purchases"},
    {"purchase_items", Section::Stock, "ক্রয় আইটেম", "Purchase Items"},
    {"sales", Section::Stock, "বিক্রয়", "Sales"},
    {"sale_items", Section::Stock, "বিক্রয় আইটেম", "Sale Items"},
    {"payment_history", Section::Stock, "পেমেন্ট ইতিহাস", "Payment History"},
    {"product_returns", Section::Stock, "Product Returns", "Product Returns"},
    {"product_return_items", Section::Stock, "Return Items", "Return Items"},
    {"invoice_settings", Section::InvoiceSettings, "ইনভয়েস সেটিংস", "Invoice Settings"},
};

// One section: its titles for the two kinds of dialog and, for each, the keys whose nonzero value
// makes it appear. The Stock count test includes the return keys and its stat test does not, so
// returns alone show the Stock section in a count dialog but not in the import summary.
struct SectionEntry
{
    Section section;
    const char *countTitle;
    const char *statTitle;
    QStringList countTest;
    QStringList statTest;
};

const QList<SectionEntry> &sections()
{
    // Built once on first use; the order here is the order in which the sections appear.
    static const QList<SectionEntry> list = {
        {Section::IncomeExpense,
         "আয়-ব্যয়",
         "Income-Expense",
         {QStringLiteral("transactions"), QStringLiteral("categories"), QStringLiteral("wallets")},
         {QStringLiteral("transactions"), QStringLiteral("categories"), QStringLiteral("wallets")}},
        {Section::Ledger,
         "পাবো-দিবো",
         "Receivable-Payable",
         {QStringLiteral("persons"), QStringLiteral("ledger_transactions")},
         {QStringLiteral("persons"), QStringLiteral("ledger_transactions")}},
        {Section::Stock,
         "স্টক ম্যানেজমেন্ট",
         "Stock Management",
         {QStringLiteral("parties"), QStringLiteral("products"), QStringLiteral("purchases"),
          QStringLiteral("sales"), QStringLiteral("product_returns"), QStringLiteral("product_return_items")},
         {QStringLiteral("parties"), QStringLiteral("products"), QStringLiteral("purchases"),
          QStringLiteral("sales")}},
        {Section::InvoiceSettings,
         "ইনভয়েস সেটিংস",
         "Invoice Settings",
         {QStringLiteral("invoice_settings")},
         {QStringLiteral("invoice_settings")}},
    };
    return list;
}

qint64 counter(const QVariantMap &stats, const QString &key, const char *name)
{
    // Reads stats[key][name]; a missing key, a value that is not a map, or a missing or null
    // counter all give 0.
    const QVariant value = stats.value(key).toMap().value(QLatin1String(name));
    return value.isValid() && !value.isNull() ? value.toLongLong() : 0;
}

qint64 sumOf(const QVariantMap &counts, const QStringList &keys)
{
    // Missing and null counts add 0 through countOf.
    qint64 total = 0;
    for (const QString &key : keys)
        total += countOf(counts, key);
    return total;
}

// The ten keys the export summary totals: no item lines, payment history, returns or app settings.
const QStringList kExportTotalKeys = {
    QStringLiteral("transactions"),     QStringLiteral("categories"),          QStringLiteral("wallets"),
    QStringLiteral("persons"),          QStringLiteral("ledger_transactions"), QStringLiteral("parties"),
    QStringLiteral("products"),         QStringLiteral("purchases"),           QStringLiteral("sales"),
    QStringLiteral("invoice_settings"),
};

} // namespace

qint64 countOf(const QVariantMap &counts, const QString &key)
{
    // Example: with {"wallets": 3}, "wallets" gives 3 and "persons" gives 0.
    const QVariant value = counts.value(key);
    return value.isValid() && !value.isNull() ? value.toLongLong() : 0;
}

QList<CountSection> countSections(const QVariantMap &counts)
{
    QList<CountSection> result;
    for (const SectionEntry &entry : sections()) {
        // The section is skipped when none of its test keys counts above 0. For example, counts
        // with only purchase_items at 5 show no Stock section, since purchase_items is not among
        // its test keys.
        if (std::none_of(entry.countTest.cbegin(), entry.countTest.cend(),
                         [&](const QString &key) { return countOf(counts, key) > 0; }))
            continue;
        CountSection section{entry.section, QString::fromUtf8(entry.countTitle), {}};
        // Rows keep the key table's order, not the test list's. A key of the section shows
        // whenever its count is above 0, so a shown section may list keys outside its test, such
        // as sale_items.
        for (const KeyEntry &key : kKeys) {
            const qint64 count = countOf(counts, QLatin1String(key.key));
            if (key.section == entry.section && count > 0)
                section.rows.append({QLatin1String(key.key), QString::fromUtf8(key.countLabel), count});
        }
        result.append(section);
    }
    return result;
}

qint64 exportTotal(const QVariantMap &counts)
{
    return sumOf(counts, kExportTotalKeys);
}

qint64 confirmTotal(const QVariantMap &counts)
{
    // Example: transactions 10, wallets 2 and sale_items 4 give an export total of 12 and a
    // confirm total of 16.
    return exportTotal(counts) +
           sumOf(counts, {QStringLiteral("purchase_items"), QStringLiteral("sale_items"),
                          QStringLiteral("payment_history")});
}

QList<StatSection> statSections(const QVariantMap &stats)
{
    QList<StatSection> result;
    for (const SectionEntry &entry : sections()) {
        // A section shows when any stat test key has at least one added or replaced row; skipped
        // rows alone do not make it show.
        const bool hasData =
            std::any_of(entry.statTest.cbegin(), entry.statTest.cend(), [&](const QString &key) {
                return counter(stats, key, "added") >= 1 || counter(stats, key, "replaced") >= 1;
            });
        if (!hasData)
            continue;
        StatSection section{entry.section, QString::fromUtf8(entry.statTitle), {}};
        for (const KeyEntry &key : kKeys) {
            if (key.section != entry.section)
                continue;
            const QString name = QLatin1String(key.key);
            const qint64 added = counter(stats, name, "added");
            const qint64 replaced = counter(stats, name, "replaced");
            // Within a shown section, a key with only skipped rows is left out.
            if (added == 0 && replaced == 0)
                continue;
            section.rows.append({name, QString::fromUtf8(key.statLabel), added, replaced});
        }
        result.append(section);
    }
    return result;
}

qint64 totalAdded(const QVariantMap &stats)
{
    qint64 total = 0;
    // Sums over every key present in stats, not only those in the key table, so app_settings or an
    // unlisted key counts too.
    for (auto it = stats.cbegin(); it != stats.cend(); ++it)
        total += counter(stats, it.key(), "added");
    return total;
}

qint64 totalReplaced(const QVariantMap &stats)
{
    qint64 total = 0;
    for (auto it = stats.cbegin(); it != stats.cend(); ++it)
        total += counter(stats, it.key(), "replaced");
    return total;
}

QString progressText(double progress)
{
    // Thresholds in rising order; the first bound above progress picks the text. Example: 0.35 is
    // below 0.4 and gives "Validating data..."; 0.97 and above give "Completing...".
    static const std::pair<double, const char *> steps[] = {
        {0.1, "Preparing..."},
        {0.2, "Reading file..."},
        {0.3, "Validating data..."},
        {0.4, "Importing categories..."},
        {0.5, "Importing transactions..."},
        {0.6, "Importing ledger data..."},
        {0.7, "Importing stock data..."},
        {0.8, "Importing products..."},
        {0.9, "Finalizing..."},
        {0.97, "Almost done..."},
    };
    for (const auto &[bound, text] : steps)
        if (progress < bound)
            return QLatin1String(text);
    return QStringLiteral("Completing...");
}

QString percentText(double progress)
{
    // Rounds to the nearest whole percent without clamping: 0.346 gives "35%", 1.2 gives "120%".
    return QStringLiteral("%1%").arg(qint64(std::round(progress * 100)));
}

} // namespace BackupDialogModel
