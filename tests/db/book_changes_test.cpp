/*
 * Checks the hub that announces writes to the book: each operation must emit exactly one `changed`
 * naming the parts it wrote, or one `reset` with a reason, and only once the outermost transaction
 * has committed. Failed, read-only and empty operations must emit nothing. BookChangesTest turns
 * every emission into text in `heard` and records whether one arrived while a transaction was
 * still open. ChangedRowsTest listens to the two-argument `changed` and renders the row ids named
 * for three watched tables. The cases in a table share one book, so rows written by earlier cases
 * are still there for later ones.
 */
#include "db/book_changes.h"
#include "db/schema.h"
#include "db/trade_fixture.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Every emission of the hub in order, as "changed entries|wallets" or "reset wipe", with whether a
// transaction was still open when it arrived.
class BookChangesTest : public TradeTest
{
protected:
    // The connections are made before any operation so the first case is recorded too; with
    // `context` as receiver, Qt drops them when the fixture is destroyed.
    BookChangesTest()
    {
        QObject::connect(&db.changes(), &BookChanges::changed, &context, [this](BookParts parts) {
            heard << QStringLiteral("changed ") + describeBookParts(parts);
            // The flag is only ever raised, never cleared, so once one emission arrives inside a
            // transaction every later check in the same test sees it.
            heardInsideTransaction = heardInsideTransaction || db.inTransaction();
        });
        QObject::connect(&db.changes(), &BookChanges::reset, &context, [this](ResetReason reason) {
            heard << QStringLiteral("reset ") + describeResetReason(reason);
            heardInsideTransaction = heardInsideTransaction || db.inTransaction();
        });
        // The file opens (and migrates) before the first case; nothing of that is announced.
        db.getAllWallets();
    }

    qint64 addPerson(const char *name)
    {
        return db.addPerson(PersonsCompanion{.name = QString::fromLatin1(name), .createdAt = day(1)});
    }
    // With no wallet the entry touches only the entries part, so a case that also wants the wallet
    // effect has to add it itself.
    qint64 addEntry(std::optional<qint64> walletId = std::nullopt)
    {
        return db.addTransaction(
            TransactionsCompanion{.title = std::optional<QString>(QStringLiteral("Rent")),
                                  .amount = 50.0,
                                  .isIncome = false,
                                  .date = day(2),
                                  .walletId = walletId});
    }

    // Exists only to own the connections' lifetime; it takes no part in the checks.
    QObject context;
    QStringList heard;
    // Set by the slots whenever an emission arrives while db.inTransaction() is true.
    bool heardInsideTransaction = false;
};

} // namespace

// Each case starts from an empty `heard` and must produce a one-element list equal to its expected
// text.
TEST_F(BookChangesTest, EachOperationIsAnnouncedOnceWithThePartsItWrote)
{
    struct Case
    {
        const char *name;
        std::function<void()> operation;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"a single entry write outside a transaction", [this] { addEntry(); },
         QStringLiteral("changed entries")},
        {"a wallet taking the default mark (two statements, one transaction)",
         [this] {
             // Setting isDefault is expected to yield a single "changed wallets", not one
             // announcement per write it makes.
             db.addWallet(WalletsCompanion{.name = QStringLiteral("Bank"),
                                           .balance = 0.0,
                                           .isDefault = true,
                                           .order = 1,
                                           .createdAt = day(1)});
         },
         QStringLiteral("changed wallets")},
        {"an entry with its wallet effect in one transaction",
         [this] {
             const qint64 wallet = addWallet(QStringLiteral("Cash"), 100.0);
             // The setup write was announced as well; clearing here leaves only the emission of
             // the operation under test.
             heard.clear();
             // The entry and the balance update commit together, so their parts arrive merged in
             // one announcement written as "entries|wallets".
             db.transaction([&] {
                 addEntry(wallet);
                 db.updateWalletBalance(wallet, false, 50.0);
             });
         },
         QStringLiteral("changed entries|wallets")},
        {"nested transactions announce once, after the outermost commit",
         [this] {
             // The inner transactions commit without announcing; their parts are gathered and
             // announced once, as persons and entries together, when the outer one commits.
             db.transaction([&] {
                 db.transaction([&] { addPerson("Karim"); });
                 db.transaction([&] { addEntry(); });
                 // Runs inside the outer transaction, after both inner ones have finished, and
                 // proves that nothing has been heard yet.
                 EXPECT_TRUE(heard.isEmpty());
             });
         },
         QStringLiteral("changed entries|persons")},
        {"a party and its mirror person", [this] { addParty(QStringLiteral("Rahim")); },
         QStringLiteral("changed persons|parties")},
        {"a settings switch", [this] { db.setAutoOfflineBackup(true); }, QStringLiteral("changed settings")},
        {"a sale line moves its product's stock",
         [this] {
             const qint64 product = addProduct(QStringLiteral("Rice"), 10.0);
             const qint64 sale = insertSale({});
             heard.clear();
             // A sale line is expected to touch products (for the stock) and documents in the same
             // announcement, and not entries.
             db.addSaleItem(SaleItemsCompanion{.saleId = sale,
                                               .productId = product,
                                               .quantity = 2.0,
                                               .unitPrice = 10.0,
                                               .totalPrice = 20.0,
                                               .createdAt = day(1)});
         },
         QStringLiteral("changed products|documents")},
        {"a ledger entry",
         [this] {
             const qint64 person = addPerson("Karim");
             // The person was announced separately; only the ledger write must remain.
             heard.clear();
             db.addLedgerTransaction(LedgerTransactionsCompanion{.personId = person,
                                                                 .amount = 10.0,
                                                                 .type = QStringLiteral("given"),
                                                                 .date = day(1),
                                                                 .createdAt = day(1)});
         },
         QStringLiteral("changed ledger entries")},
        {"the wipe is a reset, not a change",
         [this] {
             addEntry();
             heard.clear();
             // The entry exists so the wipe has data to remove; the wipe must produce a reset with
             // reason wipe and no `changed` at all.
             db.deleteFullDatabase();
         },
         QStringLiteral("reset wipe")},
        {"emptying the trash is a reset",
         [this] {
             // A soft delete puts the entry in the trash, so emptying the trash has something to
             // remove; the result is a reset rather than a change of entries.
             db.softDeleteTransaction(addEntry());
             heard.clear();
             db.emptyAllTrash();
         },
         QStringLiteral("reset empty trash")},
        {"a reset announced outside a transaction arrives at once",
         [this] { db.announceReset(ResetReason::Import); }, QStringLiteral("reset import")},
    };
    // SCOPED_TRACE puts the case name on every failure reported inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        c.operation();
        EXPECT_EQ(heard, QStringList{c.expected});
        // Checked after every case, so the first case that announces inside a transaction is the
        // one that fails.
        EXPECT_FALSE(heardInsideTransaction);
    }
}

// Every case must leave `heard` empty; on failure the joined list shows what arrived anyway.
TEST_F(BookChangesTest, NothingIsAnnouncedForAFailedOrEmptyOperation)
{
    struct Case
    {
        const char *name;
        std::function<void()> operation;
    };
    const std::vector<Case> cases = {
        {"a transaction that throws after writing",
         [this] {
             EXPECT_THROW(db.transaction([&] {
                 addEntry();
                 // A reset requested inside a transaction that then throws is dropped together
                 // with the entry written before it.
                 db.announceReset(ResetReason::Import);
                 throw std::runtime_error("refused");
             }),
                          std::runtime_error);
         }},
        {"a single write the schema refuses (no such person)",
         [this] {
             // Person 999 is not expected to exist, so the schema refuses the single write and it
             // throws.
             EXPECT_ANY_THROW(
                 db.addLedgerTransaction(LedgerTransactionsCompanion{.personId = 999,
                                                                     .amount = 1.0,
                                                                     .type = QStringLiteral("given"),
                                                                     .date = day(1),
                                                                     .createdAt = day(1)}));
         }},
        {"a transaction that only reads", [this] { db.transaction([&] { db.getAllTransactions(); }); }},
        {"a delete that finds nothing", [this] { db.permanentlyDeleteTransaction(12345); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        c.operation();
        EXPECT_TRUE(heard.isEmpty()) << heard.join(QStringLiteral(", ")).toStdString();
    }
    // Even after the throwing cases, no transaction may be left open.
    EXPECT_FALSE(db.inTransaction());
}

// The inner transaction acts as a savepoint: its throw undoes its entry and its reset, while the
// outer transaction still commits and announces the person.
TEST_F(BookChangesTest, ASavepointRolledBackInsideDropsOnlyItsOwnParts)
{
    db.transaction([&] {
        addPerson("Karim");
        try {
            db.transaction([&] {
                addEntry();
                db.announceReset(ResetReason::Restore);
                throw std::runtime_error("inner refusal");
            });
        } catch (const std::runtime_error &) {
        }
        // Still inside the outer transaction, so nothing may be heard yet, not even the person
        // written before the savepoint.
        EXPECT_TRUE(heard.isEmpty());
    });
    EXPECT_EQ(heard, QStringList{QStringLiteral("changed persons")});
    // The entry from the rolled-back savepoint never reached the file.
    EXPECT_TRUE(db.getAllTransactions().isEmpty());
}

// Trace: addEntry commits and emits entries; the fixture's slot records it first, then this
// subscriber reads 1 row and writes a setting; that write emits settings, which both slots
// receive, and the subscriber reads 1 again, giving {1, 1}.
TEST_F(BookChangesTest, ASubscriberSeesTheCommittedFileAndItsOwnWriteIsAnnouncedAfterIt)
{
    QList<int> entriesSeen;
    bool wroteOnce = false;
    QObject::connect(&db.changes(), &BookChanges::changed, &context, [&](BookParts parts) {
        entriesSeen << int(db.getAllTransactions().size());
        // A reload that writes (a subscriber marking something) is an operation of its own.
        if (parts.testFlag(BookPart::Entries) && !wroteOnce) {
            // The guard limits the subscriber to one write, so its own announcement cannot lead to
            // another write.
            wroteOnce = true;
            db.setAutoOnlineBackup(true);
        }
    });
    addEntry();
    EXPECT_EQ(entriesSeen, (QList<int>{1, 1}));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("changed entries"), QStringLiteral("changed settings")}));
}

// bookPartOfTable must give a part for every table in schemaTables(); sqlite_sequence is SQLite's
// own bookkeeping table for AUTOINCREMENT and must give none.
TEST(BookPartsTest, EveryTableOfTheSchemaBelongsToAPart)
{
    for (const TableDef &table : schemaTables())
        EXPECT_TRUE(bookPartOfTable(table.name)) << table.name.toStdString();
    EXPECT_FALSE(bookPartOfTable(QStringLiteral("sqlite_sequence")));
}

namespace {

// The rows each `changed` named, as "transactions 3 5; wallets 1", or "transactions ?" where the ids
// were not known; only the tables asked for.
class ChangedRowsTest : public TradeTest
{
protected:
    // Each emission becomes one line built from `watched` in order: an unknown table gives "table
    // ?", a known table with no rows is left out, and otherwise its ids follow in ascending order.
    ChangedRowsTest()
    {
        QObject::connect(&db.changes(), &BookChanges::changed, &context,
                         [this](BookParts, const ChangedRows &rows) {
                             QStringList tables;
                             for (const QString &table : watched) {
                                 if (!rows.known(table)) {
                                     tables << table + QStringLiteral(" ?");
                                     continue;
                                 }
                                 // The ids come back in no set order, so they are sorted to make
                                 // the expected strings fixed.
                                 QList<qint64> ids = rows.rowsOf(table).values();
                                 if (ids.isEmpty())
                                     continue;
                                 std::sort(ids.begin(), ids.end());
                                 QString line = table;
                                 for (const qint64 id : ids)
                                     line += QLatin1Char(' ') + QString::number(id);
                                 tables << line;
                             }
                             heard << tables.join(QStringLiteral("; "));
                         });
        db.getAllWallets();
    }

    qint64 addEntry(qint64 day = 2)
    {
        // The parameter `day` hides the fixture's day() helper, hence the qualified call.
        return db.addTransaction(
            TransactionsCompanion{.amount = 50.0, .isIncome = false, .date = TradeTest::day(int(day))});
    }

    QObject context;
    // Only these tables are rendered, so writes to any other table, such as persons, never show in
    // `heard`.
    QStringList watched{QStringLiteral("transactions"), QStringLiteral("wallets"),
                        QStringLiteral("ledger_transactions")};
    QStringList heard;
};

} // namespace

TEST_F(ChangedRowsTest, EachChangeNamesTheRowsItInsertedUpdatedOrDeleted)
{
    const qint64 first = addEntry();
    // A single insert outside a transaction names just the new row.
    EXPECT_EQ(heard, QStringList{QStringLiteral("transactions %1").arg(first)});

    const qint64 wallet = addWallet(QStringLiteral("Cash"), 100.0);
    qint64 second = 0;
    // Drops the wallet's own announcement so the next one can be compared alone.
    heard.clear();
    // An insert, a soft delete (an update of `first`) and a wallet update merge into one emission;
    // the expected order assumes that `first`, inserted earlier, has the smaller id.
    db.transaction([&] {
        second = addEntry();
        db.softDeleteTransaction(first);
        db.updateWalletBalance(wallet, false, 50.0);
    });
    EXPECT_EQ(
        heard,
        QStringList{QStringLiteral("transactions %1 %2; wallets %3").arg(first).arg(second).arg(wallet)});

    heard.clear();
    // A permanent delete still names the id of the row it removed.
    db.permanentlyDeleteTransaction(first);
    EXPECT_EQ(heard, QStringList{QStringLiteral("transactions %1").arg(first)});
}

TEST_F(ChangedRowsTest, RowsOfARolledBackSavepointAreForgottenAndARollbackNamesNothing)
{
    const qint64 kept = addEntry();
    heard.clear();
    db.transaction([&] {
        // The soft delete belongs to the outer transaction and survives; the savepoint's insert
        // does not, so only `kept` is named.
        db.softDeleteTransaction(kept);
        try {
            db.transaction([&] {
                addEntry();
                throw std::runtime_error("inner refusal");
            });
        } catch (const std::runtime_error &) {
        }
    });
    EXPECT_EQ(heard, QStringList{QStringLiteral("transactions %1").arg(kept)});

    heard.clear();
    // When the whole transaction throws, even the row it inserted is named nowhere: nothing is
    // emitted.
    EXPECT_THROW(db.transaction([&] {
        addEntry();
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(ChangedRowsTest, ABulkWriteOrALedgerEntryMovedToAnotherPersonNamesNoRowsOfItsTable)
{
    db.transaction([&] {
        // The loop bound is inclusive, so it writes kMostRowsPerTable + 1 rows, one more than the
        // hub lists; the table is then reported as unknown.
        for (qsizetype i = 0; i <= ChangedRows::kMostRowsPerTable; ++i)
            addEntry();
    });
    EXPECT_EQ(heard, QStringList{QStringLiteral("transactions ?")});

    const qint64 karim = db.addPerson(PersonsCompanion{.name = QStringLiteral("Karim"), .createdAt = day(1)});
    const qint64 rahim = db.addPerson(PersonsCompanion{.name = QStringLiteral("Rahim"), .createdAt = day(1)});
    const qint64 entry = db.addLedgerTransaction(LedgerTransactionsCompanion{.personId = karim,
                                                                             .amount = 10.0,
                                                                             .type = QStringLiteral("given"),
                                                                             .date = day(1),
                                                                             .createdAt = day(1)});
    LedgerTransaction changed = *db.getLedgerTransactionById(entry);
    changed.amount = 20.0;
    heard.clear();
    // Changing only the amount names the entry's id.
    db.updateLedgerTransaction(changed);
    changed.personId = rahim;
    // Moving the same entry to another person is expected to report ledger_transactions as unknown
    // rather than naming the row.
    db.updateLedgerTransaction(changed);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("ledger_transactions %1").arg(entry),
                                  QStringLiteral("ledger_transactions ?")}));
}
