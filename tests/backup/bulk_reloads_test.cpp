// Bulk rewrites (a file import, emptying the trash, restoring all of it) reach the books through one
// reset of the change hub after their commit, never through a controller called by hand, and every
// registered book shows the rewritten rows afterwards.

#include "app/initial_bindings.h"
#include "backup/backup_fixture.h"
#include "backup/trash_controller.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "ledger/ledger_controller.h"
#include "trade/purchase_sales_controller.h"

#include <QSignalSpy>

namespace {

class BulkReloadsTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // The reload tables of the application follow the hub's resets.
        StateHolderBinder::crossBindings();
        wallets = registry().put<WalletController>(true);
        book = registry().put<TransactionController>();
        ledger = registry().put<LedgerController>();
        trade = registry().put<PurchaseSalesController>();
    }

    // What the registered books show: active entries, wallets, persons, sales and purchases.
    QList<qsizetype> shown() const
    {
        return {book->transactions().size(), wallets->wallets().size(), ledger->persons().size(),
                trade->sales().size(), trade->purchases().size()};
    }

    WalletController *wallets = nullptr;
    TransactionController *book = nullptr;
    LedgerController *ledger = nullptr;
    PurchaseSalesController *trade = nullptr;
};

TEST_F(BulkReloadsTest, AnImportAnnouncesOneResetThatReloadsEveryBook)
{
    writeBook();
    const QByteArray text = exportBook();
    const QList<qsizetype> full = shown();
    ASSERT_EQ(full, (QList<qsizetype>{1, 2, 3, 1, 1}));
    db().deleteFullDatabase();
    ASSERT_EQ(shown(), (QList<qsizetype>{0, 0, 0, 0, 0}));

    QSignalSpy resets(&db().changes(), &BookChanges::reset);
    QSignalSpy changes(&db().changes(), &BookChanges::changed);
    importText(text);
    EXPECT_EQ(lastStats().value(QStringLiteral("sales")).toMap().value(QStringLiteral("added")).toInt(), 1);
    ASSERT_EQ(resets.size(), 1);
    EXPECT_EQ(resets[0][0].value<ResetReason>(), ResetReason::Import);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(shown(), full);
}

TEST_F(BulkReloadsTest, AFailedImportAnnouncesNothing)
{
    writeBook();
    const QByteArray text = exportBook();
    QSignalSpy resets(&db().changes(), &BookChanges::reset);
    QSignalSpy changes(&db().changes(), &BookChanges::changed);
    // "app_settings" must be an object: the whole merge is undone at its end.
    importText(edited(text, [](rapidjson::Document &d) { d["data"]["app_settings"].SetInt(3); }));
    EXPECT_TRUE(notices.errors().value(0).startsWith(UnifiedImportExportController::importFailedPrefix));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(BulkReloadsTest, EmptyingAndRestoringTheTrashReloadTheBooksThroughTheirResets)
{
    writeBook();
    const qint64 entry = book->transactions().first().id;
    db().transaction([&] {
        db().softDeleteTransaction(entry);
        db().softDeleteSale(db().getAllSales().first().id);
    });
    ASSERT_EQ(shown(), (QList<qsizetype>{0, 2, 3, 0, 1}));
    // Restoring the sale writes its mirror entry in the income book again: three entries after.

    const struct
    {
        const char *name;
        void (TrashController::*action)();
        ResetReason reason;
        QList<qsizetype> after;
    } cases[] = {
        {"restore all", &TrashController::restoreAll, ResetReason::RestoreAllFromTrash, {3, 2, 3, 1, 1}},
        {"empty", &TrashController::emptyTrash, ResetReason::EmptyTrash, {3, 2, 3, 1, 1}},
    };
    TrashController trash;
    trash.loadTrashItems();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy resets(&db().changes(), &BookChanges::reset);
        QSignalSpy changes(&db().changes(), &BookChanges::changed);
        dialogs.confirmAnswers.enqueue(true);
        (trash.*c.action)();
        ASSERT_EQ(resets.size(), 1);
        EXPECT_EQ(resets[0][0].value<ResetReason>(), c.reason);
        EXPECT_EQ(changes.size(), 0);
        EXPECT_EQ(shown(), c.after);
    }
}

} // namespace
