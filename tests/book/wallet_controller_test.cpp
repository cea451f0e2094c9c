/*
 * Tests the wallet controller through the book fixture: `wallets` is the controller under test,
 * `db` its store, `notices` records the success and error messages it gives, and `clock` supplies
 * its times. Each test acts through the controller and then checks both its in-memory list and the
 * stored rows, so a change that updates only one side fails. Covered rules are name uniqueness and
 * control characters, edits that keep order and creation time, exactly one default wallet and its
 * promotion on delete, and reordering that persists.
 */
#include "book_fixture.h"

#include <QSignalSpy>

class WalletControllerTest : public BookTest
{
protected:
    // Counts from the stored rows rather than the controller's list, so a list that is out of date
    // cannot hide a second default.
    int defaultCount()
    {
        int n = 0;
        for (const Wallet &w : db.getAllWallets())
            n += w.isDefault ? 1 : 0;
        return n;
    }
    // Names in the controller's list order, which the reorder test relies on.
    QStringList names()
    {
        QStringList out;
        for (const Wallet &w : wallets->wallets())
            out << w.name;
        return out;
    }
};

TEST_F(WalletControllerTest, FirstWalletBecomesDefaultAndOrdersFollowTheList)
{
    // Negative opening balances are accepted.
    EXPECT_TRUE(wallets->addWallet(QStringLiteral("Cash"), 100));
    EXPECT_TRUE(wallets->addWallet(QStringLiteral("Bank"), -20.5));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Wallet added successfully"));
    ASSERT_EQ(wallets->wallets().size(), 2);
    const Wallet cash = wallets->wallets().at(0);
    const Wallet bank = wallets->wallets().at(1);
    EXPECT_TRUE(cash.isDefault);
    EXPECT_EQ(cash.order, 0);
    EXPECT_FALSE(bank.isDefault);
    EXPECT_EQ(bank.order, 1);
    EXPECT_DOUBLE_EQ(bank.balance, -20.5);
    // The creation time comes from the fixture clock, compared in whole seconds.
    EXPECT_EQ(cash.createdAt.secs(), clock.now().toSecsSinceEpoch());
}

TEST_F(WalletControllerTest, NamesAreUniqueAmongActiveWalletsOnly)
{
    wallets->addWallet(QStringLiteral("Cash"), 0);
    // An exact duplicate is refused with an error and nothing is stored; the mixed-case "cash"
    // that follows is accepted, so the comparison is case-sensitive.
    EXPECT_FALSE(wallets->addWallet(QStringLiteral("Cash"), 5));
    EXPECT_EQ(notices.lastError(), QStringLiteral("Wallet name already exists"));
    EXPECT_EQ(db.getAllWallets().size(), 1);
    EXPECT_TRUE(wallets->addWallet(QStringLiteral("cash"), 5));

    const qint64 cashId = wallets->wallets().at(0).id;
    const qint64 lowerId = wallets->wallets().at(1).id;
    // Renaming one wallet to another's name is refused, while saving a wallet under its own name,
    // as on the next call, is allowed.
    EXPECT_FALSE(wallets->updateWallet(lowerId, false, QStringLiteral("Cash"), 5));
    EXPECT_EQ(notices.lastError(), QStringLiteral("Wallet name already exists"));
    EXPECT_TRUE(wallets->updateWallet(cashId, true, QStringLiteral("Cash"), 7));

    // Once deleted, the wallet's name is free to be used again.
    wallets->deleteWallet(cashId);
    EXPECT_TRUE(wallets->addWallet(QStringLiteral("Cash"), 1));
}

// A wallet or category name is one line: a NUL was stored and read back cut at it.
TEST_F(WalletControllerTest, NamesWithControlCharactersAreRefusedForWalletsAndCategories)
{
    ASSERT_TRUE(wallets->addWallet(QStringLiteral("Cash"), 10));
    ASSERT_TRUE(book->saveCategory(std::nullopt, QStringLiteral("Food")));
    const Wallet cash = wallets->wallets().at(0);
    const Category food = book->categories().at(0);
    const QStringList before{cash.name, food.name};
    // The cases are an embedded NUL, a newline, a tab, DEL, and the Unicode next-line character.
    for (const QString &name :
         {QStringLiteral("Bank") + QChar(0) + QStringLiteral("hidden"), QStringLiteral("Bank\nTwo"),
          QStringLiteral("Bank\t"), QStringLiteral("\x7f"), QStringLiteral("Bank\u0085")}) {
        SCOPED_TRACE(name.toStdString());
        // Cleared so that errors() holds only this round's two messages.
        notices.notices.clear();
        EXPECT_FALSE(wallets->addWallet(name, 5));
        EXPECT_FALSE(wallets->updateWallet(cash.id, true, name, 10));
        // The wallet message has no "Error:" prefix, while the category message does.
        EXPECT_EQ(notices.errors(),
                  QStringList(2, QStringLiteral("A wallet name cannot hold control characters")));
        notices.notices.clear();
        EXPECT_FALSE(book->saveCategory(std::nullopt, name));
        EXPECT_FALSE(book->saveCategory(food, name));
        EXPECT_EQ(notices.errors(),
                  QStringList(2, QStringLiteral("Error: A category name cannot hold control characters")));
        EXPECT_EQ(db.getAllWallets().size(), 1);
        EXPECT_EQ(db.getAllCategories().size(), 1);
        // The refused updates leave both stored names as they were.
        EXPECT_EQ((QStringList{db.getWalletById(cash.id)->name, db.getCategoryById(food.id)->name}), before);
    }
    // Non-Latin letters are not control characters and are accepted.
    EXPECT_TRUE(wallets->addWallet(QStringLiteral("বিকাশ"), 5));
}

TEST_F(WalletControllerTest, EditReplacesTheBalanceAndKeepsOrderAndCreation)
{
    wallets->addWallet(QStringLiteral("Cash"), 100);
    wallets->addWallet(QStringLiteral("Bank"), 0);
    const Wallet bank = wallets->wallets().at(1);
    book->addTransaction(std::nullopt, 30, true, clock.now(), std::nullopt, bank.id);
    // Moves the clock on so the check below proves the edit keeps the original creation time.
    clock.advance(60'000);
    EXPECT_TRUE(wallets->updateWallet(bank.id, bank.isDefault, QStringLiteral("Bank 2"), 750));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Wallet updated successfully"));
    const Wallet stored = *db.getWalletById(bank.id);
    EXPECT_EQ(stored.name, QStringLiteral("Bank 2"));
    // The edit replaces the balance: 750, not the 30 income added to 750.
    EXPECT_DOUBLE_EQ(stored.balance, 750);
    EXPECT_EQ(stored.order, bank.order);
    EXPECT_EQ(stored.createdAt, bank.createdAt);
    EXPECT_EQ(stored.status, QStringLiteral("active"));
    EXPECT_EQ(defaultCount(), 1);

    // An edit of an unknown id says so, as its form stays open; the list's actions end quietly.
    notices.notices.clear();
    // Of the three calls, only the edit reports the unknown id.
    EXPECT_FALSE(wallets->updateWallet(999, false, QStringLiteral("X"), 1));
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Wallet not found")});
    notices.notices.clear();
    EXPECT_FALSE(wallets->setDefaultWallet(999));
    EXPECT_FALSE(wallets->deleteWallet(999));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_F(WalletControllerTest, AtMostOneDefaultAndDeletingItPromotesTheNext)
{
    wallets->addWallet(QStringLiteral("A"), 10);
    wallets->addWallet(QStringLiteral("B"), 20);
    wallets->addWallet(QStringLiteral("C"), 30);
    const qint64 a = wallets->wallets().at(0).id;
    const qint64 b = wallets->wallets().at(1).id;
    const qint64 c = wallets->wallets().at(2).id;

    EXPECT_TRUE(wallets->setDefaultWallet(c));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Default wallet updated"));
    EXPECT_EQ(defaultCount(), 1);
    EXPECT_TRUE(db.getWalletById(c)->isDefault);
    // Setting the wallet that is already the default succeeds and still leaves exactly one
    // default.
    EXPECT_TRUE(wallets->setDefaultWallet(c));
    EXPECT_EQ(defaultCount(), 1);
    EXPECT_TRUE(wallets->setDefaultWallet(a));

    // B's balance changes on file after the list was loaded: the promotion must not write the
    // listed (old) balance back.
    db.updateWalletBalance(b, true, 5);
    EXPECT_TRUE(wallets->deleteWallet(a));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Wallet deleted successfully"));
    const Wallet promoted = *db.getWalletById(b);
    EXPECT_TRUE(promoted.isDefault);
    // B's stored balance of 20 plus the 5 written directly gives 25, so the promotion wrote only
    // the default mark.
    EXPECT_DOUBLE_EQ(promoted.balance, 25);
    EXPECT_EQ(db.getWalletById(a)->status, QStringLiteral("deleted"));
    EXPECT_FALSE(db.getWalletById(a)->isDefault);
    EXPECT_EQ(defaultCount(), 1);
    // Deleted wallets drop out of the controller's list but stay in the database with the status
    // "deleted".
    EXPECT_EQ(names(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));

    // Deleting a wallet that is not the default moves no mark.
    EXPECT_TRUE(wallets->deleteWallet(c));
    EXPECT_TRUE(db.getWalletById(b)->isDefault);

    // The only wallet goes: no default until the next wallet is added to the empty list.
    EXPECT_TRUE(wallets->deleteWallet(b));
    EXPECT_EQ(db.getDefaultWallet(), std::nullopt);
    wallets->addWallet(QStringLiteral("D"), 0);
    EXPECT_TRUE(wallets->wallets().at(0).isDefault);
    EXPECT_EQ(defaultCount(), 1);
}

TEST_F(WalletControllerTest, ReorderMovesAtOnceAndPersists)
{
    for (const char *name : {"A", "B", "C", "D"})
        wallets->addWallet(QString::fromLatin1(name), 0);
    QSignalSpy changed(wallets, &WalletController::changed);
    notices.notices.clear();

    // The second index counts positions before the move: moving 0 to 4 sends A to the end, giving
    // B C D A; moving 3 to 1 then puts A before C, giving B A C D. One move emits one changed
    // signal and gives no notice.
    wallets->reorderWallets(0, 4);
    EXPECT_EQ(names(), (QStringList{"B", "C", "D", "A"}));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(notices.notices.isEmpty());

    wallets->reorderWallets(3, 1);
    EXPECT_EQ(names(), (QStringList{"B", "A", "C", "D"}));

    // Reloading from the database shows the order was stored, with orders renumbered 0 to n-1 and
    // no gaps.
    wallets->loadWallets();
    EXPECT_EQ(names(), (QStringList{"B", "A", "C", "D"}));
    const auto stored = db.getAllWallets();
    for (int i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored.at(i).order, i);
}
