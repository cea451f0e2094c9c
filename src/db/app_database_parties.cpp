/*
 * Reads and writes parties and products, and keeps each party mirrored by a ledger person. Adding
 * or updating a party runs the party write and syncPartyToPerson inside one transaction call, and
 * the sync rethrows its failures, so a party is not left without its person. The person lookup
 * prefers an active mirror, so an update reaches it even when older mirrors sit in the trash. Soft
 * deletes only set the status column, and product stock moves through a signed delta built from an
 * add flag.
 */
#include "core/ports.h"
#include "db/app_database.h"
#include "db/bounded_updates.h"
#include "db/companions.h"
#include "db/query_helpers.h"

#include <QDebug>

namespace {

// An absent field and a present null both give nullopt, so the sync sees one kind of missing
// value.
template <class T> std::optional<T> valueOrNull(const Value<std::optional<T>> &value)
{
    return value.present() ? value.value() : std::nullopt;
}

// A null leaves the column to its default (NULL) on insert.
template <class T> Value<std::optional<T>> presentUnlessNull(const std::optional<T> &value)
{
    return value ? Value<std::optional<T>>(value) : Value<std::optional<T>>();
}

} // namespace

QList<Party> AppDatabase::getAllParties(const QString &type)
{
    // Ties on created_at fall back to id DESC, so parties made in the same instant still list
    // newest first in a fixed order.
    return selectRecords<Party>(
        connection(),
        QStringLiteral(
            "SELECT * FROM parties WHERE status = ? AND type = ? ORDER BY created_at DESC, id DESC"),
        kStatusActive, type);
}

QList<Party> AppDatabase::getSuppliers()
{
    return getAllParties(QStringLiteral("supplier"));
}

QList<Party> AppDatabase::getCustomers()
{
    return getAllParties(QStringLiteral("customer"));
}

std::optional<Party> AppDatabase::getPartyById(qint64 id)
{
    return selectRecord<Party>(connection(), QStringLiteral("SELECT * FROM parties WHERE id = ?"), id);
}

qint64 AppDatabase::addPartyWithSync(const PartiesCompanion &party)
{
    return transaction([&] {
        const qint64 id = insertInto(connection(), party);
        // value() requires the companion to carry a name; the person is linked through the id the
        // insert just returned.
        syncPartyToPerson(id, party.name.value(), valueOrNull(party.phoneNumber), valueOrNull(party.address),
                          valueOrNull(party.imageUrl));
        return id;
    });
}

void AppDatabase::updatePartyWithSync(const Party &party)
{
    transaction([&] {
        // Without the party there is nothing to mirror, and a person naming it could not be written.
        if (!replaceRow(connection(), party))
            return;
        syncPartyToPerson(party.id, party.name, party.phoneNumber, party.address, party.imageUrl);
    });
}

void AppDatabase::syncPartyToPerson(qint64 partyId, const QString &name,
                                    const std::optional<QString> &phoneNumber,
                                    const std::optional<QString> &address,
                                    const std::optional<QString> &imageUrl)
{
    try {
        transaction([&] {
            if (const std::optional<Person> person = getPersonByPartyId(partyId)) {
                // id, creation time, status and party link stay; a mirror in the trash stays there.
                replaceRow(connection(), person->copyWith({.name = name,
                                                           .phoneNumber = phoneNumber,
                                                           .address = address,
                                                           .imageUrl = imageUrl}));
            } else {
                // presentUnlessNull marks each null as absent, so the insert leaves that column
                // out instead of binding it.
                insertInto(connection(),
                           PersonsCompanion{.name = name,
                                            .phoneNumber = presentUnlessNull(phoneNumber),
                                            .address = presentUnlessNull(address),
                                            .imageUrl = presentUnlessNull(imageUrl),
                                            .createdAt = Timestamp::fromDateTime(Ports::clock().now()),
                                            .partyId = std::optional<qint64>(partyId)});
            }
        });
    } catch (const std::exception &e) {
        // A party without its ledger person would drop out of the ledger selectors, so the failure
        // undoes the party write too.
        qDebug().noquote() << QStringLiteral("Error syncing party to person: ") + QString::fromUtf8(e.what());
        throw;
    }
}

std::optional<Person> AppDatabase::getPersonByPartyId(qint64 partyId)
{
    // Active mirrors sort first, then the lowest id: with a deleted mirror id 3 and active ones id
    // 7 and 9, id 7 is returned; with only deleted mirrors, the lowest id among them.
    return selectRecord<Person>(
        connection(),
        QStringLiteral("SELECT * FROM persons WHERE party_id = ?"
                       " ORDER BY CASE WHEN status = ? THEN 0 ELSE 1 END, id LIMIT 1"),
        partyId, kStatusActive);
}

int AppDatabase::softDeleteParty(qint64 id)
{
    // Only the party row changes; its ledger person keeps its status. Returns the changed row
    // count, 0 for an unknown id.
    return write([&] {
        return execBound(connection(), QStringLiteral("UPDATE parties SET status = ? WHERE id = ?"),
                         kStatusDeleted, id);
    });
}

QList<Product> AppDatabase::getAllProducts()
{
    return selectRecords<Product>(
        connection(),
        QStringLiteral("SELECT * FROM products WHERE status = ? ORDER BY created_at DESC, id DESC"),
        kStatusActive);
}

QList<Product> AppDatabase::getLowStockProducts()
{
    // The comparison is inclusive: stock 5 against a minimum of 5 is listed. Lowest stock comes
    // first, id breaking ties.
    return selectRecords<Product>(
        connection(),
        QStringLiteral("SELECT * FROM products WHERE status = ?"
                       " AND current_stock <= minimum_stock ORDER BY current_stock, id"),
        kStatusActive);
}

std::optional<Product> AppDatabase::getProductById(qint64 id)
{
    return selectRecord<Product>(connection(), QStringLiteral("SELECT * FROM products WHERE id = ?"), id);
}

qint64 AppDatabase::addProduct(const ProductsCompanion &product)
{
    return write([&] { return insertInto(connection(), product); });
}

bool AppDatabase::updateProduct(const Product &product)
{
    return write([&] { return replaceRow(connection(), product); });
}

void AppDatabase::updateProductStock(qint64 productId, bool add, double quantity)
{
    // Turns the flag into a sign: add false with quantity 3 applies -3 to the product's stock.
    write([&] { addToProductStock(connection(), productId, add ? quantity : -quantity); });
}

int AppDatabase::softDeleteProduct(qint64 id)
{
    return write([&] {
        return execBound(connection(), QStringLiteral("UPDATE products SET status = ? WHERE id = ?"),
                         kStatusDeleted, id);
    });
}
