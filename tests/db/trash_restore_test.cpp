/*
 * Exercises the trash lists and the restores. The lists must hold only trashed rows, newest date
 * first. Restoring a plain row sets it active and returns 1, or 0 when nothing is in the trash.
 * Restoring a book or ledger entry puts its wallet effect back. Restoring a sale or purchase the
 * book deleted takes its stock again, applies its payment and writes fresh book and ledger entries
 * where its posting wrote them, keeping entries that still exist and never taking over rows it did
 * not write; the restore also joins and rolls back with the caller's transaction.
 */
#include "db/trade_fixture.h"

namespace {

class TrashRestoreTest : public TradeTest
{
protected:
    // Writes a book entry and sets walletId only when one is given, so entries without a wallet
    // leave the field unset; the date defaults to day 1.
    qint64 addEntry(double amount, bool income, std::optional<qint64> walletId, Timestamp date = day(1))
    {
        TransactionsCompanion values{.amount = amount, .isIncome = income, .date = date};
        if (walletId)
            values.walletId = walletId;
        return db.addTransaction(values);
    }
    // Keeps the rows' order, so the comparisons check the list's order as well as its members.
    QList<qint64> ids(const QList<Transaction> &rows)
    {
        QList<qint64> out;
        for (const Transaction &row : rows)
            out << row.id;
        return out;
    }
};

} // namespace

TEST_F(TrashRestoreTest, ListsHoldOnlyDeletedRowsNewestFirst)
{
    const qint64 older = addEntry(1, true, std::nullopt, day(1));
    const qint64 newer = addEntry(2, true, std::nullopt, day(5));
    // The day 3 entry stays live and must not be listed.
    addEntry(3, true, std::nullopt, day(3));
    db.softDeleteTransaction(older);
    db.softDeleteTransaction(newer);
    // newer was inserted after older but comes first: the order follows the date, day 5 before day
    // 1.
    EXPECT_EQ(ids(db.getDeletedTransactions()), (QList<qint64>{newer, older}));

    const qint64 s1 = insertSale({.number = "S-01", .date = day(2)});
    const qint64 s2 = insertSale({.number = "S-02", .date = day(4)});
    insertSale({.number = "S-03", .date = day(6)});
    db.softDeleteSale(s1);
    db.softDeleteSale(s2);
    // S-03 is live and left out; S-02 (day 4) comes before S-01 (day 2).
    const QList<Sale> sales = db.getDeletedSales();
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].id, s2);
    EXPECT_EQ(sales[1].id, s1);

    const qint64 p1 = insertPurchase({.number = "P-01", .date = day(7)});
    insertPurchase({.number = "P-02", .date = day(8)});
    db.softDeletePurchase(p1);
    // Only the trashed P-01 is listed; the live P-02 is not.
    ASSERT_EQ(db.getDeletedPurchases().size(), 1);
    EXPECT_EQ(db.getDeletedPurchases()[0].id, p1);
}

// The book reverses an entry's wallet effect before moving it to the trash; restoring it must apply
// the effect again, or the wallet stays off by the amount.
TEST_F(TrashRestoreTest, RestoringAnEntryGivesItsWalletEffectBack)
{
    for (const bool income : {true, false}) {
        SCOPED_TRACE(income ? "income" : "expense");
        // A fresh wallet for each kind, so the two passes never share a balance.
        const qint64 wallet = addWallet("W", 1000);
        const qint64 entry = addEntry(500, income, wallet);
        // The test applies the entry's effect by hand and records that balance as before; the next
        // call takes it off again, as the book does before trashing.
        db.updateWalletBalance(wallet, income, 500);
        const double before = balanceOf(wallet);
        db.updateWalletBalance(wallet, !income, 500);
        db.softDeleteTransaction(entry);

        // The restore reapplies the effect, so the balance returns to before.
        EXPECT_EQ(db.restoreTransaction(entry), 1);
        EXPECT_EQ(db.getTransactionById(entry)->status, "active");
        EXPECT_EQ(balanceOf(wallet), before);
        // Restoring it again finds nothing in the trash and moves nothing.
        EXPECT_EQ(db.restoreTransaction(entry), 0);
        EXPECT_EQ(balanceOf(wallet), before);
    }
    // No such entry: 0, and no wallet moves.
    EXPECT_EQ(db.restoreTransaction(999), 0);
}

TEST_F(TrashRestoreTest, RestoringALedgerEntryGivesItsWalletEffectBack)
{
    const qint64 person =
        db.addPerson(PersonsCompanion{.name = QStringLiteral("Karim"), .createdAt = day(1)});
    struct Case
    {
        const char *type;
        double expectedBalance;
    };
    // Money given leaves the wallet, money received comes in.
    for (const Case &c : {Case{"given", 900}, Case{"received", 1100}}) {
        SCOPED_TRACE(c.type);
        // Each type gets a fresh 1000 wallet, so the expected balances are 1000 - 100 and 1000 +
        // 100.
        const qint64 wallet = addWallet("W", 1000);
        const qint64 entry =
            db.addLedgerTransaction(LedgerTransactionsCompanion{.personId = person,
                                                                .amount = 100.0,
                                                                .type = QString::fromLatin1(c.type),
                                                                .date = day(1),
                                                                .createdAt = day(1),
                                                                .walletId = wallet});
        db.softDeleteLedgerTransaction(entry);
        EXPECT_EQ(db.restoreLedgerTransaction(entry), 1);
        EXPECT_EQ(balanceOf(wallet), c.expectedBalance);
        // The second restore finds nothing in the trash and leaves the balance as it was.
        EXPECT_EQ(db.restoreLedgerTransaction(entry), 0);
        EXPECT_EQ(balanceOf(wallet), c.expectedBalance);
    }
}

TEST_F(TrashRestoreTest, PlainRestoresSetTheRowActiveAndCountIt)
{
    const qint64 person =
        db.addPerson(PersonsCompanion{.name = QStringLiteral("Karim"), .createdAt = day(1)});
    const qint64 category =
        db.addCategory(CategoriesCompanion{.name = QStringLiteral("Food"), .order = 0, .createdAt = day(1)});
    const qint64 party = addParty("Rahim");
    const qint64 product = addProduct("A", 5);
    db.softDeletePerson(person);
    db.softDeleteCategory(category);
    db.softDeleteParty(party);
    db.softDeleteProduct(product);

    // Each plain restore returns 1 for the one row it sets active.
    EXPECT_EQ(db.restorePerson(person), 1);
    EXPECT_EQ(db.restoreCategory(category), 1);
    EXPECT_EQ(db.restoreParty(party), 1);
    EXPECT_EQ(db.restoreProduct(product), 1);
    EXPECT_EQ(db.getPersonById(person)->status, "active");
    EXPECT_EQ(db.getCategoryById(category)->status, "active");
    EXPECT_EQ(db.getPartyById(party)->status, "active");
    EXPECT_EQ(db.getProductById(product)->status, "active");
    // Restoring a product leaves its stock at the 5 it was added with.
    EXPECT_EQ(stockOf(product), 5);

    // Ids with no row return 0 rather than throwing.
    EXPECT_EQ(db.restorePerson(999), 0);
    EXPECT_EQ(db.restoreCategory(999), 0);
    EXPECT_EQ(db.restoreParty(999), 0);
    EXPECT_EQ(db.restoreProduct(999), 0);
}

// Deleting a sale removed its book and ledger entries for good; restoring it writes them anew, as
// its posting did, and stores their new ids.
TEST_F(TrashRestoreTest, RestoringASaleReappliesItsPaymentStockAndEntries)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 10);
    const qint64 customer = addParty("Rahim");
    const qint64 person = db.getPersonByPartyId(customer)->id;
    // Total 800 is two units at 400; 500 is paid into the wallet and 300 stays due on the
    // customer's person.
    const qint64 sale = postSale({.number = "S-07",
                                  .date = day(3),
                                  .partyId = customer,
                                  .total = 800,
                                  .paid = 500,
                                  .due = 300,
                                  .walletId = wallet,
                                  .lines = {{product, 2, 400}}},
                                 person);
    const Sale posted = db.getSaleById(sale).value();
    // After the book's delete the sale is in the trash and its entries are gone, so the restore
    // must write them again.
    deleteSaleAsTheBookDoes(sale);

    db.restoreSale(sale);
    // 1000 + 500 paid = 1500; stock 10 - 2 = 8.
    EXPECT_EQ(balanceOf(wallet), 1500);
    EXPECT_EQ(stockOf(product), 8);
    const Sale restored = db.getSaleById(sale).value();
    EXPECT_EQ(restored.status, "active");

    ASSERT_TRUE(restored.linkedTransactionId);
    // A new entry, not the posted one under its old id.
    EXPECT_NE(restored.linkedTransactionId, posted.linkedTransactionId);
    const Transaction entry = db.getTransactionById(*restored.linkedTransactionId).value();
    EXPECT_EQ(entry.title, "Sale: S-07");
    // The book entry carries the paid part and the sale's own date, not the total.
    EXPECT_EQ(entry.amount, 500);
    EXPECT_TRUE(entry.isIncome);
    EXPECT_EQ(entry.date, day(3));
    EXPECT_EQ(entry.walletId, wallet);
    EXPECT_EQ(entry.status, "active");

    ASSERT_TRUE(restored.linkedLedgerTransactionId);
    const LedgerTransaction due = db.getLedgerTransactionById(*restored.linkedLedgerTransactionId).value();
    EXPECT_EQ(due.personId, person);
    // The ledger entry carries the due part, 800 - 500 = 300, as money given to the customer's
    // person.
    EXPECT_EQ(due.amount, 300);
    EXPECT_EQ(due.type, "given");
    EXPECT_EQ(due.description, "Sale Due: S-07");
    EXPECT_EQ(due.walletId, std::nullopt);
    // The mirror entry moves no wallet of its own: the sale did.
    EXPECT_EQ(balanceOf(wallet), 1500);
}

TEST_F(TrashRestoreTest, RestoringAPurchaseReappliesItsPaymentStockAndEntries)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 0);
    const qint64 supplier = addParty("Karim", "supplier");
    const qint64 person = db.getPersonByPartyId(supplier)->id;
    // 700 for seven units at 100; 300 is paid out of the wallet and 400 stays due to the
    // supplier's person.
    const qint64 purchase = postPurchase({.number = "P-03",
                                          .date = day(4),
                                          .partyId = supplier,
                                          .total = 700,
                                          .paid = 300,
                                          .due = 400,
                                          .walletId = wallet,
                                          .lines = {{product, 7, 100}}},
                                         person);
    deletePurchaseAsTheBookDoes(purchase);
    // The book's delete has already given back the payment and taken back the stock.
    ASSERT_EQ(balanceOf(wallet), 1000);
    ASSERT_EQ(stockOf(product), 0);

    db.restorePurchase(purchase);
    // 1000 - 300 paid = 700; stock 0 + 7 = 7.
    EXPECT_EQ(balanceOf(wallet), 700);
    EXPECT_EQ(stockOf(product), 7);
    const Purchase restored = db.getPurchaseById(purchase).value();
    EXPECT_EQ(restored.status, "active");
    const Transaction entry = db.getTransactionById(restored.linkedTransactionId.value()).value();
    EXPECT_EQ(entry.title, "Purchase: P-03");
    EXPECT_FALSE(entry.isIncome);
    EXPECT_EQ(entry.amount, 300);
    const LedgerTransaction due =
        db.getLedgerTransactionById(restored.linkedLedgerTransactionId.value()).value();
    // A purchase's due is money received from the supplier's person, the reverse of a sale's.
    EXPECT_EQ(due.type, "received");
    EXPECT_EQ(due.description, "Purchase Due: P-03");
    EXPECT_EQ(due.amount, 400);
    EXPECT_EQ(due.personId, person);
}

TEST_F(TrashRestoreTest, ASaleWithoutWalletOrPaymentStillTakesItsStockAndWritesOnlyWhatItsPostingWrote)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 1);
    const qint64 customer = addParty("Rahim");
    // Nothing paid, and nobody chosen for the due: the posting wrote neither entry.
    const qint64 sale =
        postSale({.partyId = customer, .total = 300, .due = 300, .lines = {{product, 3, 100}}}, std::nullopt);
    deleteSaleAsTheBookDoes(sale);
    const qint64 entries = countRows("transactions");
    const qint64 ledgerEntries = countRows("ledger_transactions");

    db.restoreSale(sale);
    // Stock may go below zero: 1 - 3 = -2, and the sale is restored anyway.
    EXPECT_EQ(stockOf(product), -2);
    EXPECT_EQ(balanceOf(wallet), 1000);
    // No payment and no person, so the restore writes neither entry and leaves both links empty.
    EXPECT_EQ(countRows("transactions"), entries);
    EXPECT_EQ(countRows("ledger_transactions"), ledgerEntries);
    EXPECT_EQ(db.getSaleById(sale)->linkedTransactionId, std::nullopt);
    EXPECT_EQ(db.getSaleById(sale)->linkedLedgerTransactionId, std::nullopt);
}

TEST_F(TrashRestoreTest, EntriesThatStillExistAreKeptNotWrittenTwice)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 customer = addParty("Rahim");
    const qint64 person = db.getPersonByPartyId(customer)->id;
    const qint64 sale =
        postSale({.partyId = customer, .total = 800, .paid = 500, .due = 300, .walletId = wallet}, person);
    const Sale posted = db.getSaleById(sale).value();
    // Only the document went to the trash; its entries were never removed.
    db.softDeleteSale(sale);

    // The links still name the document's own entries, so the restore keeps them: one row in each
    // table, the same ids, and the wallet stays at 1000 + 500 = 1500 with the payment not applied
    // twice.
    db.restoreSale(sale);
    EXPECT_EQ(countRows("transactions"), 1);
    EXPECT_EQ(countRows("ledger_transactions"), 1);
    EXPECT_EQ(db.getSaleById(sale)->linkedTransactionId, posted.linkedTransactionId);
    EXPECT_EQ(db.getSaleById(sale)->linkedLedgerTransactionId, posted.linkedLedgerTransactionId);
    EXPECT_EQ(balanceOf(wallet), 1500);
}

// A document in the trash keeps the ids of the entries its delete removed. Once those ids name rows of
// the user's (a book filled afresh by an import hands them out again), the restore writes the
// document's own entries and leaves those rows alone.
TEST_F(TrashRestoreTest, LinksThatNameRowsTheDocumentDidNotWriteAreNotTakenOver)
{
    for (const bool sale : {true, false}) {
        SCOPED_TRACE(sale ? "sale" : "purchase");
        const qint64 wallet = addWallet("W", 1000);
        const qint64 party = addParty(sale ? "Rahim" : "Karim", sale ? "customer" : "supplier");
        const qint64 person = db.getPersonByPartyId(party)->id;
        const Document document{.number = sale ? "S-07" : "P-03",
                                .date = day(3),
                                .partyId = party,
                                .total = 800,
                                .paid = 500,
                                .due = 300,
                                .walletId = wallet};
        const qint64 id = sale ? postSale(document, person) : postPurchase(document, person);
        if (sale)
            deleteSaleAsTheBookDoes(id);
        else
            deletePurchaseAsTheBookDoes(id);
        // The user's rows: the document's kind, amounts, date and wallet, but not what it wrote.
        const qint64 entry = addEntry(500, sale, wallet, day(3));
        const qint64 ledgerEntry = db.addLedgerTransaction(
            LedgerTransactionsCompanion{.personId = person,
                                        .amount = 300,
                                        .type = sale ? QStringLiteral("given") : QStringLiteral("received"),
                                        .description = std::optional<QString>(QStringLiteral("Loan")),
                                        .date = day(3),
                                        .createdAt = day(3)});
        // Makes the trashed document's stored links name the user's rows.
        if (sale)
            db.updateSaleLinkedIds(id, entry, ledgerEntry);
        else
            db.updatePurchaseLinkedIds(id, entry, ledgerEntry);
        const Transaction usersEntry = db.getTransactionById(entry).value();
        const LedgerTransaction usersLedgerEntry = db.getLedgerTransactionById(ledgerEntry).value();
        const double balance = balanceOf(wallet);

        std::optional<qint64> linkedEntry, linkedLedgerEntry;
        if (sale) {
            db.restoreSale(id);
            const Sale restored = db.getSaleById(id).value();
            std::tie(linkedEntry, linkedLedgerEntry) =
                std::pair(restored.linkedTransactionId, restored.linkedLedgerTransactionId);
        } else {
            db.restorePurchase(id);
            const Purchase restored = db.getPurchaseById(id).value();
            std::tie(linkedEntry, linkedLedgerEntry) =
                std::pair(restored.linkedTransactionId, restored.linkedLedgerTransactionId);
        }
        // The user's rows come back unchanged, field for field.
        EXPECT_EQ(db.getTransactionById(entry), usersEntry);
        EXPECT_EQ(db.getLedgerTransactionById(ledgerEntry), usersLedgerEntry);
        // The balance moves only by the document's own new payment entry: +500 for a sale, -500
        // for a purchase.
        EXPECT_EQ(balanceOf(wallet), balance + (sale ? 500 : -500));
        ASSERT_TRUE(linkedEntry);
        ASSERT_TRUE(linkedLedgerEntry);
        // The links now name new rows whose title and description carry the document number.
        EXPECT_NE(*linkedEntry, entry);
        EXPECT_NE(*linkedLedgerEntry, ledgerEntry);
        EXPECT_EQ(db.getTransactionById(*linkedEntry)->title,
                  QLatin1String(sale ? "Sale: " : "Purchase: ") + document.number);
        EXPECT_EQ(db.getLedgerTransactionById(*linkedLedgerEntry)->description,
                  QLatin1String(sale ? "Sale Due: " : "Purchase Due: ") + document.number);
    }
}

TEST_F(TrashRestoreTest, RestoringADocumentOutsideTheTrashChangesNothing)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 10);
    // Never trashed: after the postings alone the wallet holds 1000 + 500 - 100 = 1400 and the
    // stock is 10 - 2 + 1 = 9.
    const qint64 sale =
        postSale({.total = 500, .paid = 500, .walletId = wallet, .lines = {{product, 2}}}, std::nullopt);
    const qint64 purchase = postPurchase(
        {.number = "P-01", .total = 100, .paid = 100, .walletId = wallet, .lines = {{product, 1}}},
        std::nullopt);
    const qint64 entries = countRows("transactions");

    db.restoreSale(sale);
    db.restorePurchase(purchase);
    // Ids with no document are passed over without throwing.
    db.restoreSale(999);
    db.restorePurchase(999);
    // Restoring live documents takes no stock, applies no payment and writes no entry again.
    EXPECT_EQ(balanceOf(wallet), 1400);
    EXPECT_EQ(stockOf(product), 9);
    EXPECT_EQ(countRows("transactions"), entries);
}

TEST_F(TrashRestoreTest, ARestoreJoinsTheCallersTransaction)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 10);
    const qint64 sale =
        postSale({.total = 500, .paid = 500, .walletId = wallet, .lines = {{product, 2}}}, std::nullopt);
    deleteSaleAsTheBookDoes(sale);

    // The restore runs inside the caller's transaction, so the later throw undoes all of it.
    EXPECT_THROW(db.transaction([&] {
        db.restoreSale(sale);
        throw std::runtime_error("later step failed");
    }),
                 std::runtime_error);
    // The sale is still in the trash, the wallet and stock are as the book's delete left them, and
    // transactions holds no row, since that delete removed the posted entry.
    EXPECT_EQ(db.getSaleById(sale)->status, "deleted");
    EXPECT_EQ(balanceOf(wallet), 1000);
    EXPECT_EQ(stockOf(product), 10);
    EXPECT_EQ(countRows("transactions"), 0);
}
