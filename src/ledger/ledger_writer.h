#pragma once

#include "db/records.h"
#include "db/timestamp.h"

#include <QString>
#include <optional>
#include <stdexcept>

// A refused ledger write; what() is the text the user sees.
class LedgerError : public std::runtime_error
{
public:
    explicit LedgerError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// What the entry form hands over for a new or changed entry.
struct LedgerEntryInput
{
    qint64 personId = 0;
    double amount = 0.0;
    // "given" or "received"
    QString type;
    QString description;
    Timestamp date;
    std::optional<qint64> walletId;
};

// What the person form hands over for a new or changed person; empty optional texts are stored
// as NULL.
struct PersonInput
{
    QString name;
    std::optional<QString> phoneNumber;
    std::optional<QString> address;
    std::optional<QString> imageUrl;
    Timestamp createdAt;
};

// The ledger's writes that touch more than one row. Each runs in one database transaction and works
// from the row as stored at that moment, so a wallet is moved exactly once per effect and a
// failure leaves the file as it was.
class LedgerWriter
{
public:
    LedgerWriter() = delete;

    // A received entry puts its amount into its wallet; every other type takes it out.
    static bool addsToWallet(const QString &type) { return type == QLatin1String("received"); }

    // Wallet effects go through WalletEffects: a wallet id that names no active wallet is refused
    // (WalletRefused) when an entry is added or changed.
    // Inserts the entry and applies its wallet effect; answers the stored row.
    static LedgerTransaction addEntry(const LedgerEntryInput &input);
    // Reverses the stored effect, writes the stored row with the input's amount, type, description,
    // date and wallet (person, creation time and status stay), then applies the new effect.
    static LedgerTransaction updateEntry(qint64 id, const LedgerEntryInput &input);
    // Reverses the stored effect and moves the entry to the trash; answers the row as it was.
    static LedgerTransaction deleteEntry(qint64 id);
    // Refuses (LedgerError) an entry that is gone, in the trash, or owned by a sale or purchase.
    static LedgerTransaction editableEntry(qint64 id);
    // "Sale S-07" or "Purchase P-03" when a document wrote this entry as its due.
    static std::optional<QString> owningDocument(qint64 entryId);

    // Answers the new id.
    static qint64 addPerson(const PersonInput &input);
    // Writes the stored row with the input's fields; id, status and party link stay.
    static Person updatePerson(qint64 id, const PersonInput &input);
    // Moves an active person to the trash; its entries and wallets stay as they are.
    static void deletePerson(qint64 id);

    // Refuses what the columns or the ledger's rules do not allow.
    static void checkEntry(const LedgerEntryInput &input);
    static void checkPerson(const PersonInput &input);
};
