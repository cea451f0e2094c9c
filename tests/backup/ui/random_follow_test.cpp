// Long random runs of writes through every path the books follow (their own writes, writes of other
// books, the trash, bulk rewrites) with reloads between them: whenever the books have settled, the
// ledger's persons and totals, the shop's figures and the trash equal what a fresh controller reads.

#include "backup/trash_controller.h"
#include "backup/ui/long_book_fixture.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "core/worker_thread.h"
#include "ledger/ledger_controller.h"
#include "ledger/ledger_writer.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_writer.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// apart names the first row where two lists part by the id its callback reads; a PersonWithBalance
// keeps that id inside its person, so rowId, which reads row.id, does not fit persons.
const auto personId = [](const PersonWithBalance &p) { return p.person.id; };

// Adds to the long-book fixture the two helpers the random runs need: settle, which waits until
// every book, the hub and the workers have come to rest before a check, and turns, which lets the
// event loop run a random number of times between steps.
class RandomFollowTest : public LongBookTest
{
protected:
    // Every reload started has ended, the resets are settled and the walks on workers are back.
    bool settle(std::vector<QCoro::Task<>> &reloads)
    {
        // The outcome is kept rather than returned at once, so the hub is still waited on and the
        // reload list still cleared when the wait gave up; the caller asserts on the returned
        // value.
        const bool done = driveUntil([&] {
            // Settled means every reload task this run started is ready and none of the book, the
            // shop or the ledger is loading.
            return std::all_of(reloads.begin(), reloads.end(), [](const auto &t) { return t.isReady(); }) &&
                   !book->isLoading() && !trade->isLoading() && !ledger->isLoading();
        });
        // Held resets are let go only once the last book has read, so this wait comes after the
        // controllers have stopped loading.
        QCoro::waitFor(db().changes().settled());
        // A walk's end places the documents written meanwhile and walks them in turn.
        for (int round = 0; round < 4; ++round) {
            // Each round calls stopWorkerThreads and then turns the loop once, so that what a
            // finished walk posted to this thread is delivered; delivering it may start another
            // walk, which the next round takes in.
            stopWorkerThreads();
            QCoreApplication::processEvents();
        }
        // Only tasks started after this check are waited on by the next one.
        reloads.clear();
        return done;
    }

    // Turns the loop between zero and `most` times, both ends included: bounded(most + 1) with
    // most 3 gives 0, 1, 2 or 3, so workers' results land at random points between the writes.
    void turns(QRandomGenerator &random, int most)
    {
        for (int i = random.bounded(most + 1); i > 0; --i)
            QCoreApplication::processEvents();
    }
};

} // namespace

// Persons with their totals follow entries written by hand, the dues of sales and purchases, persons
// added, renamed, redated, deleted and restored, and bulk rewrites, under every chip and search: the
// list shown is always what the chip and the search keep of a fresh read.
TEST_F(RandomFollowTest, TheLedgerFollowsRandomWritesAsAFreshReadListsIt)
{
    // The test book plus 5,000 copied entries and sales and 4,500 copied purchases, loaded into
    // every book.
    writeLongBook(4500);
    // A fixed seed makes every run draw the same picks, so a step that fails fails again at the
    // same step.
    QRandomGenerator random(20261217);
    // Persons created at a handful of moments, so that many share one; some with a phone or an
    // address that the search finds.
    const QStringList names = {QStringLiteral("Karim"), QStringLiteral("রহিম"),  QStringLiteral("Salma"),
                               QStringLiteral("Nadia"), QStringLiteral("জামাল"), QStringLiteral("Babu")};
    // All 400 persons and their entries go in one transaction.
    db().transaction([&] {
        // Names cycle through the six above and carry their index, so each is distinct: i = 7
        // gives names[1] followed by "7".
        for (int i = 0; i < 400; ++i) {
            // A phone when i % 3 is not 0 (i = 1 gives "0171"), "Dhaka" as address only when i % 4
            // is 0, and one of seven creation moments a thousand seconds apart, so about 57
            // persons share each moment.
            const qint64 person = db().addPerson(
                {.name = names[i % names.size()] + QString::number(i),
                 .phoneNumber = i % 3 ? std::optional<QString>(QStringLiteral("017%1").arg(i)) : std::nullopt,
                 .address = i % 4 ? std::nullopt : std::optional<QString>(QStringLiteral("Dhaka")),
                 .createdAt = at(1'700'000'000 + (i % 7) * 1000)});
            // Zero to five entries each; amounts are draws from 1 to 89,999 divided by 7, so they
            // carry long fractions, 10 / 7 for one, and their sums depend on the order they are
            // added in.
            for (int k = random.bounded(6); k > 0; --k)
                db().addLedgerTransaction(
                    {.personId = person,
                     .amount = random.bounded(1, 90000) / 7.0,
                     .type = random.bounded(2) ? QStringLiteral("given") : QStringLiteral("received"),
                     .date = at(1'700'300'000),
                     .createdAt = at(1'700'300'000)});
        }
    });
    // Awaited so that the check below sees the persons just written.
    QCoro::waitFor(ledger->reloadAllPersons());
    // The 400 written here plus the persons writeBook already wrote.
    ASSERT_GT(ledger->allPersons().size(), 400);

    // The chip names handed to toggleFilter; the check copies whichever chip ends up selected.
    const QStringList chips = {QStringLiteral("all"), QStringLiteral("due"), QStringLiteral("loan")};
    // An empty query clears the search; "dhaka" differs in case from the address written, and
    // whatever the search makes of that, the fresh controller below must make the same.
    const QStringList searches = {QString(),
                                  QStringLiteral("a"),
                                  QStringLiteral("017"),
                                  QStringLiteral("রহ"),
                                  QStringLiteral("dhaka"),
                                  QStringLiteral("1")};
    // Drawn from allPersons, the unfiltered list, so the chip and the search do not narrow which
    // person a step touches.
    const auto somePerson = [&] {
        const auto &all = ledger->allPersons();
        return all.at(random.bounded(int(all.size()))).person;
    };
    // An active entry read straight from the file rather than from a controller; empty when no
    // entry is active, and the steps that use it then do nothing.
    const auto someEntry = [&]() -> std::optional<LedgerTransaction> {
        SQLite::Statement q(db().connection(), "SELECT id FROM ledger_transactions WHERE status = 'active' "
                                               "ORDER BY random() LIMIT 1");
        if (!q.executeStep())
            return std::nullopt;
        return db().getLedgerTransactionById(q.getColumn(0).getInt64());
    };
    std::vector<QCoro::Task<>> reloads;
    // Persons this run sent to the trash, for restores and removals for good later; a person
    // leaves this list when either is done to it.
    std::vector<qint64> deletedPersons;
    // The sales (true) and purchases of this run.
    std::vector<std::pair<bool, qint64>> documents;
    // One counter, so the invoice numbers "L-1", "L-2" and so on never repeat within the run.
    int invoice = 0;
    // 240 steps, checked after every sixth: 40 checks in all.
    for (int step = 1; step <= 240; ++step) {
        // A draw from 0 to 99; each branch below takes a band of it, 0 to 15 for a new entry, so
        // the band widths are the shares of the steps.
        const int pick = random.bounded(100);
        if (pick < 16) {
            // No id makes this a new entry, with or without the cash wallet, so wallet balances
            // move as well as persons.
            LedgerController::saveEntry(
                std::nullopt,
                {.personId = somePerson().id,
                 .amount = random.bounded(1, 90000) / 7.0,
                 .type = random.bounded(2) ? QStringLiteral("given") : QStringLiteral("received"),
                 .description = QStringLiteral("হাতে"),
                 .date = at(1'700'700'000),
                 .walletId = random.bounded(2) ? std::optional<qint64>(cash) : std::nullopt});
        } else if (pick < 24) {
            // The amount is doubled plus 0.1 and the direction flipped, so the person's balance
            // changes in size and in sign: given 10 becomes received 20.1.
            if (const auto entry = someEntry())
                LedgerController::saveEntry(entry->id, {.personId = entry->personId,
                                                        .amount = entry->amount * 2 + 0.1,
                                                        .type = entry->type == QLatin1String("given")
                                                                    ? QStringLiteral("received")
                                                                    : QStringLiteral("given"),
                                                        .description = entry->description.value_or(QString()),
                                                        .date = entry->date,
                                                        .walletId = entry->walletId});
        } else if (pick < 30) {
            // Only active entries are drawn; a deleted one is not tried again.
            if (const auto entry = someEntry()) {
                try {
                    LedgerWriter::deleteEntry(entry->id);
                } catch (const LedgerError &) {
                    // An entry of a sale or purchase changes with its document only.
                }
            }
        } else if (pick < 40) {
            // A sale or a purchase whose due is written to a person's account, or one deleted.
            const Person person = somePerson();
            // Sale or purchase, one chance in two each.
            const bool sale = random.bounded(2);
            // One line of 60 with 0 to 49 paid, so between 11 and 60 is left for the person's
            // account.
            const DocumentInput input{.invoiceNumber = QStringLiteral("L-%1").arg(++invoice),
                                      .items = {{.productId = rice, .quantity = 1, .unitPrice = 60}},
                                      .ledgerPersonId = person.id,
                                      .paidAmount = double(random.bounded(50)),
                                      .paymentMethod = QStringLiteral("cash"),
                                      .date = QDateTime::fromSecsSinceEpoch(1'700'800'000),
                                      .walletId = cash};
            // Draws 30 to 35 post a document; 36 to 39 delete the last one posted, when any is
            // left.
            if (pick < 36) {
                // Only documents that were posted are kept for deletion.
                if (const auto id = sale ? trade->postSale(input) : trade->createPurchase(input))
                    documents.emplace_back(sale, *id);
            } else if (!documents.empty()) {
                // Taken from the back and removed, so each document this run posted is deleted at
                // most once.
                const auto [isSale, id] = documents.back();
                documents.pop_back();
                isSale ? trade->deleteSale(id) : trade->deletePurchase(id);
            }
        } else if (pick < 46) {
            // No id adds a person; its creation moment is one of the seven shared ones, so it
            // lands among persons with the same moment.
            const std::optional<qint64> added = LedgerController::savePerson(
                std::nullopt, {.name = names[random.bounded(int(names.size()))] + QStringLiteral(" new"),
                               .phoneNumber = QStringLiteral("0171"),
                               .address = std::nullopt,
                               .imageUrl = std::nullopt,
                               .createdAt = at(1'700'000'000 + random.bounded(7) * 1000)});
            EXPECT_TRUE(added);
        } else if (pick < 52) {
            // Renamed, or moved to another moment of creation: it moves in the list.
            const Person person = somePerson();
            // A rename or a new creation moment moves the person within the list as well as
            // changing its row.
            LedgerController::savePerson(
                person.id,
                {.name = random.bounded(2) ? person.name + QStringLiteral("a") : QStringLiteral("Zed"),
                 .phoneNumber = person.phoneNumber,
                 .address =
                     random.bounded(2) ? std::optional<QString>(QStringLiteral("Dhaka")) : std::nullopt,
                 .imageUrl = std::nullopt,
                 .createdAt = at(1'700'000'000 + random.bounded(7) * 1000)});
        } else if (pick < 58) {
            const qint64 person = somePerson().id;
            // deletePerson asks for a confirmation; the queued answer says yes.
            dialogs.confirmAnswers.enqueue(true);
            ledger->deletePerson(person);
            deletedPersons.push_back(person);
        } else if (pick < 63) {
            // A random one of the run's deleted persons, restored straight in the file inside a
            // transaction rather than through the ledger.
            if (!deletedPersons.empty()) {
                const qsizetype at = random.bounded(int(deletedPersons.size()));
                const qint64 person = deletedPersons[size_t(at)];
                deletedPersons.erase(deletedPersons.begin() + at);
                db().transaction([&] { db().restorePerson(person); });
            }
        } else if (pick < 70) {
            // Toggling the same chip twice may leave it as before; the check reads selectedFilter
            // rather than tracking the draws.
            ledger->toggleFilter(chips[random.bounded(int(chips.size()))]);
        } else if (pick < 76) {
            const QString query = searches[random.bounded(int(searches.size()))];
            // An empty query takes the clearing path, the others the searching one.
            query.isEmpty() ? ledger->clearSearch() : ledger->searchPersons(query);
        } else if (pick < 80) {
            // A modulus from 5 to 44 and a remainder below it: modulus 12 with remainder 5 touches
            // ids 5, 17, 29 and so on; two draws in three pick the ledger entries, the third the
            // persons.
            const int modulus = 5 + random.bounded(40);
            const char *status = random.bounded(2) ? "active" : "deleted";
            rewrite(
                QStringLiteral("UPDATE %1 SET status = '%2' WHERE id % %3 = %4")
                    .arg(random.bounded(3) ? QLatin1String("ledger_transactions") : QLatin1String("persons"),
                         QLatin1String(status))
                    .arg(modulus)
                    .arg(random.bounded(modulus)));
        } else if (pick < 88) {
            // Draws 80 to 85 also turn the loop, and 80 to 83 then start a full load, so that load
            // lands before or while the reload reads.
            reloads.push_back(ledger->reloadAllPersons());
            if (pick < 86)
                turns(random, 2);
            if (pick < 84)
                ledger->loadAllPersons();
        } else if (pick < 94) {
            // A party's mirror person follows the party: added, renamed, deleted, restored.
            const QList<Party> parties = db().getAllParties(QStringLiteral("customer"));
            // Four actions on the customers; with no customer left, the step adds one whatever was
            // drawn.
            const int what = random.bounded(4);
            if (what == 0 || parties.isEmpty()) {
                trade->addParty(
                    {.name = QStringLiteral("Party %1").arg(step), .type = QStringLiteral("customer")});
            } else if (what == 1) {
                const Party party = parties.at(random.bounded(int(parties.size())));
                trade->updateParty(party.id, {.name = party.name + QStringLiteral("x"),
                                              .phoneNumber = QStringLiteral("0199%1").arg(step),
                                              .type = party.type});
            } else if (what == 2) {
                trade->deleteParty(parties.at(random.bounded(int(parties.size()))).id,
                                   QStringLiteral("customer"));
            } else {
                // Restores the deleted party with the highest id; with none deleted the subquery
                // yields NULL and no row matches.
                db().transaction([&] {
                    db().connection().exec("UPDATE parties SET status = 'active' WHERE id = "
                                           "(SELECT MAX(id) FROM parties WHERE status = 'deleted')");
                });
            }
        } else if (pick < 97) {
            // An entry moved to another person: the change cannot name the person it left.
            if (auto entry = someEntry()) {
                entry->personId = somePerson().id;
                db().transaction([&] { db().updateLedgerTransaction(*entry); });
            }
        } else {
            // Removed for good, as the trash removes them: the removal names the person.
            if (!deletedPersons.empty() && random.bounded(2)) {
                // The most recently deleted person goes first.
                const qint64 person = deletedPersons.back();
                deletedPersons.pop_back();
                db().transaction([&] { db().permanentlyDeletePerson(person); });
            } else if (const auto entry = someEntry()) {
                // Otherwise, one active entry is removed for good.
                db().transaction([&] { db().permanentlyDeleteLedgerTransaction(entry->id); });
            }
        }
        turns(random, 3);
        // Only every sixth step is checked; the others leave work in flight for the next steps to
        // overlap.
        if (step % 6 != 0)
            continue;
        SCOPED_TRACE(step);
        ASSERT_TRUE(settle(reloads));
        // A fresh read of every person with balance, compared row by row with what the ledger
        // shows.
        const QList<PersonWithBalance> read = db().getAllPersonsWithBalance();
        ASSERT_EQ(apart(ledger->allPersons(), read, personId), "");
        // A new controller given the current chip and search before its load, so its persons are
        // filtered as the followed ledger's are.
        LedgerController fresh;
        fresh.toggleFilter(ledger->selectedFilter());
        fresh.searchPersons(ledger->searchQuery());
        fresh.loadAllPersons();
        ASSERT_EQ(apart(ledger->persons(), fresh.persons(), personId), "")
            << "filter " << ledger->selectedFilter().toStdString() << ", search "
            << ledger->searchQuery().toStdString();
        // Both controllers add up the same lists, so their summaries must match exactly.
        ASSERT_EQ(ledger->summary(), fresh.summary());
        // The book's own summary adds the balances up in its aggregate query, in the order that query
        // walks them: the same sums, not the same roundings.
        const LedgerSummary summed = db().getLedgerSummary();
        // A relative tolerance of one part in a billion: a total of 50,000 may differ by 0.00005;
        // a total of 0 leaves no room at all.
        EXPECT_EQ(ledger->summary().totalPersons, summed.totalPersons);
        EXPECT_NEAR(ledger->summary().totalToReceive, summed.totalToReceive, 1e-9 * summed.totalToReceive);
        EXPECT_NEAR(ledger->summary().totalToGive, summed.totalToGive, 1e-9 * summed.totalToGive);
    }
}

namespace {

// What the shop shows apart from what a fresh controller's load shows, in a line: empty when they
// are the same, to the last bit.
std::string shopApart(const PurchaseSalesController &shop)
{
    // A controller that did not follow the run: its load reads everything from the file, and what
    // it shows right after is the reference.
    PurchaseSalesController fresh;
    fresh.loadAllData();
    const ShopShown shown(shop);
    const ShopShown read(fresh);
    // The lists are checked first, in this order, and the first one that parts is reported with
    // apart's description.
    const std::pair<const char *, std::string> lists[] = {
        {"sales", apart(shown.sales, read.sales, rowId)},
        {"purchases", apart(shown.purchases, read.purchases, rowId)},
        {"products", apart(shown.products, read.products, rowId)},
        {"low stock", apart(shown.lowStock, read.lowStock, rowId)},
        {"sale returns", apart(shown.saleReturns, read.saleReturns, rowId)},
        {"purchase returns", apart(shown.purchaseReturns, read.purchaseReturns, rowId)},
        {"customers", apart(shown.customers, read.customers, rowId)},
        {"suppliers", apart(shown.suppliers, read.suppliers, rowId)},
    };
    for (const auto &[name, where] : lists)
        if (!where.empty())
            return std::string(name) + ": " + where;
    // Figures are compared with ==, so a difference in the last bit of a total counts.
    const std::pair<const char *, bool> figures[] = {
        {"stock summary", shown.stock == read.stock}, {"summary", shown.sums == read.sums},
        {"today", shown.today == read.today},         {"month", shown.month == read.month},
        {"profit", shown.profit == read.profit},      {"loss", shown.loss == read.loss},
    };
    for (const auto &[name, same] : figures)
        if (!same)
            return std::string(name) + " differs";
    // Empty when every list and figure matches.
    return {};
}

} // namespace

// The shop's lists and figures follow random sales, purchases and returns, their edits and
// deletions, products changed and deleted, documents and products restored from the trash, writes
// past the controller and bulk rewrites, with reloads between them: whenever the shop has settled,
// it shows what a fresh controller's load shows, to the last bit: what a change leaves is promised
// to equal a full reload, and both add up the same lists in the same order.
TEST_F(RandomFollowTest, TheShopsFiguresFollowRandomWritesAsAFreshLoadShowsThem)
{
    // Past noon, so that a seventh of the documents below fall on today.
    clock.setNow(QDateTime::fromSecsSinceEpoch(1'700'830'000));
    writeLongBook(4500);
    // A seed of its own, fixed, so this run repeats but does not mirror the ledger run's picks.
    QRandomGenerator random(20261218);
    // The fixture's two products, plus the six added below, are what the lines and the product
    // steps draw from.
    QList<qint64> products = {rice, oil};
    db().transaction([&] {
        // Prices divided by 3 and by 7 carry fractions; stock from 5 to 59 against minimums from 0
        // to 29.
        for (int i = 0; i < 6; ++i)
            products << db().addProduct({.name = QStringLiteral("পণ্য %1").arg(i),
                                         .sellingPrice = random.bounded(100, 900) / 3.0,
                                         .purchasePrice = random.bounded(100, 900) / 7.0,
                                         .currentStock = double(random.bounded(5, 60)),
                                         .minimumStock = double(random.bounded(0, 30)),
                                         .createdAt = at(1'700'000'000 + i)});
    });
    // A full load, so the shop lists the products just written.
    trade->loadAllData();
    ASSERT_GT(trade->sales().size(), 5000);
    ASSERT_GT(trade->purchases().size(), 4500);

    // Now or up to 47 steps of two hours before it: at most 94 hours back.
    const auto someDate = [&] {
        return QDateTime::fromSecsSinceEpoch(1'700'830'000 - random.bounded(48) * 7'200);
    };
    // One to three lines with quantities in quarters, 0.25 to 2.75, and unit prices of a draw from
    // 1 to 8,999 divided by 9.
    const auto lines = [&] {
        QList<TradeLineData> items;
        for (int k = 1 + random.bounded(3); k > 0; --k)
            items.append({products[random.bounded(int(products.size()))], random.bounded(1, 12) / 4.0,
                          random.bounded(1, 9000) / 9.0});
        return items;
    };
    // The documents of this run, with their lines, for returns and edits.
    struct Posted
    {
        DocumentKind kind;
        qint64 id;
        // The lines as last saved, so that returns draw a line the document has.
        QList<TradeLineData> items;
    };
    std::vector<Posted> posted;
    std::vector<qint64> deletedProducts;
    std::vector<qint64> deletedParties;
    // Documents deleted in this run, with their kind, for restores one at a time.
    std::vector<std::pair<DocumentKind, qint64>> deletedDocuments;
    std::vector<QCoro::Task<>> reloads;
    // One counter for invoice and return numbers, so no number repeats within the run.
    int number = 0;
    const auto input = [&](QList<TradeLineData> items) {
        // Half the documents name the fixture's customer; discounts carry elevenths, and shipping
        // and VAT each show up in about one document in three.
        return DocumentInput{.partyId = random.bounded(2) ? std::optional<qint64>(customer) : std::nullopt,
                             .invoiceNumber = QStringLiteral("N-%1").arg(++number),
                             .items = std::move(items),
                             .discountAmount = random.bounded(0, 400) / 11.0,
                             .paidAmount = double(random.bounded(0, 300)),
                             .shippingCost = random.bounded(3) ? 0.0 : 7.5,
                             .vatAmount = random.bounded(3) ? 0.0 : 3.25,
                             .paymentMethod = QStringLiteral("cash"),
                             .date = someDate(),
                             .walletId = cash};
    };
    // 180 steps, checked after every fifth: 36 checks.
    for (int step = 1; step <= 180; ++step) {
        const int pick = random.bounded(100);
        if (pick < 22) {
            // Draws 0 to 13 make sales and 14 to 21 purchases; 11 to 13 are written through
            // TradeWriter, past the controller.
            const DocumentKind kind = pick < 14 ? DocumentKind::Sale : DocumentKind::Purchase;
            DocumentInput document = input(lines());
            const std::optional<qint64> id =
                pick < 11   ? trade->postSale(document)
                : pick < 14 ? std::optional<qint64>(TradeWriter::createDocument(DocumentKind::Sale, document))
                            : trade->createPurchase(document);
            // Kept only when a document was made, for the return and edit steps.
            if (id)
                posted.push_back({kind, *id, document.items});
        } else if (pick < 36 && !posted.empty()) {
            // A return of part of one line; refused when returns took it all already.
            const Posted &document = posted[size_t(random.bounded(int(posted.size())))];
            // Half of one line's quantity is returned, so 1.5 gives back 0.75; the refund is 0 or
            // a quarter of the unit price.
            const TradeLineData line = document.items[random.bounded(int(document.items.size()))];
            const ReturnInput back{.documentId = document.id,
                                   .items = {{line.productId, line.quantity / 2, line.unitPrice}},
                                   .refundAmount = random.bounded(2) ? 0.0 : line.unitPrice / 4,
                                   .date = someDate(),
                                   .returnNumber = QStringLiteral("RR-%1").arg(++number)};
            document.kind == DocumentKind::Sale ? trade->createSaleReturn(back)
                                                : trade->createPurchaseReturn(back);
        } else if (pick < 40) {
            // A sale return or a purchase return, one chance in two, deleted by its id.
            const QList<ProductReturn> &returns =
                random.bounded(2) ? trade->saleReturns() : trade->purchaseReturns();
            if (!returns.isEmpty())
                trade->deleteReturn(returns.at(random.bounded(int(returns.size()))).id);
        } else if (pick < 48 && !posted.empty()) {
            // New lines replace the old; the kept lines follow only an edit that succeeded, so
            // later returns still draw real lines.
            Posted &document = posted[size_t(random.bounded(int(posted.size())))];
            DocumentInput edit = input(lines());
            const bool done = document.kind == DocumentKind::Sale ? trade->updateSale(document.id, edit)
                                                                  : trade->updatePurchase(document.id, edit);
            if (done)
                document.items = edit.items;
        } else if (pick < 58) {
            // One of this run's documents, or one of the long book's.
            const bool sale = random.bounded(2);
            // Zero means no document chosen yet: one of this run's is taken only when its kind
            // matches the draw, or else one from the shop's list.
            qint64 id = 0;
            if (!posted.empty() && random.bounded(2)) {
                const qsizetype at = random.bounded(int(posted.size()));
                if ((posted[size_t(at)].kind == DocumentKind::Sale) == sale) {
                    id = posted[size_t(at)].id;
                    posted.erase(posted.begin() + at);
                }
            }
            if (id == 0)
                id = sale ? trade->sales().at(random.bounded(int(trade->sales().size()))).id
                          : trade->purchases().at(random.bounded(int(trade->purchases().size()))).id;
            sale ? trade->deleteSale(id) : trade->deletePurchase(id);
            // Recorded for a later restore from the trash.
            deletedDocuments.emplace_back(sale ? DocumentKind::Sale : DocumentKind::Purchase, id);
        } else if (pick < 66 && !deletedDocuments.empty()) {
            // Back from the trash, as the trash restores one item.
            const qsizetype at = random.bounded(int(deletedDocuments.size()));
            // Removed from the list, so one deletion is restored once.
            const auto [kind, id] = deletedDocuments[size_t(at)];
            deletedDocuments.erase(deletedDocuments.begin() + at);
            db().transaction(
                [&] { kind == DocumentKind::Sale ? db().restoreSale(id) : db().restorePurchase(id); });
        } else if (pick < 72) {
            // Only the minimum stock and the purchase price change; name, unit and selling price
            // are kept.
            const Product product = trade->products().at(random.bounded(int(trade->products().size())));
            trade->updateProduct(product.id, {.name = product.name,
                                              .unit = product.unit,
                                              .minimumStock = double(random.bounded(0, 60)),
                                              .purchasePrice = random.bounded(100, 900) / 7.0,
                                              .sellingPrice = product.sellingPrice});
        } else if (pick < 75) {
            // Drawn from the products this test knows, and recorded for a restore, last first.
            const qint64 product = products[random.bounded(int(products.size()))];
            trade->deleteProduct(product);
            deletedProducts.push_back(product);
        } else if (pick < 79 && !deletedProducts.empty()) {
            const qint64 product = deletedProducts.back();
            deletedProducts.pop_back();
            db().transaction([&] { db().restoreProduct(product); });
        } else if (pick < 81) {
            // A bulk rewrite of sales or purchases, with modulus and remainder drawn as in the
            // ledger run.
            const int modulus = 5 + random.bounded(40);
            rewrite(QStringLiteral("UPDATE %1 SET status = '%2' WHERE id % %3 = %4")
                        .arg(random.bounded(2) ? QLatin1String("sales") : QLatin1String("purchases"),
                             random.bounded(2) ? QLatin1String("active") : QLatin1String("deleted"))
                        .arg(modulus)
                        .arg(random.bounded(modulus)));
        } else if (pick < 86) {
            // Draws 81 to 83 also turn the loop, and 81 and 82 then start a full load, so the load
            // overlaps the reload's read.
            reloads.push_back(trade->reloadAllData());
            if (pick < 84)
                turns(random, 2);
            if (pick < 83)
                trade->loadAllData();
        } else if (pick < 94) {
            const bool customers = random.bounded(2);
            const QString type = customers ? QStringLiteral("customer") : QStringLiteral("supplier");
            const QList<Party> &parties = customers ? trade->customers() : trade->suppliers();
            // Five actions; the fifth, or the fourth with nothing to restore, moves a party to the
            // other kind.
            const int what = random.bounded(5);
            if (what == 0 || parties.isEmpty()) {
                trade->addParty({.name = QStringLiteral("দল %1").arg(step), .type = type});
            } else if (what == 1) {
                const Party party = parties.at(random.bounded(int(parties.size())));
                trade->updateParty(party.id, {.name = party.name + QStringLiteral("x"), .type = type});
            } else if (what == 2) {
                const qint64 party = parties.at(random.bounded(int(parties.size()))).id;
                trade->deleteParty(party, type);
                deletedParties.push_back(party);
            } else if (what == 3 && !deletedParties.empty()) {
                // Back from the trash, as the trash restores one item.
                const qint64 party = deletedParties.back();
                deletedParties.pop_back();
                db().transaction([&] { db().restoreParty(party); });
            } else {
                // The other kind, written past the controller.
                Party party = parties.at(random.bounded(int(parties.size())));
                // The party changes kind, written through updatePartyWithSync rather than the
                // controller, so it must leave one list and join the other.
                party.type = customers ? QStringLiteral("supplier") : QStringLiteral("customer");
                db().updatePartyWithSync(party);
            }
        } else if (!posted.empty()) {
            // Past the controller, as another screen writes: a return, or a document deleted.
            const Posted &document = posted[size_t(random.bounded(int(posted.size())))];
            // A return or a deletion written past the controller, as another screen writes it.
            try {
                if (random.bounded(2)) {
                    // A quarter of the first line's quantity.
                    const TradeLineData line = document.items.first();
                    TradeWriter::createReturn(document.kind,
                                              {.documentId = document.id,
                                               .items = {{line.productId, line.quantity / 4, line.unitPrice}},
                                               .date = someDate(),
                                               .returnNumber = QStringLiteral("RW-%1").arg(++number)});
                } else {
                    TradeWriter::deleteDocument(document.kind, document.id);
                }
            } catch (const TradeError &) {
                // Refused as the controller would refuse it.
            }
        }
        turns(random, 3);
        // Only every fifth step is checked.
        if (step % 5 != 0)
            continue;
        SCOPED_TRACE(step);
        ASSERT_TRUE(settle(reloads));
        ASSERT_EQ(shopApart(*trade), "");
    }
}

// Random moves to the trash from every book, restores and removals for good of single items (some
// from a list a moment old), Restore All and Empty Trash run in slices while the event loop turns,
// and postings between them: whenever the books have settled, the trash lists what a fresh read
// lists under every chip, and every book what a fresh read lists.
TEST_F(RandomFollowTest, TheTrashFollowsRandomDeletesAndRestoresAsAFreshReadListsIt)
{
    writeLongBook(4500);
    // Sends about one entry in nine to the trash, so the trash starts with more than 500 items.
    rewrite(QStringLiteral("UPDATE transactions SET status = 'deleted' WHERE id % 9 = 4"));
    // Registered, so the trash follows the hub as the books do.
    auto *trash = registry().put<TrashController>();
    QRandomGenerator random(20261219);
    std::vector<QCoro::Task<>> reloads;
    // With no reloads yet, settling waits only on the books, the hub and the workers.
    ASSERT_TRUE(settle(reloads));
    // The trash reads on its own; its list is checked only once it has stopped reading.
    ASSERT_TRUE(driveUntil([&] { return !trash->isReading(); }));
    ASSERT_GT(trash->trashItems().size(), 500);

    const auto someDate = [&] {
        return QDateTime::fromSecsSinceEpoch(1'699'000'000 + random.bounded(1'700'000));
    };
    const auto someOf = [&](const auto &rows) { return rows.at(random.bounded(int(rows.size()))).id; };
    // A list of the trash as it was a moment ago, refreshed now and then by one of the steps
    // below.
    QList<TrashItem> lastSeen = trash->trashItems();
    // Four draws in five come from the current trash; the fifth comes from the older list, whose
    // item may have left the trash since.
    const auto someItem = [&]() -> std::optional<TrashItem> {
        // Now and then an item of the list as it was a moment ago: it may have left the trash since.
        const QList<TrashItem> &items = random.bounded(5) ? trash->trashItems() : lastSeen;
        if (items.isEmpty())
            return std::nullopt;
        return items.at(random.bounded(int(items.size())));
    };
    int invoice = 0;
    for (int step = 1; step <= 200; ++step) {
        const int pick = random.bounded(100);
        if (pick < 8) {
            // Deleted rows enter the trash, so every book feeds it.
            book->deleteTransaction(someOf(book->transactions()));
        } else if (pick < 13) {
            if (!trade->sales().isEmpty())
                trade->deleteSale(someOf(trade->sales()));
        } else if (pick < 16) {
            if (!trade->purchases().isEmpty())
                trade->deletePurchase(someOf(trade->purchases()));
        } else if (pick < 20) {
            if (!ledger->allPersons().isEmpty()) {
                // Answers the confirmation deletePerson asks for.
                dialogs.confirmAnswers.enqueue(true);
                ledger->deletePerson(
                    ledger->allPersons().at(random.bounded(int(ledger->allPersons().size()))).person.id);
            }
        } else if (pick < 23) {
            // A random active entry read from the file.
            SQLite::Statement q(db().connection(),
                                "SELECT id FROM ledger_transactions WHERE status = 'active' "
                                "ORDER BY random() LIMIT 1");
            if (q.executeStep()) {
                try {
                    LedgerWriter::deleteEntry(q.getColumn(0).getInt64());
                } catch (const LedgerError &) {
                    // An entry of a sale or purchase leaves with its document only.
                }
            }
        } else if (pick < 25) {
            if (!trade->products().isEmpty())
                trade->deleteProduct(someOf(trade->products()));
        } else if (pick < 27) {
            if (!book->categories().isEmpty())
                book->deleteCategory(someOf(book->categories()));
        } else if (pick < 45) {
            // The item may be one the trash no longer holds.
            if (const auto item = someItem())
                trash->restoreItem(*item);
        } else if (pick < 57) {
            if (const auto item = someItem()) {
                // Answers the confirmation permanentlyDelete asks for.
                dialogs.confirmAnswers.enqueue(true);
                trash->permanentlyDelete(*item);
            }
        } else if (pick < 60) {
            dialogs.confirmAnswers.enqueue(true);
            // Restore All runs in slices; the loop is driven until its task is ready.
            QCoro::Task<> restoring = trash->restoreAll();
            ASSERT_TRUE(driveUntil([&] { return restoring.isReady(); }));
        } else if (pick < 62) {
            dialogs.confirmAnswers.enqueue(true);
            // Empty Trash runs in slices, driven the same way.
            QCoro::Task<> emptying = trash->emptyTrash();
            ASSERT_TRUE(driveUntil([&] { return emptying.isReady(); }));
        } else if (pick < 76) {
            book->addTransaction(QStringLiteral("চা %1").arg(step), 1 + random.bounded(500),
                                 random.bounded(2), someDate(), std::nullopt, cash);
        } else if (pick < 86) {
            // The customer's party may have been removed for good with the trash.
            const QList<Party> &customers = trade->customers();
            trade->postSale({.partyId = customers.isEmpty() || random.bounded(2)
                                            ? std::nullopt
                                            : std::optional<qint64>(someOf(customers)),
                             .invoiceNumber = QStringLiteral("T-%1").arg(++invoice),
                             .items = {{.productId = rice, .quantity = 1, .unitPrice = 60}},
                             .paidAmount = double(random.bounded(61)),
                             .paymentMethod = QStringLiteral("cash"),
                             .date = someDate(),
                             .walletId = cash});
        } else if (pick < 90) {
            // More rows of one table than a change names: the trash reads that kind again whole.
            const QList<Transaction> entries = book->transactions();
            // 300 soft deletes of entries drawn from a copy of the book's list, in one
            // transaction; the same entry may be drawn twice.
            db().transaction([&] {
                for (int i = 0; i < 300; ++i)
                    db().softDeleteTransaction(entries.at(random.bounded(int(entries.size()))).id);
            });
        } else if (pick < 94) {
            // Refreshes the older list someItem draws from.
            lastSeen = trash->trashItems();
        } else if (pick < 98) {
            if (!trade->customers().isEmpty())
                trade->deleteParty(someOf(trade->customers()), QStringLiteral("customer"));
        } else {
            trade->addParty({.name = QStringLiteral("দল %1").arg(step), .type = QStringLiteral("customer")});
        }
        turns(random, 3);
        // Only every eighth step is checked: 25 checks.
        if (step % 8 != 0)
            continue;
        SCOPED_TRACE(step);
        ASSERT_TRUE(settle(reloads));
        // Settling the books does not cover the trash, so its reading and loading are waited on as
        // well.
        ASSERT_TRUE(driveUntil([&] { return !trash->isReading() && !trash->isLoading(); }));
        // A trash controller that did not follow the run, read fresh from the file as the
        // reference.
        TrashController fresh;
        fresh.loadTrashItems();
        const auto itemId = [](const TrashItem &item) { return item.id; };
        ASSERT_EQ(apart(trash->trashItems(), fresh.trashItems(), itemId), "");
        // The chip rotates with each check: step 24 is the third check and takes label 3 modulo
        // the count of labels.
        const QString chip =
            TrashController::filterLabels().at(step / 8 % TrashController::filterLabels().size());
        trash->setFilter(chip);
        fresh.setFilter(chip);
        ASSERT_EQ(apart(trash->filteredTrashItems(), fresh.filteredTrashItems(), itemId), "")
            << chip.toStdString();
        ASSERT_EQ(apart(book->transactions(), db().getAllTransactions(), rowId), "");
        ASSERT_EQ(shopApart(*trade), "");
        ASSERT_EQ(apart(ledger->allPersons(), db().getAllPersonsWithBalance(), personId), "");
        ASSERT_EQ(apart(wallets->wallets(), db().getAllWallets(), rowId), "");
        // Categories are compared whole, as the book holds them.
        ASSERT_EQ(book->categories(), db().getAllCategories());
    }
}
