#pragma once

// The trash's own reads and removals beside those of AppDatabase: the deleted rows of the tables
// whose trash list has no ordering of its own, and the removal for good of a purchase or a sale.

#include "db/app_database.h"
#include "db/records.h"

#include <QList>
#include <QSet>

namespace TrashRows {

QList<Category> deletedCategories(AppDatabase &db);
QList<Person> deletedPersons(AppDatabase &db);
QList<LedgerTransaction> deletedLedgerTransactions(AppDatabase &db);
QList<Party> deletedParties(AppDatabase &db);
QList<Product> deletedProducts(AppDatabase &db);

// The rows among `ids` of R's table that are in the trash now, in no particular order: what the trash
// reads again after a write named those rows. Defined for the records of the trash's eight tables.
template <class R> QList<R> deletedAmong(AppDatabase &db, const QSet<qint64> &ids);

// Removes the document row for good when it is in the trash; its lines go with it (foreign keys). Answers the
// rows deleted.
int permanentlyDeletePurchase(AppDatabase &db, qint64 id);
int permanentlyDeleteSale(AppDatabase &db, qint64 id);

} // namespace TrashRows
