/*
 * Shared fixture for the backup tests. SetUp signs the user in through the secure store and then
 * registers the import/export controller. Helpers write a fixed book that touches every backed-up
 * table, export it, and import a given text through queued dialog answers. Others drive the event
 * loop and the fake clock until an asynchronous import ends, and read tables or summary counters
 * back. Tests mostly call writeBook, then exportBook or importText, then compare bookRows,
 * counters or the file's bytes.
 */
#pragma once

#include "backup/backup_document.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "support/database_fixture.h"
#include "support/document_rows.h"
#include "support/line_diff.h"
#include "support/usual_controllers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <rapidjson/document.h>
#include <rapidjson/writer.h>

using ImportExport = UnifiedImportExportController;

// A book in a temporary documents folder, the registered import/export controller, a signed-in user
// ("user-42") and helpers that write a book with every kind of row, run an import to its end on the
// fake clock and read whole tables back.
class BackupTest : public FreshBookTest
{
protected:
    // Also the id from which the exported user hash is expected to be made.
    static inline const QString userId = QStringLiteral("user-42");

    // The order is: the base fixture first, then the signed-in user id, then the controller.
    void SetUp() override
    {
        FreshBookTest::SetUp();
        secureStore.write(UnifiedImportExportController::userIdKey, userId);
        controller = putImportExport();
    }

    // Seconds to a timestamp; documents show it in milliseconds, so at(1'700'000'000) is written
    // as 1700000000000.
    static Timestamp at(qint64 secs) { return Timestamp::fromSecs(secs); }

    // Two wallets, three categories (one deleted), entries, two parties with their mirror persons, a
    // person of its own with ledger entries, products, a purchase and a sale with lines, a payment, a
    // sale return, the invoice settings and the app settings.
    void writeBook()
    {
        // One transaction for the whole book; the ids it returns are kept in fields for tests that
        // refer to them.
        db().transaction([&] {
            cash = db().addWallet({.name = QStringLiteral("Cash"),
                                   .balance = 1000.0,
                                   .isDefault = true,
                                   .order = 0,
                                   .createdAt = at(1'700'000'000)});
            bank = db().addWallet({.name = QStringLiteral("ব্যাংক"),
                                   .balance = 500.25,
                                   .isDefault = false,
                                   .order = 1,
                                   .createdAt = at(1'700'000'100)});
            const qint64 food = db().addCategory(
                {.name = QStringLiteral("খাবার"), .order = 0, .createdAt = at(1'700'000'000)});
            db().addCategory({.name = QStringLiteral("Rent"), .order = 1, .createdAt = at(1'700'000'000)});
            const qint64 old =
                db().addCategory({.name = QStringLiteral("Old"), .order = 2, .createdAt = at(1'700'000'000)});
            // The deleted category stays in the table and is still exported, with a deleted
            // status.
            db().softDeleteCategory(old);
            db().addTransaction({.title = std::optional<QString>(QStringLiteral("Salary")),
                                 .amount = 2000.0,
                                 .isIncome = true,
                                 .date = at(1'700'100'000),
                                 .status = QStringLiteral("active"),
                                 .categoryId = std::optional<qint64>(food),
                                 .walletId = std::optional<qint64>(cash)});
            // The Tea entry has no category or wallet and is soft-deleted right after it is added.
            const qint64 gone = db().addTransaction({.title = std::optional<QString>(QStringLiteral("Tea")),
                                                     .amount = 12.5,
                                                     .isIncome = false,
                                                     .date = at(1'700'200'000),
                                                     .status = QStringLiteral("active")});
            db().softDeleteTransaction(gone);

            // With its mirror persons, the two parties and Rahim make up the 3 exported persons.
            customer = db().addPartyWithSync({.name = QStringLiteral("করিম"),
                                              .type = QStringLiteral("customer"),
                                              .phoneNumber = std::optional<QString>(QStringLiteral("01711")),
                                              .createdAt = at(1'700'000'500)});
            supplier = db().addPartyWithSync({.name = QStringLiteral("Supplier Ltd"),
                                              .type = QStringLiteral("supplier"),
                                              .createdAt = at(1'700'000'600)});
            const qint64 rahim =
                db().addPerson({.name = QStringLiteral("Rahim"), .createdAt = at(1'700'000'700)});
            db().addLedgerTransaction({.personId = rahim,
                                       .amount = 300.0,
                                       .type = QStringLiteral("given"),
                                       .date = at(1'700'300'000),
                                       .createdAt = at(1'700'300'000),
                                       .walletId = std::optional<qint64>(cash)});

            rice = db().addProduct({.name = QStringLiteral("চাল"),
                                    .sellingPrice = 60.0,
                                    .purchasePrice = 50.0,
                                    .currentStock = 100.0,
                                    .minimumStock = 10.0,
                                    .createdAt = at(1'700'000'800)});
            oil = db().addProduct({.name = QStringLiteral("Oil"),
                                   .sellingPrice = 180.5,
                                   .purchasePrice = 160.0,
                                   .currentStock = 20.0,
                                   .createdAt = at(1'700'000'900)});
            // A purchase of 10 rice at 50 comes to 500, with 200 paid and 300 due.
            addPurchaseWithLines(db(),
                                 {.invoiceNumber = QStringLiteral("P-01"),
                                  .purchaseDate = at(1'700'400'000),
                                  .supplierId = std::optional<qint64>(supplier),
                                  .totalAmount = 500.0,
                                  .paidAmount = 200.0,
                                  .dueAmount = 300.0,
                                  .paymentMethod = QStringLiteral("cash"),
                                  .walletId = std::optional<qint64>(cash),
                                  .createdAt = at(1'700'400'000)},
                                 {{.productId = rice, .quantity = 10.0, .unitPrice = 50.0}});
            // A sale of 2 oil at 180.5 comes to 361, with 100 paid and 261 due.
            const qint64 sale = addSaleWithLines(db(),
                                                 {.invoiceNumber = QStringLiteral("S-01"),
                                                  .saleDate = at(1'700'500'000),
                                                  .customerId = std::optional<qint64>(customer),
                                                  .totalAmount = 361.0,
                                                  .paidAmount = 100.0,
                                                  .dueAmount = 261.0,
                                                  .paymentMethod = QStringLiteral("cash"),
                                                  .walletId = std::optional<qint64>(cash),
                                                  .createdAt = at(1'700'500'000)},
                                                 {{.productId = oil, .quantity = 2.0, .unitPrice = 180.5}});
            // The payment of 100 matches the sale's paid amount.
            db().addPaymentHistoryWithoutUpdate({.transactionType = QStringLiteral("sale"),
                                                 .transactionId = sale,
                                                 .amount = 100.0,
                                                 .paymentMethod = QStringLiteral("cash"),
                                                 .paymentDate = at(1'700'500'000),
                                                 .createdAt = at(1'700'500'000)});
            // A sale return of one oil at 180.5, against that sale and its customer.
            const qint64 ret = db().addProductReturn({.returnNumber = QStringLiteral("R-01"),
                                                      .returnType = QStringLiteral("sale_return"),
                                                      .originalTransactionId = sale,
                                                      .partyId = std::optional<qint64>(customer),
                                                      .returnDate = at(1'700'600'000),
                                                      .totalAmount = 180.5,
                                                      .createdAt = at(1'700'600'000)});
            // The item is given the return type as well.
            db().addProductReturnItem({.returnId = ret,
                                       .productId = oil,
                                       .quantity = 1.0,
                                       .unitPrice = 180.5,
                                       .totalPrice = 180.5,
                                       .createdAt = at(1'700'600'000)},
                                      QStringLiteral("sale_return"));
            db().updateInvoiceSettings(
                {.companyName = QStringLiteral("দোকান"),
                 .companyLogoUrl = std::optional<QString>(QStringLiteral("https://x.test/l.png")),
                 .saleInvoiceNextNumber = qint64(2)});
            db().updateAppSettings({.autoOfflineBackup = true, .autoOnlineBackup = false});
        });
    }

    // Every row of the tables the merge writes by id, as text, ordered by id.
    QStringList rowsOf(const char *table)
    {
        QStringList rows;
        // Every column is read as text and the columns are joined with |, so whole rows compare as
        // plain strings.
        SQLite::Statement statement(db().connection(),
                                    std::string("SELECT * FROM \"") + table + "\" ORDER BY id");
        while (statement.executeStep()) {
            QStringList columns;
            for (int i = 0; i < statement.getColumnCount(); ++i)
                columns << QString::fromStdString(statement.getColumn(i).getString());
            rows << columns.join(QLatin1Char('|'));
        }
        return rows;
    }
    QStringList bookRows()
    {
        QStringList all;
        // invoice_settings and app_settings are not in this list. Each row is prefixed with its
        // table name, so rows from different tables stay apart.
        for (const char *table : {"transactions", "categories", "wallets", "persons", "ledger_transactions",
                                  "parties", "products", "purchases", "purchase_items", "sales", "sale_items",
                                  "payment_history", "product_returns", "product_return_items"})
            for (const QString &row : rowsOf(table))
                all << QLatin1String(table) + QLatin1Char(':') + row;
        return all;
    }

    // Names the file that an export at the fake clock's current time would write.
    QString backupPath() const { return documents.filePath(BackupDocument::fileName(clock.now())); }

    QByteArray exportBook()
    {
        // A silent export, so it adds no notice or dialog.
        EXPECT_TRUE(QCoro::waitFor(controller->exportCompleteDatabase(false)));
        QFile file(backupPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QString writeFile(const QString &name, const QByteArray &text)
    {
        const QString path = documents.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Picks `text` as the file, confirms, and runs the import to its end on the fake clock (dialogs
    // that it opens without waiting included).
    void importText(const QByteArray &text, std::optional<bool> confirm = true)
    {
        // The file dialog's next answer is this file. A confirmation is queued only when confirm
        // has a value, so with nullopt that dialog stays unanswered.
        fileDialogs.answers.enqueue(writeFile(QStringLiteral("picked.json"), text));
        if (confirm)
            dialogs.dialogAnswers[UnifiedImportExportController::importConfirmKind].enqueue(*confirm);
        runImport();
    }
    void runImport()
    {
        // The task is kept so its readiness can be polled; an ASSERT failure inside this void
        // helper returns only from the helper, not from the test.
        auto task = controller->importCompleteDatabase();
        ASSERT_TRUE(driveUntil([&] { return task.isReady(); }));
        clock.advance(1);
    }

    // Turns the event loop (the import's reading threads answer through it) and moves the fake clock
    // on by `stepMs` at a time until `done` holds; false only after a generous deadline (`limitMs`
    // of real time, against a hang).
    bool driveUntil(const std::function<bool()> &done, qint64 stepMs = 50, qint64 limitMs = 120000)
    {
        QElapsedTimer deadline;
        deadline.start();
        for (;;) {
            // Done is checked both after the events and after the clock step, so a task that ends
            // on either one returns at once.
            QCoreApplication::processEvents();
            if (done())
                return true;
            // The limit is real elapsed time, not fake-clock time.
            if (deadline.elapsed() > limitMs)
                return false;
            clock.advance(stepMs);
            if (done())
                return true;
            // Yielding lets the reader threads run between steps.
            QThread::yieldCurrentThread();
        }
    }

    // The counters of one key in the import summary shown last.
    QVariantMap lastStats()
    {
        // Searches from the newest dialog, so after several summaries the last one counts; gives
        // an empty map if none was shown.
        for (auto it = dialogs.shown.crbegin(); it != dialogs.shown.crend(); ++it)
            if (it->kind == UnifiedImportExportController::importSummaryKind)
                return it->arguments.value(QStringLiteral("importStats")).toMap();
        return {};
    }
    QList<int> counters(const QString &key)
    {
        // Returned as added, replaced, skipped; a key that is missing gives zeros.
        const QVariantMap c = lastStats().value(key).toMap();
        return {c.value(QStringLiteral("added")).toInt(), c.value(QStringLiteral("replaced")).toInt(),
                c.value(QStringLiteral("skipped")).toInt()};
    }
    QStringList shownKinds() const
    {
        QStringList kinds;
        for (const auto &d : dialogs.shown)
            kinds << d.kind;
        return kinds;
    }

    // The text of `text` after `edit` changed its parsed form; numbers keep their kind.
    static QByteArray edited(const QByteArray &text, const std::function<void(rapidjson::Document &)> &edit)
    {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseFullPrecisionFlag>(text.constData(), size_t(text.size()));
        edit(document);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
    }

    // Set in SetUp by putImportExport.
    UnifiedImportExportController *controller = nullptr;
    // Ids written by writeBook; they are 0 until it runs.
    qint64 cash = 0, bank = 0, customer = 0, supplier = 0, rice = 0, oil = 0;
};
