/*
 * LargeBookWriter fills an AppDatabase with a book whose row counts come from LargeBookSizes,
 * drawing names, amounts, dates and picks from one QRandomGenerator with a fixed default seed.
 * write() runs every step inside one database transaction, in an order the steps depend on: each
 * writer appends the new ids to a member list, and later writers pick from those lists. Wallets
 * and categories come before entries, parties before persons, products before purchases and sales,
 * and purchases and sales before returns. Income and expense amounts are summed per wallet as they
 * are written and applied to the wallet balances in the last step. The free functions below judge
 * a book by its sales count alone.
 */
#pragma once

// Writes the large book through the query layer, its sales, purchases and returns through the trade
// writer (so each carries its book entry, ledger due, payment history and links as a shop's would):
// the figures the list and summary benchmarks run on. Header-only, shared by make_large_book and the
// benchmarks.

#include "db/app_database.h"
#include "trade/trade_writer.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

// Row counts for each kind of record in the book; the defaults are the full large book.
struct LargeBookSizes
{
    int wallets = 20;
    int categories = 30;
    int parties = 500;   // each mirrored as a ledger person
    int persons = 2'000; // all persons, mirrors included
    int ledgerEntries = 50'000;
    int products = 5'000;
    int purchases = 20'000;
    int itemsPerPurchase = 3;
    int sales = 100'000;
    int itemsPerSale = 3;
    int returns = 200;
    int entries = 100'000; // income and expense entries
    int years = 5;

    // The book `factor` times as large: as many more of every kind of row, over the same years, with
    // the same wallets, categories and lines per document.
    LargeBookSizes scaled(double factor) const
    {
        // Only the eight counts listed in the loop change; wallets, categories, lines per document
        // and years keep their values. The int() cast truncates, so with factor 1.5 the 200
        // returns become 300 and the 500 parties become 750.
        LargeBookSizes sizes = *this;
        for (int LargeBookSizes::*count :
             {&LargeBookSizes::parties, &LargeBookSizes::persons, &LargeBookSizes::ledgerEntries,
              &LargeBookSizes::products, &LargeBookSizes::purchases, &LargeBookSizes::sales,
              &LargeBookSizes::returns, &LargeBookSizes::entries})
            sizes.*count = int(double(this->*count) * factor);
        return sizes;
    }
};

// What the trash holds after writing: about one row in a hundred of each kind is deleted, as a book
// in daily use has.
class LargeBookWriter
{
public:
    // m_end is declared before m_start, so it is initialised first and m_start can be taken from
    // it. With the default five years, m_start lies 5 × 365 × 86,400 = 157,680,000 seconds before
    // now.
    LargeBookWriter(AppDatabase &db, LargeBookSizes sizes = {}, quint32 seed = 20261214)
        : m_db(db), m_sizes(sizes), m_random(seed), m_end(Timestamp::now().secs()),
          m_start(m_end - qint64(sizes.years) * 365 * 86'400)
    {
    }

    void write()
    {
        // This scope object stays alive until write() returns, so it spans the whole transaction
        // below.
        const WriteStatementScope reuseStatements(m_db.connection());
        m_db.transaction([&] {
            m_db.createDefaultInvoiceSettingsIfNeeded();
            m_db.setAutoOfflineBackup(true);
            writeWallets();
            writeCategories();
            writeParties();
            writePersons();
            writeProducts();
            writePurchases();
            writeSales();
            writeReturns();
            writeEntries();
            writeLedgerEntries();
            writeBalancesAndCounters();
        });
    }

private:
    static QString number(const char *prefix, int n)
    {
        // Numbers are padded to at least two digits: ("S-", 7) gives "S-07", and ("S-", 123) gives
        // "S-123".
        return QString::fromLatin1(prefix) + QString::number(n).rightJustified(2, u'0');
    }

    // A time within the book's years, in whole seconds; `fraction` (0..1) places it along them, so
    // documents written in order have rising dates with some scatter.
    Timestamp dateAt(double fraction)
    {
        const qint64 span = m_end - m_start;
        // Up to half a day of scatter either way is added, and the clamp keeps the result inside
        // the span. For example, dateAt(0) never falls before m_start and lands within the book's
        // first half day.
        qint64 secs = m_start + qint64(fraction * double(span)) + m_random.bounded(-43'200, 43'200);
        secs = std::clamp(secs, m_start, m_end);
        return Timestamp::fromSecs(secs);
    }
    Timestamp anyDate() { return dateAt(m_random.generateDouble()); }
    // Draws whole quarters of a taka. money(10, 5'000) lies between 10.00 and 4,999.75 in steps of
    // 0.25, because bounded() excludes its upper bound.
    double money(int minTaka, int maxTaka) { return m_random.bounded(minTaka * 4, maxTaka * 4) / 4.0; }
    // The list must not be empty. Ids may be picked again, so one id can be chosen more than once.
    qint64 pick(const QList<qint64> &ids) { return ids[m_random.bounded(int(ids.size()))]; }
    // Returns true with a probability of 1 in n.
    bool oneIn(int n) { return m_random.bounded(n) == 0; }

    void progress(const char *what) { std::fprintf(stderr, "  %s\n", what); }

    void writeWallets()
    {
        static const std::array names = {"Cash",       "bKash",      "Nagad",     "Rocket",
                                         "Bank Asia",  "City Bank",  "Brac Bank", "Dutch-Bangla",
                                         "Petty cash", "Shop drawer"};
        for (int i = 0; i < m_sizes.wallets; ++i) {
            // Only the first ten wallets take names from the table. With the default of 20,
            // wallets 11 to 20 are named "Wallet 11" to "Wallet 20".
            const QString name = i < int(names.size()) ? QString::fromLatin1(names[i])
                                                       : QStringLiteral("Wallet %1").arg(i + 1);
            m_wallets << m_db.addWallet(WalletsCompanion{.name = name,
                                                         .balance = money(0, 50'000),
                                                         .isDefault = i == 0,
                                                         .order = qint64(i),
                                                         .createdAt = dateAt(0)});
        }
        // One running amount per wallet, at the same index as the wallet in m_wallets.
        m_walletEffect.fill(0.0, m_wallets.size());
    }

    void writeCategories()
    {
        for (int i = 0; i < m_sizes.categories; ++i)
            m_categories << m_db.addCategory(
                CategoriesCompanion{.name = QStringLiteral("Category %1").arg(i + 1),
                                    .order = qint64(i),
                                    .createdAt = dateAt(0)});
        // The last category goes to the trash at once and is taken off m_categories, so entries
        // are only filed under the other 29.
        m_db.softDeleteCategory(m_categories.takeLast());
    }

    void writeParties()
    {
        for (int i = 0; i < m_sizes.parties; ++i) {
            // Every fifth party (i = 0, 5, 10, …) is a supplier: 100 suppliers and 400 customers
            // by default. Their creation dates spread over the first 90% of the span.
            const bool customer = i % 5 != 0;
            const qint64 id = m_db.addPartyWithSync(PartiesCompanion{
                .name = (customer ? QStringLiteral("Customer %1") : QStringLiteral("Supplier %1")).arg(i + 1),
                .type = customer ? QStringLiteral("customer") : QStringLiteral("supplier"),
                .phoneNumber = std::optional<QString>(QStringLiteral("017%1").arg(10'000'000 + i)),
                .address = std::optional<QString>(QStringLiteral("Dhaka")),
                .createdAt = dateAt(double(i) / m_sizes.parties * 0.9)});
            (customer ? m_customers : m_suppliers) << id;
        }
        progress("parties");
    }

    void writePersons()
    {
        // The persons already in the book when this runs are counted as mirrors. The new persons
        // are numbered after them, so the total reaches m_sizes.persons.
        const int mirrors = int(m_db.getAllPersons().size());
        for (int i = mirrors; i < m_sizes.persons; ++i)
            m_persons << m_db.addPerson(PersonsCompanion{
                .name = QStringLiteral("Person %1").arg(i + 1),
                .phoneNumber = std::optional<QString>(QStringLiteral("018%1").arg(10'000'000 + i)),
                .createdAt = dateAt(double(i) / m_sizes.persons)});
        // The mirrors join m_persons so ledger entries can go to them, and m_mirrorOf lets a
        // document's due find the mirror of its party.
        for (const Person &p : m_db.getAllPersons())
            if (p.partyId) {
                m_persons << p.id;
                m_mirrorOf.insert(*p.partyId, p.id);
            }
    }

    void writeProducts()
    {
        static const std::array units = {"pcs", "kg", "ltr", "box", "dozen"};
        for (int i = 0; i < m_sizes.products; ++i) {
            // Selling price is cost plus a quarter; a cost of 100 sells at 125. Products are
            // created over the first half of the span.
            const double cost = money(10, 5'000);
            m_products << m_db.addProduct(ProductsCompanion{
                .name = QStringLiteral("Product %1").arg(i + 1),
                .sku = std::optional<QString>(QStringLiteral("SKU-%1").arg(i + 1, 5, 10, QLatin1Char('0'))),
                .sellingPrice = cost * 1.25,
                .purchasePrice = cost,
                .currentStock = double(m_random.bounded(0, 200)),
                .minimumStock = double(m_random.bounded(0, 20)),
                .unit = QString::fromLatin1(units[m_random.bounded(int(units.size()))]),
                .createdAt = dateAt(double(i) / m_sizes.products * 0.5)});
        }
        progress("products");
    }

    struct Totals
    {
        double total;
        double paid;
        double due;
        double vat;
    };
    Totals documentTotals(double subtotal)
    {
        // One document in three carries 5% VAT, rounded to the nearest quarter. A subtotal of
        // 1,234 gives 61.7, which becomes 246.8 quarters, rounds to 247 and so gives 61.75.
        const double vat = oneIn(3) ? std::round(subtotal * 0.05 * 4) / 4 : 0.0;
        const double total = subtotal + vat;
        // One in four is paid in part, with a floor of a random fraction of the total, so 0 ≤ paid
        // ≤ total. The rest are paid in full with no due.
        const double paid = oneIn(4) ? std::floor(total * m_random.generateDouble()) : total;
        return {total, paid, total - paid, vat};
    }

    // Lines of one document: `count` of them with quantities in [minQuantity, maxQuantity) and
    // prices in taka between the bounds.
    QList<TradeLineData> documentLines(int count, int minQuantity, int maxQuantity, int minPrice,
                                       int maxPrice)
    {
        QList<TradeLineData> lines;
        // Products are drawn with replacement, so one document can list the same product twice.
        for (int k = 0; k < count; ++k)
            lines.append({pick(m_products), double(m_random.bounded(minQuantity, maxQuantity)),
                          money(minPrice, maxPrice)});
        return lines;
    }

    // A document as an entry screen hands it over; a due goes to the ledger person of the party.
    qint64 writeDocument(DocumentKind kind, const QString &number, const Timestamp &date,
                         std::optional<qint64> party, QList<TradeLineData> lines)
    {
        double subtotal = 0;
        for (const TradeLineData &l : lines)
            subtotal += l.quantity * l.unitPrice;
        const Totals t = documentTotals(subtotal);
        std::optional<qint64> person;
        // Only a document with a party and an unpaid balance names a ledger person; walk-in sales
        // and fully paid documents name none.
        if (party && t.due > 0)
            person = m_mirrorOf.value(*party);
        return TradeWriter::createDocument(kind, {.partyId = party,
                                                  .invoiceNumber = number,
                                                  .items = std::move(lines),
                                                  .ledgerPersonId = person,
                                                  .paidAmount = t.paid,
                                                  .vatAmount = t.vat,
                                                  .paymentMethod = QStringLiteral("Cash"),
                                                  .date = date.toDateTime(),
                                                  .walletId = pick(m_wallets)});
    }

    void writePurchases()
    {
        for (int i = 0; i < m_sizes.purchases; ++i) {
            const Timestamp date = dateAt(double(i) / m_sizes.purchases);
            // Purchases go only to suppliers, with quantities from 5 to 59 and prices from 10 to
            // 4,999.75.
            m_purchases << writeDocument(DocumentKind::Purchase, number("P-", i + 1), date, pick(m_suppliers),
                                         documentLines(m_sizes.itemsPerPurchase, 5, 60, 10, 5'000));
        }
        // About one purchase in a hundred goes to the trash after all have been written.
        for (int i = 0; i < m_sizes.purchases / 100; ++i)
            TradeWriter::deleteDocument(DocumentKind::Purchase, pick(m_purchases));
        progress("purchases");
    }

    void writeSales()
    {
        for (int i = 0; i < m_sizes.sales; ++i) {
            const Timestamp date = dateAt(double(i) / m_sizes.sales);
            // One sale in three is a walk-in sale with no party.
            const bool walkIn = oneIn(3);
            m_sales << writeDocument(DocumentKind::Sale, number("S-", i + 1), date,
                                     walkIn ? std::optional<qint64>()
                                            : std::optional<qint64>(pick(m_customers)),
                                     documentLines(m_sizes.itemsPerSale, 1, 10, 15, 6'000));
            // Prints a progress line after every 20,000 sales (i = 19,999, 39,999, …).
            if (i % 20'000 == 19'999)
                progress("sales ...");
        }
        for (int i = 0; i < m_sizes.sales / 100; ++i)
            TradeWriter::deleteDocument(DocumentKind::Sale, pick(m_sales));
        // Products are trashed only after every sale has been written, so sales and purchases
        // could still list them.
        for (int i = 0; i < m_sizes.products / 100; ++i)
            m_db.softDeleteProduct(pick(m_products));
    }

    void writeReturns()
    {
        for (int i = 0; i < m_sizes.returns; ++i) {
            // Three returns in four are sale returns (i % 4 ≠ 0) and one in four are purchase
            // returns.
            const bool saleReturn = i % 4 != 0;
            const DocumentKind kind = saleReturn ? DocumentKind::Sale : DocumentKind::Purchase;
            const qint64 document = saleReturn ? pick(m_sales) : pick(m_purchases);
            TradeLineData line;
            if (saleReturn) {
                // The return takes one unit of the document's first line at that line's price. It
                // relies on every document having at least one line, which itemsPer* ≥ 1 gives.
                const SaleItem item = m_db.getSaleItems(document).first();
                line = {item.productId, 1, item.unitPrice};
            } else {
                const PurchaseItem item = m_db.getPurchaseItems(document).first();
                line = {item.productId, 1, item.unitPrice};
            }
            // A rejected return is skipped, so fewer than m_sizes.returns returns can end up in
            // the book.
            try {
                TradeWriter::createReturn(
                    kind, {.documentId = document,
                           .items = {line},
                           .refundAmount = line.quantity * line.unitPrice,
                           .date = dateAt(0.5 + 0.5 * double(i) / m_sizes.returns).toDateTime(),
                           .returnNumber = number("R-", i + 1),
                           .walletId = pick(m_wallets)});
            } catch (const TradeError &) {
                // A document in the trash, or one already returned in full, takes no return.
            }
        }
    }

    void writeEntries()
    {
        static const std::array titles = {"Rent", "Salary",   "Electricity", "Groceries", "Transport",
                                          "Tea",  "Internet", "Commission",  "Repair",    "Gift"};
        QList<qint64> ids;
        for (int i = 0; i < m_sizes.entries; ++i) {
            // One entry in three is income, between 100 and 20,000; expenses run from 10 to 5,000.
            const bool income = oneIn(3);
            const int wallet = m_random.bounded(int(m_wallets.size()));
            const double amount = income ? money(100, 20'000) : money(10, 5'000);
            ids << m_db.addTransaction(TransactionsCompanion{
                .title =
                    std::optional<QString>(QString::fromLatin1(titles[m_random.bounded(int(titles.size()))])),
                .amount = amount,
                .isIncome = income,
                .date = dateAt(double(i) / m_sizes.entries),
                .categoryId = std::optional<qint64>(pick(m_categories)),
                .walletId = std::optional<qint64>(m_wallets[wallet])});
            // The signed amount is added to the wallet's running total, which
            // writeBalancesAndCounters applies once at the end.
            m_walletEffect[wallet] += income ? amount : -amount;
        }
        for (int i = 0; i < m_sizes.entries / 100; ++i)
            m_db.softDeleteTransaction(pick(ids));
        progress("entries");
    }

    void writeLedgerEntries()
    {
        QList<qint64> ids;
        for (int i = 0; i < m_sizes.ledgerEntries; ++i) {
            const Timestamp date = dateAt(double(i) / m_sizes.ledgerEntries);
            // Half of the ledger entries are received and half given. Two in three carry a wallet.
            const bool received = oneIn(2);
            const bool withWallet = !oneIn(3);
            ids << m_db.addLedgerTransaction(LedgerTransactionsCompanion{
                .personId = pick(m_persons),
                .amount = money(50, 10'000),
                .type = received ? QStringLiteral("received") : QStringLiteral("given"),
                .description =
                    std::optional<QString>(received ? QStringLiteral("Paid back") : QStringLiteral("Loan")),
                .date = date,
                .createdAt = date,
                .walletId = withWallet ? std::optional<qint64>(pick(m_wallets)) : std::optional<qint64>()});
        }
        for (int i = 0; i < m_sizes.ledgerEntries / 100; ++i)
            m_db.softDeleteLedgerTransaction(pick(ids));
        // Only persons without a party, meaning those that are not mirrors, are trashed. Mirrors
        // are left alone.
        for (int i = 0; i < m_sizes.persons / 100; ++i) {
            const qint64 person = pick(m_persons);
            if (!m_db.getPersonById(person)->partyId)
                m_db.softDeletePerson(person);
        }
        progress("ledger");
    }

    void writeBalancesAndCounters()
    {
        // Each wallet's running total from writeEntries is applied in a single update.
        for (qsizetype i = 0; i < m_wallets.size(); ++i)
            m_db.updateWalletBalance(m_wallets[i], true, m_walletEffect[i]);
        // The next numbers continue after the ones written: with 100,000 sales, the next sale
        // number is 100,001.
        m_db.updateInvoiceSettings(
            InvoiceSettingsCompanion{.purchaseInvoiceNextNumber = qint64(m_sizes.purchases + 1),
                                     .saleInvoiceNextNumber = qint64(m_sizes.sales + 1),
                                     .returnInvoiceNextNumber = qint64(m_sizes.returns + 1)});
    }

    AppDatabase &m_db;
    LargeBookSizes m_sizes;
    QRandomGenerator m_random;
    qint64 m_end;
    qint64 m_start;
    QList<qint64> m_wallets, m_categories, m_customers, m_suppliers, m_persons, m_products, m_purchases,
        m_sales;
    QHash<qint64, qint64> m_mirrorOf; // party -> the ledger person that mirrors it
    // Index-aligned with m_wallets; it starts at zero in writeWallets.
    QList<double> m_walletEffect;
};

// Whether a book of `sales` sales is the large book: nine in ten of its sales at least, so that the
// deleted ones do not count against it.
inline bool isLargeBook(qsizetype sales)
{
    // The threshold comes from the default sizes: 100,000 × 9 / 10 = 90,000 sales. A book made
    // with factor 2 (200,000 sales) passes, while one made with factor 0.5 (50,000) does not.
    return sales >= qsizetype(LargeBookSizes{}.sales) * 9 / 10;
}

// Writes the large book into `db` unless it holds it already (a book made by make_large_book).
inline void writeLargeBookUnlessThere(AppDatabase &db)
{
    // Only the sales count is checked. A book below the threshold has a full large book written
    // into it, alongside the rows it already holds.
    if (!isLargeBook(db.getAllSales().size()))
        LargeBookWriter(db).write();
}

// Counts `sales` as the benchmark's "sales"; fails the benchmark (a benchmark::State) unless they
// make the large book.
template <class State> bool largeBookLoaded(State &state, qsizetype sales)
{
    // The counter is set before the check, so a skipped run still reports how many sales it found.
    state.counters["sales"] = double(sales);
    if (isLargeBook(sales))
        return true;
    state.SkipWithError("the large book is not loaded");
    return false;
}
