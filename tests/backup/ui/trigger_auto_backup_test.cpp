#include "app/initial_bindings.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "shell/home_fixture.h"

#include <QDateTime>

namespace {

// Entries added or trashed in the book start a silent upload, but only while automatic online
// backup is on and the server's state for this sign-in is known.
class TriggerAutoBackupTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        putBackupFakes();
        // The wipe's reloads and the upload after an entry are start-up bindings.
        StateHolderBinder::bindReloads();
        StateHolderBinder::bindAutomaticUpload(*backup, *importExport);
        auto *wallets = registry().put<WalletController>(true);
        book = registry().put<TransactionController>([=] { return new TransactionController(*wallets); });
    }

    TransactionController *book = nullptr;
};

TEST_F(TriggerAutoBackupTest, AddingAndTrashingAnEntryUploadSilently)
{
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Rent"), 500.0, false, QDateTime::currentDateTime(),
                                     std::nullopt, std::nullopt));
    EXPECT_EQ(importExport->uploads, QList<bool>{false});

    const qint64 id = db().getAllTransactions().first().id;
    ASSERT_TRUE(book->deleteTransaction(id));
    EXPECT_EQ(importExport->uploads, (QList<bool>{false, false}));
}

TEST_F(TriggerAutoBackupTest, NothingIsUploadedWithTheSwitchOffOrAnUnknownStatus)
{
    backup->setSwitch(false);
    backup->triggerAutoBackup();
    EXPECT_TRUE(importExport->uploads.isEmpty());

    backup->setSwitch(true);
    secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("another-sign-in"));
    backup->triggerAutoBackup();
    EXPECT_TRUE(importExport->uploads.isEmpty());
}

} // namespace
