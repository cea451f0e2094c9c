#pragma once

// The one database object of the process and its query layer. Every read and write of the books
// goes through it. Operations are synchronous on the UI thread; they throw on failure and catch
// nothing (controllers catch and report).
//
// Declarations are grouped by book; each group's definitions live in app_database_<group>.cpp.

#include "db/book_changes.h"
#include "db/book_file.h"
#include "db/companions.h"
#include "db/ledger_results.h"
#include "db/records.h"
#include "db/timestamp.h"
#include "db/trade_results.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace SQLite {
class Database;
}

class AppDatabase
{
public:
    // The single instance; touches no file. The file opens at the first statement.
    static AppDatabase &instance();

    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // ---- connection, opening and transactions --------------------------------------------------
    // The one connection, opened at the first call: "income_expense.sqlite" in the documents folder,
    // created or upgraded to the current schema, WAL journal and foreign keys on. Throws when the
    // opening fails: a missing documents folder or a failed migration fails every later call too,
    // while a file that SQLite cannot open is tried again at the next call.
    SQLite::Database &connection();

    // Runs body() inside a transaction and returns its result. The outermost call begins and commits
    // a transaction; a call inside another runs in a savepoint of it. An exception leaving body()
    // undoes what body() wrote (its savepoint only, when nested) and is rethrown. After the outermost
    // commit the parts the transaction wrote are announced through changes() (see book_changes.h).
    // The outermost call takes the write lock at its start (BEGIN IMMEDIATE): one that read first
    // could not wait for another program's write and would fail at once with "database is locked".
    template <class F> auto transaction(F &&body) -> std::invoke_result_t<F &>
    {
        return runTransaction(Lock::Write, body);
    }
    // transaction() for reads that must agree with each other, and nothing else: it takes no write
    // lock, so it neither waits for another program's write nor holds one up.
    template <class F> auto readTransaction(F &&body) -> std::invoke_result_t<F &>
    {
        return runTransaction(Lock::Read, body);
    }

private:
    enum class Lock
    {
        Read,
        Write
    };
    template <class F> auto runTransaction(Lock lock, F &body) -> std::invoke_result_t<F &>
    {
        using Result = std::invoke_result_t<F &>;
        auto run = [&]() -> Result {
            beginTransaction(lock);
            try {
                if constexpr (std::is_void_v<Result>) {
                    body();
                    commitTransaction();
                } else {
                    Result result = body();
                    commitTransaction();
                    return result;
                }
            } catch (...) {
                rollbackTransaction();
                throw;
            }
        };
        // Announced outside the try: a subscriber runs after the commit and can undo nothing.
        if constexpr (std::is_void_v<Result>) {
            run();
            publishChanges();
        } else {
            Result result = run();
            publishChanges();
            return result;
        }
    }

public:
    bool inTransaction() const { return tx().depth > 0; }

    // How many committed writes have been announced so far (each `changed` or `reset` counts one):
    // a reader that took its rows elsewhere compares it before and after to know they are still
    // the book's.
    quint64 announcedCommits() const { return m_announcedCommits; }

    // A read of the book for a worker thread, apart from the event loop: a read-only connection of
    // its own to the book's file and one read transaction around everything read through book(), so
    // that lists read one after another agree with each other. Made, used and dropped on one
    // thread; a write through it fails. Throws when the file cannot be opened.
    class Snapshot
    {
    public:
        explicit Snapshot(const QString &path);
        ~Snapshot();
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;
        AppDatabase &book() { return *m_book; }

    private:
        std::unique_ptr<AppDatabase, void (*)(AppDatabase *)> m_book;
    };
    // The file a Snapshot of this book opens; empty for a book without one (in memory), and while
    // the file open is no longer the one at its path (see fileState): a snapshot would then open
    // nothing, or another file, where this connection still reads the book as it was.
    QString snapshotPath();

    // The log's size, in pages, past which a commit has the log copied into the book file; the copy
    // runs on a worker's connection, never in the commit (see noteLogSize).
    static constexpr int checkpointPages = 1000;

    // Copies the whole log into the book file and empties it (a TRUNCATE checkpoint) once a
    // checkpoint running on a worker has ended, so that the book file alone is the whole book: at
    // the end of the process, and before a tool hands the file on. False, with the log as it was,
    // when another connection kept it from finishing (a reader of an older state, another program's
    // checkpoint), while a transaction is open, or when no book is open (it opens none). Throws when
    // SQLite fails.
    bool checkpointLog();

    // Whether the book file opened for writing, only for reading, or not at all (with the path and
    // the reason); opens it when no statement has yet. A file that is locked, damaged, from a newer
    // version or from another program is left untouched and every statement fails with a
    // BookFileException; a lock is tried again at the next statement. A read-only file is read, and
    // every transaction on it fails with BookReadOnlyException, until the file can be written again:
    // the next write or call opens it afresh. A file deleted, moved or replaced under the open book
    // is Moved: reads still see the book as it was, and every write fails with BookMovedException
    // before anything is committed, until the file is back in its place (another file put there
    // instead is never taken for the book: it is told apart).
    BookFileState fileState();

    // ---- change announcements (see book_changes.h) -------------------------------------------------
    // The hub the screens' controllers subscribe to; lives as long as the process.
    BookChanges &changes() { return *m_changes; }
    // A bulk operation (wipe, empty trash, import, restore) says that whole books were rewritten.
    // Inside a transaction, `reset(reason)` is emitted after the outermost commit in place of
    // `changed` and dropped on rollback; outside one it is emitted at once.
    void announceReset(ResetReason reason);

    // A transaction for work that spans turns of the event loop (the import's merge), where a body
    // function cannot hold it: begins at construction (a savepoint inside another transaction),
    // commit() ends it and, when it was the outermost, announces what it wrote; destruction without
    // commit() rolls it back. The outermost one syncs the log once, right after its COMMIT and before
    // announcing it, rather than as it goes: the first page it writes to a log that starts over would
    // otherwise sync the log's header on this thread, in the middle of the work.
    class TransactionScope
    {
    public:
        explicit TransactionScope(AppDatabase &db) : m_db(db)
        {
            m_db.beginTransaction(Lock::Write, LogSync::AfterCommit);
        }
        ~TransactionScope()
        {
            if (m_open)
                m_db.rollbackTransaction();
        }
        TransactionScope(const TransactionScope &) = delete;
        TransactionScope &operator=(const TransactionScope &) = delete;
        void commit()
        {
            m_db.commitTransaction();
            m_open = false;
            m_db.publishChanges();
        }
        // commit() with the outermost COMMIT, and its wait for the disk, run on a worker thread while
        // the event loop turns. The connection is lent to that thread meanwhile: a read of this thread
        // reads the book as last committed, through a read-only connection of its own, and never
        // waits; a write waits until the connection is back outside the transaction, and is then a
        // transaction of its own. A failed COMMIT is rolled back on the worker, before the connection
        // comes back, and throws; the scope is done either way. A savepoint is released at once.
        QCoro::Task<> commitApart();
        // Runs `work`, a part of this transaction (a slice of the import's merge), on a worker
        // thread with the connection and the transaction lent to it while the event loop turns, so
        // that its writes, and the pages they spill into the log, never hold this thread up.
        // Meanwhile a read of this thread reads the book as last committed, as during commitApart();
        // a write waits until `work` is done and is then part of the transaction, as it would have
        // been. A scope inside another transaction runs `work` here. What `work` throws reaches the
        // caller with the transaction back in this thread's hands, still open.
        QCoro::Task<> runApart(std::function<void()> work);
        // WorkSlices::run() with each slice's steps on a worker through runApart(): `beforeTurn`
        // runs here, before each turn of the event loop between slices.
        QCoro::Task<> runSlicesApart(std::function<bool()> step, std::function<void()> beforeTurn = {});

    private:
        AppDatabase &m_db;
        bool m_open = true;
    };

    // Goes on once the connection is not lent to a worker (at once when it is not), on a turn of the
    // event loop after the lent commit's end has been announced or thrown. Work that writes after
    // turns of the event loop (a sliced transaction, a wipe after an upload) waits here, where a write
    // begun meanwhile would hold the event loop up until the worker's COMMIT is done.
    QCoro::Task<> untilWritable();

    // Forgets the connection and any failure of the opening, so that the next statement opens the
    // file of the current documents folder afresh.
    static void resetForTesting();
    // Called with every SQLite connection right after it opens, before the version is read, so that a
    // test can watch the statements of the opening itself. An empty function removes the observer.
    static void setOpenObserverForTesting(std::function<void(SQLite::Database &)> observer);

    // ---- income and expense book: entries, wallets, categories ------------------------------------
    // Lists hold "active" rows only (except ...WithoutFilter); reads by id find a row of any status.
    // Writing an entry moves no wallet: callers apply updateWalletBalance themselves.
    QList<Transaction> getAllTransactions();
    // The rows getAllTransactions() lists, one at a time in its order: a reload compares them with
    // the list it has rather than holding a second one.
    void readAllTransactions(const std::function<void(Transaction &&)> &take);
    QList<Transaction> getAllTransactionsWithoutFilter();
    // The first screen of a long book: the date of the active entry at `position` of the newest-first
    // list (none when the list is shorter), the active entries dated `from` or later in the order
    // getAllTransactions lists them, and whether any active entry is older than `before`.
    std::optional<Timestamp> getActiveTransactionDateAt(qint64 position);
    QList<Transaction> getActiveTransactionsSince(Timestamp from);
    bool hasActiveTransactionsBefore(Timestamp before);
    std::optional<Transaction> getTransactionById(qint64 id);
    qint64 addTransaction(const TransactionsCompanion &entry);
    qint64 addTransactionAndGetId(const TransactionsCompanion &entry);
    bool updateTransaction(const Transaction &entry);
    int softDeleteTransaction(qint64 id);
    int permanentlyDeleteTransaction(qint64 id);
    // Sums over the active entries, one aggregate query each.
    double getTotalIncome();
    double getTotalExpense();
    double getTotalBalance();

    QList<Category> getAllCategories();
    std::optional<Category> getCategoryById(qint64 id);
    qint64 addCategory(const CategoriesCompanion &category);
    bool updateCategory(const Category &category);
    // Exact, case-sensitive match among the active categories, other than excludeId when given.
    bool categoryNameExists(const QString &name, std::optional<qint64> excludeId = std::nullopt);
    // Writes 0, 1, 2, ... into "order" by list position, all or nothing.
    void updateCategoriesOrder(const QList<Category> &categories);
    int softDeleteCategory(qint64 id);

    QList<Wallet> getAllWallets();
    std::optional<Wallet> getWalletById(qint64 id);
    // The active default wallet; with several (an older file), the one with the lowest id.
    std::optional<Wallet> getDefaultWallet();
    // A wallet that carries the default flag takes it off the other active wallets, in the same
    // transaction as its own write.
    qint64 addWallet(const WalletsCompanion &wallet);
    bool updateWallet(const Wallet &wallet);
    bool walletNameExists(const QString &name, std::optional<qint64> excludeId = std::nullopt);
    void updateWalletsOrder(const QList<Wallet> &wallets);
    // Leaves is_default as it is: a deleted wallet's flag no longer counts.
    int softDeleteWallet(qint64 id);
    // Adds (income) or subtracts (expense) the amount in one statement; deleted wallets move too, a
    // missing wallet is no error.
    void updateWalletBalance(qint64 walletId, bool isIncome, double amount);

    // ---- lending ledger ----------------------------------------------------------------------------
    QList<Person> getAllPersons();
    std::optional<Person> getPersonById(qint64 id);
    qint64 addPerson(const PersonsCompanion &person);
    bool updatePerson(const Person &person);
    // The person only: its entries stay active.
    int softDeletePerson(qint64 id);
    QList<LedgerTransaction> getLedgerTransactionsByPerson(qint64 personId);
    std::optional<LedgerTransaction> getLedgerTransactionById(qint64 id);
    qint64 addLedgerTransaction(const LedgerTransactionsCompanion &entry);
    qint64 addLedgerTransactionAndGetId(const LedgerTransactionsCompanion &entry);
    bool updateLedgerTransaction(const LedgerTransaction &entry);
    int softDeleteLedgerTransaction(qint64 id);
    int permanentlyDeleteLedgerTransaction(qint64 id);
    // Every active person, newest first, with the sums of its active entries ("received" and all
    // others); one grouped query.
    QList<PersonWithBalance> getAllPersonsWithBalance();
    // One person of any status with the sums of its active entries, added in the order the grouped
    // query adds them, so the figures equal that list's to the last bit; null without such a person.
    std::optional<PersonWithBalance> getPersonWithBalance(qint64 personId);
    // Totals of the positive and negative balances of the active persons; one grouped query.
    LedgerSummary getLedgerSummary();
    // Adds (add) or subtracts the amount in one statement; a missing wallet is no error.
    void updateWalletBalanceForLedger(qint64 walletId, bool add, double amount);

    // ---- settings rows -----------------------------------------------------------------------------
    // Each table's row is the first one a plain select returns; reads answer defaults without one.
    std::optional<AppSetting> getAppSettings();
    bool getAutoOnlineBackup();
    bool getAutoOfflineBackup();
    // Inserts the row (created and updated now) when there is none, else writes the present columns
    // and the updated time into it; read and write in one transaction.
    void updateAppSettings(const AppSettingsCompanion &values);
    void setAutoOnlineBackup(bool enabled);
    void setAutoOfflineBackup(bool enabled);
    std::optional<InvoiceSetting> getInvoiceSettings();
    void updateInvoiceSettings(const InvoiceSettingsCompanion &values);
    void createDefaultInvoiceSettingsIfNeeded();

    // ---- trash, restore and wipe --------------------------------------------------------------------
    // Lists of the rows in the trash ("deleted"), newest first.
    QList<Transaction> getDeletedTransactions();
    QList<Sale> getDeletedSales();
    QList<Purchase> getDeletedPurchases();

    // Removal for good of the row with this id, whatever its status; answers the rows deleted (rows
    // that the foreign keys delete with it are not counted).
    // A person's ledger entries go with it; the active ones give their wallet effects back first, in
    // the same transaction.
    int permanentlyDeletePerson(qint64 id);
    int permanentlyDeleteCategory(qint64 id);
    // Unlinks the persons that mirror the party first, in the same transaction.
    int permanentlyDeleteParty(qint64 id);
    // Throws ProductInUseException while lines of sales or purchases (in the trash too) or of active
    // returns name it.
    int permanentlyDeleteProduct(qint64 id);

    // Sets a row in the trash "active" again; answers the rows changed: 0 for a row that is not in
    // the trash (already back, or removed for good). An entry or ledger entry gets its wallet effect
    // back.
    int restoreTransaction(qint64 id);
    int restoreLedgerTransaction(qint64 id);
    int restorePerson(qint64 id);
    int restoreCategory(qint64 id);
    int restoreParty(qint64 id);
    int restoreProduct(qint64 id);
    // A document in the trash gets its paid amount and stock back and its book and ledger entries
    // written anew, with their ids stored on it; answers 1. Anything else changes nothing and
    // answers 0.
    int restoreSale(qint64 id);
    int restorePurchase(qint64 id);

    struct EmptyTrashResult
    {
        int removed = 0;      // rows deleted by the eight table statements
        int keptProducts = 0; // deleted products kept because live documents name them
    };
    // Removes every row in the trash, in one transaction (a savepoint of the caller's); announces
    // the reset EmptyTrash. The active ledger entries of the persons it removes give their wallet
    // effects back, as permanentlyDeletePerson's do.
    EmptyTrashResult emptyAllTrash();
    // emptyAllTrash cut into small steps, for a caller that lets the event loop turn between them
    // inside a transaction it holds (TransactionScope): the same removals in the same order, a row
    // or a statement a step. The last step announces the reset EmptyTrash.
    class TrashEmptying
    {
    public:
        explicit TrashEmptying(AppDatabase &db) : m_db(db) {}
        // Runs the next step; false once the trash is empty.
        bool step();
        const EmptyTrashResult &result() const { return m_result; }

    private:
        void startRows(const QString &table);

        AppDatabase &m_db;
        EmptyTrashResult m_result;
        int m_stage = 0;
        QString m_table;
        QList<qint64> m_ids;
        qsizetype m_next = 0;
    };
    // Empties every table but app_settings; the id sequences are kept. Announces the reset Wipe.
    void deleteFullDatabase();
    // deleteFullDatabase cut into small steps, as TrashEmptying cuts the emptying: each step deletes
    // one batch of rows of one table, inside a transaction the caller holds. The first step
    // announces the reset Wipe (so the rows deleted are not noted one by one).
    class Wiping
    {
    public:
        explicit Wiping(AppDatabase &db) : m_db(db) {}
        // Runs the next step; false once every table is empty.
        bool step();
        // The share of the rows deleted so far, 0 to 1: of the rows the tables held at the first step,
        // as their highest row ids tell without counting them (a count would read every page).
        double progress() const;

    private:
        AppDatabase &m_db;
        size_t m_table = 0;
        qint64 m_rows = 0;
        qint64 m_deleted = 0;
    };
    // deleteFullDatabase in slices (WorkSlices) with the event loop turning between them, in one
    // transaction whose COMMIT waits for the disk on a worker: a large book takes seconds to empty.
    // Its caller holds the application's input meanwhile (InputHold), since a write begun elsewhere
    // would join the transaction. `progress` hears the share deleted (Wiping::progress) after each
    // slice, and 1 before the commit. Throws as deleteFullDatabase does, the book unchanged.
    QCoro::Task<> deleteFullDatabaseInSlices(std::function<void(double)> progress = {});

private:
    // A restored sale or purchase and the entries its creation wrote: the paid amount in the book,
    // the due amount in the ledger.
    struct MirrorSource
    {
        QString title{};
        QString dueDescription{};
        bool isIncome = false;
        QString dueType{};
        Timestamp date{};
        double paidAmount = 0;
        double dueAmount = 0;
        std::optional<qint64> walletId{};
        std::optional<qint64> partyId{};
        // Whether its posting wrote a ledger entry: the delete keeps the link for this, though the id
        // may name a row of someone else's by now.
        bool hadLedgerEntry = false;
        // The mirrors of its own that are still there (EntryOwners::mirrorsOf).
        std::optional<qint64> ownTransactionId{};
        std::optional<qint64> ownLedgerTransactionId{};
    };
    struct MirrorEntries
    {
        std::optional<qint64> transactionId{};
        std::optional<qint64> ledgerTransactionId{};
    };
    MirrorEntries writeMirrorEntries(const MirrorSource &source);

public:
    // ---- parties, person mirroring, products --------------------------------------------------------
    // Active parties of one type ("supplier" or "customer"), newest first.
    QList<Party> getAllParties(const QString &type);
    QList<Party> getSuppliers();
    QList<Party> getCustomers();
    std::optional<Party> getPartyById(qint64 id);
    // The party and its mirror person are written together or not at all.
    qint64 addPartyWithSync(const PartiesCompanion &party);
    void updatePartyWithSync(const Party &party);
    // Creates or updates the person that mirrors the party (name, phone, address, image). A failure is
    // printed ("Error syncing party to person: ...") and passed on.
    void syncPartyToPerson(qint64 partyId, const QString &name, const std::optional<QString> &phoneNumber,
                           const std::optional<QString> &address, const std::optional<QString> &imageUrl);
    // The person mirroring the party, any status: an active one first, then the lowest id.
    std::optional<Person> getPersonByPartyId(qint64 partyId);
    int softDeleteParty(qint64 id);

    QList<Product> getAllProducts();
    // Active products at or below their minimum stock, lowest stock first.
    QList<Product> getLowStockProducts();
    std::optional<Product> getProductById(qint64 id);
    qint64 addProduct(const ProductsCompanion &product);
    bool updateProduct(const Product &product);
    // Raises (add) or lowers the stock by the quantity in one statement; no bound; a missing product
    // is left alone.
    void updateProductStock(qint64 productId, bool add, double quantity);
    int softDeleteProduct(qint64 id);

    // ---- purchases, sales, items, payments ------------------------------------------------------------
    QList<Sale> getAllSales();
    QList<Purchase> getAllPurchases();
    // The rows getAllSales() and getAllPurchases() list, one at a time in their order.
    void readAllSales(const std::function<void(Sale &&)> &take);
    void readAllPurchases(const std::function<void(Purchase &&)> &take);
    std::optional<Sale> getSaleById(qint64 id);
    std::optional<Purchase> getPurchaseById(qint64 id);
    // The invoice number of each sale (purchase) of `ids` that is in the book, whatever its status:
    // one statement for them all, where the returns list names a document for every return.
    QHash<qint64, QString> getSaleInvoiceNumbers(const QSet<qint64> &ids);
    QHash<qint64, QString> getPurchaseInvoiceNumbers(const QSet<qint64> &ids);
    qint64 addSale(const SalesCompanion &sale);
    qint64 addPurchase(const PurchasesCompanion &purchase);
    bool updateSale(const Sale &sale);
    bool updatePurchase(const Purchase &purchase);
    // Lines of a document, oldest first.
    QList<SaleItem> getSaleItems(qint64 saleId);
    QList<PurchaseItem> getPurchaseItems(qint64 purchaseId);
    // Every purchase line of the product, newest first, whatever the status of its purchase.
    QList<PurchaseItem> getPurchaseItemsByProductId(qint64 productId);
    // Insert the line and move its product's stock (sale: down, purchase: up).
    qint64 addSaleItem(const SaleItemsCompanion &item);
    qint64 addPurchaseItem(const PurchaseItemsCompanion &item);
    // Put each line's stock effect back, then delete the document's lines.
    void deleteSaleItems(qint64 saleId);
    void deletePurchaseItems(qint64 purchaseId);
    // Inserts the payment and raises the named document's paid amount, lowering its due (not below 0).
    qint64 addPaymentHistory(const PaymentHistoryCompanion &payment);
    qint64 addPaymentHistoryWithoutUpdate(const PaymentHistoryCompanion &payment);
    void updateSaleLinkedIds(qint64 saleId, std::optional<qint64> transactionId,
                             std::optional<qint64> ledgerTransactionId);
    void updatePurchaseLinkedIds(qint64 purchaseId, std::optional<qint64> transactionId,
                                 std::optional<qint64> ledgerTransactionId);
    // Removes a document's book entry for good; the document moves its wallet itself.
    void deleteLinkedTransaction(std::optional<qint64> transactionId);
    // Removes a document's ledger entry for good, giving back the wallet effect of an entry with a wallet.
    void deleteLinkedLedgerTransaction(std::optional<qint64> ledgerTransactionId);
    // An active document: reverse its paid amount and stock, then mark it "deleted"; answers 1.
    // Anything else changes nothing and answers 0.
    int softDeleteSale(qint64 id);
    int softDeletePurchase(qint64 id);
    // The document with its party and its lines with their products; throws RecordNotFoundException
    // when no document has the id.
    SaleWithDetails getSaleWithDetails(qint64 id);
    PurchaseWithDetails getPurchaseWithDetails(qint64 id);

    // ---- returns --------------------------------------------------------------------------------------
    // Active returns of one type ("sale_return" or "purchase_return"), newest return date first.
    QList<ProductReturn> getAllProductReturns(const QString &returnType);
    QList<ProductReturn> getSaleReturns();
    QList<ProductReturn> getPurchaseReturns();
    std::optional<ProductReturn> getProductReturnById(qint64 id);
    qint64 addProductReturn(const ProductReturnsCompanion &productReturn);
    QList<ProductReturnItem> getProductReturnItems(qint64 returnId);
    // Inserts the line; a "sale_return" raises the stock, a "purchase_return" lowers it.
    qint64 addProductReturnItem(const ProductReturnItemsCompanion &item, const QString &returnType);
    // An active return: reverse its stock and refund, then mark it "deleted"; answers 1. Else 0.
    int softDeleteProductReturn(qint64 id);
    // Active returns against one document; documentKind "sale" means sale returns, anything else
    // purchase returns.
    QList<ProductReturn> getReturnsByTransaction(const QString &documentKind, qint64 documentId);
    // Quantity of the product that active returns already took back from that document.
    double getTotalReturnedQuantity(qint64 productId, const QString &documentKind, qint64 documentId);
    // What active returns took back from that document, per product and unit price, in product and
    // price order.
    QList<ReturnedQuantity> getReturnedQuantitiesByLine(const QString &documentKind, qint64 documentId);
    // Throws RecordNotFoundException when no return has the id.
    ProductReturnWithDetails getProductReturnWithDetails(qint64 id);

    // ---- summaries and statistics ---------------------------------------------------------------------
    PurchaseSalesSummary getPurchaseSalesSummary();
    StockSummary getStockSummary();

    // ---- document numbers -----------------------------------------------------------------------------
    // The number the next document of a kind gets, writing nothing: prefix and counter padded to two
    // digits ("S-07"); "S-01", "P-01", "R-01" without the invoice-settings row.
    QString getNextSaleInvoiceNumber();
    QString getNextPurchaseInvoiceNumber();
    QString getNextReturnInvoiceNumber();
    // Hands out that number and advances the counter in one statement. Without the settings row:
    // the default prefix and the current time in epoch milliseconds, nothing written.
    QString generateAndIncrementSaleInvoiceNumber();
    QString generateAndIncrementPurchaseInvoiceNumber();
    QString generateAndIncrementReturnInvoiceNumber();

private:
    AppDatabase();
    // A snapshot's book: reads through `connection`, writes nothing.
    AppDatabase(std::unique_ptr<SQLite::Database> connection, const QString &path);
    ~AppDatabase();

    void open();
    // Waits until a connection lent to a worker is back: a write must not start before the lent
    // transaction has ended one way or the other.
    void reclaimConnection();
    // The read-only connection that reads the last commit while the connection is lent; null when
    // it cannot be opened.
    SQLite::Database *lastCommitReader();
    // When an outermost write transaction syncs the log: where the connection's synchronous level
    // says (the header of a log that starts over, the COMMIT), or only once, right after the COMMIT,
    // with the level set aside meanwhile.
    enum class LogSync
    {
        AsSet,
        AfterCommit,
    };
    void beginTransaction(Lock lock = Lock::Write, LogSync sync = LogSync::AsSet);
    void commitTransaction();
    void rollbackTransaction();
    void publishChanges();
    // The checkpoint of the write-ahead log never runs inside a commit of this connection (that
    // would copy the log into the book file, and sync it, while the window waits): SQLite's own is
    // off, and once a commit leaves the log past checkpointPages a worker's connection runs one.
    static int noteLogSize(void *self, struct sqlite3 *connection, const char *database, int pages);
    void checkpointIfDue();
    static QCoro::Task<> checkpointAside(AppDatabase *db, std::string path);
    static void noteWrite(void *self, int operation, const char *database, const char *table,
                          long long rowId);

    // Whether the open file is still the one at the book's path (SQLite compares the file's identity
    // with that of the path: one stat()). In WAL mode SQLite itself writes on into a deleted file.
    bool fileHasMoved();
    // Throws BookMovedException, and says so through changes(), when the file has moved: called
    // before every commit and every single write, so that nothing written to a lost file is
    // reported saved.
    void refuseWriteToMovedFile();
    // Throws BookReadOnlyException, and says so through changes(), when the book opened read-only:
    // SQLite's own refusal would reach the user in its words.
    void refuseWriteToReadOnlyFile();
    // A connection that opened read-only stays so whatever becomes of the file: once the same file
    // at the book's path can be written (its permissions given back, the medium remounted), the
    // book opens afresh. Only between transactions, with nothing lent to a worker.
    void reopenIfWritableAgain();

    // A single write of the query layer. Inside a transaction it is part of it; outside one it runs
    // as SQLite's own (autocommit) transaction and is announced right after it.
    template <class F> auto write(F &&body) -> std::invoke_result_t<F &>
    {
        using Result = std::invoke_result_t<F &>;
        if (inTransaction())
            return body();
        reclaimConnection();
        // A transaction lent to a worker is back: the write is part of it, as it would have been.
        if (inTransaction())
            return body();
        reopenIfWritableAgain();
        refuseWriteToMovedFile();
        refuseWriteToReadOnlyFile();
        auto run = [&]() -> Result {
            tx().pending = PendingChanges{};
            tx().inSingleWrite = true;
            try {
                if constexpr (std::is_void_v<Result>) {
                    body();
                    tx().inSingleWrite = false;
                } else {
                    Result result = body();
                    tx().inSingleWrite = false;
                    return result;
                }
            } catch (...) {
                tx().inSingleWrite = false;
                tx().pending = PendingChanges{};
                throw;
            }
        };
        if constexpr (std::is_void_v<Result>) {
            run();
            publishChanges();
        } else {
            Result result = run();
            publishChanges();
            return result;
        }
    }

    QString m_filePath;
    std::unique_ptr<SQLite::Database> m_connection;
    // Ready once a commit lent to a worker thread (TransactionScope::commitApart) is done with the
    // connection and has left it outside any transaction; not valid while none is lent. Each lending
    // has its number, so that one that ends late leaves a later one alone.
    std::shared_future<void> m_lentUntil;
    quint64 m_lendings = 0;
    // The coroutines waiting in untilWritable(); each lending's end resumes them on a later turn.
    std::vector<std::coroutine_handle<>> m_awaitingConnection;
    // Reads this thread's statements while the connection is lent; opened at the first lending.
    std::unique_ptr<SQLite::Database> m_lastCommitReader;
    // The connection the open transaction runs on: the book's, or the reader for a read transaction
    // begun while the book's is lent.
    SQLite::Database *m_transactionConnection = nullptr;
    // The synchronous level of the connection a transaction that syncs the log after its COMMIT
    // runs on, with none meanwhile; set back when it ends, else before the next write transaction
    // begins.
    struct SyncAside
    {
        SQLite::Database *connection = nullptr;
        int level = 0;
    };
    std::optional<SyncAside> m_syncAside;
    // Set when the opening failed in a way that retrying within this process cannot mend.
    std::exception_ptr m_openFailure;
    int m_transactionDepth = 0;
    quint64 m_announcedCommits = 0;
    bool m_readOnly = false;
    // A Snapshot's book: its connection is the snapshot, never opened afresh.
    bool m_snapshot = false;
    bool m_inSingleWrite = false;
    std::function<void(SQLite::Database &)> m_openObserver;
    // The log's pages after the last commit (set by the commit's thread), and whether a checkpoint
    // runs on a worker.
    std::atomic<int> m_logPages = 0;
    bool m_checkpointing = false;
    // Ready once the last checkpoint started on a worker has let go of the book; set by the worker
    // itself, since its caller is not resumed when the application quits.
    std::shared_future<void> m_checkpointDone;

    // What the open transaction wrote so far, and the state at the start of each open savepoint, so
    // that rolling back to a savepoint forgets what was written after it.
    struct PendingChanges
    {
        BookParts parts;
        ChangedRows rows;
        std::optional<ResetReason> reset;
    };
    // Emits what a committed transaction wrote (`reset` or `changed`) and counts it.
    void announce(const PendingChanges &committed);

    // The open transaction, as the thread that runs its statements sees it: this thread's, or the
    // one lent with the connection to a worker (TransactionScope::runApart), which that worker
    // alone reads and writes until it gives it back.
    struct TransactionState
    {
        int depth = 0;
        // The connection it runs on: the book's, or the reader for a read transaction begun while
        // the book's is lent.
        SQLite::Database *connection = nullptr;
        PendingChanges pending;
        std::vector<PendingChanges> savepointPending;
        bool inSingleWrite = false;
        // Imports write many rows of one table in a row: the part of the last table written.
        std::string lastTable;
        QString lastTableName;
        BookParts lastTablePart;
    };
    TransactionState &tx() { return s_lentBook == this ? *s_lentTransaction : m_tx; }
    const TransactionState &tx() const { return s_lentBook == this ? *s_lentTransaction : m_tx; }
    // Puts the transaction lent by runApart back in place once its worker is done with it.
    void takeBackTransaction();
    TransactionState m_tx;
    // The transaction lent to a worker while it is out; taken back at the first need of this thread.
    std::shared_ptr<TransactionState> m_lentTransaction;
    // Set on the worker that holds a lent transaction, for as long as it holds it.
    static thread_local AppDatabase *s_lentBook;
    static thread_local TransactionState *s_lentTransaction;
    std::unique_ptr<BookChanges> m_changes;
};
