// A long random run of the shop against an independent model: income and expense entries, sales,
// purchases, their edits and deletes, returns, and restores from the trash. After every step each
// wallet, each product's stock and each ledger person's balance must equal the model's.

#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "ledger/ledger_controller.h"
#include "support/usual_controllers.h"
#include "trade_fixture.h"

#include <QRandomGenerator>
#include <map>

namespace {

// The model's own record of one posted sale or purchase: enough to apply its effect on wallets,
// stock and the ledger, to take that effect back on an edit or delete, and to bound any return
// made against it.
struct ModelDocument
{
    DocumentKind kind{};
    // Summed over every line of a product, whatever its price; apply moves stock by it, and a
    // return may not take back more of the product than this less what active returns already
    // took.
    std::map<qint64, double> quantities{};               // per product
    // Keyed by product and unit price because a return names its line by both; two lines with the
    // same product and price fold into one entry, e.g. 2 and 1.5 at 40 give 3.5.
    std::map<std::pair<qint64, double>, double> lines{}; // per product and unit price
    // As entered, so it may stand 25 above the total; apply moves it only when a wallet is set and
    // it is above zero.
    double paid = 0;
    // Taken from DocumentAmounts, the same calculation the total comes from; it reaches the ledger
    // only through ledgerPerson.
    double due = 0;
    // The grand total, and what its lines are worth and hold: a refund's bound.
    double total = 0;
    // The sum of quantity × unitPrice over the lines, before discount, costs and VAT; together
    // with quantity it splits the total among returned goods.
    double worth = 0;
    double quantity = 0;
    std::optional<qint64> wallet{};
    // Kept so that a restore can move the due onto this party's own person.
    std::optional<qint64> party{};
    // The person whose ledger balance holds the due, when a ledger entry was written.
    std::optional<qint64> ledgerPerson{};
    // Cleared when the model accepts a delete and set again by a restore; the model expects edits
    // and returns on an inactive document to be refused.
    bool active = true;
};

// One accepted return in the model: the document and line it named, how much went back and the
// refund that passed through which wallet; it never moves a ledger balance.
struct ModelReturn
{
    DocumentKind kind;
    qint64 document;
    qint64 product;
    double unitPrice;
    double quantity;
    double refund;
    std::optional<qint64> wallet;
    bool active = true;
};

} // namespace

// Keeps the model maps beside the fixture's shop; each step of the test changes both sides and the
// helpers below compare them.
class TradeModelTest : public TradeControllerTest
{
protected:
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        // The book and ledger controllers join the registry so that their own patched views are
        // compared with a full load after each step too.
        book = putBook();
        ledgerTab = registry().put<LedgerController>();
    }

    // What each book patched in after the step equals what a full load reads.
    void expectPatchedEqualsFullLoad(int step)
    {
        // Gathers every list and figure the shop exposes into one tuple so that a single
        // comparison covers them all.
        const auto shopState = [this] {
            return std::tuple(shop->products(), shop->lowStockProducts(), shop->sales(), shop->purchases(),
                              shop->saleReturns(), shop->purchaseReturns(), shop->stockSummary(),
                              shop->purchaseSalesSummary(), shop->todayStatistics(), shop->monthStatistics(),
                              shop->totalProfit(), shop->totalLoss());
        };
        // The patched state is copied before the loads below, which overwrite it with what the
        // database holds; copied afterwards, each side would be compared with itself.
        const auto patchedShop = shopState();
        const QList<Transaction> patchedEntries = book->transactions();
        const QList<PersonWithBalance> patchedPersons = ledgerTab->allPersons();
        const LedgerSummary patchedSummary = ledgerTab->summary();
        shop->loadAllData();
        book->loadTransactions();
        ledgerTab->loadAllPersons();
        // An ASSERT here returns only from this helper, which is why the test loop checks
        // HasFatalFailure after calling it.
        ASSERT_TRUE(patchedShop == shopState()) << "shop after step " << step;
        ASSERT_EQ(patchedEntries, book->transactions()) << "book after step " << step;
        ASSERT_EQ(patchedPersons, ledgerTab->allPersons()) << "ledger after step " << step;
        ASSERT_EQ(patchedSummary, ledgerTab->summary()) << "ledger after step " << step;
    }

    // +1 applies what the document did to money, goods and the ledger; -1 takes it back.
    void apply(const ModelDocument &d, int sign)
    {
        // A sale brings money into its wallet, sends goods out of stock and counts its due as
        // given to the person; a purchase does each the other way. With sign +1 a sale paid 50
        // into a wallet adds 50; the same call with -1 takes it off again.
        const bool sale = d.kind == DocumentKind::Sale;
        if (d.wallet && d.paid > 0)
            wallets[*d.wallet] += sign * (sale ? d.paid : -d.paid);
        for (const auto &[product, quantity] : d.quantities)
            stock[product] += sign * (sale ? -quantity : quantity);
        // Set only when the due was positive and a person was chosen, so every other document
        // leaves all ledger balances alone.
        if (d.ledgerPerson)
            ledger[*d.ledgerPerson] += sign * (sale ? d.due : -d.due);
    }
    void apply(const ModelReturn &r, int sign)
    {
        // Each effect runs against the document's: a sale return brings goods back and pays the
        // refund out, a purchase return sends goods out and takes the refund in. No wallet or a
        // refund of zero leaves wallets unchanged.
        const bool sale = r.kind == DocumentKind::Sale;
        stock[r.product] += sign * (sale ? r.quantity : -r.quantity);
        if (r.wallet && r.refund > 0)
            wallets[*r.wallet] += sign * (sale ? -r.refund : r.refund);
    }
    // Quantity of the product already taken back from the document by active returns, over every
    // unit price it carried.
    double returned(qint64 document, DocumentKind kind, qint64 product) const
    {
        double sum = 0;
        for (const auto &[id, r] : returns)
            if (r.active && r.document == document && r.kind == kind && r.product == product)
                sum += r.quantity;
        return sum;
    }
    // Refund already given on the document by active returns; it lowers what a further refund may
    // reach.
    double refunded(qint64 document, DocumentKind kind) const
    {
        double sum = 0;
        for (const auto &[id, r] : returns)
            if (r.active && r.document == document && r.kind == kind)
                sum += r.refund;
        return sum;
    }
    // Like returned, but for the one line at this unit price; the exact double comparison holds
    // because a return copies its unitPrice from the model's own line key.
    double returnedAt(qint64 document, DocumentKind kind, qint64 product, double unitPrice) const
    {
        double sum = 0;
        for (const auto &[id, r] : returns)
            if (r.active && r.document == document && r.kind == kind && r.product == product &&
                r.unitPrice == unitPrice)
                sum += r.quantity;
        return sum;
    }
    // While any such return is active, the model keeps the document through a delete.
    bool hasActiveReturns(qint64 document, DocumentKind kind) const
    {
        for (const auto &[id, r] : returns)
            if (r.active && r.document == document && r.kind == kind)
                return true;
        return false;
    }

    // Checks every wallet and product the model knows, wallets within 1e-6 and stock within 1e-9,
    // then each person's balance read as total given less total received, the direction apply
    // uses; a person missing from the database reads as 0.
    void expectModel(int step)
    {
        for (const auto &[id, balance] : wallets)
            ASSERT_NEAR(balanceOf(id), balance, 1e-6) << "wallet " << id << " after step " << step;
        for (const auto &[id, quantity] : stock)
            ASSERT_NEAR(stockOf(id), quantity, 1e-9) << "product " << id << " after step " << step;
        std::map<qint64, double> onFile;
        for (const PersonWithBalance &p : db.getAllPersonsWithBalance())
            onFile[p.person.id] = p.totalGiven - p.totalReceived;
        for (const auto &[id, balance] : ledger)
            ASSERT_NEAR(onFile[id], balance, 1e-6) << "person " << id << " after step " << step;
    }

    TransactionController *book = nullptr;
    LedgerController *ledgerTab = nullptr;
    std::map<qint64, double> wallets, stock, ledger;
    // Keyed by kind as well as id, since a sale and a purchase may carry the same id.
    std::map<std::pair<DocumentKind, qint64>, ModelDocument> documents;
    std::map<qint64, ModelReturn> returns;
};

TEST_F(TradeModelTest, FourHundredRandomStepsKeepWalletsStockAndLedgerEqualToTheModel)
{
    // A fixed seed makes every run take the same 400 steps, so a failure repeats at the same step.
    QRandomGenerator random(20251214);
    QList<qint64> walletIds, productIds, partyIds;
    std::map<qint64, qint64> mirrorOf; // party -> person
    QList<qint64> personIds;
    // Wallets open with 0, 1000 and 2000, products with stock 0, 20, 40, 60 and 80, in the books
    // and in the model alike.
    for (int i = 0; i < 3; ++i) {
        walletIds << addWalletRow(QStringLiteral("W%1").arg(i), 1000.0 * i);
        wallets[walletIds.last()] = 1000.0 * i;
    }
    for (int i = 0; i < 5; ++i) {
        productIds << addProductRow(QStringLiteral("P%1").arg(i), 20.0 * i, 10 + i);
        stock[productIds.last()] = 20.0 * i;
    }
    // Even parties are customers and odd ones suppliers; each comes with its own person,
    // remembered in mirrorOf for restores.
    for (int i = 0; i < 4; ++i) {
        const auto [party, person] =
            addPartyRow(QStringLiteral("Party %1").arg(i),
                        i % 2 ? QStringLiteral("supplier") : QStringLiteral("customer"));
        partyIds << party;
        mirrorOf[party] = person;
        personIds << person;
        ledger[person] = 0;
    }
    // A person with no party, so that a due can sit on someone other than the document's party.
    personIds << db.addPerson(
        PersonsCompanion{.name = QStringLiteral("Neighbour"), .createdAt = stamp(clock.now())});
    ledger[personIds.last()] = 0;
    shop->loadAllData();

    // Draws from size + 1 outcomes where the last means none: with three wallets a pick of 3
    // yields nullopt, so each wallet and no wallet come one time in four.
    auto maybe = [&](const QList<qint64> &ids) -> std::optional<qint64> {
        const int pick = random.bounded(int(ids.size()) + 1);
        return pick == ids.size() ? std::nullopt : std::optional<qint64>(ids[pick]);
    };
    // Quarters from 0 up to most less a quarter: money(10) yields one of 0, 0.25 … 9.75.
    auto money = [&](int most) { return random.bounded(0, most * 4) / 4.0; };
    auto randomLines = [&] {
        QList<TradeLineData> items;
        // One to three lines with quantities 0.5 to 5.5 in halves; the same product may appear
        // twice, even at different prices.
        const int count = random.bounded(1, 4);
        for (int k = 0; k < count; ++k)
            items.append({productIds[random.bounded(int(productIds.size()))], random.bounded(1, 12) / 2.0,
                          money(200)});
        return items;
    };
    auto randomDocument = [&] {
        DocumentInput in{.partyId = maybe(partyIds),
                         .invoiceNumber = QStringLiteral("D-%1").arg(random.bounded(1000)),
                         .items = randomLines(),
                         .ledgerPersonId = maybe(personIds),
                         .discountAmount = random.bounded(4) == 0 ? money(100) : 0.0,
                         .otherCost = money(10),
                         .shippingCost = money(10),
                         .vatAmount = money(20),
                         .paymentMethod = QStringLiteral("Cash"),
                         .date = clock.now().addSecs(-random.bounded(86400 * 40)),
                         .walletId = maybe(walletIds)};
        // Computed first because the paid amount chosen below depends on it.
        const double total = DocumentAmounts::of(in).total;
        // Unpaid, part paid, fully paid or paid above the total.
        const int how = random.bounded(4);
        // The max with zero keeps a payment from going negative when a discount drives the total
        // below zero. For a total of 101.5 the four choices give 0, 50, 101.5 and 126.5.
        in.paidAmount = how == 0   ? 0.0
                        : how == 1 ? std::max(0.0, std::floor(total / 2))
                        : how == 2 ? std::max(0.0, total)
                                   : std::max(0.0, total) + 25;
        return in;
    };
    auto modelOf = [&](DocumentKind kind, const DocumentInput &in) {
        ModelDocument d{.kind = kind,
                        .paid = in.paidAmount,
                        .due = DocumentAmounts::of(in).due,
                        .total = DocumentAmounts::of(in).total,
                        .wallet = in.walletId,
                        .party = in.partyId};
        for (const TradeLineData &l : in.items) {
            d.quantities[l.productId] += l.quantity;
            d.lines[{l.productId, l.unitPrice}] += l.quantity;
            d.worth += l.quantity * l.unitPrice;
            d.quantity += l.quantity;
        }
        // A ledger entry is modelled only for a positive due with a chosen person; fully paid or
        // overpaid documents carry none.
        if (d.due > 0 && in.ledgerPersonId)
            d.ledgerPerson = in.ledgerPersonId;
        return d;
    };
    auto post = [&](DocumentKind kind, const DocumentInput &in) {
        return kind == DocumentKind::Sale ? shop->createSale(in) : shop->createPurchase(in);
    };
    auto edit = [&](DocumentKind kind, qint64 id, const DocumentInput &in) {
        return kind == DocumentKind::Sale ? shop->updateSale(id, in) : shop->updatePurchase(id, in);
    };
    // Picks uniformly among all documents, deleted ones too, so edits, deletes and restores also
    // meet inactive documents.
    auto anyDocument = [&]() -> std::optional<std::pair<DocumentKind, qint64>> {
        if (documents.empty())
            return std::nullopt;
        auto it = documents.begin();
        std::advance(it, random.bounded(int(documents.size())));
        return it->first;
    };

    for (int step = 0; step < 400; ++step) {
        // 0–24 posts, 25–39 edits, 40–51 deletes, 52–59 restores, 60–77 returns, 78–87 deletes a
        // return, 88–99 writes a plain book entry.
        const int op = random.bounded(100);
        const DocumentKind kind = random.bounded(2) ? DocumentKind::Sale : DocumentKind::Purchase;
        if (op < 25) {
            const DocumentInput in = randomDocument();
            const auto id = post(kind, in);
            ASSERT_TRUE(id) << "step " << step << " " << notices.lastError().toStdString();
            documents[{kind, *id}] = modelOf(kind, in);
            apply(documents[{kind, *id}], +1);
        } else if (op < 40) {
            const auto key = anyDocument();
            if (!key)
                continue;
            const DocumentInput in = randomDocument();
            ModelDocument &d = documents[*key];
            bool refused = !d.active;
            // An edit must keep each product at least at what was already returned: with 2
            // returned, new lines asking 1.5, or leaving the product out (asked 0), mean refusal.
            // A product new in the edit has nothing returned and passes.
            for (const auto &[product, quantity] : d.quantities) {
                const double back = returned(key->second, key->first, product);
                double asked = 0;
                for (const TradeLineData &l : in.items)
                    if (l.productId == product)
                        asked += l.quantity;
                refused = refused || (back > 0 && asked < back);
            }
            // The shop's answer must match the model's verdict exactly, refusals included.
            ASSERT_EQ(edit(key->first, key->second, in), !refused) << "step " << step;
            if (!refused) {
                // The old effect comes off before the new one goes on, so a changed wallet, person
                // or product is moved rather than counted twice.
                apply(d, -1);
                d = modelOf(key->first, in);
                apply(d, +1);
            }
        } else if (op < 52) {
            const auto key = anyDocument();
            if (!key)
                continue;
            ModelDocument &d = documents[*key];
            key->first == DocumentKind::Sale ? shop->deleteSale(key->second)
                                             : shop->deletePurchase(key->second);
            // The delete is tried on every pick; the model takes the document out only when it was
            // active with no live return, and otherwise expects the shop to keep it.
            if (d.active && !hasActiveReturns(key->second, key->first)) {
                apply(d, -1);
                d.active = false;
            }
        } else if (op < 60) {
            // The trash gives the document back: paid amount, stock, and its due to the party's person.
            const auto key = anyDocument();
            if (!key)
                continue;
            ModelDocument &d = documents[*key];
            // Restored straight through the database rather than the controller, which is why the
            // shop reloads afterwards.
            key->first == DocumentKind::Sale ? db.restoreSale(key->second) : db.restorePurchase(key->second);
            if (!d.active) {
                d.active = true;
                // On restore the due goes to the party's own person, not the one first chosen, and
                // to no one without a party: a sale whose due sat on the extra person comes back
                // with it on its party's person. Restoring an active document changes nothing.
                d.ledgerPerson =
                    d.ledgerPerson && d.party ? std::optional<qint64>(mirrorOf[*d.party]) : std::nullopt;
                apply(d, +1);
            }
            shop->loadAllData();
        } else if (op < 78) {
            const auto key = anyDocument();
            if (!key)
                continue;
            const ModelDocument &d = documents[*key];
            // A line of the document: its product and price, as the return screen hands them over.
            auto line = d.lines.begin();
            std::advance(line, random.bounded(int(d.lines.size())));
            const auto [product, unitPrice] = line->first;
            const double quantity = random.bounded(1, 8) / 2.0;
            const double worth = quantity * unitPrice;
            // Mostly part or all of what the goods are worth, sometimes more.
            const double refund = random.bounded(6) == 0 ? worth + 1 : worth * random.bounded(0, 5) / 4.0;
            // productLeft counts returns over every price of the product, lineLeft only at this
            // price; the return must fit within both.
            const double productLeft = d.quantities.at(product) - returned(key->second, key->first, product);
            const double lineLeft = line->second - returnedAt(key->second, key->first, product, unitPrice);
            const ModelReturn r{key->first, key->second, product,         unitPrice,
                                quantity,   refund,      maybe(walletIds)};
            const QList<ReturnItemData> items{{product, quantity, unitPrice}};
            const QDateTime date = clock.now().addSecs(-random.bounded(86400));
            const QString number = QStringLiteral("R-%1").arg(step);
            const auto id = key->first == DocumentKind::Sale
                                ? shop->createSaleReturn({.documentId = key->second,
                                                          .items = items,
                                                          .refundAmount = r.refund,
                                                          .date = date,
                                                          .returnNumber = number,
                                                          .walletId = r.wallet})
                                : shop->createPurchaseReturn({.documentId = key->second,
                                                              .items = items,
                                                              .refundAmount = r.refund,
                                                              .date = date,
                                                              .returnNumber = number,
                                                              .walletId = r.wallet});
            // Goods sent back to a supplier must still be in the model's stock; a sale return adds
            // stock and has no such limit.
            const bool inStock = key->first == DocumentKind::Sale || quantity <= stock[product];
            // What was paid for the goods: their share of the total by worth (by quantity when every
            // line is free), no more than the total less earlier refunds.
            const double part = d.worth > 0 ? worth / d.worth : quantity / d.quantity;
            const double bound = std::min(std::max(d.total, 0.0) * part,
                                          std::max(d.total - refunded(key->second, key->first), 0.0));
            // The 0.005 lets a refund up to half a cent above the bound through.
            const bool allowed = d.active && quantity <= productLeft && quantity <= lineLeft && inStock &&
                                 refund <= bound + 0.005;
            ASSERT_EQ(id.has_value(), allowed) << "step " << step << " " << notices.lastError().toStdString();
            if (id) {
                // Only an accepted return enters the model, under the id the shop gave it.
                returns[*id] = r;
                apply(r, +1);
            }
        } else if (op < 88) {
            if (returns.empty())
                continue;
            auto it = returns.begin();
            std::advance(it, random.bounded(int(returns.size())));
            shop->deleteReturn(it->first);
            // Deleting a return already deleted leaves the model unchanged.
            if (it->second.active) {
                apply(it->second, -1);
                it->second.active = false;
            }
        } else {
            // Between 1 and 300.75; an entry without a wallet changes no balance.
            const double amount = 1 + money(300);
            const bool income = random.bounded(2) == 0;
            const auto wallet = maybe(walletIds);
            ASSERT_TRUE(
                book->addTransaction(std::nullopt, amount, income, clock.now(), std::nullopt, wallet));
            if (wallet)
                wallets[*wallet] += income ? amount : -amount;
        }
        // Both checks run after every step that did something, and the loop stops at the first
        // fatal failure so later steps do not pile errors onto a broken state.
        expectModel(step);
        expectPatchedEqualsFullLoad(step);
        if (HasFatalFailure())
            return;
    }

    // Deleted sales must be gone from the shop's list, so it holds exactly the active ones the
    // model counts.
    qsizetype activeSales = 0;
    for (const auto &[key, d] : documents)
        activeSales += key.first == DocumentKind::Sale && d.active ? 1 : 0;
    EXPECT_EQ(shop->sales().size(), activeSales);
}
