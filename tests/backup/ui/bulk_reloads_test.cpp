// Bulk rewrites (a file import, emptying the trash, restoring all of it) reach the books through one
// reset of the change hub after their commit, never through a controller called by hand, and every
// registered book shows the rewritten rows afterwards.

#include "backup/trash_controller.h"
#include "backup/ui/long_book_fixture.h"
#include "book/book_listing.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "ledger/ledger_controller.h"
#include "support/writes_by_thread.h"
#include "trade/purchase_sales_controller.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

class BulkReloadsTest : public LongBookTest
{
protected:
    // What the registered books show: active entries, wallets, persons, sales and purchases.
    QList<qsizetype> shown() const
    {
        return {book->transactions().size(), wallets->wallets().size(), ledger->persons().size(),
                trade->sales().size(), trade->purchases().size()};
    }
};

TEST_F(BulkReloadsTest, AnImportAnnouncesOneResetThatReloadsEveryBook)
{
    writeBook();
    const QByteArray text = exportBook();
    const QList<qsizetype> full = shown();
    ASSERT_EQ(full, (QList<qsizetype>{1, 2, 3, 1, 1}));
    db().deleteFullDatabase();
    ASSERT_EQ(shown(), (QList<qsizetype>{0, 0, 0, 0, 0}));

    QSignalSpy resets(&db().changes(), &BookChanges::reset);
    QSignalSpy changes(&db().changes(), &BookChanges::changed);
    importText(text);
    EXPECT_EQ(lastStats().value(QStringLiteral("sales")).toMap().value(QStringLiteral("added")).toInt(), 1);
    ASSERT_EQ(resets.size(), 1);
    EXPECT_EQ(resets[0][0].value<ResetReason>(), ResetReason::Import);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(shown(), full);
}

TEST_F(BulkReloadsTest, AnImportIntoAnEmptyBookShowsItsCategoriesInTheBook)
{
    writeBook();
    const QByteArray text = exportBook();
    db().deleteFullDatabase();
    ASSERT_TRUE(book->categories().isEmpty());

    importText(text);
    const QList<Category> categories = db().getAllCategories();
    ASSERT_EQ(categories.size(), 2) << "the active ones";
    EXPECT_EQ(book->categories(), categories) << "the entries and the filters name them";
}

TEST_F(BulkReloadsTest, AFailedImportAnnouncesNothing)
{
    writeBook();
    const QByteArray text = exportBook();
    QSignalSpy resets(&db().changes(), &BookChanges::reset);
    QSignalSpy changes(&db().changes(), &BookChanges::changed);
    // "app_settings" must be an object: the whole merge is undone at its end.
    importText(edited(text, [](rapidjson::Document &d) { d["data"]["app_settings"].SetInt(3); }));
    EXPECT_TRUE(notices.errors().value(0).startsWith(UnifiedImportExportController::importFailedPrefix));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(BulkReloadsTest, EachBulkRewriteWritesOnAWorkerAndReloadsTheBooksThroughItsReset)
{
    writeBook();
    const qint64 entry = book->transactions().first().id;
    db().transaction([&] {
        db().softDeleteTransaction(entry);
        db().softDeleteSale(db().getAllSales().first().id);
    });
    ASSERT_EQ(shown(), (QList<qsizetype>{0, 2, 3, 0, 1}));
    // Restoring the sale writes its mirror entry in the income book again: three entries after.

    TrashController trash;
    const struct
    {
        const char *name;
        // What the trash holds before the action; an empty trash has nothing to empty.
        std::function<void()> before;
        std::function<void(TrashController &)> action;
        ResetReason reason;
        QList<qsizetype> after;
    } cases[] = {
        // Each runs in slices: it ends after turns of the event loop.
        {"restore all",
         [] {},
         [this](TrashController &trash) {
             QCoro::Task<> restoring = trash.restoreAll();
             ASSERT_TRUE(driveUntil([&] { return restoring.isReady(); }));
         },
         ResetReason::RestoreAllFromTrash,
         {3, 2, 3, 1, 1}},
        {"empty",
         [&] {
             db().transaction([&] { db().softDeleteTransaction(entry); });
             trash.loadTrashItems();
         },
         [this](TrashController &trash) {
             QCoro::Task<> emptying = trash.emptyTrash();
             ASSERT_TRUE(driveUntil([&] { return emptying.isReady(); }));
         },
         ResetReason::EmptyTrash,
         {2, 2, 3, 1, 1}},
        {"delete the whole book",
         [] {},
         [this](TrashController &) {
             QCoro::Task<> wiping = db().deleteFullDatabaseInSlices();
             ASSERT_TRUE(driveUntil([&] { return wiping.isReady(); }));
         },
         ResetReason::Wipe,
         {0, 0, 0, 0, 0}},
    };
    trash.loadTrashItems();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        QSignalSpy resets(&db().changes(), &BookChanges::reset);
        QSignalSpy changes(&db().changes(), &BookChanges::changed);
        dialogs.confirmAnswers.enqueue(true);
        {
            // The rows are written on a worker: the pages they free or fill may wait for the disk.
            WritesByThread writes;
            writes.attach(db().connection().getHandle());
            c.action(trash);
            EXPECT_EQ(writes.here(), 0);
            EXPECT_GT(writes.elsewhere(), 0);
        }
        // The long lists are read on worker threads; the reset is held until the last book is in.
        QCoro::waitFor(db().changes().settled());
        ASSERT_EQ(resets.size(), 1);
        EXPECT_EQ(resets[0][0].value<ResetReason>(), c.reason);
        EXPECT_EQ(changes.size(), 0);
        EXPECT_EQ(shown(), c.after);
    }
}

// The persons with their totals are read over the whole ledger: after a bulk rewrite the event loop
// turns while they are read.
TEST_F(BulkReloadsTest, TheLedgerIsReadAgainWhileTheEventLoopTurns)
{
    writeBook();
    const QByteArray text = exportBook();
    const qint64 person = ledger->allPersons().first().person.id;
    db().transaction([&] { db().softDeletePerson(person); });
    ASSERT_EQ(ledger->allPersons().size(), 2);

    bool turned = false;
    QList<bool> turnedWhileLoading;
    QObject context;
    QObject::connect(ledger, &LedgerController::isLoadingChanged, &context, [&] {
        if (ledger->isLoading()) {
            turned = false;
            QTimer::singleShot(0, &context, [&] { turned = true; });
        } else {
            turnedWhileLoading << turned;
        }
    });
    TrashController trash;
    trash.loadTrashItems();
    dialogs.confirmAnswers.enqueue(true);
    QCoro::Task<> restoring = trash.restoreAll();
    ASSERT_TRUE(driveUntil([&] { return restoring.isReady(); }));
    QCoro::waitFor(db().changes().settled());
    EXPECT_EQ(ledger->allPersons().size(), 3);
    importText(text);
    EXPECT_EQ(ledger->allPersons().size(), 3);
    EXPECT_EQ(turnedWhileLoading, (QList<bool>{true, true})) << "restore all, import";
}

} // namespace

namespace {

// What the income and expense book and the shop show, and the signals that told the screens so.
struct Shown
{
    QStringList heard;
    QList<Transaction> entries;
    QList<Wallet> wallets;
    ShopShown shop;
    QList<PersonWithBalance> persons, allPersons;
    LedgerSummary ledgerSummary;
    bool operator==(const Shown &) const = default;
};

} // namespace

TEST_F(BulkReloadsTest, ReloadsOffTheEventLoopShowWhatTheLoadsOnItShowWithTheSameSignals)
{
    writeBook();
    // Written past the hub, so that only a read of the file can show them.
    db().connection().exec("INSERT INTO transactions (title, amount, is_income, date, status) "
                           "VALUES ('বাজার', 75.5, 0, 1700300000, 'active')");
    db().connection().exec(
        "INSERT INTO sales (invoice_number, sale_date, total_amount, paid_amount, due_amount, "
        "payment_method, created_at, status) "
        "VALUES ('S-09', 1700300000, 40, 40, 0, 'cash', 1700300000, 'active')");
    db().connection().exec(
        "INSERT INTO persons (name, created_at, status) VALUES ('Karim', 1700300000, 'active')");

    const auto watch = [&](const std::function<void()> &reload) {
        Shown shown;
        QObject context;
        const auto hear = [&](auto *sender, auto signal, const char *name) {
            QObject::connect(sender, signal, &context,
                             [&shown, name] { shown.heard << QLatin1String(name); });
        };
        hear(book, &TransactionController::transactionsChanged, "transactions");
        hear(book, &TransactionController::isLoadingChanged, "book loading");
        hear(book, &TransactionController::figuresChanged, "book figures");
        hear(wallets, &WalletController::walletsChanged, "wallets");
        hear(trade, &PurchaseSalesController::customersChanged, "customers");
        hear(trade, &PurchaseSalesController::suppliersChanged, "suppliers");
        hear(trade, &PurchaseSalesController::productsChanged, "products");
        hear(trade, &PurchaseSalesController::lowStockProductsChanged, "low stock");
        hear(trade, &PurchaseSalesController::purchasesChanged, "purchases");
        hear(trade, &PurchaseSalesController::salesChanged, "sales");
        hear(trade, &PurchaseSalesController::saleReturnsChanged, "sale returns");
        hear(trade, &PurchaseSalesController::purchaseReturnsChanged, "purchase returns");
        hear(trade, &PurchaseSalesController::stockSummaryChanged, "stock summary");
        hear(trade, &PurchaseSalesController::purchaseSalesSummaryChanged, "summary");
        hear(trade, &PurchaseSalesController::todayStatisticsChanged, "today");
        hear(trade, &PurchaseSalesController::monthStatisticsChanged, "month");
        hear(trade, &PurchaseSalesController::totalProfitChanged, "profit");
        hear(trade, &PurchaseSalesController::totalLossChanged, "loss");
        hear(trade, &PurchaseSalesController::isLoadingChanged, "trade loading");
        hear(ledger, &LedgerController::allPersonsChanged, "all persons");
        hear(ledger, &LedgerController::personsChanged, "persons");
        hear(ledger, &LedgerController::summaryChanged, "ledger summary");
        hear(ledger, &LedgerController::isLoadingChanged, "ledger loading");
        reload();
        shown.entries = book->transactions();
        shown.wallets = wallets->wallets();
        shown.shop = ShopShown(*trade);
        shown.persons = ledger->persons();
        shown.allPersons = ledger->allPersons();
        shown.ledgerSummary = ledger->summary();
        return shown;
    };
    const Shown apart = watch([&] {
        QCoro::waitFor(book->reloadEntries());
        book->loadWallets();
        QCoro::waitFor(trade->reloadAllData());
        QCoro::waitFor(ledger->reloadAllPersons());
    });
    const Shown onLoop = watch([&] {
        book->loadTransactions();
        book->loadWallets();
        trade->loadAllData();
        ledger->loadAllPersons();
    });
    EXPECT_EQ(apart.heard, onLoop.heard);
    EXPECT_EQ(apart.entries.size(), 2);
    EXPECT_EQ(apart.shop.sales.size(), 2);
    EXPECT_EQ(apart.allPersons.size(), 4);
    EXPECT_EQ(apart.ledgerSummary.totalPersons, 4);
    EXPECT_TRUE(apart == onLoop);
}

// A long book's lists are patched with what a reload finds changed rather than read again beside
// them: after rows went all over the lists, came back, changed in place, moved and came new, the
// books hold what a fresh read lists, in the arrays they had, and the listing of every entry that
// comes with them lists them.
TEST_F(BulkReloadsTest, ALongBooksReloadPatchesItsListsToWhatAFreshReadLists)
{
    writeLongBook();
    ASSERT_GT(book->transactions().size(), 5000);
    ASSERT_GT(trade->sales().size(), 5000);
    // A bulk rewrite, announced as the trash's is; done once the books list what a read lists and
    // the figures' walk let go of the sales.
    const auto rewrite = [&](const std::vector<std::string> &statements) {
        db().transaction([&] {
            for (const std::string &statement : statements)
                db().connection().exec(statement);
            db().announceReset(ResetReason::RestoreAllFromTrash);
        });
        return driveUntil([&] {
            return !book->isLoading() && !trade->isLoading() && trade->sales().isDetached() &&
                   book->transactions() == db().getAllTransactions() && trade->sales() == db().getAllSales();
        });
    };
    ASSERT_TRUE(rewrite({"UPDATE transactions SET status = 'deleted' WHERE id % 7 = 0",
                         "UPDATE sales SET status = 'deleted' WHERE id % 11 = 0"}));

    BookListing listed;
    QObject context;
    QObject::connect(book, &TransactionController::transactionsChanged, &context, [&] {
        if (const auto listing = book->takeListingOfEveryEntry())
            listed = std::move(*listing);
    });
    db().transaction([&] {
        copyFirstRow("transactions", "date", 30);
        copyFirstRow("sales", "sale_date", 30);
    });
    const Transaction *const entriesLie = book->transactions().constData();
    const Sale *const salesLie = trade->sales().constData();
    ASSERT_TRUE(rewrite({"UPDATE transactions SET status = 'active' WHERE id % 14 = 0",
                         "UPDATE sales SET status = 'active' WHERE id % 22 = 0",
                         "UPDATE transactions SET amount = amount + 1 WHERE id % 500 = 3",
                         "UPDATE sales SET paid_amount = paid_amount + 1 WHERE id % 500 = 3",
                         "UPDATE transactions SET date = date - 36000 WHERE id % 1000 = 5",
                         "UPDATE sales SET sale_date = sale_date + 3600 * 24 WHERE id % 1000 = 5",
                         "UPDATE transactions SET status = 'deleted' WHERE id % 13 = 0"}));
    EXPECT_EQ(book->transactions().constData(), entriesLie);
    EXPECT_EQ(trade->sales().constData(), salesLie);

    const BookListing fresh = BookListing::build(*book, QString());
    ASSERT_EQ(listed.size(), fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(listed.entry(i).id, fresh.entry(i).id) << i;
        ASSERT_EQ(listed.day(i), fresh.day(i)) << i;
    }
    EXPECT_EQ(listed.income(), fresh.income());
    EXPECT_EQ(listed.expense(), fresh.expense());
    EXPECT_EQ(listed.dayTotals(fresh.day(0)).expense, fresh.dayTotals(fresh.day(0)).expense);
}

// A full load that lands while a reload reads puts a new list in place: the reload's changes,
// worked out against the list before it, are not applied to the new one.
TEST_F(BulkReloadsTest, AListLoadedAnewWhileAReloadReadsTakesNoneOfTheReloadsChanges)
{
    writeLongBook();
    db().connection().exec("UPDATE transactions SET status = 'deleted' WHERE id IN "
                           "(SELECT id FROM transactions ORDER BY date DESC, id DESC LIMIT 10 OFFSET 5)");
    db().connection().exec("UPDATE sales SET status = 'deleted' WHERE id IN "
                           "(SELECT id FROM sales ORDER BY sale_date DESC, id DESC LIMIT 10 OFFSET 5)");
    QCoro::Task<> entries = book->reloadEntries();
    QCoro::Task<> documents = trade->reloadAllData();
    book->loadTransactions();
    trade->loadAllData();
    ASSERT_TRUE(driveUntil([&] { return entries.isReady() && documents.isReady(); }));
    ASSERT_TRUE(driveUntil([&] { return !book->isLoading() && !trade->isLoading(); }));
    EXPECT_EQ(apart(book->transactions(), db().getAllTransactions(), rowId), "");
    EXPECT_EQ(apart(trade->sales(), db().getAllSales(), rowId), "");
}

// A posting while a long book's reload reads is not followed by a read of the whole book on this
// thread (which holds the window for as long as it takes): the reload reads again on its worker,
// and the lists end as a fresh read lists them.
TEST_F(BulkReloadsTest, APostingWhileAReloadReadsLeavesTheWholeReadToTheWorker)
{
    writeLongBook();
    // Rows stepped through this thread's connection.
    static int rowsHere = 0;
    sqlite3_trace_v2(
        db().connection().getHandle(), SQLITE_TRACE_ROW,
        [](unsigned, void *, void *, void *) {
            ++rowsHere;
            return 0;
        },
        nullptr);
    rowsHere = 0;
    QCoro::Task<> entries = book->reloadEntries();
    QCoro::Task<> documents = trade->reloadAllData();
    const Wallet wallet = db().getAllWallets().first();
    ASSERT_TRUE(book->addTransaction(QStringLiteral("চা"), 25, false, QDateTime::currentDateTime(),
                                     std::nullopt, wallet.id));
    // A copy: the first sale has returns, which hold it.
    trade->deleteSale(trade->sales().last().id);
    ASSERT_TRUE(notices.errors().isEmpty()) << notices.errors().join(u'\n').toStdString();
    ASSERT_TRUE(driveUntil([&] { return entries.isReady() && documents.isReady(); }));
    ASSERT_TRUE(driveUntil([&] {
        return !book->isLoading() && !trade->isLoading() && trade->sales().isDetached() &&
               book->transactions() == db().getAllTransactions() && trade->sales() == db().getAllSales();
    }));
    sqlite3_trace_v2(db().connection().getHandle(), 0, nullptr, nullptr);
    // The two fresh reads of the check above step every row once each.
    const int checks = int(book->transactions().size() + trade->sales().size());
    EXPECT_LT(rowsHere - checks, 1000) << "the whole book was read on this thread";
}

// A reload that finds its list changed since its read (a posting meanwhile) reads again before it
// is done: the bulk operation that awaits it reports, and the books stop loading, only once every
// list holds what a fresh read lists.
TEST_F(BulkReloadsTest, AReloadWhoseListChangedWhileItReadIsDoneOnlyOnceItHasReadAgain)
{
    writeLongBook();
    // Written past the hub: only a read of the file shows them.
    db().connection().exec("UPDATE transactions SET status = 'deleted' WHERE id % 11 = 0");
    db().connection().exec("UPDATE sales SET status = 'deleted' WHERE id % 11 = 0");
    QCoro::Task<> entries = book->reloadEntries();
    QCoro::Task<> documents = trade->reloadAllData();
    const Wallet wallet = db().getAllWallets().first();
    ASSERT_TRUE(book->addTransaction(QStringLiteral("চা"), 25, false, QDateTime::currentDateTime(),
                                     std::nullopt, wallet.id));
    // A copy, oldest first: the first sale has returns, which hold it.
    const auto sale = std::find_if(trade->sales().rbegin(), trade->sales().rend(),
                                   [](const Sale &s) { return s.id % 11 != 0; });
    ASSERT_NE(sale, trade->sales().rend());
    trade->deleteSale(sale->id);
    ASSERT_TRUE(notices.errors().isEmpty()) << notices.errors().join(u'\n').toStdString();
    // Each checked in the turn its reload is done.
    bool entriesDone = false;
    bool documentsDone = false;
    ASSERT_TRUE(driveUntil([&] {
        if (!documentsDone && documents.isReady()) {
            documentsDone = true;
            EXPECT_FALSE(trade->isLoading());
            EXPECT_EQ(apart(trade->sales(), db().getAllSales(), rowId), "");
        }
        if (!entriesDone && entries.isReady()) {
            entriesDone = true;
            EXPECT_FALSE(book->isLoading());
            EXPECT_EQ(apart(book->transactions(), db().getAllTransactions(), rowId), "");
        }
        return entriesDone && documentsDone;
    }));
}

// A long run of random postings, edits, deletions and bulk rewrites of a long book, with reloads
// and full loads started between them and the event loop turned a random number of times in
// between, so that the workers' reads, the patches and the writes overlap in every order: whenever
// the books have settled, every list holds what a fresh read lists.
TEST_F(BulkReloadsTest, RandomChangesAmidReloadsLeaveEveryListAsAFreshReadListsIt)
{
    writeLongBook();
    QRandomGenerator random(20261217);
    std::vector<QCoro::Task<>> reloads;
    const auto someOf = [&](const auto &rows) { return rows.at(random.bounded(int(rows.size()))).id; };
    // Between the first copied rows and a little after the newest.
    const auto someDate = [&] {
        return QDateTime::fromSecsSinceEpoch(1'699'000'000 + random.bounded(1'700'000));
    };
    const auto turns = [&](int most) {
        for (int i = random.bounded(most + 1); i > 0; --i)
            QCoreApplication::processEvents();
    };
    int invoice = 0;
    for (int step = 1; step <= 160; ++step) {
        const int pick = random.bounded(100);
        if (pick < 18) {
            book->addTransaction(QStringLiteral("চা %1").arg(step), 1 + random.bounded(500),
                                 random.bounded(2), someDate(), std::nullopt, cash);
        } else if (pick < 28) {
            const Transaction entry =
                book->transactions().at(random.bounded(int(book->transactions().size())));
            book->updateTransaction(entry.id, entry.title, entry.amount + 1, entry.isIncome, someDate(),
                                    entry.categoryId, entry.walletId);
        } else if (pick < 36) {
            book->deleteTransaction(someOf(book->transactions()));
        } else if (pick < 48) {
            trade->postSale({.invoiceNumber = QStringLiteral("R-%1").arg(++invoice),
                             .items = {{.productId = rice, .quantity = 1, .unitPrice = 60}},
                             .paidAmount = 60,
                             .paymentMethod = QStringLiteral("cash"),
                             .date = someDate(),
                             .walletId = cash});
        } else if (pick < 56) {
            trade->deleteSale(someOf(trade->sales()));
        } else if (pick < 64) {
            const int modulus = 5 + random.bounded(40);
            const int rest = random.bounded(modulus);
            const char *table = random.bounded(2) ? "transactions" : "sales";
            const char *status = random.bounded(2) ? "active" : "deleted";
            rewrite(QStringLiteral("UPDATE %1 SET status = '%2' WHERE id % %3 = %4")
                        .arg(QLatin1String(table), QLatin1String(status))
                        .arg(modulus)
                        .arg(rest));
        } else if (pick < 80) {
            reloads.push_back(book->reloadEntries());
            reloads.push_back(trade->reloadAllData());
            // A full load may land before the reloads have read, or while they read.
            if (pick < 72)
                turns(2);
            if (pick < 76) {
                book->loadTransactions();
                trade->loadAllData();
            }
        }
        turns(3);
        if (step % 20 != 0)
            continue;
        SCOPED_TRACE(step);
        ASSERT_TRUE(driveUntil([&] {
            return std::all_of(reloads.begin(), reloads.end(), [](const auto &t) { return t.isReady(); }) &&
                   !book->isLoading() && !trade->isLoading();
        }));
        QCoro::waitFor(db().changes().settled());
        reloads.clear();
        ASSERT_EQ(apart(book->transactions(), db().getAllTransactions(), rowId), "");
        ASSERT_EQ(apart(trade->sales(), db().getAllSales(), rowId), "");
        ASSERT_EQ(apart(trade->purchases(), db().getAllPurchases(), rowId), "");
        ASSERT_EQ(apart(wallets->wallets(), db().getAllWallets(), rowId), "");
    }
}
