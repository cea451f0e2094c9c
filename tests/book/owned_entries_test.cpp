// Entries that a sale, a purchase or a return wrote belong to that document: the book refuses to
// change or delete them and names the document.

#include "book_fixture.h"

// Each test starts with one Cash wallet holding 1000, loaded into the controllers.
class OwnedEntriesTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        cash = addWalletRow(QStringLiteral("Cash"), 1000, true);
        reloadAll();
    }

    // Writes a 250 cash sale with the given number that names entryId as its linked entry. status
    // lets a test link the entry to a trashed sale.
    qint64 addSaleLinking(const QString &number, std::optional<qint64> entryId,
                          const QString &status = QStringLiteral("active"))
    {
        SalesCompanion row;
        row.invoiceNumber = number;
        row.saleDate = Timestamp::fromDateTime(when);
        row.totalAmount = 250.0;
        row.paidAmount = 250.0;
        row.paymentMethod = QStringLiteral("Cash");
        row.walletId = std::optional<qint64>(cash);
        row.createdAt = Timestamp::fromDateTime(when);
        row.status = status;
        row.linkedTransactionId = entryId;
        return db.addSale(row);
    }
    // Writes a 90 cash purchase linked to entryId, with no status set here.
    qint64 addPurchaseLinking(const QString &number, std::optional<qint64> entryId)
    {
        PurchasesCompanion row;
        row.invoiceNumber = number;
        row.purchaseDate = Timestamp::fromDateTime(when);
        row.totalAmount = 90.0;
        row.paidAmount = 90.0;
        row.paymentMethod = QStringLiteral("Cash");
        row.walletId = std::optional<qint64>(cash);
        row.createdAt = Timestamp::fromDateTime(when);
        row.linkedTransactionId = entryId;
        return db.addPurchase(row);
    }
    // A return row carries no link to an entry. Its number, refund and date are what the test
    // matches against entry titles, amounts and dates.
    qint64 addReturn(const QString &number, const QString &type, double refund, const QDateTime &date)
    {
        ProductReturnsCompanion row;
        row.returnNumber = number;
        row.returnType = type;
        row.originalTransactionId = qint64(1);
        row.returnDate = Timestamp::fromDateTime(date);
        row.totalAmount = refund;
        row.refundAmount = refund;
        row.walletId = std::optional<qint64>(cash);
        row.createdAt = Timestamp::fromDateTime(date);
        return db.addProductReturn(row);
    }
    // Both the edit and the delete must be refused, with the document named in each notice.
    // Neither may post a success or change the row or the Cash balance.
    void expectRefused(qint64 entryId, const QString &document)
    {
        // The row and balance are taken first, so the checks at the end can show nothing moved.
        const Transaction before = *db.getTransactionById(entryId);
        const double balance = balanceOf(cash);
        notices.notices.clear();
        EXPECT_FALSE(book->updateTransaction(entryId, QStringLiteral("Changed"), 1, true, when, std::nullopt,
                                             std::nullopt));
        EXPECT_EQ(notices.lastError(),
                  QStringLiteral("This entry belongs to %1; change it there").arg(document));
        EXPECT_FALSE(book->deleteTransaction(entryId));
        EXPECT_EQ(notices.lastError(),
                  QStringLiteral("This entry belongs to %1; delete it there").arg(document));
        EXPECT_TRUE(notices.successes().isEmpty());
        EXPECT_EQ(*db.getTransactionById(entryId), before);
        EXPECT_DOUBLE_EQ(balanceOf(cash), balance);
    }

    const QDateTime when = QDateTime(QDate(2025, 2, 3), QTime(11, 0));
    qint64 cash = 0;
};

// Each entry's title names its document, and the document row links back to the entry's id.
TEST_F(OwnedEntriesTest, SaleAndPurchaseEntriesAreRefusedByNumber)
{
    const qint64 saleEntry = addEntryRow(250, true, when, cash, QStringLiteral("Sale: S-07"));
    const qint64 purchaseEntry = addEntryRow(90, false, when, cash, QStringLiteral("Purchase: P-03"));
    addSaleLinking(QStringLiteral("S-07"), saleEntry);
    addPurchaseLinking(QStringLiteral("P-03"), purchaseEntry);
    reloadAll();

    expectRefused(saleEntry, QStringLiteral("sale S-07"));
    expectRefused(purchaseEntry, QStringLiteral("purchase P-03"));
}

TEST_F(OwnedEntriesTest, AReturnOwnsTheEntryWithItsTitleRefundAndDate)
{
    // Three entries share the R-02 title. Only the one whose amount (40) and date equal the
    // return's refund and date is owned; the 41 and the one a minute later stay editable.
    const qint64 owned = addEntryRow(40, false, when, cash, QStringLiteral("Sale Return: R-02"));
    const qint64 otherAmount = addEntryRow(41, false, when, cash, QStringLiteral("Sale Return: R-02"));
    const qint64 otherDate =
        addEntryRow(40, false, when.addSecs(60), cash, QStringLiteral("Sale Return: R-02"));
    const qint64 purchaseReturnEntry =
        addEntryRow(15, true, when, cash, QStringLiteral("Purchase Return: R-05"));
    addReturn(QStringLiteral("R-02"), QStringLiteral("sale_return"), 40, when);
    addReturn(QStringLiteral("R-05"), QStringLiteral("purchase_return"), 15, when);
    reloadAll();

    expectRefused(owned, QStringLiteral("return R-02"));
    expectRefused(purchaseReturnEntry, QStringLiteral("return R-05"));
    EXPECT_TRUE(book->deleteTransaction(otherAmount));
    EXPECT_TRUE(
        book->updateTransaction(otherDate, QStringLiteral("Mine"), 40, false, when, std::nullopt, cash));
}

TEST_F(OwnedEntriesTest, PlainEntriesAndEntriesOfDocumentsInTheTrashStayEditable)
{
    // The title names a sale S-99 that has no row, so the title alone does not make the entry
    // owned.
    const qint64 plain = addEntryRow(10, true, when, cash, QStringLiteral("Sale: S-99"));
    const qint64 ofDeletedSale = addEntryRow(20, true, when, cash);
    // The sale linked to this entry is in the trash, so the delete below succeeds.
    addSaleLinking(QStringLiteral("S-08"), ofDeletedSale, QStringLiteral("deleted"));
    reloadAll();
    EXPECT_TRUE(book->updateTransaction(plain, QStringLiteral("Tips"), 12, true, when, std::nullopt, cash));
    EXPECT_TRUE(book->deleteTransaction(ofDeletedSale));
}
