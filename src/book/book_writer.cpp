/*
 * Writes the book's entries, categories and wallets to the application database, with most changes
 * run inside one db.transaction so their reads and writes see one state of the file. Entry writes
 * keep wallet balances in step: adding applies the entry's wallet effect, editing reverses the
 * stored entry's effect before applying the new one, and deleting reverses it before the soft
 * delete. Edits and deletes first go through readChangeable, which answers Missing or NotActive
 * without writing and throws BookError for an entry a document owns. Text is checked for control
 * characters before any transaction opens.
 */
#include "book/book_writer.h"

#include "core/input_limits.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "db/entry_owners.h"
#include "db/query_helpers.h"
#include "db/wallet_effects.h"

namespace {

// The effect an entry has on its wallet's balance; reversing the stored entry's effect undoes what
// it did when it was written.
WalletEffect effectOf(const Transaction &entry)
{
    return {entry.walletId, entry.isIncome, entry.amount};
}

// An entry a document wrote is changed only through that document ("documents own their mirrors",
// docs/architecture.md).
void refuseOwned(const Transaction &entry, const char *where)
{
    // `where` names the action the user is sent to do in the owning document, such as "change" or
    // "delete".
    if (const auto owner = EntryOwners::ofEntry(entry))
        throw BookError(QStringLiteral("This entry belongs to %1 %2; %3 it there")
                            .arg(owner->kindName(), owner->number, QLatin1String(where)));
}

// Reads the entry an edit or delete is about, inside its transaction, so the effect undone is the one
// on file. Answers Written when `stored` holds an active entry no document owns.
BookWriter::Outcome readChangeable(qint64 id, const char *where, std::optional<Transaction> &stored)
{
    stored = AppDatabase::instance().getTransactionById(id);
    if (!stored)
        return BookWriter::Outcome::Missing;
    // Any status other than active answers NotActive, so no wallet effect is reversed twice
    // through this path.
    if (stored->status != kStatusActive)
        return BookWriter::Outcome::NotActive;
    // Ownership is checked last, so a missing or inactive entry answers an outcome rather than
    // throwing.
    refuseOwned(*stored, where);
    return BookWriter::Outcome::Written;
}

// A title may run over several lines; a name is one line. Neither holds other control characters,
// which the book would store but show cut (a NUL) or garbled.
void refuseControlCharacters(const std::optional<QString> &text, bool lineBreaks, const QString &what)
{
    // An absent text is not checked at all; only a present one can be refused.
    if (text && InputLimits::hasControlCharacters(*text, lineBreaks))
        throw BookError(QStringLiteral("%1 cannot hold control characters").arg(what));
}

void checkEntry(const BookEntryInput &input)
{
    refuseControlCharacters(input.title, true, QStringLiteral("The description"));
}

} // namespace

qint64 BookWriter::addEntry(const BookEntryInput &input)
{
    // Checked before the transaction opens, so a refused title reaches neither the database nor a
    // wallet.
    checkEntry(input);
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        TransactionsCompanion row;
        row.title = input.title;
        row.amount = input.amount;
        row.isIncome = input.isIncome;
        row.date = input.date;
        row.status = kStatusActive;
        row.categoryId = input.categoryId;
        row.walletId = input.walletId;
        const qint64 id = db.addTransaction(row);
        // The balance changes in the same transaction as the insert, using the input's wallet,
        // direction and amount.
        WalletEffects::apply({input.walletId, input.isIncome, input.amount});
        return id;
    });
}

BookWriter::Outcome BookWriter::updateEntry(qint64 id, const BookEntryInput &input)
{
    checkEntry(input);
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        std::optional<Transaction> stored;
        if (const Outcome found = readChangeable(id, "change", stored); found != Outcome::Written)
            return found;
        // Reversing the old effect before applying the new one handles a change of wallet, amount
        // or direction alike: a 50 expense on wallet A edited to an 80 income on wallet B adds 50
        // back to A, then 80 to B.
        WalletEffects::reverse(effectOf(*stored));
        // The stored status is kept; readChangeable has already made sure it is active.
        const Transaction changed{id,         input.title,    input.amount,     input.isIncome,
                                  input.date, stored->status, input.categoryId, input.walletId};
        db.updateTransaction(changed);
        WalletEffects::apply(effectOf(changed));
        return Outcome::Written;
    });
}

BookWriter::Outcome BookWriter::deleteEntry(qint64 id)
{
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        std::optional<Transaction> stored;
        if (const Outcome found = readChangeable(id, "delete", stored); found != Outcome::Written)
            return found;
        WalletEffects::reverse(effectOf(*stored));
        db.softDeleteTransaction(id);
        return Outcome::Written;
    });
}

qint64 BookWriter::addCategory(const QString &name)
{
    refuseControlCharacters(name, false, QStringLiteral("A category name"));
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        const QList<Category> active = db.getAllCategories();
        CategoriesCompanion row;
        row.name = name;
        // The new category's order is one less than the first listed active category's: a first
        // order of 3 gives 2; with no categories it is 0.
        row.order = active.isEmpty() ? qint64(0) : active.first().order - 1;
        row.createdAt = Timestamp::fromDateTime(Ports::clock().now());
        return db.addCategory(row);
    });
}

void BookWriter::updateCategory(const Category &listed, const QString &name)
{
    refuseControlCharacters(name, false, QStringLiteral("A category name"));
    auto &db = AppDatabase::instance();
    db.transaction([&] {
        // A reorder since the list was loaded has moved the stored order: keep the stored place.
        const auto stored = db.getCategoryById(listed.id);
        // When the stored row is not found, the listed category's order and creation time are used
        // instead.
        const Category &base = stored ? *stored : listed;
        // Whatever the stored status was, the row is written back as active.
        db.updateCategory(Category{listed.id, name, base.order, base.createdAt, kStatusActive});
    });
}

void BookWriter::reorderCategories(const QList<Category> &categories)
{
    AppDatabase::instance().updateCategoriesOrder(categories);
}

void BookWriter::deleteCategory(qint64 id)
{
    AppDatabase::instance().softDeleteCategory(id);
}

qint64 BookWriter::addWallet(const QString &name, double balance, bool isDefault, qint64 order)
{
    refuseControlCharacters(name, false, QStringLiteral("A wallet name"));
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        // The name test runs in the same transaction as the insert, so both see one state of the
        // file.
        if (db.walletNameExists(name))
            throw BookError(QStringLiteral("Wallet name already exists"));
        // Marking it default clears the mark elsewhere in the same transaction.
        WalletsCompanion row;
        row.name = name;
        row.balance = balance;
        row.isDefault = isDefault;
        row.order = order;
        row.createdAt = Timestamp::fromDateTime(Ports::clock().now());
        return db.addWallet(row);
    });
}

bool BookWriter::updateWallet(qint64 id, bool isDefault, const QString &name, double balance)
{
    refuseControlCharacters(name, false, QStringLiteral("A wallet name"));
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        const auto stored = db.getWalletById(id);
        if (!stored)
            return false;
        if (db.walletNameExists(name, id))
            throw BookError(QStringLiteral("Wallet name already exists"));
        db.updateWallet(
            Wallet{id, name, balance, isDefault, stored->order, stored->createdAt, stored->status});
        return true;
    });
}

bool BookWriter::setDefaultWallet(qint64 id)
{
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        auto stored = db.getWalletById(id);
        if (!stored)
            return false;
        stored->isDefault = true;
        db.updateWallet(*stored);
        return true;
    });
}

BookWriter::Outcome BookWriter::deleteWallet(qint64 id)
{
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        const auto stored = db.getWalletById(id);
        if (!stored)
            return Outcome::Missing;
        // Deletes check status: a wallet already in the trash was handled when it went there.
        if (stored->status != kStatusActive)
            return Outcome::NotActive;
        // When the default wallet goes, the first other wallet getAllWallets returns takes the
        // mark; with no other wallet, the mark is simply gone.
        if (stored->isDefault) {
            for (Wallet other : db.getAllWallets()) {
                if (other.id == id)
                    continue;
                other.isDefault = true;
                db.updateWallet(other);
                break;
            }
        }
        db.softDeleteWallet(id);
        return Outcome::Written;
    });
}

void BookWriter::reorderWallets(const QList<Wallet> &wallets)
{
    AppDatabase::instance().updateWalletsOrder(wallets);
}

BookWriter::TransferOutcome BookWriter::transfer(qint64 fromWalletId, qint64 toWalletId, double amount)
{
    auto &db = AppDatabase::instance();
    // The balance test and both balance writes see one state of the file.
    return db.transaction([&] {
        const auto source = db.getWalletById(fromWalletId);
        // A wallet that is missing or not active refuses the transfer before any balance is read
        // or written.
        if (!source || source->status != kStatusActive)
            return TransferOutcome::NoSource;
        const auto destination = db.getWalletById(toWalletId);
        if (!destination || destination->status != kStatusActive)
            return TransferOutcome::NoDestination;
        // Only the source's balance is tested, and a transfer of exactly the balance goes through,
        // leaving it at 0.
        if (amount > source->balance)
            return TransferOutcome::Short;
        // The move is applied as an expense on the source and an income on the destination.
        WalletEffects::apply({fromWalletId, false, amount});
        WalletEffects::apply({toWalletId, true, amount});
        return TransferOutcome::Done;
    });
}
