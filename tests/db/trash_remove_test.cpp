/*
 * Exercises removal for good: one person, category, party or product at a time, emptying the whole
 * trash, and wiping the database whole or in slices. Each test builds rows through the TradeTest
 * fixture's db and helpers or through LedgerWriter, moves some of them to the trash, then checks
 * the returned counts, table row counts and wallet balances. Several tests add a temporary SQLite
 * trigger that aborts deletes on one table, so a step fails partway and the checks can show
 * nothing was left half done. Others run the work inside db.transaction and then throw, to show
 * the removal joins and rolls back with the caller's transaction.
 */
#include "db/query_errors.h"
#include "db/trade_fixture.h"
#include "db/trash_rows.h"
#include "ledger/ledger_writer.h"

#include <QCoroTask>
#include <functional>

namespace {

class TrashRemoveTest : public TradeTest
{
protected:
    // Writes a person straight through db rather than LedgerWriter, with only a name and a
    // creation day.
    qint64 addPerson(const QString &name)
    {
        return db.addPerson(PersonsCompanion{.name = name, .createdAt = day(1)});
    }
    // A 50 "given" ledger entry that names no wallet; it exists only to be counted, trashed or
    // removed.
    qint64 addLedgerEntry(qint64 person)
    {
        return db.addLedgerTransaction(LedgerTransactionsCompanion{.personId = person,
                                                                   .amount = 50.0,
                                                                   .type = QStringLiteral("given"),
                                                                   .date = day(1),
                                                                   .createdAt = day(1)});
    }
    // Writes a sale return against saleId plus one item line for productId at 10 per unit, so a
    // quantity of 1 gives a line total of 10. Returns the return's id, not the item's.
    qint64 addReturn(qint64 saleId, qint64 productId, double quantity)
    {
        const qint64 id =
            db.addProductReturn(ProductReturnsCompanion{.returnNumber = QStringLiteral("R-01"),
                                                        .returnType = QStringLiteral("sale_return"),
                                                        .originalTransactionId = saleId,
                                                        .returnDate = day(2),
                                                        .totalAmount = 10.0,
                                                        .createdAt = day(2)});
        db.addProductReturnItem(ProductReturnItemsCompanion{.returnId = id,
                                                            .productId = productId,
                                                            .quantity = quantity,
                                                            .unitPrice = 10.0,
                                                            .totalPrice = 10.0 * quantity,
                                                            .createdAt = day(2)},
                                QStringLiteral("sale_return"));
        return id;
    }
};

} // namespace

TEST_F(TrashRemoveTest, RemovingAPersonTakesAllItsLedgerEntries)
{
    const qint64 person = addPerson("Karim");
    const qint64 other = addPerson("Rahim");
    // The person owns two entries, one active and one already trashed; the other person's entry
    // must survive.
    addLedgerEntry(person);
    db.softDeleteLedgerTransaction(addLedgerEntry(person));
    const qint64 kept = addLedgerEntry(other);

    // The count of 1 is the person row alone: both of its entries go with it, the trashed one too,
    // so only the other person's entry is left.
    EXPECT_EQ(db.permanentlyDeletePerson(person), 1);
    EXPECT_EQ(countRows("ledger_transactions"), 1);
    EXPECT_TRUE(db.getLedgerTransactionById(kept));
    // A second call finds no such person and returns 0 rather than throwing.
    EXPECT_EQ(db.permanentlyDeletePerson(person), 0);
}

// The active ledger entries of a person removed for good go with it; the money they moved must go
// back out of their wallets, or the wallets keep the effects of entries that no longer exist.
TEST_F(TrashRemoveTest, RemovingAPersonForGoodGivesBackTheWalletEffectsOfItsActiveEntries)
{
    // With the emptying, removed is 2 because the trash then holds the person and its one trashed
    // entry; the active entries go with the person and are not counted.
    const struct
    {
        const char *name;
        std::function<void(qint64 person)> remove;
    } cases[] = {
        {"removed alone", [&](qint64 person) { EXPECT_EQ(db.permanentlyDeletePerson(person), 1); }},
        {"removed with the trash", [&](qint64) { EXPECT_EQ(db.emptyAllTrash().removed, 2); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh wallets and persons on each pass, so the second case never sees the first case's
        // rows.
        const qint64 cash = addWallet("Cash", 1000);
        const qint64 bank = addWallet("Bank", 1000);
        const qint64 person = LedgerWriter::addPerson({.name = QStringLiteral("Karim"),
                                                       .phoneNumber = std::nullopt,
                                                       .address = std::nullopt,
                                                       .imageUrl = std::nullopt,
                                                       .createdAt = day(1)});
        const qint64 other = LedgerWriter::addPerson({.name = QStringLiteral("Rahim"),
                                                      .phoneNumber = std::nullopt,
                                                      .address = std::nullopt,
                                                      .imageUrl = std::nullopt,
                                                      .createdAt = day(1)});
        const auto entry = [&](qint64 who, double amount, const char *type, std::optional<qint64> wallet) {
            return LedgerWriter::addEntry({.personId = who,
                                           .amount = amount,
                                           .type = QLatin1String(type),
                                           .description = QStringLiteral("Loan"),
                                           .date = day(2),
                                           .walletId = wallet})
                .id;
        };
        // Active entries: cash loses 300 and gains 120, bank gains 40, and the 500 names no wallet
        // so it moves nothing.
        entry(person, 300, "given", cash);
        entry(person, 120, "received", cash);
        entry(person, 40, "received", bank);
        entry(person, 500, "given", std::nullopt);
        // In the trash already: its effect went back when it went there.
        LedgerWriter::deleteEntry(entry(person, 50, "given", bank));
        const qint64 kept = entry(other, 100, "given", cash);
        // Trashing the person leaves its active entries' effects in place, as the asserts show:
        // cash 1000 - 300 + 120 - 100 = 720, bank 1000 + 40 = 1040.
        LedgerWriter::deletePerson(person);
        ASSERT_EQ(balanceOf(cash), 1000 - 300 + 120 - 100);
        ASSERT_EQ(balanceOf(bank), 1000 + 40);

        c.remove(person);
        EXPECT_EQ(db.getPersonById(person), std::nullopt);
        EXPECT_EQ(db.getLedgerTransactionsByPerson(person).size(), 0);
        // Removal gives back only the active entries: cash falls back to 1000 less the other
        // person's 100, bank loses its 40, and the 50 already given back is not given back twice.
        EXPECT_EQ(balanceOf(cash), 1000 - 100);
        EXPECT_EQ(balanceOf(bank), 1000);
        EXPECT_TRUE(db.getLedgerTransactionById(kept));
        EXPECT_TRUE(db.getPersonById(other));
    }
}

// A failed removal gives nothing back: the entries and their effects stay together.
TEST_F(TrashRemoveTest, AFailedRemovalOfAPersonLeavesItsEntriesAndWallets)
{
    const qint64 cash = addWallet("Cash", 1000);
    const qint64 person = addPerson("Karim");
    LedgerWriter::addEntry({.personId = person,
                            .amount = 300,
                            .type = QStringLiteral("given"),
                            .description = QStringLiteral("Loan"),
                            .date = day(2),
                            .walletId = cash});
    // Any delete from persons now aborts with 'refused', so permanentlyDeletePerson throws; the
    // 700 balance (1000 less the 300 given) and the one entry must come out of it unchanged.
    exec("CREATE TEMP TRIGGER refuse_person_delete BEFORE DELETE ON persons BEGIN SELECT RAISE(ABORT, "
         "'refused'); END");

    EXPECT_THROW(db.permanentlyDeletePerson(person), std::exception);
    EXPECT_EQ(balanceOf(cash), 700);
    EXPECT_EQ(db.getLedgerTransactionsByPerson(person).size(), 1);
}

TEST_F(TrashRemoveTest, RemovingACategoryLeavesTheEntriesThatNameIt)
{
    const qint64 category =
        db.addCategory(CategoriesCompanion{.name = QStringLiteral("Food"), .order = 0, .createdAt = day(1)});
    const qint64 entry = db.addTransaction(
        TransactionsCompanion{.amount = 5.0, .isIncome = false, .date = day(1), .categoryId = category});
    EXPECT_EQ(db.permanentlyDeleteCategory(category), 1);
    // The entry keeps its categoryId though that category row is gone: removal neither cascades to
    // entries nor clears the link, and a second call finds nothing.
    EXPECT_EQ(db.getTransactionById(entry)->categoryId, category);
    EXPECT_EQ(db.permanentlyDeleteCategory(category), 0);
}

// A party's mirror person used to block its removal; now the person stays in the ledger unlinked.
TEST_F(TrashRemoveTest, RemovingAPartyUnlinksItsMirrorPersonAndItsDocuments)
{
    const qint64 party = addParty("Rahim");
    // addParty also writes a mirror person linked by partyId; its id is read before the party
    // goes.
    const qint64 person = db.getPersonByPartyId(party)->id;
    const qint64 sale = insertSale({.partyId = party});
    db.softDeleteParty(party);

    // Removal succeeds although the mirror person is active and a sale names the party; both keep
    // their rows and lose only the link.
    EXPECT_EQ(db.permanentlyDeleteParty(party), 1);
    EXPECT_EQ(db.getPartyById(party), std::nullopt);
    EXPECT_EQ(db.getPersonById(person)->partyId, std::nullopt);
    EXPECT_EQ(db.getPersonById(person)->status, "active");
    EXPECT_EQ(db.getSaleById(sale)->customerId, std::nullopt);
    EXPECT_EQ(db.permanentlyDeleteParty(party), 0);
}

// A document in the trash can come back, so its lines keep their products; only documents gone for
// good (and deleted returns, which the trash does not hold) let a product go.
TEST_F(TrashRemoveTest, AProductNamedByDocumentsThatCanComeBackCannotBeRemoved)
{
    // Live is never trashed, InTrash is only soft-deleted, GoneForGood is also removed through
    // TrashRows.
    enum class State
    {
        Live,
        InTrash,
        GoneForGood
    };
    struct Case
    {
        const char *document;
        State state;
        bool refused;
    };
    // refused holds exactly when a sale or purchase is live or in the trash, or a return is live;
    // a trashed return, or no document at all, lets the product go.
    const Case cases[] = {
        {"sale", State::Live, true},         {"sale", State::InTrash, true},
        {"sale", State::GoneForGood, false}, {"purchase", State::Live, true},
        {"purchase", State::InTrash, true},  {"purchase", State::GoneForGood, false},
        {"return", State::Live, true},       {"return", State::InTrash, false},
        {"none", State::Live, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.document << " state " << int(c.state));
        // Each case gets its own product, so one case's lines never name another case's product.
        const qint64 product = addProduct("A", 10);
        const QString kind = QString::fromLatin1(c.document);
        if (kind == "sale") {
            const qint64 sale = insertSale({.lines = {{product, 1}}});
            if (c.state != State::Live)
                db.softDeleteSale(sale);
            if (c.state == State::GoneForGood)
                TrashRows::permanentlyDeleteSale(db, sale);
        } else if (kind == "purchase") {
            const qint64 purchase = insertPurchase({.number = "P-01", .lines = {{product, 1}}});
            if (c.state != State::Live)
                db.softDeletePurchase(purchase);
            if (c.state == State::GoneForGood)
                TrashRows::permanentlyDeletePurchase(db, purchase);
        } else if (kind == "return") {
            // insertSale({}) gives a sale with no lines, so only the return's item line names the
            // product.
            const qint64 productReturn = addReturn(insertSale({}), product, 1);
            if (c.state != State::Live)
                db.softDeleteProductReturn(productReturn);
        }
        // In every case the product itself is trashed first, so only its documents decide the
        // outcome.
        db.softDeleteProduct(product);
        // Line count across the three line tables before the attempt; a refusal must leave it
        // exactly as it was.
        const qint64 lines =
            countRows("sale_items") + countRows("purchase_items") + countRows("product_return_items");

        if (c.refused) {
            EXPECT_THROW(db.permanentlyDeleteProduct(product), ProductInUseException);
            EXPECT_TRUE(db.getProductById(product));
            EXPECT_EQ(countRows("sale_items") + countRows("purchase_items") +
                          countRows("product_return_items"),
                      lines);
        } else {
            EXPECT_EQ(db.permanentlyDeleteProduct(product), 1);
            EXPECT_EQ(db.getProductById(product), std::nullopt);
        }
    }
    // An id with no product returns 0 instead of throwing ProductInUseException.
    EXPECT_EQ(db.permanentlyDeleteProduct(999), 0);
}

// The fault this guards against: the product went for good with the sale in the trash, and the
// restored sale's lines no longer added up to its total.
TEST_F(TrashRemoveTest, ASaleRestoredAfterItsProductWasRefusedRemovalStillAddsUp)
{
    const qint64 product = addProduct("A", 10);
    const qint64 other = addProduct("B", 10);
    // Lines are 2 × 20 and 1 × 10, adding up to the total of 50.
    const qint64 sale = insertSale({.total = 50, .lines = {{product, 2, 20}, {other, 1, 10}}});
    db.softDeleteSale(sale);
    db.softDeleteProduct(product);
    // The trashed sale still names the product, so removal is refused and the lines stay.
    EXPECT_THROW(db.permanentlyDeleteProduct(product), ProductInUseException);

    db.restoreSale(sale);
    double lines = 0;
    for (const SaleItem &item : db.getSaleItems(sale))
        lines += item.totalPrice;
    // After the restore the lines again add to 50, and the product's stock reads 10 - 2 = 8.
    EXPECT_DOUBLE_EQ(lines, db.getSaleById(sale)->totalAmount);
    EXPECT_DOUBLE_EQ(stockOf(product), 8);
}

TEST_F(TrashRemoveTest, EmptyingAnEmptyTrashRemovesNothing)
{
    // A live wallet is never trash, so both counts stay 0.
    addWallet("W", 0);
    const AppDatabase::EmptyTrashResult result = db.emptyAllTrash();
    EXPECT_EQ(result.removed, 0);
    EXPECT_EQ(result.keptProducts, 0);
}

TEST_F(TrashRemoveTest, EmptyingTheTrashRemovesTheDeletedRowsOfEightTables)
{
    // Adds an entry and trashes it at once; called twice for the two trashed entries.
    const auto deletedEntry = [&] {
        db.softDeleteTransaction(
            db.addTransaction(TransactionsCompanion{.amount = 1.0, .isIncome = true, .date = day(1)}));
    };
    deletedEntry();
    deletedEntry();
    // A live entry, which must be the one row left in transactions.
    db.addTransaction(TransactionsCompanion{.amount = 1.0, .isIncome = true, .date = day(1)});
    db.softDeleteCategory(
        db.addCategory(CategoriesCompanion{.name = QStringLiteral("Food"), .order = 0, .createdAt = day(1)}));
    const qint64 keptPerson = addPerson("Karim");
    // This person stays active; only its entry goes to the trash and is counted.
    db.softDeleteLedgerTransaction(addLedgerEntry(keptPerson));
    const qint64 goner = addPerson("Rahim");
    addLedgerEntry(goner);
    db.softDeletePerson(goner);
    db.softDeleteParty(addParty("Old customer"));
    const qint64 unused = addProduct("Unused");
    db.softDeleteProduct(unused);
    db.softDeleteSale(insertSale({}));
    db.softDeletePurchase(insertPurchase({.number = "P-01"}));
    // Deleted wallets and deleted returns are not in the trash.
    const qint64 wallet = addWallet("Old", 0);
    db.softDeleteWallet(wallet);
    // The return gets its own live sale and product; trashing the return keeps it out of the
    // emptying.
    const qint64 productReturn = addReturn(insertSale({.number = "S-02"}), addProduct("B"), 1);
    db.softDeleteProductReturn(productReturn);

    const AppDatabase::EmptyTrashResult result = db.emptyAllTrash();
    // 2 entries, 1 category, 1 ledger entry, 1 person, 1 party, 1 product, 1 purchase, 1 sale; the
    // ledger entry of the removed person goes by cascade and is not counted.
    EXPECT_EQ(result.removed, 9);
    EXPECT_EQ(result.keptProducts, 0);
    EXPECT_EQ(countRows("transactions"), 1);
    EXPECT_EQ(countRows("ledger_transactions"), 0);
    // Karim and the mirror person of the removed party, now unlinked.
    EXPECT_EQ(countRows("persons"), 2);
    // The trashed wallet and the trashed return both survive the emptying.
    EXPECT_TRUE(db.getWalletById(wallet));
    EXPECT_TRUE(db.getProductReturnById(productReturn));
    // A second emptying finds nothing left.
    EXPECT_EQ(db.emptyAllTrash().removed, 0);
}

// An active mirror person no longer makes the emptying fail at the parties step.
TEST_F(TrashRemoveTest, EmptyingTheTrashUnlinksActivePersonsOfDeletedParties)
{
    const qint64 party = addParty("Rahim");
    const qint64 person = db.getPersonByPartyId(party)->id;
    // Only the party is trashed; its mirror person stays active.
    db.softDeleteParty(party);

    // The count of 1 is the party alone; the person keeps its row.
    EXPECT_EQ(db.emptyAllTrash().removed, 1);
    EXPECT_EQ(db.getPartyById(party), std::nullopt);
    EXPECT_EQ(db.getPersonById(person)->partyId, std::nullopt);
}

TEST_F(TrashRemoveTest, EmptyingTheTrashKeepsProductsThatLiveDocumentsNameAndCountsThem)
{
    const qint64 sold = addProduct("Sold", 10);
    // sold is named by a live sale; inDeletedSale only by a sale in the trash.
    const qint64 sale = insertSale({.lines = {{sold, 2}}});
    const qint64 inDeletedSale = addProduct("In deleted sale", 10);
    db.softDeleteSale(insertSale({.number = "S-02", .lines = {{inDeletedSale, 1}}}));
    db.softDeleteProduct(sold);
    db.softDeleteProduct(inDeletedSale);

    const AppDatabase::EmptyTrashResult result = db.emptyAllTrash();
    // keptProducts counts trashed products the emptying left in place because a live document
    // names them.
    EXPECT_EQ(result.keptProducts, 1);
    EXPECT_EQ(result.removed, 2); // the unused product and the deleted sale
    // The kept product stays in the trash, and the live sale keeps its one line.
    EXPECT_EQ(db.getProductById(sold)->status, "deleted");
    EXPECT_EQ(db.getSaleItems(sale).size(), 1);
    // The trashed sale goes in this same emptying, so the product it named goes in that call too.
    EXPECT_EQ(db.getProductById(inDeletedSale), std::nullopt);
}

TEST_F(TrashRemoveTest, EmptyingTheTrashJoinsTheCallersTransaction)
{
    const qint64 entry =
        db.addTransaction(TransactionsCompanion{.amount = 1.0, .isIncome = true, .date = day(1)});
    db.softDeleteTransaction(entry);
    db.softDeleteSale(insertSale({}));

    // The emptying runs inside the caller's transaction: it removes 2 rows, the transaction is
    // still open, and the throw afterwards rolls both removals back.
    EXPECT_THROW(db.transaction([&] {
        EXPECT_EQ(db.emptyAllTrash().removed, 2);
        EXPECT_TRUE(db.inTransaction());
        throw std::runtime_error("the notice failed");
    }),
                 std::runtime_error);
    // Rollback brought back the trashed entry and the trashed sale.
    EXPECT_TRUE(db.getTransactionById(entry));
    EXPECT_EQ(countRows("sales"), 1);

    // Committed this time, so both removals stay.
    db.transaction([&] { db.emptyAllTrash(); });
    EXPECT_EQ(countRows("transactions"), 0);
    EXPECT_EQ(countRows("sales"), 0);
}

TEST_F(TrashRemoveTest, AFailingStepOfTheEmptyingUndoesTheEarlierSteps)
{
    const qint64 entry =
        db.addTransaction(TransactionsCompanion{.amount = 1.0, .isIncome = true, .date = day(1)});
    db.softDeleteTransaction(entry);
    db.softDeleteSale(insertSale({}));
    // Sales can no longer be deleted, so the emptying fails at its sales step.
    exec("CREATE TEMP TRIGGER refuse_sale_delete BEFORE DELETE ON sales BEGIN SELECT RAISE(ABORT, "
         "'refused'); END");

    EXPECT_THROW(db.emptyAllTrash(), std::exception);
    // The trashed entry is back although it could be removed on its own, and no transaction is
    // left open after the throw.
    EXPECT_TRUE(db.getTransactionById(entry));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(TrashRemoveTest, TheWipeEmptiesEveryTableButTheApplicationSettingsAndKeepsTheIdSequences)
{
    // The backup flags are application settings, which the wipe keeps; the invoice settings row is
    // wiped with the rest.
    db.setAutoOfflineBackup(true);
    db.setAutoOnlineBackup(false);
    db.createDefaultInvoiceSettingsIfNeeded();
    const qint64 wallet = addWallet("W", 100);
    const qint64 product = addProduct("A", 10);
    const qint64 customer = addParty("Rahim");
    // Paid 20 from the wallet with 30 due gives the sale a linked book entry, whose id later sets
    // the floor for new ids.
    const qint64 sale = postSale({.partyId = customer,
                                  .total = 50,
                                  .paid = 20,
                                  .due = 30,
                                  .walletId = wallet,
                                  .lines = {{product, 1, 50}}},
                                 db.getPersonByPartyId(customer)->id);
    addReturn(sale, product, 1);
    db.addCategory(CategoriesCompanion{.name = QStringLiteral("Food"), .order = 0, .createdAt = day(1)});
    // value() throws if the sale has no linked entry, failing the test here.
    const qint64 lastEntry = db.getSaleById(sale)->linkedTransactionId.value();

    db.deleteFullDatabase();

    for (const char *table :
         {"transactions", "categories", "wallets", "ledger_transactions", "persons", "sale_items",
          "purchase_items", "payment_history", "sales", "purchases", "product_return_items",
          "product_returns", "products", "parties", "invoice_settings"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(countRows(table), 0);
    }
    EXPECT_EQ(db.getInvoiceSettings(), std::nullopt);
    EXPECT_TRUE(db.getAutoOfflineBackup());
    EXPECT_FALSE(db.getAutoOnlineBackup());
    // Ids keep counting past the wiped rows: the next entry and product get ids above the last
    // ones written before the wipe.
    const qint64 next =
        db.addTransaction(TransactionsCompanion{.amount = 1.0, .isIncome = true, .date = day(1)});
    EXPECT_GT(next, lastEntry);
    EXPECT_GT(addProduct("B"), product);
}

TEST_F(TrashRemoveTest, AWipeInSlicesTakesTablesLongerThanOneStepWhole)
{
    // Writes 250 categories and 250 entries in one transaction.
    db.transaction([&] {
        for (int i = 0; i < 250; ++i) {
            db.addCategory(
                CategoriesCompanion{.name = QStringLiteral("C%1").arg(i), .order = i, .createdAt = day(1)});
            db.addTransaction(TransactionsCompanion{.amount = 1.0, .isIncome = true, .date = day(1)});
        }
    });
    // waitFor runs the event loop until the sliced wipe's task has finished.
    QCoro::waitFor(db.deleteFullDatabaseInSlices());
    EXPECT_EQ(countRows("categories"), 0);
    EXPECT_EQ(countRows("transactions"), 0);
}

TEST_F(TrashRemoveTest, AFailedWipeLeavesEverything)
{
    addWallet("W", 100);
    addParty("Rahim");
    // Parties can no longer be deleted, so the wipe throws; whatever order it takes, the wallet,
    // the mirror person and the party must all keep their rows.
    exec("CREATE TEMP TRIGGER refuse_party_delete BEFORE DELETE ON parties BEGIN SELECT RAISE(ABORT, "
         "'refused'); END");
    EXPECT_THROW(db.deleteFullDatabase(), std::exception);
    EXPECT_EQ(countRows("wallets"), 1);
    EXPECT_EQ(countRows("persons"), 1);
    EXPECT_EQ(countRows("parties"), 1);
}
