/*
 * Gives each trade test an empty database, recording ports, the recording invoice opener and a
 * clock fixed at one moment, all set before the buying-and-selling controller is registered. The
 * helpers write products, wallets and parties straight to the database, without the controller,
 * and read balances, stock, payment history and ledger entries back. dumpFile snapshots every
 * table so a test can show that a refused write changed nothing. failOn and stopFailing add and
 * remove a trigger that makes one kind of write to one table abort.
 */
#pragma once

#include "db/app_database.h"
#include "db/companions.h"
#include "support/line_diff.h"
#include "support/recording_ports.h"
#include "support/temp_documents.h"
#include "trade/purchase_sales_controller.h"

#include <QDateTime>
#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>

// The date and time of the documents the posting tests write.
inline const QDateTime kPostingDate(QDate(2025, 3, 9), QTime(15, 30));

// Records every invoice the controller opens.
class RecordingInvoiceOpener : public InvoiceOpener
{
public:
    void open(const InvoiceViewData &invoice) override { opened.append(invoice); }
    QList<InvoiceViewData> opened;
};

// A fresh database, recording ports and the buying-and-selling controller registered as the start-up
// binding registers it, with helpers that write the catalogue and read the file back.
class TradeControllerTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        // Reset on both SetUp and TearDown, so each test starts with an empty database and leaves
        // none behind.
        AppDatabase::resetForTesting();
        Ports::setInvoiceOpener(&invoices);
        // Every createdAt the helpers write is stamped from this clock.
        clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(11, 0)));
        shop = registry().put<PurchaseSalesController>();
    }
    void TearDown() override
    {
        PortsTest::TearDown();
        AppDatabase::resetForTesting();
    }

    Timestamp stamp(const QDateTime &date) { return Timestamp::fromDateTime(date); }

    qint64 addProductRow(const QString &name, double stock, double purchasePrice = 10.0, double minimum = 0.0,
                         const QString &unit = QStringLiteral("pcs"))
    {
        // The selling price is 1.5 × purchase price: 15 for the default of 10, or 90 for 60.
        return db.addProduct(ProductsCompanion{.name = name,
                                               .sellingPrice = purchasePrice * 1.5,
                                               .purchasePrice = purchasePrice,
                                               .currentStock = stock,
                                               .minimumStock = minimum,
                                               .unit = unit,
                                               .createdAt = stamp(clock.now())});
    }
    qint64 addWalletRow(const QString &name, double balance)
    {
        return db.addWallet(WalletsCompanion{.name = name,
                                             .balance = balance,
                                             .isDefault = false,
                                             .order = 0,
                                             .createdAt = stamp(clock.now())});
    }
    // A party and the ledger person that mirrors it; answers {party, person}.
    std::pair<qint64, qint64> addPartyRow(const QString &name,
                                          const QString &type = QStringLiteral("customer"))
    {
        // addPartyWithSync also writes the ledger person for the party, which is then looked up by
        // the party's id.
        const qint64 party = db.addPartyWithSync(
            PartiesCompanion{.name = name,
                             .type = type,
                             .phoneNumber = std::optional<QString>(QStringLiteral("01700000000")),
                             .email = std::optional<QString>(QStringLiteral("buyer@example.com")),
                             .address = std::optional<QString>(QStringLiteral("Dhaka")),
                             .createdAt = stamp(clock.now())});
        return {party, db.getPersonByPartyId(party)->id};
    }

    double stockOf(qint64 productId) { return db.getProductById(productId)->currentStock; }
    double balanceOf(qint64 walletId) { return db.getWalletById(walletId)->balance; }

    // Every row of every table, in id order: equal dumps mean an unchanged file.
    QStringList dumpFile()
    {
        QStringList rows;
        SQLite::Database &c = db.connection();
        // SQLite's own tables are skipped. Sorting by name keeps the dump order stable between
        // calls.
        SQLite::Statement tables(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                    "'sqlite_%' ORDER BY name");
        while (tables.executeStep()) {
            const std::string table = tables.getColumn(0).getString();
            SQLite::Statement all(c, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
            while (all.executeStep()) {
                // Each line is the table name, a colon, then every column as text after a '|', so
                // equal lists mean equal rows.
                QString row = QString::fromStdString(table) + QLatin1Char(':');
                for (int i = 0; i < all.getColumnCount(); ++i)
                    row += QLatin1Char('|') + QString::fromStdString(all.getColumn(i).getString());
                rows << row;
            }
        }
        return rows;
    }
    // Makes the next write to `table` of kind `event` ("INSERT", "UPDATE", "DELETE") fail.
    void failOn(const char *event, const char *table)
    {
        // The trigger stays until stopFailing drops it, so every such write fails until then, not
        // only the next one. A BEFORE trigger with RAISE(ABORT) stops the statement before it
        // changes the row.
        db.connection().exec(std::string("CREATE TRIGGER fail_step BEFORE ") + event + " ON " + table +
                             " BEGIN SELECT RAISE(ABORT, 'disk went away'); END");
    }
    // IF EXISTS lets this run even when no failure was set.
    void stopFailing() { db.connection().exec("DROP TRIGGER IF EXISTS fail_step"); }

    QList<PaymentHistoryData> payments()
    {
        QList<PaymentHistoryData> rows;
        // Read straight from the table in id order, without the controller's lists.
        SQLite::Statement q(db.connection(), "SELECT * FROM payment_history ORDER BY id");
        while (q.executeStep())
            rows << PaymentHistoryData::fromRow(q);
        return rows;
    }
    QList<LedgerTransaction> ledgerEntries()
    {
        QList<LedgerTransaction> rows;
        SQLite::Statement q(db.connection(), "SELECT * FROM ledger_transactions ORDER BY id");
        while (q.executeStep())
            rows << LedgerTransaction::fromRow(q);
        return rows;
    }

    TempDocumentsFolder documents;
    AppDatabase &db = AppDatabase::instance();
    RecordingInvoiceOpener invoices;
    PurchaseSalesController *shop = nullptr;
};
