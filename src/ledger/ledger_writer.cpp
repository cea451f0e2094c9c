/*
 * Carries out the ledger's writes after checking the form input. Adding, changing and trashing an
 * entry each run in one database transaction; changing and trashing first pass the stored row
 * through editableEntry, which refuses rows that are gone, trashed or owned by a sale or purchase.
 * The stored wallet effect is then reversed before the new one is applied or the row is trashed.
 * Person writes store a trimmed name and turn blank optional texts into absent values.
 */
#include "ledger/ledger_writer.h"

#include "core/input_limits.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "db/entry_owners.h"
#include "db/wallet_effects.h"
#include "ledger/ledger_input.h"

#include <cmath>

namespace {

// Status of a row that is not in the trash; editableEntry and deletePerson compare against it.
const QString activeStatus = QStringLiteral("active");

// The effect as stored: the entry's wallet, the direction its type gives, and its amount;
// updateEntry and deleteEntry reverse exactly this.
WalletEffect effectOf(const LedgerTransaction &entry)
{
    return {entry.walletId, LedgerWriter::addsToWallet(entry.type), entry.amount};
}

// Blank or whitespace-only text becomes nullopt and any other text is stored trimmed, so "  "
// gives nothing and " Road 5 " gives "Road 5".
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

void LedgerWriter::checkEntry(const LedgerEntryInput &input)
{
    // NaN, infinity, 0 and negatives are refused with the plain message before the size limit is
    // asked.
    if (!std::isfinite(input.amount) || input.amount <= 0)
        throw LedgerError(QStringLiteral("Enter valid amount"));
    if (!InputLimits::acceptsNumber(input.amount))
        throw LedgerError(InputLimits::numberTooLargeText(QStringLiteral("Amount")));
}

void LedgerWriter::checkPerson(const PersonInput &input)
{
    // The length limit counts the trimmed name, so surrounding spaces never push a name over the
    // limit.
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        throw LedgerError(QStringLiteral("Please enter name"));
    if (name.size() > LedgerInput::maxPersonNameLength)
        throw LedgerError(
            QStringLiteral("Name can be at most %1 characters").arg(LedgerInput::maxPersonNameLength));
}

std::optional<QString> LedgerWriter::owningDocument(qint64 entryId)
{
    const auto owner = EntryOwners::ofLedgerEntry(entryId);
    if (!owner)
        return std::nullopt;
    // The label starts with the document kind, which editableEntry reads back by prefix.
    return (owner->kind == OwningDocument::Kind::Sale ? QStringLiteral("Sale ")
                                                      : QStringLiteral("Purchase ")) +
           owner->number;
}

LedgerTransaction LedgerWriter::editableEntry(qint64 id)
{
    const auto stored = AppDatabase::instance().getLedgerTransactionById(id);
    if (!stored || stored->status != activeStatus)
        throw LedgerError(QStringLiteral("This transaction is no longer active"));
    // The second argument comes from the label's prefix: "Sale S-07" yields "This transaction
    // belongs to Sale S-07; change it from that sale".
    if (const auto document = owningDocument(id))
        throw LedgerError(QStringLiteral("This transaction belongs to %1; change it from that %2")
                              .arg(*document, document->startsWith(QLatin1String("Sale"))
                                                  ? QStringLiteral("sale")
                                                  : QStringLiteral("purchase")));
    return *stored;
}

LedgerTransaction LedgerWriter::addEntry(const LedgerEntryInput &input)
{
    checkEntry(input);
    auto &db = AppDatabase::instance();
    // Insert and wallet effect share the transaction, so a refused wallet also undoes the inserted
    // row.
    return db.transaction([&] {
        LedgerTransactionsCompanion row;
        row.personId = input.personId;
        row.amount = input.amount;
        row.type = input.type;
        row.description = std::optional<QString>(input.description);
        row.date = input.date;
        // The creation time comes from the clock port, not from the form.
        row.createdAt = Timestamp::fromDateTime(Ports::clock().now());
        row.walletId = input.walletId;
        const qint64 id = db.addLedgerTransaction(row);
        WalletEffects::apply({input.walletId, addsToWallet(input.type), input.amount});
        // The row is read back after the insert rather than built from the input.
        return *db.getLedgerTransactionById(id);
    });
}

LedgerTransaction LedgerWriter::updateEntry(qint64 id, const LedgerEntryInput &input)
{
    checkEntry(input);
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        // The entry is checked and read inside the transaction, so the effect reversed is the one
        // stored now. Example: a given 100 from wallet A changed to received 40 into wallet B puts
        // 100 back into A, then adds 40 to B.
        const LedgerTransaction stored = editableEntry(id);
        WalletEffects::reverse(effectOf(stored));
        // Starting from the stored row keeps its person, creation time and status; the input's
        // personId is not used here.
        LedgerTransaction changed = stored;
        changed.amount = input.amount;
        changed.type = input.type;
        changed.description = input.description;
        changed.date = input.date;
        changed.walletId = input.walletId;
        db.updateLedgerTransaction(changed);
        WalletEffects::apply(effectOf(changed));
        return *db.getLedgerTransactionById(id);
    });
}

LedgerTransaction LedgerWriter::deleteEntry(qint64 id)
{
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        // Read and checked inside the transaction, like updateEntry, so the reversed effect
        // matches the stored row.
        const LedgerTransaction stored = editableEntry(id);
        WalletEffects::reverse(effectOf(stored));
        db.softDeleteLedgerTransaction(id);
        // Answers the row as it stood before it was trashed.
        return stored;
    });
}

qint64 LedgerWriter::addPerson(const PersonInput &input)
{
    checkPerson(input);
    // Adding a person writes one row and touches no wallet, so no transaction is opened.
    PersonsCompanion row;
    row.name = input.name.trimmed();
    row.phoneNumber = nonEmpty(input.phoneNumber);
    row.address = nonEmpty(input.address);
    row.imageUrl = nonEmpty(input.imageUrl);
    row.createdAt = input.createdAt;
    return AppDatabase::instance().addPerson(row);
}

Person LedgerWriter::updatePerson(qint64 id, const PersonInput &input)
{
    checkPerson(input);
    auto &db = AppDatabase::instance();
    return db.transaction([&] {
        // Only a missing row is refused here; the status is not checked, unlike deletePerson.
        const auto stored = db.getPersonById(id);
        if (!stored)
            throw LedgerError(QStringLiteral("This person no longer exists"));
        Person changed = *stored;
        changed.name = input.name.trimmed();
        changed.phoneNumber = nonEmpty(input.phoneNumber);
        changed.address = nonEmpty(input.address);
        changed.imageUrl = nonEmpty(input.imageUrl);
        // The creation time is taken from the input, so the form decides it.
        changed.createdAt = input.createdAt;
        db.updatePerson(changed);
        return *db.getPersonById(id);
    });
}

void LedgerWriter::deletePerson(qint64 id)
{
    auto &db = AppDatabase::instance();
    db.transaction([&] {
        const auto stored = db.getPersonById(id);
        // A person already in the trash is refused, so trashing the same person twice reports an
        // error.
        if (!stored || stored->status != activeStatus)
            throw LedgerError(QStringLiteral("This person is no longer active"));
        db.softDeletePerson(id);
    });
}
