// Money moves once, and deletes check status, through the book's writer, and the book's controllers follow
// every committed write through the change hub without calling each other.

#include "book/book_events.h"
#include "book/book_writer.h"
#include "book_fixture.h"
#include "db/wallet_effects.h"

#include <QFile>
#include <QSignalSpy>
#include <functional>

namespace {

class BookWriterTest : public BookTest
{
protected:
    // One fixed time for every entry.
    const QDateTime when = QDateTime(QDate(2025, 3, 4), QTime(9, 30));
};

} // namespace

TEST_F(BookWriterTest, AnEntryNamingNoActiveWalletIsRefusedAndNothingMoves)
{
    // After the Rent expense below, Cash holds 400; Old, already trashed, keeps its 70.
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 500, true);
    const qint64 old = addWalletRow(QStringLiteral("Old"), 70);
    db.softDeleteWallet(old);
    // Predicts the id Rent will get, and the assertion after it checks that guess.
    const qint64 kept = lastEntryId() + 1;
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Rent"), 100, false, when, std::nullopt, cash));
    ASSERT_EQ(lastEntryId(), kept);

    struct Case
    {
        const char *name;
        std::function<bool()> write;
    };
    // Ten past the last wallet's id, an id no wallet has taken.
    const qint64 missing = old + 10;
    const std::vector<Case> cases = {
        {"add naming a missing wallet",
         [&] {
             return book->addTransaction(QStringLiteral("Food"), 50, false, when, std::nullopt, missing);
         }},
        {"add naming a wallet in the trash",
         [&] { return book->addTransaction(QStringLiteral("Food"), 50, true, when, std::nullopt, old); }},
        {"edit moving the entry to a missing wallet",
         [&] {
             return book->updateTransaction(kept, QStringLiteral("Rent"), 100, false, when, std::nullopt,
                                            missing);
         }},
        {"edit moving the entry to a wallet in the trash",
         [&] {
             return book->updateTransaction(kept, QStringLiteral("Rent"), 90, false, when, std::nullopt, old);
         }},
    };
    QSignalSpy committed(&BookEvents::instance(), &BookEvents::entryCommitted);
    const Transaction before = *db.getTransactionById(kept);
    // Each refused write must return false, post the one refusal text and no success, add no
    // entry, leave Rent as it was, and move neither balance.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notices.notices.clear();
        EXPECT_FALSE(c.write());
        EXPECT_EQ(notices.errors(), QStringList{WalletEffects::refusalText()});
        EXPECT_TRUE(notices.successes().isEmpty());
        EXPECT_EQ(lastEntryId(), kept);
        EXPECT_EQ(*db.getTransactionById(kept), before);
        EXPECT_DOUBLE_EQ(balanceOf(cash), 400);
        EXPECT_DOUBLE_EQ(balanceOf(old), 70);
    }
    EXPECT_EQ(committed.size(), 0);
}

// The book's files deleted under the running app: every posting says why it failed, and none says
// "Income added" for a row that would exist nowhere.
TEST_F(BookWriterTest, PostingsIntoABookWhoseFileWasDeletedAreRefusedWithTheReason)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 500, true);
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Rent"), 100, false, when, std::nullopt, cash));
    const qint64 kept = lastEntryId();
    // The book's SQLite file; the loop below also removes its -wal and -shm companions, so nothing
    // of the book stays on disk.
    const QString path = documents.filePath(QStringLiteral("income_expense.sqlite"));
    for (const char *suffix : {"", "-wal", "-shm"})
        ASSERT_TRUE(QFile::remove(path + suffix)) << suffix;

    // Each label also names the operation in the expected error text, so it must match the wording
    // the controller uses.
    const std::vector<std::pair<const char *, std::function<bool()>>> postings = {
        {"add income",
         [&] { return book->addTransaction(QStringLiteral("Sales"), 70, true, when, std::nullopt, cash); }},
        {"add expense",
         [&] { return book->addTransaction(QStringLiteral("Food"), 30, false, when, std::nullopt, cash); }},
        {"update transaction",
         [&] {
             return book->updateTransaction(kept, QStringLiteral("Rent"), 90, false, when, std::nullopt,
                                            cash);
         }},
        {"delete transaction", [&] { return book->deleteTransaction(kept); }},
    };
    QSignalSpy committed(&BookEvents::instance(), &BookEvents::entryCommitted);
    for (const auto &[operation, post] : postings) {
        SCOPED_TRACE(operation);
        notices.notices.clear();
        EXPECT_FALSE(post());
        EXPECT_TRUE(notices.successes().isEmpty()) << notices.successes().join(", ").toStdString();
        // For example, "Failed to add income: " followed by the text BookMovedException gives for
        // the path.
        EXPECT_EQ(notices.errors(),
                  QStringList{QStringLiteral("Failed to %1: ").arg(QLatin1String(operation)) +
                              BookMovedException::textFor(path)});
    }
    EXPECT_EQ(committed.size(), 0);
    // The controller's list still holds Rent at 100, and the wallet still shows the 400 left after
    // it.
    ASSERT_EQ(book->transactions().size(), 1);
    EXPECT_EQ(book->transactions().first().amount, 100);
    EXPECT_DOUBLE_EQ(balanceOf(cash), 400);
}

TEST_F(BookWriterTest, AWalletCreatedAfterARefusedEntryKeepsItsOpeningBalance)
{
    // Wallet 1, an expense naming wallet 2 (which does not exist yet), then wallet 2 with 1000.
    const qint64 first = addWalletRow(QStringLiteral("Cash"), 0, true);
    // The expense names id first + 1 before any wallet has it, and is refused.
    EXPECT_FALSE(book->addTransaction(QStringLiteral("Food"), 50, false, when, std::nullopt, first + 1));
    // The new wallet does take that id, and its 1000 stays whole, since the refused entry left no
    // row behind.
    const qint64 second = addWalletRow(QStringLiteral("Bank"), 1000);
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(db.getAllTransactions().isEmpty());
    EXPECT_DOUBLE_EQ(balanceOf(second), 1000);
}

TEST_F(BookWriterTest, AnImportedEntryNamingAMissingWalletIsNeverReversedIntoALaterWallet)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 0, true);
    // An import writes rows as they are in the file; its wallet effects are already in the
    // imported balances, and this entry's wallet is not in the file at all.
    const qint64 imported = addEntryRow(50, false, when, cash + 1, QStringLiteral("Imported"));
    // The later wallet must get an id other than the one the imported row names.
    const qint64 later = addWalletRow(QStringLiteral("Bank"), 1000);
    EXPECT_NE(later, cash + 1) << "a new wallet must not take an id a stored entry names";

    // Deleting the row reverses nothing, since no wallet has the id it names: Cash stays at 0 and
    // Bank at 1000.
    ASSERT_TRUE(book->deleteTransaction(imported));
    EXPECT_DOUBLE_EQ(balanceOf(cash), 0);
    EXPECT_DOUBLE_EQ(balanceOf(later), 1000);

    // Restoring it from the trash moves nothing either.
    EXPECT_EQ(db.restoreTransaction(imported), 1);
    EXPECT_DOUBLE_EQ(balanceOf(cash), 0);
    EXPECT_DOUBLE_EQ(balanceOf(later), 1000);

    // Moving it onto a real wallet applies its effect there once, and only from then on.
    ASSERT_TRUE(
        book->updateTransaction(imported, QStringLiteral("Imported"), 50, false, when, std::nullopt, later));
    // Moving it onto Bank applies the expense once, 1000 − 50 = 950, and the delete after it gives
    // the 50 back.
    EXPECT_DOUBLE_EQ(balanceOf(later), 950);
    ASSERT_TRUE(book->deleteTransaction(imported));
    EXPECT_DOUBLE_EQ(balanceOf(later), 1000);
}

TEST_F(BookWriterTest, AWalletInTheTrashStillGetsTheReversalOfItsEntries)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 300, true);
    const qint64 bank = addWalletRow(QStringLiteral("Bank"), 0);
    reloadAll();
    // Rent takes Cash from 300 to 200 before Cash goes to the trash.
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Rent"), 100, false, when, std::nullopt, cash));
    const qint64 rent = lastEntryId();
    ASSERT_TRUE(wallets->deleteWallet(cash));

    // Deleting the entry still gives Cash back its 100, up to 300, and leaves Bank alone.
    ASSERT_TRUE(book->deleteTransaction(rent));
    EXPECT_DOUBLE_EQ(balanceOf(cash), 300) << "restoring the wallet later shows its true balance";
    EXPECT_DOUBLE_EQ(balanceOf(bank), 0);
}

TEST_F(BookWriterTest, DeletingAWalletAlreadyInTheTrashChangesNothing)
{
    const qint64 a = addWalletRow(QStringLiteral("A"), 0, true, 0);
    const qint64 b = addWalletRow(QStringLiteral("B"), 0, false, 1);
    const qint64 c = addWalletRow(QStringLiteral("C"), 0, false, 2);
    reloadAll();
    // Trashing the default A moves the mark to B.
    ASSERT_TRUE(wallets->deleteWallet(a));
    EXPECT_TRUE(db.getWalletById(b)->isDefault);
    // The user makes C the default; a second delete of A (a stale list) must not move the mark.
    ASSERT_TRUE(wallets->setDefaultWallet(c));
    notices.notices.clear();

    // The second delete is refused with no notice at all, and the mark stays on C.
    EXPECT_FALSE(wallets->deleteWallet(a));
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_FALSE(db.getWalletById(b)->isDefault);
    EXPECT_TRUE(db.getWalletById(c)->isDefault);
    EXPECT_EQ(db.getWalletById(a)->status, QStringLiteral("deleted"));
    // Only B and C remain listed.
    EXPECT_EQ(wallets->wallets().size(), 2);
}

TEST_F(BookWriterTest, TheBooksControllersFollowCommittedWritesByThemselves)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 200, true);
    addCategoryRow(QStringLiteral("Food"));
    // The rows were written straight to the database, yet both lists already show them without a
    // reload.
    EXPECT_EQ(wallets->wallets().size(), 1) << "a wallet written anywhere reaches the wallet list";
    EXPECT_EQ(book->categories().size(), 1);

    QSignalSpy entries(book, &TransactionController::transactionsChanged);
    QSignalSpy walletList(wallets, &WalletController::walletsChanged);
    QSignalSpy committed(&BookEvents::instance(), &BookEvents::entryCommitted);

    // Lunch at 30 takes Cash from 200 to 170, raising one change signal on each controller and one
    // commit.
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Lunch"), 30, false, when, std::nullopt, cash));
    EXPECT_EQ(entries.size(), 1);
    EXPECT_EQ(walletList.size(), 1);
    EXPECT_EQ(book->transactions().size(), 1);
    EXPECT_DOUBLE_EQ(wallets->wallets().first().balance, 170);
    EXPECT_EQ(committed.size(), 1);

    // An edit is no new entry for the online backup; a trash is.
    ASSERT_TRUE(
        book->updateTransaction(lastEntryId(), QStringLiteral("Lunch"), 40, false, when, std::nullopt, cash));
    // Raising the amount to 40 takes 10 more, leaving 160.
    EXPECT_DOUBLE_EQ(wallets->wallets().first().balance, 160);
    EXPECT_EQ(committed.size(), 1);
    // Trashing the entry commits a second time and gives back the 40, leaving 200.
    ASSERT_TRUE(book->deleteTransaction(lastEntryId()));
    EXPECT_EQ(committed.size(), 2);
    EXPECT_TRUE(book->transactions().isEmpty());
    EXPECT_DOUBLE_EQ(wallets->wallets().first().balance, 200);

    // A refused write reloads nothing.
    entries.clear();
    walletList.clear();
    // cash + 5 names no wallet, so the add is refused.
    EXPECT_FALSE(book->addTransaction(QStringLiteral("Lunch"), 30, false, when, std::nullopt, cash + 5));
    EXPECT_EQ(entries.size(), 0);
    EXPECT_EQ(walletList.size(), 0);
}

TEST_F(BookWriterTest, CategoryOperationsGoThroughTheControllerAndTheListFollows)
{
    addCategoryRow(QStringLiteral("Food"), 0);
    addCategoryRow(QStringLiteral("Rent"), 1);
    // Salary, saved without an existing category, lands above Food and Rent.
    ASSERT_TRUE(book->saveCategory(std::nullopt, QStringLiteral("Salary")));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Category added"));
    auto names = [&] {
        QStringList out;
        for (const Category &c : book->categories())
            out << c.name;
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"Salary", "Food", "Rent"})) << "new categories go to the top";
    EXPECT_TRUE(book->categoryNameExists(QStringLiteral("Salary"), std::nullopt));

    // Moves Salary from index 0 to 3, one past the last row, so it ends at the bottom.
    book->reorderCategories(0, 3);
    EXPECT_EQ(names(), (QStringList{"Food", "Rent", "Salary"}));
    // Saving the existing Rent under a new name renames it in place.
    ASSERT_TRUE(book->saveCategory(book->categories().at(1), QStringLiteral("House")));
    EXPECT_EQ(names(), (QStringList{"Food", "House", "Salary"}));
    // Trashing Food, now first, leaves House and Salary.
    ASSERT_TRUE(book->deleteCategory(book->categories().at(0).id));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Category moved to trash"));
    EXPECT_EQ(names(), (QStringList{"House", "Salary"}));
}
