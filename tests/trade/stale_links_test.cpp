// A document's links are plain ids. A book filled afresh by an import hands the ids of mirror entries
// removed earlier to the user's next entries, so a link can name a row the document never wrote. Such
// a row stays its owner's: the document's edit and delete leave it, its edit form does not take its
// person, and the book and the ledger let the user change it.

#include "book/book_writer.h"
#include "ledger/ledger_writer.h"
#include "trade/document_entry_form.h"
#include "trade_fixture.h"

#include <functional>

namespace {

class StaleLinksTest : public TradeControllerTest
{
protected:
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        rice = addProductRow(QStringLiteral("Rice"), 100, 60);
        wallet = addWalletRow(QStringLiteral("Cash"), 1000);
        std::tie(customer, person) = addPartyRow(QStringLiteral("Karim"));
        lender = db.addPerson({.name = QStringLiteral("Rahim"), .createdAt = stamp(kPostingDate)});
    }

    // 200 of rice, 150 paid into the wallet, the due of 50 in the customer's ledger.
    DocumentInput saleOf(const QString &number)
    {
        return {.partyId = customer,
                .invoiceNumber = number,
                .items = {{rice, 2, 100}},
                .ledgerPersonId = person,
                .paidAmount = 150,
                .paymentMethod = QStringLiteral("Cash"),
                .date = kPostingDate,
                .walletId = wallet};
    }

    struct StaleSale
    {
        qint64 sale;
        qint64 entry;
        qint64 ledgerEntry;
    };
    // An active sale whose mirrors are gone and whose links name the user's own entries: the same
    // date, wallet and amounts even, but not what the sale wrote.
    StaleSale staleSale(const QString &number)
    {
        const qint64 sale = shop->createSale(saleOf(number)).value();
        const Sale posted = *db.getSaleById(sale);
        db.transaction([&] {
            db.deleteLinkedTransaction(posted.linkedTransactionId);
            db.deleteLinkedLedgerTransaction(posted.linkedLedgerTransactionId);
        });
        const qint64 entry = BookWriter::addEntry({.title = QStringLiteral("Salary"),
                                                   .amount = 150,
                                                   .isIncome = true,
                                                   .date = stamp(kPostingDate),
                                                   .categoryId = std::nullopt,
                                                   .walletId = wallet});
        const qint64 ledgerEntry = LedgerWriter::addEntry({.personId = lender,
                                                           .amount = 50,
                                                           .type = QStringLiteral("given"),
                                                           .description = QStringLiteral("Loan"),
                                                           .date = stamp(kPostingDate),
                                                           .walletId = wallet})
                                       .id;
        db.updateSaleLinkedIds(sale, entry, ledgerEntry);
        return {sale, entry, ledgerEntry};
    }

    qint64 rice = 0, wallet = 0, customer = 0, person = 0, lender = 0;
};

} // namespace

TEST_F(StaleLinksTest, AnEditOrADeleteOfTheDocumentLeavesTheRowsItDidNotWrite)
{
    const struct
    {
        const char *name;
        std::function<bool(qint64)> act;
        // What of the sale's payment is in the wallet afterwards.
        double paid;
        // Whether the sale is active afterwards, with mirrors written anew.
        bool active;
    } cases[] = {
        {"unchanged edit", [&](qint64 id) { return shop->updateSale(id, saleOf(QStringLiteral("S-01"))); },
         150, true},
        {"delete",
         [&](qint64 id) {
             shop->deleteSale(id);
             return db.getSaleById(id)->status == QLatin1String("deleted");
         },
         0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StaleSale stale = staleSale(QStringLiteral("S-01"));
        const Transaction entry = *db.getTransactionById(stale.entry);
        const LedgerTransaction ledgerEntry = *db.getLedgerTransactionById(stale.ledgerEntry);
        const double balance = balanceOf(wallet);

        ASSERT_TRUE(c.act(stale.sale)) << notices.lastError().toStdString();
        EXPECT_EQ(db.getTransactionById(stale.entry), entry);
        EXPECT_EQ(db.getLedgerTransactionById(stale.ledgerEntry), ledgerEntry);
        EXPECT_DOUBLE_EQ(balanceOf(wallet), balance - 150 + c.paid);
        if (c.active) {
            const Sale after = *db.getSaleById(stale.sale);
            EXPECT_EQ(db.getTransactionById(after.linkedTransactionId.value())->title,
                      QStringLiteral("Sale: S-01"));
            EXPECT_EQ(db.getLedgerTransactionById(after.linkedLedgerTransactionId.value())->personId, person);
        }
    }
}

TEST_F(StaleLinksTest, TheBookAndTheLedgerLetTheUserChangeTheRows)
{
    const StaleSale stale = staleSale(QStringLiteral("S-01"));
    EXPECT_EQ(BookWriter::updateEntry(stale.entry, {.title = QStringLiteral("Salary, March"),
                                                    .amount = 150,
                                                    .isIncome = true,
                                                    .date = stamp(kPostingDate),
                                                    .categoryId = std::nullopt,
                                                    .walletId = wallet}),
              BookWriter::Outcome::Written);
    EXPECT_EQ(LedgerWriter::owningDocument(stale.ledgerEntry), std::nullopt);
    EXPECT_NO_THROW(LedgerWriter::deleteEntry(stale.ledgerEntry));
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 1000 + 150 + 150);
}

TEST_F(StaleLinksTest, TheEditFormTakesTheDuePersonOnlyFromTheSalesOwnLedgerEntry)
{
    const StaleSale stale = staleSale(QStringLiteral("S-01"));
    DocumentEntryForm form(DocumentEntryForm::Kind::Sale, shop);
    form.openStored(shop->getSaleDetails(stale.sale).value());
    EXPECT_EQ(form.personId(), person);
}
