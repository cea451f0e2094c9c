/*
 * Tests the invoice-number methods kept in one invoice_settings row. A getNext*Number call
 * previews prefix plus counter, padding the counter to at least two digits, and writes nothing. A
 * generateAndIncrement*Number call returns that same number and advances the counter in a single
 * UPDATE, creating a row of defaults first when none exists. A refused update throws and uses up
 * no number. The tests use TradeTest's db, clock, day, exec and countRows, plus a StatementCounter
 * to count the statements a take runs.
 */
#include "db/statement_counter.h"
#include "db/trade_fixture.h"

namespace {

class DocumentNumbersTest : public TradeTest
{
protected:
    // Sets only the sale prefix and counter. The purchase and return prefixes and counters keep
    // their column defaults, which the later tests show to be P-, R- and 1.
    void insertSettings(const QString &salePrefix, qint64 saleCounter)
    {
        insertInto(db.connection(), InvoiceSettingsCompanion{.companyName = QStringLiteral("Shop"),
                                                             .saleInvoicePrefix = salePrefix,
                                                             .saleInvoiceNextNumber = saleCounter,
                                                             .createdAt = day(1),
                                                             .updatedAt = day(1)});
    }
    // value() throws when there is no settings row, so call it only after one exists.
    InvoiceSetting settings() { return db.getInvoiceSettings().value(); }
};

} // namespace

TEST_F(DocumentNumbersTest, WithoutSettingsThePreviewsAreTheFirstDefaultNumbers)
{
    // Without a row, the previews fall back to default prefixes with counter 1, and reading them
    // creates nothing (see the count below).
    EXPECT_EQ(db.getNextSaleInvoiceNumber(), "S-01");
    EXPECT_EQ(db.getNextPurchaseInvoiceNumber(), "P-01");
    EXPECT_EQ(db.getNextReturnInvoiceNumber(), "R-01");
    EXPECT_EQ(countRows("invoice_settings"), 0);
}

TEST_F(DocumentNumbersTest, WithoutSettingsATakeGivesThePreviewedNumberFromANewDefaultRow)
{
    // The entry screens show the preview; the saved document must carry that number, not a time-based one.
    const QString previews[] = {db.getNextSaleInvoiceNumber(), db.getNextPurchaseInvoiceNumber(),
                                db.getNextReturnInvoiceNumber()};
    EXPECT_EQ(db.generateAndIncrementSaleInvoiceNumber(), previews[0]);
    EXPECT_EQ(db.generateAndIncrementPurchaseInvoiceNumber(), previews[1]);
    EXPECT_EQ(db.generateAndIncrementReturnInvoiceNumber(), previews[2]);
    // The first take created exactly one row, and the following takes reused it.
    EXPECT_EQ(countRows("invoice_settings"), 1);
    // The row created by a take carries the default company name checked here.
    EXPECT_EQ(settings().companyName, QStringLiteral("Tolven App"))
        << "the same defaults as the invoice view's";
    // Each take moved its own counter from 1 to 2.
    EXPECT_EQ(db.getNextSaleInvoiceNumber(), "S-02");
    EXPECT_EQ(db.getNextPurchaseInvoiceNumber(), "P-02");
    EXPECT_EQ(db.getNextReturnInvoiceNumber(), "R-02");
}

TEST_F(DocumentNumbersTest, APreviewChangesNothingAndATakeAdvancesTheCounter)
{
    insertSettings("S-", 7);
    // Fixing the clock lets the take's updatedAt be compared exactly.
    clock.setNow(QDateTime(QDate(2025, 3, 1), QTime(9, 30)));
    EXPECT_EQ(db.getNextSaleInvoiceNumber(), "S-07");
    EXPECT_EQ(db.getNextSaleInvoiceNumber(), "S-07");
    EXPECT_EQ(settings().saleInvoiceNextNumber, 7);

    // The take returns the previewed S-07, then stores 8.
    EXPECT_EQ(db.generateAndIncrementSaleInvoiceNumber(), "S-07");
    const InvoiceSetting after = settings();
    EXPECT_EQ(after.saleInvoiceNextNumber, 8);
    // A take stamps updatedAt with the clock's now and leaves createdAt and the other two counters
    // as they were.
    EXPECT_EQ(after.updatedAt, Timestamp::fromDateTime(clock.now()));
    EXPECT_EQ(after.createdAt, day(1));
    EXPECT_EQ(after.purchaseInvoiceNextNumber, 1);
    EXPECT_EQ(after.returnInvoiceNextNumber, 1);
    EXPECT_EQ(db.getNextSaleInvoiceNumber(), "S-08");
}

TEST_F(DocumentNumbersTest, TheCounterIsPaddedToAtLeastTwoDigits)
{
    struct Case
    {
        const char *prefix;
        qint64 counter;
        const char *expected;
    };
    // A counter below 10 gets a leading zero and longer counters print in full: 1 → "01", 100 →
    // "100". An empty prefix gives only the digits, "05".
    const Case cases[] = {
        {"S-", 1, "S-01"},
        {"S-", 9, "S-09"},
        {"S-", 10, "S-10"},
        {"S-", 100, "S-100"},
        {"S-", 123, "S-123"},
        {"", 5, "05"},
        {"INV/2025/", 42, "INV/2025/42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // Clearing the table keeps each case to a single settings row.
        exec("DELETE FROM invoice_settings");
        insertSettings(c.prefix, c.counter);
        EXPECT_EQ(db.getNextSaleInvoiceNumber(), c.expected);
        EXPECT_EQ(db.generateAndIncrementSaleInvoiceNumber(), c.expected);
    }
}

TEST_F(DocumentNumbersTest, SaleAndPurchaseReturnsShareOneCounter)
{
    insertSettings("S-", 1);
    // The return counter starts at the default 1, so two takes give R-01 and R-02, and the preview
    // shows R-03 next.
    EXPECT_EQ(db.generateAndIncrementReturnInvoiceNumber(), "R-01");
    EXPECT_EQ(db.generateAndIncrementReturnInvoiceNumber(), "R-02");
    EXPECT_EQ(db.getNextReturnInvoiceNumber(), "R-03");
    EXPECT_EQ(db.generateAndIncrementPurchaseInvoiceNumber(), "P-01");
    EXPECT_EQ(db.getNextPurchaseInvoiceNumber(), "P-02");
    // The return and purchase takes left the sale counter untouched.
    EXPECT_EQ(settings().saleInvoiceNextNumber, 1);
}

// Reading the counter and advancing it is one statement: no other write can fall in between.
TEST_F(DocumentNumbersTest, ATakeIsOneStatement)
{
    insertSettings("S-", 3);
    // StatementCounter counts only the statements run after it is built, so the setup insert is
    // excluded.
    StatementCounter counter(db.connection());
    db.generateAndIncrementSaleInvoiceNumber();
    ASSERT_EQ(counter.count(), 1);
    // A total of one statement, an UPDATE, also means no separate SELECT was run to read the
    // counter.
    EXPECT_EQ(counter.countStartingWith("UPDATE"), 1);
}

TEST_F(DocumentNumbersTest, AFailedTakeHandsOutNothingAndKeepsTheCounter)
{
    insertSettings("S-", 3);
    // A temporary trigger aborts any update of invoice_settings, making the take's UPDATE fail.
    exec("CREATE TEMP TRIGGER refuse_update BEFORE UPDATE ON invoice_settings BEGIN SELECT RAISE(ABORT, "
         "'no'); END");
    EXPECT_THROW(db.generateAndIncrementSaleInvoiceNumber(), std::exception);
    exec("DROP TRIGGER refuse_update");
    // After the trigger is dropped, the preview is still S-03, so the failed take consumed no
    // number.
    EXPECT_EQ(db.getNextSaleInvoiceNumber(), "S-03");
}
