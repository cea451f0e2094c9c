/*
 * Exercises the unified trash screen and its TrashController against a real book held by the
 * TrashScreenTest fixture. writeTrash fills the book with soft-deleted records of every kind the
 * trash lists, plus a wallet and a return it never lists. open builds the screen and waits for its
 * first read; pick, press, finish and waitWhileBusy then act as a user and turn the event loop
 * until the work settles. Each test queues its dialog answers before acting, then checks the
 * questions and notices the fixture recorded, SQL counts, the wallet balance and Oil's stock. The
 * tests cover listing order and texts, filter chips, single and bulk restore and deletion,
 * rollback, pages closed mid-question, stale rows, in-place list updates, theming and painting.
 */
#include "app/app_controllers.h"
#include "backup/trash_controller.h"
#include "backup/ui/unified_trash_screen.h"
#include "core/controller_registry.h"
#include "support/database_fixture.h"
#include "support/document_rows.h"
#include "support/screenshot_fixture.h"
#include "support/theme_scope.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>

namespace {

// The trash screen over a book that holds one deleted record of every kind (each deleted the way its
// book deletes it, so its money and stock effects are already taken back), plus a deleted wallet and
// a deleted return, which the trash never shows.
class TrashScreenTest : public FreshBookTest
{
protected:
    // The screen is deleted before the base fixture's own teardown runs, so it never outlives the
    // book it reads; deleting a null screen, as in tests that already dropped it, does nothing.
    void TearDown() override
    {
        delete screen;
        FreshBookTest::TearDown();
    }

    // Turns whole seconds into a Timestamp; every date and createdAt in writeTrash goes through
    // it.
    static Timestamp at(qint64 secs) { return Timestamp::fromSecs(secs); }

    // The dates given below set the list order the tests expect, newest first: the entry at
    // 1'700'800'000, the sale, the purchase, Salt, Oil, the party, the ledger entry, the person,
    // and the category at 1'700'100'000. The wallet ends back at 1000, because each money effect
    // added here is taken back by its delete; the restore tests then expect 1000 - 80 + 300 - 200
    // = 1020.
    void writeTrash()
    {
        wallet = db().addWallet({.name = QStringLiteral("Cash"),
                                 .balance = 1000.0,
                                 .isDefault = true,
                                 .order = 0,
                                 .createdAt = at(1'700'000'000)});
        // A second wallet, deleted at once; the empty and restore-all tests count it to show that
        // the bulk actions leave deleted wallets alone.
        const qint64 oldWallet = db().addWallet({.name = QStringLiteral("Old wallet"),
                                                 .balance = 0.0,
                                                 .order = 1,
                                                 .createdAt = at(1'700'000'000)});
        db().softDeleteWallet(oldWallet);

        // An expense of 200 from the wallet, deleted as the book deletes it: the money goes back.
        entry = db().addTransaction({.title = std::optional<QString>(),
                                     .amount = 200.0,
                                     .isIncome = false,
                                     .date = at(1'700'800'000),
                                     .status = QStringLiteral("active"),
                                     .walletId = std::optional<qint64>(wallet)});
        db().softDeleteTransaction(entry);

        // The category name is kept as written; only its row text is compared.
        const qint64 category =
            db().addCategory({.name = QStringLiteral("খাবার"), .order = 0, .createdAt = at(1'700'100'000)});
        db().softDeleteCategory(category);
        const qint64 person =
            db().addPerson({.name = QStringLiteral("Rahim"), .createdAt = at(1'700'200'000)});
        const qint64 ledgerEntry = db().addLedgerTransaction({.personId = person,
                                                              .amount = 50.0,
                                                              .type = QStringLiteral("received"),
                                                              .date = at(1'700'300'000),
                                                              .createdAt = at(1'700'300'000)});
        // The ledger entry is deleted before its person, so both sit in the trash as separate
        // rows.
        db().softDeleteLedgerTransaction(ledgerEntry);
        db().softDeletePerson(person);
        const qint64 party = db().addPartyWithSync({.name = QStringLiteral("Karim Store"),
                                                    .type = QStringLiteral("supplier"),
                                                    .createdAt = at(1'700'400'000)});
        db().softDeleteParty(party);
        // Oil is kept as a fixture field because the sale and purchase lines below name it; that
        // link is what later stops it from being deleted for good.
        product = db().addProduct({.name = QStringLiteral("Oil"),
                                   .sellingPrice = 10.0,
                                   .purchasePrice = 8.0,
                                   .currentStock = 50.0,
                                   .createdAt = at(1'700'500'000)});
        // Salt is named by no document, so it can be deleted for good; the Delete Forever test
        // uses it as the case that succeeds.
        const qint64 unused = db().addProduct({.name = QStringLiteral("Salt"),
                                               .sellingPrice = 1.0,
                                               .purchasePrice = 1.0,
                                               .currentStock = 0.0,
                                               .createdAt = at(1'700'550'000)});
        db().softDeleteProduct(unused);

        const qint64 purchase =
            addPurchaseWithLines(db(),
                                 {.invoiceNumber = QStringLiteral("P-01"),
                                  .purchaseDate = at(1'700'600'000),
                                  .totalAmount = 80.0,
                                  .paidAmount = 80.0,
                                  .paymentMethod = QStringLiteral("cash"),
                                  .walletId = std::optional<qint64>(wallet),
                                  .createdAt = at(1'700'600'000)},
                                 {{.productId = product, .quantity = 10.0, .unitPrice = 8.0}});
        // The 80 paid is taken from the wallet by hand (false marks an outflow), so that deleting
        // the purchase has a payment to give back and restoring it takes 80 again.
        db().updateWalletBalance(wallet, false, 80.0);
        db().softDeletePurchase(purchase);

        // Four units at 308.625 make the 1234.5 total; the tile rounds that to 1235 in the listing
        // test.
        sale = addSaleWithLines(db(),
                                {.invoiceNumber = QStringLiteral("S-01"),
                                 .saleDate = at(1'700'700'000),
                                 .totalAmount = 1234.5,
                                 .paidAmount = 300.0,
                                 .dueAmount = 934.5,
                                 .paymentMethod = QStringLiteral("cash"),
                                 .walletId = std::optional<qint64>(wallet),
                                 .createdAt = at(1'700'700'000)},
                                {{.productId = product, .quantity = 4.0, .unitPrice = 308.625}});
        // The 300 paid goes into the wallet, so deleting the sale takes it out and restoring it
        // puts it back (the +300 in the restore tests).
        db().updateWalletBalance(wallet, true, 300.0);
        db().softDeleteSale(sale);
        // Oil is deleted only after the sale and purchase whose lines name it are already in the
        // trash.
        db().softDeleteProduct(product);

        // A deleted return; the trash never lists it, and the empty-trash test shows it is still
        // there afterwards.
        const qint64 ret = db().addProductReturn({.returnNumber = QStringLiteral("R-01"),
                                                  .returnType = QStringLiteral("sale_return"),
                                                  .originalTransactionId = 999,
                                                  .returnDate = at(1'700'000'000),
                                                  .totalAmount = 1.0,
                                                  .createdAt = at(1'700'000'000)});
        db().softDeleteProductReturn(ret);
    }

    // The trash screen, once its first read (on a worker) is in. As a page, its controller goes with it.
    void open(bool asPage = false)
    {
        // With a PageScope, the controller the screen takes is bound to the screen, so deleting
        // the screen also removes the controller from the registry, as the closed-page test
        // checks.
        if (asPage) {
            ControllerRegistry::PageScope scope;
            screen = new UnifiedTrashScreen(*AppControllers::trash());
            scope.bindTo(screen);
        } else {
            screen = new UnifiedTrashScreen(*AppControllers::trash());
        }
        // A fixed size gives the list a known layout before any test reads rows or grabs a
        // picture.
        screen->resize(600, 800);
        // Waits only for the opening read, not for bulk work; an ASSERT in a void helper just
        // returns, so a read that never ends fails the test here.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->controller()->isReading(); }));
    }

    // Each row becomes "kind label:title", taken from the model in display order; the tests
    // compare these lists exactly.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < screen->model()->rowCount(); ++i) {
            const TrashItem &item = screen->model()->itemAt(i);
            out << TrashItemDelegate::kindLabel(item.type) + QLatin1Char(':') + item.title;
        }
        return out;
    }

    // Finds a row by title alone, returning -1 when it is absent; titles in these tests are
    // unique, so the first match is the only one.
    int rowOf(const QString &title) const
    {
        for (int i = 0; i < screen->model()->rowCount(); ++i)
            if (screen->model()->itemAt(i).title == title)
                return i;
        return -1;
    }

    // Opens the tile's menu and picks one of its two entries, as a user does.
    void pick(const QString &title, const QString &entry)
    {
        // A title that is not listed fails here instead of opening a menu for row -1.
        const int row = rowOf(title);
        ASSERT_GE(row, 0) << title.toStdString();
        // The menu goes with the page when an action closes it.
        const QPointer<QMenu> menu = screen->showItemMenu(row, QPoint(10, 10));
        // A null menu stops the helper before it triggers anything.
        ASSERT_TRUE(menu);
        // Triggers the first action whose text matches; an entry that is not found triggers
        // nothing.
        for (QAction *action : menu->actions())
            if (action->text() == entry) {
                action->trigger();
                break;
            }
        // The QPointer turns null when the page deletes the menu, so close() is called only on a
        // menu that still exists.
        if (menu)
            menu->close();
        // Two turns of the loop let the follow-ups the action queued, and any they queue in turn,
        // run before the caller checks the book or the list.
        processEvents();
        processEvents();
    }

    void press(QAbstractButton *button)
    {
        // Only buttons a user could see are pressed, so a test cannot click an action the screen
        // has hidden.
        ASSERT_TRUE(button->isVisibleTo(screen));
        button->click();
        processEvents();
        processEvents();
    }

    // Turns the event loop and the clock until `emptying` is over: it runs in slices and commits on a
    // worker thread.
    void finish(const QCoro::Task<> &emptying)
    {
        QElapsedTimer deadline;
        deadline.start();
        // The limit is 60000 ms of real time; each turn also advances the fixture's clock by one,
        // and the assertion below fails the test if the task is still running when time runs out.
        while (!emptying.isReady() && deadline.elapsed() < 60000) {
            processEvents();
            clock.advance(1);
        }
        ASSERT_TRUE(emptying.isReady());
    }
    // Turns the loop and the clock until the controller's bulk work is over, with the same 60 s
    // limit; used after presses that start Restore All or Empty Trash.
    void waitWhileBusy()
    {
        QElapsedTimer deadline;
        deadline.start();
        while (screen->controller()->isLoading() && deadline.elapsed() < 60000) {
            processEvents();
            clock.advance(1);
        }
        ASSERT_FALSE(screen->controller()->isLoading());
    }

    // Read fresh from the book on each call; value() requires the wallet row to exist, and
    // soft-deleted rows are still found by id.
    double balance() { return db().getWalletById(wallet).value().balance; }
    double stock() { return db().getProductById(product).value().currentStock; }
    // Runs a query that yields a single integer, such as a COUNT(*).
    qint64 count(const char *sql) { return db().connection().execAndGet(sql).getInt64(); }

    // Owned by the fixture: set by open, deleted in TearDown or earlier by a test that then sets
    // it to null.
    UnifiedTrashScreen *screen = nullptr;
    // Ids written by writeTrash; they stay 0 in tests that never call it.
    qint64 wallet = 0, entry = 0, product = 0, sale = 0;
};

TEST_F(TrashScreenTest, EveryKindIsListedNewestFirstWithItsTexts)
{
    writeTrash();
    open();
    EXPECT_EQ(screen->bodyState(), QStringLiteral("list"));
    // Nine rows: one of each listed kind plus a second product; the old wallet and the return are
    // missing, and the order follows the dates set in writeTrash.
    EXPECT_EQ(rows(), (QStringList{"Income-Expense:Transaction", "Sale:S-01", "Purchase:P-01", "Product:Salt",
                                   "Product:Oil", "Party:Karim Store", "Ledger:Ledger Transaction",
                                   "Person:Rahim", "Category:খাবার"}));
    EXPECT_EQ(screen->countStrip()->text(), QStringLiteral("9 items in trash"));
    EXPECT_TRUE(screen->restoreAllButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->emptyTrashButton()->isVisibleTo(screen));

    // Indexes follow the listing order above: 0 is the entry, 1 the sale, 3 Salt, 5 the party and
    // 6 the ledger entry.
    const auto &items = screen->controller()->trashItems();
    const TrashItem &expense = items[0];
    EXPECT_EQ(expense.subtitle, QStringLiteral("Expense"));
    EXPECT_EQ(expense.amount, 200.0);
    const TrashItem &saleItem = items[1];
    // 1234.5 rounds up to 1235 in the tile text.
    EXPECT_EQ(TrashItemDelegate::amountText(*saleItem.amount), QStringLiteral("৳ 1235"));
    // A product row carries no amount, unlike the documents and the entry.
    EXPECT_FALSE(items[3].amount);
    const TrashItem &ledger = items[6];
    EXPECT_EQ(ledger.subtitle, QStringLiteral("received"));
    EXPECT_TRUE(ledger.personId);
    EXPECT_EQ(items[5].subtitle, QStringLiteral("supplier"));
    EXPECT_EQ(trashItemTypeText(TrashItemType::ledgerTransaction),
              QStringLiteral("TrashItemType.ledgerTransaction"));
}

TEST_F(TrashScreenTest, TileTexts)
{
    // Amounts are shown as whole numbers: 1234.5 becomes 1235, 99.49 becomes 99, and large values
    // get no grouping separators.
    EXPECT_EQ(TrashItemDelegate::amountText(0.0), QStringLiteral("৳ 0"));
    EXPECT_EQ(TrashItemDelegate::amountText(1234.5), QStringLiteral("৳ 1235"));
    EXPECT_EQ(TrashItemDelegate::amountText(99.49), QStringLiteral("৳ 99"));
    EXPECT_EQ(TrashItemDelegate::amountText(12345678.0), QStringLiteral("৳ 12345678"));
    // 14:07 is shown on a 12-hour clock as 02:07 PM, with a two-digit day and a short month name.
    EXPECT_EQ(TrashItemDelegate::dateText(QDateTime(QDate(2025, 3, 5), QTime(14, 7))),
              QStringLiteral("05 Mar 2025, 02:07 PM"));
    const struct
    {
        TrashItemType type;
        const char *label;
        QColor color;
    } kinds[] = {
        {TrashItemType::transaction, "Income-Expense", QColor(0x1E, 0x88, 0xE5)},
        {TrashItemType::sale, "Sale", QColor::fromRgba(0xFF019764)},
        {TrashItemType::purchase, "Purchase", QColor(0xE5, 0x39, 0x35)},
        {TrashItemType::category, "Category", QColor(0xFF, 0xA0, 0x00)},
    };
    for (const auto &k : kinds) {
        EXPECT_EQ(TrashItemDelegate::kindLabel(k.type), QLatin1String(k.label));
        EXPECT_EQ(TrashItemDelegate::kindColor(k.type), k.color);
    }
}

TEST_F(TrashScreenTest, ChipsFilterTheListAndTheStripCountsTheFilteredItems)
{
    writeTrash();
    open();
    const struct
    {
        const char *chip;
        QStringList rows;
        const char *strip;
    } cases[] = {
        {"Sales", {"Sale:S-01"}, "1 item in trash"},
        {"Products", {"Product:Salt", "Product:Oil"}, "2 items in trash"},
        {"Ledger", {"Ledger:Ledger Transaction"}, "1 item in trash"},
        {"All", {}, "9 items in trash"},
    };
    // The strip counts only the rows that pass the chip, so it reads 2 for Products and 9 again
    // for All.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chip);
        screen->chip(QLatin1String(c.chip))->click();
        EXPECT_EQ(screen->controller()->selectedFilter(), QLatin1String(c.chip));
        // The All case gives no rows because its full list is checked in the listing test; here
        // only the strip is compared.
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(rows(), c.rows);
        }
        EXPECT_EQ(screen->countStrip()->text(), QLatin1String(c.strip));
    }
    // The chip labels in order; these are the strings the chips are found by.
    EXPECT_EQ(TrashController::filterLabels(),
              (QStringList{"All", "Income-Expense", "Categories", "Persons", "Ledger", "Parties", "Products",
                           "Purchases", "Sales"}));
}

TEST_F(TrashScreenTest, AnEmptyKindShowsTheEmptyStateButKeepsTheWholeTrashActions)
{
    writeTrash();
    // Removing the trashed sale row outright leaves 8 items in the trash, so the Sales chip has
    // nothing to show.
    db().connection().exec("DELETE FROM sales");
    open();
    screen->chip(QStringLiteral("Sales"))->click();
    EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
    EXPECT_EQ(screen->emptyTitle()->text(), QStringLiteral("Trash is empty"));
    // The strip is hidden whenever the body shows its empty state.
    EXPECT_FALSE(screen->countStrip()->isVisibleTo(screen));
    EXPECT_TRUE(screen->restoreAllButton()->isVisibleTo(screen));

    // The bulk actions count the whole trash, whatever chip is selected.
    dialogs.confirmAnswers.enqueue(false);
    press(screen->emptyTrashButton());
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(
        dialogs.confirms[0].message,
        QStringLiteral("This will permanently delete all 8 items from trash. This action cannot be undone."));
    EXPECT_EQ(screen->controller()->trashItems().size(), 8);
}

TEST_F(TrashScreenTest, AnEmptyTrashHasNoActions)
{
    // No writeTrash call, so the trash starts with nothing in it.
    open();
    EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
    EXPECT_FALSE(screen->restoreAllButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->emptyTrashButton()->isVisibleTo(screen));
    // Called directly because the button is hidden; on an empty trash it reports an error rather
    // than asking.
    screen->controller()->restoreAll();
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Trash is already empty")});
}

TEST_F(TrashScreenTest, RestoringAnEntryGivesItsWalletEffectBack)
{
    writeTrash();
    open();
    const double before = balance();
    pick(QStringLiteral("Transaction"), QStringLiteral("Restore"));
    EXPECT_EQ(notices.successes(), QStringList{QStringLiteral("Item restored successfully")});
    EXPECT_EQ(db().getTransactionById(entry)->status, QStringLiteral("active"));
    // Restoring the expense takes its 200 from the wallet again.
    EXPECT_EQ(balance(), before - 200.0);
    EXPECT_EQ(rows().size(), 8);
    // A single restore asks no question, unlike Delete Forever.
    EXPECT_TRUE(dialogs.confirms.isEmpty());
}

TEST_F(TrashScreenTest, RestoringASaleGivesBackItsPaidAmountAndStock)
{
    writeTrash();
    open();
    const double money = balance();
    const double onHand = stock();
    pick(QStringLiteral("S-01"), QStringLiteral("Restore"));
    const Sale restored = db().getSaleById(sale).value();
    EXPECT_EQ(restored.status, QStringLiteral("active"));
    EXPECT_EQ(balance(), money + 300.0);
    // The four units the sale sold leave the stock again.
    EXPECT_EQ(stock(), onHand - 4.0);
    EXPECT_EQ(rowOf(QStringLiteral("S-01")), -1);
}

TEST_F(TrashScreenTest, DeleteForeverAsksFirstAndKeepsAProductThatLiveDocumentsUse)
{
    writeTrash();
    open();
    // Dismissed: nothing happens.
    pick(QStringLiteral("Salt"), QStringLiteral("Delete Forever"));
    // No answer was queued for this first attempt, and Salt must still be listed afterwards.
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Delete Forever?"));
    EXPECT_TRUE(dialogs.confirms[0].cancelByDefault);
    EXPECT_EQ(dialogs.confirms[0].confirmText, QStringLiteral("Delete Forever"));
    EXPECT_GE(rowOf(QStringLiteral("Salt")), 0);

    // One answer is queued for each question that should be confirmed; answers are used in order.
    dialogs.confirmAnswers.enqueue(true);
    pick(QStringLiteral("Salt"), QStringLiteral("Delete Forever"));
    EXPECT_EQ(notices.successes(), QStringList{QStringLiteral("Item permanently deleted")});
    EXPECT_EQ(rowOf(QStringLiteral("Salt")), -1);

    // Oil is named by the lines of a sale and a purchase in the trash, which can come back whole.
    dialogs.confirmAnswers.enqueue(true);
    pick(QStringLiteral("Oil"), QStringLiteral("Delete Forever"));
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_EQ(
        notices.errors()[0],
        QStringLiteral("Failed to delete: This product is still used by sales, purchases or returns, in "
                       "the books or in the trash. Delete those for good first."));
    // Oil and the lines of both trashed documents are still there after the refusal.
    EXPECT_TRUE(db().getProductById(product));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM purchase_items"), 1);

    // And by the lines of a sale that is back in the books.
    pick(QStringLiteral("S-01"), QStringLiteral("Restore"));
    dialogs.confirmAnswers.enqueue(true);
    pick(QStringLiteral("Oil"), QStringLiteral("Delete Forever"));
    ASSERT_EQ(notices.errors().size(), 2);
    EXPECT_TRUE(
        notices.errors()[1].startsWith(QStringLiteral("Failed to delete: This product is still used")));
    EXPECT_TRUE(db().getProductById(product));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items"), 1);
}

TEST_F(TrashScreenTest, EmptyTrashKeepsWalletsReturnsAndProductsInUseAndSaysSoAfterTheCommit)
{
    writeTrash();
    // A live sale names Oil, so Oil stays in the trash.
    const qint64 live = db().addSale({.invoiceNumber = QStringLiteral("S-02"),
                                      .saleDate = at(1'700'000'000),
                                      .totalAmount = 10.0,
                                      .paymentMethod = QStringLiteral("cash"),
                                      .createdAt = at(1'700'000'000)});
    db().addSaleItem({.saleId = live,
                      .productId = product,
                      .quantity = 1.0,
                      .unitPrice = 10.0,
                      .totalPrice = 10.0,
                      .createdAt = at(1'700'000'000)});
    open();
    dialogs.confirmAnswers.enqueue(true);
    press(screen->emptyTrashButton());
    // Empty Trash runs as bulk work, so the test waits for loading to end before it reads the
    // notices.
    waitWhileBusy();
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Empty Trash?"));
    EXPECT_TRUE(dialogs.confirms[0].cancelByDefault);
    ASSERT_EQ(notices.successes().size(), 1);
    // 9 trashed rows less the kept Oil give 8 removed; the notice counts the kept products
    // separately.
    EXPECT_EQ(notices.successes()[0],
              QStringLiteral("8 items permanently deleted. 1 products were kept: sales, purchases or returns "
                             "that are not deleted still use them"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Product:Oil")});
    // Deleted wallets and returns are never part of the trash, so Empty Trash leaves both as they
    // are.
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallets WHERE status = 'deleted'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_returns WHERE status = 'deleted'"), 1);
    // Only the live sale's line remains; the trashed sale's line went with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items"), 1);
    EXPECT_FALSE(screen->controller()->isLoading());
}

TEST_F(TrashScreenTest, RestoreAllIsAllOrNothing)
{
    writeTrash();
    open();
    const double money = balance();
    const double onHand = stock();
    // A book that refuses one of the restores (the category's) half-way through.
    db().connection().exec("CREATE TRIGGER refuse BEFORE UPDATE OF status ON categories "
                           "WHEN NEW.status = 'active' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    dialogs.confirmAnswers.enqueue(true);
    press(screen->restoreAllButton());
    waitWhileBusy();
    EXPECT_EQ(dialogs.confirms[0].message,
              QStringLiteral("Are you sure you want to restore all 9 items from trash?"));
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith(QStringLiteral("Failed to restore all items: ")));
    // The refused category update rolls back every restore made before it: the rows, balance,
    // stock and sale status match the state before the press.
    EXPECT_EQ(rows().size(), 9);
    EXPECT_EQ(balance(), money);
    EXPECT_EQ(stock(), onHand);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE status = 'deleted'"), 1);

    // Without the trigger the same press succeeds, and every effect comes back once.
    db().connection().exec("DROP TRIGGER refuse");
    dialogs.confirmAnswers.enqueue(true);
    press(screen->restoreAllButton());
    waitWhileBusy();
    EXPECT_EQ(notices.successes(), QStringList{QStringLiteral("All items restored successfully")});
    EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
    // Purchase, sale and entry moved the wallet back: -80 + 300 - 200.
    EXPECT_EQ(balance(), money - 80.0 + 300.0 - 200.0);
    // The purchase adds 10 units to stock and the sale takes 4.
    EXPECT_EQ(stock(), onHand + 10.0 - 4.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallets WHERE status = 'deleted'"), 1);
}

TEST_F(TrashScreenTest, ADeclinedBulkActionChangesNothing)
{
    writeTrash();
    open();
    for (QToolButton *button : {screen->restoreAllButton(), screen->emptyTrashButton()}) {
        // nullopt stands for a question closed without an answer; it must act like a decline, with
        // no notice at all.
        dialogs.confirmAnswers.enqueue(std::nullopt);
        press(button);
    }
    EXPECT_EQ(dialogs.confirms.size(), 2);
    EXPECT_EQ(rows().size(), 9);
    EXPECT_TRUE(notices.notices.isEmpty());
}

// A question waits in an event loop of its own, where the trash page may close (a key or a second
// click that came before the question showed): its answer then reaches nothing, and nothing is
// written for a page that is gone.
TEST_F(TrashScreenTest, AQuestionAnsweredAfterTheTrashPageClosedWritesNothing)
{
    const struct
    {
        const char *name;
        std::function<void()> ask;
    } cases[] = {
        {"Restore All", [this] { press(screen->restoreAllButton()); }},
        {"Empty Trash", [this] { press(screen->emptyTrashButton()); }},
        {"Delete Forever", [this] { pick(QStringLiteral("S-01"), QStringLiteral("Delete Forever")); }},
    };
    writeTrash();
    const qint64 trashed = count("SELECT (SELECT COUNT(*) FROM sales WHERE status = 'deleted') + "
                                 "(SELECT COUNT(*) FROM transactions WHERE status = 'deleted') + "
                                 "(SELECT COUNT(*) FROM categories WHERE status = 'deleted')");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(true);
        notices.notices.clear();
        // The hook runs as the question shows, deleting the page while its question is still open;
        // the answer queued next arrives after the page is gone.
        dialogs.onShow = [this](const QString &) {
            delete screen;
            screen = nullptr;
        };
        dialogs.confirmAnswers.enqueue(true);
        c.ask();
        // Cleared before the next case opens a new page, which the hook would otherwise delete as
        // well.
        dialogs.onShow = nullptr;
        // Twenty turns of the loop and clock give any late continuation of the action time to run
        // and, wrongly, write.
        for (int i = 0; i < 20; ++i) {
            processEvents();
            clock.advance(1);
        }
        EXPECT_EQ(screen, nullptr);
        // The controller was bound to the page by open(true), so the registry no longer holds one.
        EXPECT_EQ(ControllerRegistry::instance().tryFind<TrashController>(), nullptr);
        // Deleted sales, entries and categories are counted together and must be unchanged,
        // whichever of the three actions was asked.
        EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM sales WHERE status = 'deleted') + "
                        "(SELECT COUNT(*) FROM transactions WHERE status = 'deleted') + "
                        "(SELECT COUNT(*) FROM categories WHERE status = 'deleted')"),
                  trashed);
        EXPECT_TRUE(notices.notices.isEmpty());
    }
}

// The tables whose deleted rows the trash lists.
const char *const kTrashTables[] = {"transactions", "categories", "persons",   "ledger_transactions",
                                    "parties",      "products",   "purchases", "sales"};
// The table of each TrashItemType, in the order of the type.
const char *const kTableOfKind[] = {"transactions", "persons",  "ledger_transactions", "categories",
                                    "parties",      "products", "purchases",           "sales"};

// A trash action on a row that has left the trash (a second press, a list a moment old) writes
// nothing, asks nothing and says so; it never reports success, and an active row is never removed.
TEST_F(TrashScreenTest, ARowThatIsNoLongerInTheTrashIsNeitherRestoredNorRemovedAgain)
{
    writeTrash();
    open();
    TrashController *trash = screen->controller();
    // A copy taken before any restore, so each item still describes a row that has since left the
    // trash.
    const QList<TrashItem> items = trash->trashItems();
    ASSERT_EQ(items.size(), 9);
    const QString gone = QStringLiteral("This item is no longer in the trash");
    // Counts every changed signal from the book; a stale action must emit none.
    QSignalSpy written(&db().changes(), &BookChanges::changed);
    for (const TrashItem &item : items) {
        SCOPED_TRACE(trashItemTypeText(item.type).toStdString());
        // Each row is restored once for real, which must succeed before the stale attempts are
        // made.
        trash->restoreItem(item);
        ASSERT_EQ(notices.lastSuccess(), QStringLiteral("Item restored successfully"));
        // The number of questions so far; a stale Delete Forever must fail before it asks
        // anything.
        const qsizetype asked = dialogs.confirms.size();
        written.clear();
        struct Action
        {
            const char *name;
            std::function<void()> run;
        };
        const Action actions[] = {{"restored again", [&] { trash->restoreItem(item); }},
                                  {"removed for good once back", [&] {
                                       dialogs.confirmAnswers.enqueue(true);
                                       trash->permanentlyDelete(item);
                                       // The queued answer goes unused when no question is asked,
                                       // so it is dropped before it could answer a later one.
                                       dialogs.confirmAnswers.clear();
                                   }}};
        for (const Action &action : actions) {
            notices.notices.clear();
            action.run();
            EXPECT_EQ(notices.errors(), QStringList{gone}) << action.name;
            EXPECT_TRUE(notices.successes().isEmpty()) << action.name;
        }
        EXPECT_EQ(written.count(), 0);
        EXPECT_EQ(dialogs.confirms.size(), asked);
    }
    // Every listed kind came back, so no deleted row remains in any trash table.
    for (const char *table : kTrashTables)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE status = 'deleted'")
                            .arg(QLatin1String(table))
                            .toUtf8()
                            .constData()),
                  0)
            << table;
    // The wallet took every effect back exactly once: -80 + 300 - 200.
    EXPECT_EQ(balance(), 1000.0 - 80.0 + 300.0 - 200.0);
}

TEST_F(TrashScreenTest, ARowRemovedForGoodIsNotRemovedOrRestoredAgain)
{
    writeTrash();
    // The party's ledger person would keep the party from going; here it goes its own way.
    db().connection().exec("UPDATE persons SET party_id = NULL");
    open();
    TrashController *trash = screen->controller();
    const QList<TrashItem> items = trash->trashItems();
    ASSERT_EQ(items.size(), 9);
    const QString gone = QStringLiteral("This item is no longer in the trash");
    QSignalSpy written(&db().changes(), &BookChanges::changed);
    // In list order: the documents before the product their lines name, the entry before its person.
    for (const TrashItem &item : items) {
        SCOPED_TRACE(trashItemTypeText(item.type).toStdString());
        dialogs.confirmAnswers.enqueue(true);
        // Removed in list order; each removal must succeed before the item is tried again.
        trash->permanentlyDelete(item);
        ASSERT_EQ(notices.lastSuccess(), QStringLiteral("Item permanently deleted"));
        const qsizetype asked = dialogs.confirms.size();
        written.clear();
        for (const auto &again :
             std::initializer_list<std::function<void()>>{[&] {
                                                              // Same pattern as above: an answer is queued in case
                                                              // a question is asked, then cleared, and the
                                                              // question count must not grow.
                                                              dialogs.confirmAnswers.enqueue(true);
                                                              trash->permanentlyDelete(item);
                                                              dialogs.confirmAnswers.clear();
                                                          },
                                                          [&] { trash->restoreItem(item); }}) {
            notices.notices.clear();
            again();
            EXPECT_EQ(notices.errors(), QStringList{gone});
            EXPECT_TRUE(notices.successes().isEmpty());
        }
        EXPECT_EQ(written.count(), 0);
        EXPECT_EQ(dialogs.confirms.size(), asked);
    }
    // Every row was removed for good once, so the list ends empty.
    EXPECT_EQ(rows().size(), 0);
}

// The bulk actions over a list whose rows left the trash behind its back: nothing to restore or
// remove, and no success said.
TEST_F(TrashScreenTest, BulkActionsThatFindTheTrashEmptySaySo)
{
    writeTrash();
    open();
    // The rows of the trash, by the table of their kind.
    const QList<TrashItem> trashed = screen->controller()->trashItems();
    // Sets the status of every row in the copied list straight through SQL, choosing the table
    // from kTableOfKind by the item's kind.
    const auto everyRow = [&](const char *status) {
        for (const TrashItem &item : trashed)
            db().connection().exec(
                QStringLiteral("UPDATE %1 SET status = '%2' WHERE id = %3")
                    .arg(QLatin1String(kTableOfKind[int(item.type)]), QLatin1String(status))
                    .arg(item.id)
                    .toStdString());
    };
    // Written past the book, as another copy of the book would be: the list does not know.
    everyRow("active");
    // The rows are active again in the book, yet the list still shows all 9.
    ASSERT_EQ(rows().size(), 9);
    QSignalSpy resets(&db().changes(), &BookChanges::reset);

    dialogs.confirmAnswers.enqueue(true);
    press(screen->restoreAllButton());
    waitWhileBusy();
    EXPECT_TRUE(notices.successes().isEmpty());
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Trash is already empty")});
    // Nothing was committed, so no reset is sent; the list still drops the 9 rows, matching the
    // book.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(rows().size(), 0);

    // The rows go back into the trash and the list is reloaded, so Empty Trash can be tried over
    // the same stale state.
    everyRow("deleted");
    screen->controller()->loadTrashItems();
    ASSERT_EQ(rows().size(), 9);
    everyRow("active");
    notices.notices.clear();
    dialogs.confirmAnswers.enqueue(true);
    press(screen->emptyTrashButton());
    waitWhileBusy();
    EXPECT_TRUE(notices.successes().isEmpty());
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Trash is already empty")});
    EXPECT_EQ(rows().size(), 0);
    // The sale row is active and was not removed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 1);
}

// A long trash: `count` expenses deleted from the book, an hour apart, the newest first in the list.
QList<qint64> deleteEntries(AppDatabase &db, int count)
{
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        // Tea i costs 10 + i and is dated i hours after 1'690'000'000, so Tea 0 is the oldest and
        // lists last.
        const qint64 id = db.addTransaction({.title = std::optional<QString>(QStringLiteral("Tea %1").arg(i)),
                                             .amount = 10.0 + i,
                                             .isIncome = false,
                                             .date = Timestamp::fromSecs(1'690'000'000 + i * 3600),
                                             .status = QStringLiteral("active")});
        db.softDeleteTransaction(id);
        ids << id;
    }
    return ids;
}

// What a trash opened afresh would list.
QList<TrashItem> freshTrash()
{
    // A controller of its own, separate from the screen's; the tests rely on loadTrashItems having
    // filled trashItems when it returns.
    TrashController fresh;
    fresh.loadTrashItems();
    return fresh.trashItems();
}

// The trash is read on a worker as it opens: the page shows it loading meanwhile, the user's input
// is not held (the read holds no transaction), and a deletion committed meanwhile is in the list.
TEST_F(TrashScreenTest, OpensLoadingWhileItsTrashIsReadApartAndMissesNothingDeletedMeanwhile)
{
    writeTrash();
    // Built without waiting, unlike open(), so the checks below run while the first read is still
    // in flight.
    screen = new UnifiedTrashScreen(*AppControllers::trash());
    screen->resize(600, 800);
    EXPECT_TRUE(screen->controller()->isReading());
    // Reading and loading are separate states: the opening read does not count as busy bulk work.
    EXPECT_FALSE(screen->controller()->isLoading());
    EXPECT_EQ(screen->bodyState(), QStringLiteral("loading"));
    // A real mouse click during the read must still reach the chip.
    QTest::mouseClick(screen->chip(QStringLiteral("Categories")), Qt::LeftButton);
    EXPECT_EQ(screen->controller()->selectedFilter(), QStringLiteral("Categories"));
    const qint64 category =
        db().addCategory({.name = QStringLiteral("Rent"), .order = 1, .createdAt = at(1'700'000'500)});
    // Committed inside a transaction while the read is running; the finished list must still
    // include Rent.
    db().transaction([&] { db().softDeleteCategory(category); });

    ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->controller()->isReading(); }));
    EXPECT_EQ(screen->bodyState(), QStringLiteral("list"));
    // The Categories chip chosen during the read applies to the finished list.
    EXPECT_EQ(rows(), (QStringList{"Category:খাবার", "Category:Rent"}));
    EXPECT_EQ(screen->controller()->trashItems(), freshTrash());
}

TEST_F(TrashScreenTest, ARowChangedElsewhereInTheListKeepsItsScrollPosition)
{
    // Forty teas give a list taller than the 600 px view, so it can scroll past 1000.
    const QList<qint64> teas = deleteEntries(db(), 40);
    open();
    screen->resize(480, 600);
    screen->show();
    processEvents();
    QScrollBar *scroll = screen->list()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 1000);
    scroll->setValue(1000);
    processEvents();
    // The item at the top of the view, kept to check that the view still starts at the same row
    // afterwards.
    const TrashItem top = screen->model()->itemAt(screen->list()->indexAt(QPoint(20, 20)).row());
    QSignalSpy resets(screen->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(screen->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(screen->model(), &QAbstractItemModel::rowsInserted);

    // Below the rows shown: the oldest tea comes back to the book, then goes to the trash again.
    pick(QStringLiteral("Tea 0"), QStringLiteral("Restore"));
    EXPECT_EQ(rowOf(QStringLiteral("Tea 0")), -1);
    db().softDeleteTransaction(teas.first());
    processEvents();
    // Deleted again, Tea 0 is still the oldest, so it returns as row 39, the last of 40.
    EXPECT_EQ(rowOf(QStringLiteral("Tea 0")), 39);

    // One removal and one insertion, with no reset, which is what lets the scroll value and the
    // top row stay unchanged.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(scroll->value(), 1000);
    EXPECT_EQ(screen->model()->itemAt(screen->list()->indexAt(QPoint(20, 20)).row()), top);
    EXPECT_EQ(screen->countStrip()->text(), QStringLiteral("40 items in trash"));
}

TEST_F(TrashScreenTest, TheListIsWhatAFreshTrashListsAfterEveryWrite)
{
    writeTrash();
    deleteEntries(db(), 3);
    open();
    // Read by name because writeTrash keeps the person id only in a local.
    const qint64 rahim =
        db().connection().execAndGet("SELECT id FROM persons WHERE name = 'Rahim'").getInt64();
    const struct
    {
        const char *name;
        std::function<void()> write;
        int rows;
    } cases[] = {
        {"a sale restored with its stock and mirrors",
         [&] { pick(QStringLiteral("S-01"), QStringLiteral("Restore")); }, 11},
        {"the sale deleted again in its book", [&] { db().softDeleteSale(sale); }, 12},
        {"a person removed for good with its deleted ledger entry",
         [&] {
             dialogs.confirmAnswers.enqueue(true);
             pick(QStringLiteral("Rahim"), QStringLiteral("Delete Forever"));
         },
         10},
        {"an entry of the same moment as another deleted in its book",
         [&] {
             // Its date, 1'690'000'000 + 1 × 3600, equals Tea 1's, which tests how rows of the
             // same moment are ordered against a fresh read.
             db().softDeleteTransaction(
                 db().addTransaction({.title = std::optional<QString>(QStringLiteral("Tea 1b")),
                                      .amount = 5.0,
                                      .isIncome = true,
                                      .date = Timestamp::fromSecs(1'690'003'600),
                                      .status = QStringLiteral("active")}));
         },
         11},
        {"a category restored", [&] { pick(QStringLiteral("খাবার"), QStringLiteral("Restore")); }, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        processEvents();
        // The screen's list must match a fresh read item by item, not only in size.
        const QList<TrashItem> fresh = freshTrash();
        EXPECT_EQ(screen->controller()->trashItems(), fresh);
        ASSERT_EQ(screen->model()->rowCount(), c.rows);
        for (int row = 0; row < c.rows; ++row)
            EXPECT_EQ(screen->model()->itemAt(row), fresh.at(row)) << row;
    }
    // Rahim was removed for good, not just hidden.
    EXPECT_FALSE(db().getPersonById(rahim));
}

} // namespace

namespace {

// The trash in both themes: a tile of every kind, over the theme's own background. The pictures are
// saved as well when TOLVEN_BACKUP_SCREENSHOTS names a folder (scripts/screenshots offscreen).
TEST_F(TrashScreenTest, FollowsTheThemeWithEveryKindShown)
{
    const QString folder = qEnvironmentVariable("TOLVEN_BACKUP_SCREENSHOTS");
    writeTrash();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The theme applies for this iteration only; each theme gets its own screen.
        const ThemeScope theme(dark);
        open();
        screen->resize(480, 820);
        screen->show();
        processEvents();
        EXPECT_EQ(screen->model()->rowCount(), 9);
        const QPixmap picture = screen->grab();
        // A pixel at the left edge, halfway down, must be the theme's window colour.
        EXPECT_EQ(picture.toImage().pixelColor(QPoint(4, 400)),
                  QApplication::palette().color(QPalette::Window));
        if (!folder.isEmpty())
            savePicture(picture,
                        QDir(folder).filePath(QStringLiteral("trash-%1.png").arg(dark ? "dark" : "light")));
        // Deleted here and set to null so the next theme can open a new screen and TearDown does
        // not delete it twice.
        delete screen;
        screen = nullptr;
    }
}

// The lowest row of the title's dark ink in a painted tile (the avatar and the grey and coloured texts
// below are no such ink).
int lowestTitleInk(const QString &title)
{
    // A standalone model and delegate, with no screen involved; the one item is a category row
    // painted across the whole 600 × 120 image.
    TrashListModel model;
    TrashItem item;
    item.type = TrashItemType::category;
    item.title = title;
    item.date = Timestamp::fromSecs(1700000000);
    model.setItems({item});
    TrashItemDelegate delegate;
    QImage image(600, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.font = QApplication::font();
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0));
    painter.end();
    int lowest = -1;
    // Columns from 80 to 399 skip the left edge, and only pixels with grey below 90 count as dark
    // ink; the last match wins, as y grows downwards.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 80; x < 400; ++x)
            if (qGray(image.pixel(x, y)) < 90)
                lowest = y;
    return lowest;
}

// The title's line is as tall as its font: the tails of g, p and y are not cut off.
TEST_F(TrashScreenTest, TitlesKeepTheTailsOfTheirLetters)
{
    const ThemeScope theme;
    // This title has no descenders, so its lowest ink sits on the baseline.
    const int plain = lowestTitleInk(QStringLiteral("Home Rent Income"));
    const int tails = lowestTitleInk(QStringLiteral("Yogurt Shop Supply"));
    ASSERT_GT(plain, 0);
    // Descenders must reach at least 4 px below the baseline; a title line clipped to less than
    // its font's height would cut them off.
    EXPECT_GE(tails - plain, 4) << "descenders end at " << tails << ", the baseline at " << plain;
}

TEST_F(TrashScreenTest, TheEventLoopTurnsWhileTheTrashEmptiesAndTheUsersInputWaits)
{
    writeTrash();
    // 300 teas and the 9 rows of writeTrash make the 309 items counted in the success notice.
    deleteEntries(db(), 300);
    open();
    QSignalSpy resets(&db().changes(), &BookChanges::reset);
    dialogs.confirmAnswers.enqueue(true);
    bool turnedWhileBusy = false;
    // Fires on the first turn of the event loop, which happens only while the emptying is running,
    // and records whether the controller was busy then.
    QTimer::singleShot(0, screen, [&] { turnedWhileBusy = screen->controller()->isLoading(); });
    // Called directly, so the queued answer is used by the controller's own question.
    QCoro::Task<> emptying = screen->controller()->emptyTrash();
    // Work of this size is not done in one go: the task is still running and the body shows
    // loading.
    EXPECT_FALSE(emptying.isReady());
    EXPECT_EQ(screen->bodyState(), QStringLiteral("loading"));
    // A press on the page meanwhile reaches nothing: a write it started would join the emptying.
    QTest::mouseClick(screen->chip(QStringLiteral("Sales")), Qt::LeftButton);
    // Escape during the emptying must neither close the page nor reach anything else.
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_EQ(resets.size(), 0) << "nothing is told before the commit";
    finish(emptying);

    EXPECT_TRUE(turnedWhileBusy);
    // The Sales click made while busy did not take, so the filter is still All.
    EXPECT_EQ(screen->controller()->selectedFilter(), TrashController::allFilter);
    ASSERT_EQ(resets.size(), 1);
    // Exactly one reset, sent after the commit, carrying the reason for the emptying.
    EXPECT_EQ(resets[0][0].value<ResetReason>(), ResetReason::EmptyTrash);
    EXPECT_EQ(notices.successes(), QStringList{QStringLiteral("309 items permanently deleted")});
    EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
    // The input is the user's again.
    QTest::mouseClick(screen->chip(QStringLiteral("Sales")), Qt::LeftButton);
    // Once the work is over, the same click changes the filter.
    EXPECT_EQ(screen->controller()->selectedFilter(), QStringLiteral("Sales"));
}

TEST_F(TrashScreenTest, TheEventLoopTurnsWhileTheTrashIsRestoredAndTheUsersInputWaits)
{
    writeTrash();
    deleteEntries(db(), 300);
    open();
    const double money = balance();
    QSignalSpy resets(&db().changes(), &BookChanges::reset);
    dialogs.confirmAnswers.enqueue(true);
    bool turnedWhileBusy = false;
    QTimer::singleShot(0, screen, [&] { turnedWhileBusy = screen->controller()->isLoading(); });
    // Same sequence as the emptying test above, using Restore All.
    QCoro::Task<> restoring = screen->controller()->restoreAll();
    EXPECT_FALSE(restoring.isReady());
    EXPECT_EQ(screen->bodyState(), QStringLiteral("loading"));
    // A press on the page meanwhile reaches nothing: a write it started would join the restore.
    QTest::mouseClick(screen->chip(QStringLiteral("Sales")), Qt::LeftButton);
    EXPECT_EQ(resets.size(), 0) << "nothing is told before the commit";
    finish(restoring);

    EXPECT_TRUE(turnedWhileBusy);
    EXPECT_EQ(screen->controller()->selectedFilter(), TrashController::allFilter);
    ASSERT_EQ(resets.size(), 1);
    // The single reset carries the restore reason.
    EXPECT_EQ(resets[0][0].value<ResetReason>(), ResetReason::RestoreAllFromTrash);
    EXPECT_EQ(notices.successes(), QStringList{QStringLiteral("All items restored successfully")});
    EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
    // All 300 teas and the writeTrash entry are active again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM transactions WHERE status = 'deleted'"), 0);
    // Purchase, sale and entry moved the wallet back: -80 + 300 - 200.
    EXPECT_EQ(balance(), money - 80.0 + 300.0 - 200.0);
}

TEST_F(TrashScreenTest, AnEmptyingThatFailsMidwayLeavesEveryTrashedRow)
{
    writeTrash();
    deleteEntries(db(), 300);
    open();
    const double money = balance();
    const QStringList before = rows();
    // The tables whose deleted rows the trash lists; each count is saved and must be the same
    // after the failure.
    const char *const deletedIn[] = {"transactions", "categories", "persons",   "ledger_transactions",
                                     "parties",      "products",   "purchases", "sales"};
    QMap<QString, qint64> trashed;
    for (const char *table : deletedIn)
        trashed[table] = count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE status = 'deleted'")
                                   .arg(QLatin1String(table))
                                   .toUtf8()
                                   .constData());
    // The sales go last but one: the entries, persons and purchases before them are already removed.
    db().connection().exec(
        "CREATE TRIGGER refuse BEFORE DELETE ON sales BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QSignalSpy resets(&db().changes(), &BookChanges::reset);
    QSignalSpy changes(&db().changes(), &BookChanges::changed);
    dialogs.confirmAnswers.enqueue(true);
    // The temporary task lives until the end of the full expression, so finish can wait on it.
    finish(screen->controller()->emptyTrash());

    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith(QStringLiteral("Failed to empty trash: ")));
    EXPECT_TRUE(notices.successes().isEmpty());
    EXPECT_FALSE(screen->controller()->isLoading());
    // A failed emptying sends neither a reset nor a changed signal, so nothing outside the screen
    // learns of rows that were never removed.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    for (const char *table : deletedIn)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE status = 'deleted'")
                            .arg(QLatin1String(table))
                            .toUtf8()
                            .constData()),
                  trashed[table])
            << table;
    // The wallet and the listed rows match the state before the attempt.
    EXPECT_EQ(balance(), money);
    EXPECT_EQ(rows(), before);
}

} // namespace
