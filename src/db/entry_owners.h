#pragma once

// The query layer's answer to "which document wrote this entry" (R3: documents own their mirrors),
// one version for the book and the ledger. Read through AppDatabase's connection.

#include "db/records.h"

#include <QString>
#include <optional>

// The active sale, purchase or return that wrote a book or ledger entry.
struct OwningDocument
{
    enum class Kind
    {
        Sale,
        Purchase,
        Return
    };
    Kind kind = Kind::Sale;
    // The invoice or return number, "S-07".
    QString number;

    // "sale", "purchase" or "return"
    QString kindName() const;

    friend bool operator==(const OwningDocument &, const OwningDocument &) = default;
};

namespace EntryOwners {

// The active document that owns the book entry: a sale or purchase whose link names it, or an
// active return whose entry it is (title "Sale Return: R-02" or "Purchase Return: R-02", the refund
// as amount and the return's date). A document in the trash owns nothing: deleting it removed its
// entries, and restoring it writes them anew. Lowest id first when several claim it.
std::optional<OwningDocument> ofEntry(const Transaction &entry);
// The active sale or purchase whose due this ledger entry is (same rules).
std::optional<OwningDocument> ofLedgerEntry(qint64 ledgerEntryId);

} // namespace EntryOwners
