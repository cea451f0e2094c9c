/*
 * Maps schema table names to the book parts that screens reload. It also names parts and reset
 * reasons for logs, and waits until no reload holds a reset any longer. settled() depends on the
 * hold counter that ResetHold raises and lowers, and on the resetSettled signal emitted when the
 * last hold ends.
 */
#include "db/book_changes.h"

#include <QCoroSignal>
#include <QHash>
#include <QStringList>

BookParts bookPartOfTable(const QString &table)
{
    // Several tables share one part: sales, purchases, their items and payment_history all count
    // as Documents.
    static const QHash<QString, BookPart> parts = {
        {QStringLiteral("transactions"), BookPart::Entries},
        {QStringLiteral("categories"), BookPart::Categories},
        {QStringLiteral("wallets"), BookPart::Wallets},
        {QStringLiteral("persons"), BookPart::Persons},
        {QStringLiteral("ledger_transactions"), BookPart::LedgerEntries},
        {QStringLiteral("parties"), BookPart::Parties},
        {QStringLiteral("products"), BookPart::Products},
        {QStringLiteral("sales"), BookPart::Documents},
        {QStringLiteral("purchases"), BookPart::Documents},
        {QStringLiteral("sale_items"), BookPart::Documents},
        {QStringLiteral("purchase_items"), BookPart::Documents},
        {QStringLiteral("payment_history"), BookPart::Documents},
        {QStringLiteral("product_returns"), BookPart::Returns},
        {QStringLiteral("product_return_items"), BookPart::Returns},
        {QStringLiteral("app_settings"), BookPart::Settings},
        {QStringLiteral("invoice_settings"), BookPart::Settings},
    };
    const auto found = parts.constFind(table);
    // An unlisted table maps to an empty set of flags, not to a part.
    return found == parts.cend() ? BookParts() : BookParts(*found);
}

QString describeBookParts(BookParts parts)
{
    // The array's order fixes the output order: Wallets|Entries comes out as "entries|wallets",
    // and no parts gives an empty string.
    static const std::pair<BookPart, const char *> names[] = {
        {BookPart::Entries, "entries"},
        {BookPart::Categories, "categories"},
        {BookPart::Wallets, "wallets"},
        {BookPart::Persons, "persons"},
        {BookPart::LedgerEntries, "ledger entries"},
        {BookPart::Parties, "parties"},
        {BookPart::Products, "products"},
        {BookPart::Documents, "documents"},
        {BookPart::Returns, "returns"},
        {BookPart::Settings, "settings"},
    };
    QStringList found;
    for (const auto &[part, name] : names)
        if (parts.testFlag(part))
            found << QLatin1String(name);
    return found.join(QLatin1Char('|'));
}

QString describeResetReason(ResetReason reason)
{
    switch (reason) {
    case ResetReason::Wipe:
        return QStringLiteral("wipe");
    case ResetReason::EmptyTrash:
        return QStringLiteral("empty trash");
    case ResetReason::RestoreAllFromTrash:
        return QStringLiteral("restore all from trash");
    case ResetReason::Import:
        return QStringLiteral("import");
    case ResetReason::Restore:
        return QStringLiteral("restore");
    }
    // Reached only for a value outside the enum's named cases.
    return QString();
}

QCoro::Task<> BookChanges::settled()
{
    // The count is checked again after each wake, because a new hold may be taken between the
    // signal and the resume; with no holds, the task finishes without suspending.
    while (m_resetHolds > 0) {
        // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
        auto emitted = qCoro(this, &BookChanges::resetSettled);
        co_await emitted;
    }
}
