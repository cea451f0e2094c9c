/*
 * Fixture for tests of buying and selling. It installs a fake clock as the clock port for the
 * fixture's lifetime, and gives builders for products, wallets, parties and sale or purchase
 * documents. insertSale and insertPurchase write only the document and its lines. postSale and
 * postPurchase wrap one of them in a single database transaction that also moves the wallet
 * balance and writes the payment, the income or expense entry, the ledger due entry and the links
 * back to the document. The delete helpers then remove those linked entries before sending the
 * document to the trash.
 */
#pragma once

#include "core/ports.h"
#include "db/app_database.h"
#include "support/database_fixture.h"
#include "support/document_rows.h"
#include "support/recording_ports.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <SQLiteCpp/SQLiteCpp.h>
#include <optional>
#include <utility>
#include <vector>

// A database with helpers that write products, wallets, parties and documents the way the
// buying-and-selling book does, and a clock that stands still.
class TradeTest : public DatabaseTest
{
protected:
    // One document line. The product id and quantity are zero unless set, and the unit price
    // defaults to 10.0.
    struct Line
    {
        qint64 productId{};
        double quantity{};
        double unitPrice = 10.0;
    };

    // Document arguments. With no fields set, this is a zero-amount document numbered S-01 on day
    // 1, with no party, wallet or lines.
    struct Document
    {
        QString number = QStringLiteral("S-01");
        Timestamp date = day(1);
        std::optional<qint64> partyId{};
        double total = 0.0;
        double paid = 0.0;
        double due = 0.0;
        double vat = 0.0;
        std::optional<qint64> walletId{};
        std::vector<Line> lines{};
    };

    // The clock member is constructed before this body runs, so its address is valid here. The
    // destructor body runs before the member is destroyed, so the port is cleared while the clock
    // still exists.
    TradeTest() { Ports::setClock(&clock); }
    ~TradeTest() override { Ports::setClock(nullptr); }

    // Every date falls in January 2025, at 10:00 unless another hour is given.
    static Timestamp day(int dayOfMonth, int hour = 10)
    {
        return Timestamp::fromDateTime(QDateTime(QDate(2025, 1, dayOfMonth), QTime(hour, 0)));
    }

    // Each product gets the same prices, selling 12 and purchase 10, so a test only chooses the
    // name, stock, minimum and creation day.
    qint64 addProduct(const QString &name, double stock = 0.0, double minimum = 0.0, int createdDay = 1)
    {
        return db.addProduct(ProductsCompanion{.name = name,
                                               .sellingPrice = 12.0,
                                               .purchasePrice = 10.0,
                                               .currentStock = stock,
                                               .minimumStock = minimum,
                                               .createdAt = day(createdDay)});
    }
    // value() requires the product to exist.
    double stockOf(qint64 productId) { return db.getProductById(productId).value().currentStock; }

    qint64 addWallet(const QString &name, double balance)
    {
        return db.addWallet(WalletsCompanion{
            .name = name, .balance = balance, .isDefault = false, .order = 0, .createdAt = day(1)});
    }
    double balanceOf(qint64 walletId) { return db.getWalletById(walletId).value().balance; }

    qint64 addParty(const QString &name, const QString &type = QStringLiteral("customer"), int createdDay = 1)
    {
        return db.addPartyWithSync(
            PartiesCompanion{.name = name, .type = type, .createdAt = day(createdDay)});
    }

    // The document rows and their lines only: stock moves with each line, no wallet or entry.
    qint64 insertSale(const Document &d)
    {
        // The document's created_at is set to its own date, so its stored times depend on the
        // arguments and not on the clock.
        return addSaleWithLines(db,
                                SalesCompanion{.invoiceNumber = d.number,
                                               .saleDate = d.date,
                                               .customerId = d.partyId,
                                               .totalAmount = d.total,
                                               .paidAmount = d.paid,
                                               .dueAmount = d.due,
                                               .vatAmount = d.vat,
                                               .paymentMethod = QStringLiteral("Cash"),
                                               .walletId = d.walletId,
                                               .createdAt = d.date},
                                d.lines);
    }
    qint64 insertPurchase(const Document &d)
    {
        return addPurchaseWithLines(db,
                                    PurchasesCompanion{.invoiceNumber = d.number,
                                                       .purchaseDate = d.date,
                                                       .supplierId = d.partyId,
                                                       .totalAmount = d.total,
                                                       .paidAmount = d.paid,
                                                       .dueAmount = d.due,
                                                       .vatAmount = d.vat,
                                                       .paymentMethod = QStringLiteral("Cash"),
                                                       .walletId = d.walletId,
                                                       .createdAt = d.date},
                                    d.lines);
    }

    // A sale posted the way the buying-and-selling book posts it, in one transaction: document, lines,
    // wallet, payment, income entry, due entry to the ledger person, links.
    qint64 postSale(const Document &d, std::optional<qint64> ledgerPersonId)
    {
        // If any step throws, the transaction undoes everything and the exception reaches the
        // caller. The lambda's return value becomes the result of postSale.
        return db.transaction([&] {
            const qint64 id = insertSale(d);
            std::optional<qint64> entryId;
            std::optional<qint64> ledgerId;
            // For a sale, the wallet is moved with true and the paid amount; postPurchase passes
            // false. The wallet is touched only when one is given and something was paid.
            if (d.walletId && d.paid > 0)
                db.updateWalletBalance(*d.walletId, true, d.paid);
            // Only a sale writes a payment history row; postPurchase writes the entry without one.
            if (d.paid > 0) {
                db.addPaymentHistoryWithoutUpdate(
                    PaymentHistoryCompanion{.transactionType = QStringLiteral("sale"),
                                            .transactionId = id,
                                            .amount = d.paid,
                                            .paymentMethod = QStringLiteral("Cash"),
                                            .paymentDate = d.date,
                                            .createdAt = d.date});
                TransactionsCompanion entry{.title = QStringLiteral("Sale: ") + d.number,
                                            .amount = d.paid,
                                            .isIncome = true,
                                            .date = d.date,
                                            .status = QStringLiteral("active")};
                // The wallet is set on the entry only when the document has one; otherwise the
                // field stays absent.
                if (d.walletId)
                    entry.walletId = d.walletId;
                entryId = db.addTransactionAndGetId(entry);
            }
            // For example, total 100 with paid 60 and due 40, a wallet and a person: wallet +60,
            // payment 60, income entry 60, and a "given" ledger entry of 40, with both ids linked
            // below.
            if (d.due > 0 && ledgerPersonId)
                ledgerId = db.addLedgerTransactionAndGetId(
                    LedgerTransactionsCompanion{.personId = *ledgerPersonId,
                                                .amount = d.due,
                                                .type = QStringLiteral("given"),
                                                .description = QStringLiteral("Sale Due: ") + d.number,
                                                .date = d.date,
                                                .createdAt = d.date});
            // Either id may be empty when the paid amount or the due amount was zero, or when no
            // ledger person was given.
            db.updateSaleLinkedIds(id, entryId, ledgerId);
            return id;
        });
    }
    qint64 postPurchase(const Document &d, std::optional<qint64> ledgerPersonId)
    {
        return db.transaction([&] {
            const qint64 id = insertPurchase(d);
            std::optional<qint64> entryId;
            std::optional<qint64> ledgerId;
            if (d.walletId && d.paid > 0)
                db.updateWalletBalance(*d.walletId, false, d.paid);
            if (d.paid > 0) {
                TransactionsCompanion entry{.title = QStringLiteral("Purchase: ") + d.number,
                                            .amount = d.paid,
                                            .isIncome = false,
                                            .date = d.date,
                                            .status = QStringLiteral("active")};
                if (d.walletId)
                    entry.walletId = d.walletId;
                entryId = db.addTransactionAndGetId(entry);
            }
            if (d.due > 0 && ledgerPersonId)
                ledgerId = db.addLedgerTransactionAndGetId(
                    LedgerTransactionsCompanion{.personId = *ledgerPersonId,
                                                .amount = d.due,
                                                .type = QStringLiteral("received"),
                                                .description = QStringLiteral("Purchase Due: ") + d.number,
                                                .date = d.date,
                                                .createdAt = d.date});
            db.updatePurchaseLinkedIds(id, entryId, ledgerId);
            return id;
        });
    }

    // The book's delete: its mirror entries go for good, then the document goes to the trash.
    void deleteSaleAsTheBookDoes(qint64 id)
    {
        // The links are read before the soft delete, so the sale's entry ids are known when its
        // linked entries are deleted.
        const Sale sale = db.getSaleById(id).value();
        db.deleteLinkedTransaction(sale.linkedTransactionId);
        db.deleteLinkedLedgerTransaction(sale.linkedLedgerTransactionId);
        db.softDeleteSale(id);
    }
    void deletePurchaseAsTheBookDoes(qint64 id)
    {
        const Purchase purchase = db.getPurchaseById(id).value();
        // Mirrors deleteSaleAsTheBookDoes: the linked entry and ledger row go first, then the
        // purchase is soft-deleted.
        db.deleteLinkedTransaction(purchase.linkedTransactionId);
        db.deleteLinkedLedgerTransaction(purchase.linkedLedgerTransactionId);
        db.softDeletePurchase(id);
    }

    // The table name is appended unquoted, so it must be a plain identifier.
    qint64 countRows(const char *table)
    {
        std::string sql = "SELECT COUNT(*) FROM ";
        sql += table;
        return db.connection().execAndGet(sql).getInt64();
    }
    void exec(const char *sql) { db.connection().exec(sql); }

    // A stopped clock that the fixture installs as the clock port, so times the database takes
    // itself are fixed and predictable.
    FakeClock clock;
};
