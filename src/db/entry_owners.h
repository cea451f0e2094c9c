#pragma once

// The query layer's answer to "which document wrote this entry" ("documents own their mirrors"),
// one version for the book and the ledger. Read through AppDatabase's connection.

#include "db/records.h"

#include <QString>
#include <optional>

class AppDatabase;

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

// The mirror entries a sale or purchase still has: the ids of the rows its links name, each only when
// that row is the entry the document wrote.
struct DocumentMirrors
{
    std::optional<qint64> entryId;
    std::optional<qint64> ledgerEntryId;
};

namespace EntryOwners {

// A link alone does not prove that the row it names is the document's: a document in the trash keeps
// the links of the entries its delete removed, and a book filled afresh by an import hands those ids
// to new rows of the user's. So a linked row counts as the document's own only while it still is what
// the document wrote: the book entry with the title "Sale: S-07" (or "Purchase: P-03"), the paid
// amount, the document's date and wallet and income for a sale; the ledger entry with the
// description "Sale Due: S-07" (or "Purchase Due: P-03"), the due amount, the document's date and
// "given" for a sale ("received" for a purchase); in the trash or not. Kind::Return has no links and
// answers none, and so does a missing document.
DocumentMirrors mirrorsOf(AppDatabase &db, OwningDocument::Kind kind, qint64 documentId);

// The active document that owns the book entry: a sale or purchase whose link names it, or an
// active return whose entry it is (title "Sale Return: R-02" or "Purchase Return: R-02", the refund
// as amount and the return's date). A document in the trash owns nothing: deleting it removed its
// entries, and restoring it writes them anew. Lowest id first when several claim it.
// Links count as mirrorsOf() says.
std::optional<OwningDocument> ofEntry(const Transaction &entry);
// The active sale or purchase whose due this ledger entry is (same rules).
std::optional<OwningDocument> ofLedgerEntry(qint64 ledgerEntryId);

} // namespace EntryOwners
