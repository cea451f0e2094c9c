#pragma once

#include "db/records.h"
#include "db/timestamp.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A refused write of the income and expense book; what() is the text the user sees.
class BookError : public std::runtime_error
{
public:
    explicit BookError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// What the entry form hands over for a new or changed entry.
struct BookEntryInput
{
    std::optional<QString> title;
    double amount = 0.0;
    bool isIncome = false;
    Timestamp date;
    std::optional<qint64> categoryId;
    std::optional<qint64> walletId;
};

// The book's writes: entries with their wallet effects, categories and wallets. Each runs in one
// database transaction and works from the rows as stored at that moment; wallet balances move only
// through WalletEffects. Refusals throw BookError (or WalletRefused for a wallet id that names no
// active wallet) and leave the file as it was; among them control characters in an entry's title
// (line breaks and tabs aside) and in category and wallet names. The screens learn of the change through the
// database's change hub, never from here.
class BookWriter
{
public:
    BookWriter() = delete;

    // What an edit or delete found.
    enum class Outcome
    {
        Written,
        NotActive, // the row is in the trash: nothing is undone a second time
        Missing,   // no row has the id
    };

    // ---- entries ----
    // Inserts the entry and applies its wallet effect; answers the new id.
    static qint64 addEntry(const BookEntryInput &input);
    // Reverses the stored effect, writes the input over the stored row (its status stays) and
    // applies the new effect. Refuses an entry that a document owns ("This entry belongs to sale
    // S-07; change it there").
    static Outcome updateEntry(qint64 id, const BookEntryInput &input);
    // Reverses the stored effect and moves the entry to the trash; refuses an entry a document owns.
    static Outcome deleteEntry(qint64 id);

    // ---- categories ----
    // A new category goes to the top of the list; answers its id.
    static qint64 addCategory(const QString &name);
    // Renames the category; it keeps its stored place and creation time (`listed` stands in when
    // the row is gone).
    static void updateCategory(const Category &listed, const QString &name);
    // Writes 0, 1, 2, ... into "order" by list position.
    static void reorderCategories(const QList<Category> &categories);
    static void deleteCategory(qint64 id);

    // ---- wallets ----
    // Refuses a name an active wallet already has ("Wallet name already exists").
    static qint64 addWallet(const QString &name, double balance, bool isDefault, qint64 order);
    // Answers false when no wallet has the id.
    static bool updateWallet(qint64 id, bool isDefault, const QString &name, double balance);
    static bool setDefaultWallet(qint64 id);
    // Moves an active wallet to the trash, handing its default mark to the first other active
    // wallet. A wallet that is not active changes nothing (answers NotActive or Missing).
    static Outcome deleteWallet(qint64 id);
    static void reorderWallets(const QList<Wallet> &wallets);

    enum class TransferOutcome
    {
        Done,
        NoSource,
        NoDestination,
        Short
    };
    // Moves the amount between two active wallets when the source holds enough.
    static TransferOutcome transfer(qint64 fromWalletId, qint64 toWalletId, double amount);
};
