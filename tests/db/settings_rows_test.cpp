/*
 * Tests for the two single-row settings tables, app_settings (backup switches) and
 * invoice_settings (invoice header, prefixes and counters), driven through the database's getters
 * and setters with raw SQL to set up or inspect rows. The fixture's ageRows pushes both stored
 * times back to kLongAgo, so a later write's fresh updated_at can be told apart from an unchanged
 * created_at. expectNow brackets a written time between two readings of the clock. The tests cover
 * an empty file, insert versus update, ignored ids, extra rows, defaults, refused writes, a moved
 * book file, the wipe and the clock port.
 */
#include "db/app_database.h"
#include "support/database_fixture.h"

#include <QFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <exception>

namespace {

// A fixed past instant that ageRows writes into both time columns; comparing created_at to it
// afterwards proves that a later write left created_at alone.
const Timestamp kLongAgo = Timestamp::fromSecs(1'600'000'000);

class SettingsRowsTest : public DatabaseTest
{
protected:
    // The table name is placed inside double quotes in the SQL text rather than bound, because
    // SQLite cannot bind identifiers; callers pass only literal table names.
    int rowCount(const char *table)
    {
        return db.connection()
            .execAndGet(QStringLiteral(R"(SELECT COUNT(*) FROM "%1")").arg(table).toStdString())
            .getInt();
    }
    // Both times of every row of a settings table moved into the past, so a later write shows.
    void ageRows(const char *table)
    {
        // One UPDATE with no WHERE clause touches every row in the table, so this also works on
        // tables that hold more than one row.
        SQLite::Statement update(
            db.connection(),
            QStringLiteral(R"(UPDATE "%1" SET "created_at" = ?, "updated_at" = ?)").arg(table).toStdString());
        update.bind(1, static_cast<int64_t>(kLongAgo.secs()));
        update.bind(2, static_cast<int64_t>(kLongAgo.secs()));
        update.exec();
    }
    // Times are compared in whole seconds and both bounds are inclusive, so a write that lands in
    // the same second as before or after still passes.
    static void expectNow(const Timestamp &t, qint64 before, qint64 after)
    {
        EXPECT_GE(t.secs(), before);
        EXPECT_LE(t.secs(), after);
    }
    static qint64 nowSecs() { return Timestamp::now().secs(); }
};

} // namespace

TEST_F(SettingsRowsTest, AFreshFileHasNoRowsAndReadsTheDefaults)
{
    // A file with no rows reads as absent settings, and the two switch getters fall back to online
    // on and offline off.
    EXPECT_FALSE(db.getAppSettings().has_value());
    EXPECT_FALSE(db.getInvoiceSettings().has_value());
    EXPECT_TRUE(db.getAutoOnlineBackup());
    EXPECT_FALSE(db.getAutoOfflineBackup());
}

TEST_F(SettingsRowsTest, SettingASwitchWithoutARowInsertsOneWithTheOtherSwitchAtItsDefault)
{
    // One row of the table below: which setter runs, the value it gets, and the two switch values
    // the new row must then hold.
    struct Case
    {
        const char *what;
        bool online; // which switch is set
        bool value;
        bool expectedOffline;
        bool expectedOnline;
    };
    // For example, "online off" calls setAutoOnlineBackup(false); the inserted row must hold
    // online false and offline at its default of false.
    const Case cases[] = {
        {"offline on", false, true, true, true},
        {"offline off", false, false, false, true},
        {"online off", true, false, false, false},
        {"online on", true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting every row starts each case with no settings row, so each setter call has to
        // insert one.
        db.connection().exec(R"(DELETE FROM "app_settings")");
        const qint64 before = nowSecs();
        if (c.online)
            db.setAutoOnlineBackup(c.value);
        else
            db.setAutoOfflineBackup(c.value);
        const qint64 after = nowSecs();
        // This is an ASSERT rather than an EXPECT, so that value() below is never called on an
        // absent row.
        ASSERT_EQ(rowCount("app_settings"), 1);
        const AppSetting row = db.getAppSettings().value();
        EXPECT_EQ(row.autoOfflineBackup, c.expectedOffline);
        EXPECT_EQ(row.autoOnlineBackup, c.expectedOnline);
        EXPECT_EQ(db.getAutoOfflineBackup(), c.expectedOffline);
        EXPECT_EQ(db.getAutoOnlineBackup(), c.expectedOnline);
        expectNow(row.createdAt, before, after);
        // A freshly inserted row gets the same instant for both of its times.
        EXPECT_EQ(row.updatedAt, row.createdAt);
    }
}

TEST_F(SettingsRowsTest, SettingASwitchOnAnExistingRowChangesItAndTheUpdatedTimeOnly)
{
    db.setAutoOfflineBackup(true);
    // Ages the row after it is inserted, so the setter below has to change updated_at and keep
    // created_at at kLongAgo.
    ageRows("app_settings");
    const AppSetting before = db.getAppSettings().value();

    const qint64 start = nowSecs();
    db.setAutoOnlineBackup(false);
    const AppSetting after = db.getAppSettings().value();
    EXPECT_EQ(rowCount("app_settings"), 1);
    // An unchanged id shows that the setter updated the row in place rather than deleting it and
    // inserting a new one.
    EXPECT_EQ(after.id, before.id);
    EXPECT_FALSE(after.autoOnlineBackup);
    EXPECT_TRUE(after.autoOfflineBackup);
    EXPECT_EQ(after.createdAt, kLongAgo);
    expectNow(after.updatedAt, start, nowSecs());
}

TEST_F(SettingsRowsTest, TheDatabaseAssignsTheSettingsRowId)
{
    // The id of 42 in the companion is ignored: the inserted row gets id 1. The second call below
    // with the same 42 updates that row instead of adding a second one.
    db.updateAppSettings(AppSettingsCompanion{.id = qint64(42), .autoOfflineBackup = true});
    EXPECT_EQ(db.getAppSettings()->id, 1);
    db.updateAppSettings(AppSettingsCompanion{.id = qint64(42), .autoOnlineBackup = false});
    EXPECT_EQ(db.getAppSettings()->id, 1);
    EXPECT_EQ(rowCount("app_settings"), 1);
}

TEST_F(SettingsRowsTest, WithSeveralRowsOnlyTheFirstIsReadAndChanged)
{
    // Two rows are written straight into the table, bypassing the setters. The first row (id 1)
    // has offline 1 and online 0, and the getters below must read that first row.
    db.connection().exec(
        R"(INSERT INTO "app_settings" ("auto_offline_backup", "auto_online_backup", "created_at",)"
        R"( "updated_at") VALUES (1, 0, 0, 0), (0, 1, 0, 0))");
    EXPECT_TRUE(db.getAutoOfflineBackup());
    EXPECT_FALSE(db.getAutoOnlineBackup());
    db.setAutoOfflineBackup(false);
    // Reads row 2's offline switch directly, without going through the getter.
    SQLite::Statement second(db.connection(),
                             R"(SELECT "auto_offline_backup" FROM "app_settings" WHERE "id" = 2)");
    ASSERT_TRUE(second.executeStep());
    EXPECT_EQ(second.getColumn(0).getInt(), 0);
    EXPECT_FALSE(db.getAutoOfflineBackup());
    // The setter left both rows in place: none was deleted or merged.
    EXPECT_EQ(rowCount("app_settings"), 2);
}

TEST_F(SettingsRowsTest, TheDefaultInvoiceSettingsRowIsCreatedOnce)
{
    const qint64 before = nowSecs();
    db.createDefaultInvoiceSettingsIfNeeded();
    const qint64 after = nowSecs();
    // value() needs the row to exist, so this line also checks that the call above inserted it.
    const InvoiceSetting row = db.getInvoiceSettings().value();
    EXPECT_EQ(row.companyName, QStringLiteral("Tolven App"));
    EXPECT_EQ(row.companySubtitle, QStringLiteral("Offline App"));
    // The logo URL and email are checked only for their form, not their exact text.
    ASSERT_TRUE(row.companyLogoUrl.has_value());
    EXPECT_TRUE(row.companyLogoUrl->startsWith(QStringLiteral("https://")));
    EXPECT_EQ(row.companyPhone, QStringLiteral("01XX XXX XXXX"));
    ASSERT_TRUE(row.companyEmail.has_value());
    EXPECT_TRUE(row.companyEmail->contains(QLatin1Char('@')));
    EXPECT_EQ(row.companyAddress, QStringLiteral("Dhaka, Bangladesh"));
    EXPECT_EQ(row.signatureUrl, std::nullopt);
    EXPECT_EQ(row.authorizedPersonName, QStringLiteral("Your Name"));
    EXPECT_EQ(row.authorizedPersonDesignation, QStringLiteral("Administrator"));
    EXPECT_EQ(row.termsAndConditions,
              QStringLiteral("The product/service has been properly verified and accepted.\n"
                             "No further complaints will be accepted."));
    EXPECT_EQ(row.currency, QStringLiteral("Tk"));
    EXPECT_EQ(row.defaultVatRate, 0.0);
    EXPECT_EQ(row.purchaseInvoicePrefix, QStringLiteral("P-"));
    EXPECT_EQ(row.saleInvoicePrefix, QStringLiteral("S-"));
    EXPECT_EQ(row.returnInvoicePrefix, QStringLiteral("R-"));
    EXPECT_EQ(row.purchaseInvoiceNextNumber, 1);
    EXPECT_EQ(row.saleInvoiceNextNumber, 1);
    EXPECT_EQ(row.returnInvoiceNextNumber, 1);
    expectNow(row.createdAt, before, after);
    EXPECT_EQ(row.updatedAt, row.createdAt);

    // A second call finds the existing row and adds nothing.
    db.createDefaultInvoiceSettingsIfNeeded();
    EXPECT_EQ(rowCount("invoice_settings"), 1);

    db.updateInvoiceSettings(InvoiceSettingsCompanion{.companyName = QStringLiteral("দোকান")});
    const InvoiceSetting edited = db.getInvoiceSettings().value();
    db.createDefaultInvoiceSettingsIfNeeded();
    // After an edit, calling the default creator again must leave every column of the stored row
    // as it was, not put the defaults back.
    EXPECT_EQ(db.getInvoiceSettings(), edited);
    EXPECT_EQ(rowCount("invoice_settings"), 1);
}

// The settings screen and an invoice ask for the default row before they read: with the row there,
// that asks nothing of the file, and a book whose file was taken away still shows its settings.
TEST_F(SettingsRowsTest, AStoredInvoiceSettingsRowIsReadWhileTheBookFileIsAway)
{
    db.createDefaultInvoiceSettingsIfNeeded();
    const QString path = documents.filePath(QStringLiteral("income_expense.sqlite"));
    // Renaming the file away makes the database report the book as Moved. The row written above
    // must still be readable afterwards.
    ASSERT_TRUE(QFile::rename(path, documents.filePath(QStringLiteral("away.sqlite"))));
    ASSERT_EQ(db.fileState().kind, BookFileState::Kind::Moved);
    // A throw is turned into ADD_FAILURE so that the test carries on and still checks the read
    // below.
    try {
        db.createDefaultInvoiceSettingsIfNeeded();
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    ASSERT_TRUE(db.getInvoiceSettings().has_value());
    EXPECT_EQ(db.getInvoiceSettings()->companyName, QStringLiteral("Tolven App"));
}

TEST_F(SettingsRowsTest, InvoiceSettingsWritesKeepOrDefaultTheAbsentColumns)
{
    // Inserting: absent prefixes and counters take the column defaults.
    const qint64 before = nowSecs();
    // With no row present this inserts one. It gives only the name and the sale counter, so the
    // prefixes, the other counters and the currency take their column defaults.
    db.updateInvoiceSettings(
        InvoiceSettingsCompanion{.companyName = QStringLiteral("Shop"), .saleInvoiceNextNumber = qint64(7)});
    InvoiceSetting row = db.getInvoiceSettings().value();
    EXPECT_EQ(row.purchaseInvoicePrefix, QStringLiteral("P-"));
    EXPECT_EQ(row.saleInvoicePrefix, QStringLiteral("S-"));
    EXPECT_EQ(row.returnInvoicePrefix, QStringLiteral("R-"));
    EXPECT_EQ(row.saleInvoiceNextNumber, 7);
    EXPECT_EQ(row.currency, QStringLiteral("Tk"));
    expectNow(row.createdAt, before, nowSecs());

    // Updating: absent columns keep what is stored; a present null clears a nullable one.
    db.updateInvoiceSettings(InvoiceSettingsCompanion{.purchaseInvoiceNextNumber = qint64(20),
                                                      .saleInvoicePrefix = QStringLiteral("INV-")});
    // An optional holding a value sets the phone. The next write passes an empty optional, which
    // clears the phone, while a field left out keeps the stored value.
    db.updateInvoiceSettings(InvoiceSettingsCompanion{.companyPhone = std::optional<QString>("0171")});
    // Ages the row after the two earlier updates, so created_at must still equal kLongAgo once the
    // write below has run.
    ageRows("invoice_settings");
    const qint64 start = nowSecs();
    db.updateInvoiceSettings(
        InvoiceSettingsCompanion{.companyPhone = std::optional<QString>(), .defaultVatRate = 7.5});
    row = db.getInvoiceSettings().value();
    EXPECT_EQ(rowCount("invoice_settings"), 1);
    EXPECT_EQ(row.companyName, QStringLiteral("Shop"));
    EXPECT_EQ(row.saleInvoicePrefix, QStringLiteral("INV-"));
    EXPECT_EQ(row.purchaseInvoicePrefix, QStringLiteral("P-"));
    EXPECT_EQ(row.saleInvoiceNextNumber, 7);
    EXPECT_EQ(row.purchaseInvoiceNextNumber, 20);
    EXPECT_EQ(row.companyPhone, std::nullopt);
    EXPECT_EQ(row.defaultVatRate, 7.5);
    EXPECT_EQ(row.createdAt, kLongAgo);
    expectNow(row.updatedAt, start, nowSecs());
}

TEST_F(SettingsRowsTest, RefusedSettingsWritesLeaveTheTableAsItWas)
{
    // With no row, the write would be an insert, and an insert without companyName is refused. The
    // table must still be empty afterwards.
    EXPECT_THROW(db.updateInvoiceSettings(InvoiceSettingsCompanion{.currency = QStringLiteral("BDT")}),
                 std::exception)
        << "an insert needs the company name";
    EXPECT_EQ(rowCount("invoice_settings"), 0);

    db.createDefaultInvoiceSettingsIfNeeded();
    const InvoiceSetting stored = db.getInvoiceSettings().value();
    // A 201-character name is expected to be refused on update, and the stored row must compare
    // equal to its earlier copy.
    EXPECT_THROW(
        db.updateInvoiceSettings(InvoiceSettingsCompanion{.companyName = QString(201, QLatin1Char('c'))}),
        std::exception);
    EXPECT_EQ(db.getInvoiceSettings(), stored);
}

TEST_F(SettingsRowsTest, TheWipeKeepsTheBackupSwitchesAndDropsTheInvoiceSettings)
{
    db.setAutoOnlineBackup(false);
    db.setAutoOfflineBackup(true);
    db.createDefaultInvoiceSettingsIfNeeded();
    const qint64 oldInvoiceRow = db.getInvoiceSettings()->id;

    // The wipe keeps the two backup switches set above but removes the invoice settings row.
    db.deleteFullDatabase();
    EXPECT_FALSE(db.getAutoOnlineBackup());
    EXPECT_TRUE(db.getAutoOfflineBackup());
    EXPECT_FALSE(db.getInvoiceSettings().has_value());

    db.createDefaultInvoiceSettingsIfNeeded();
    // The new default row must get a larger id than the one that was deleted, so ids are never
    // reused after a wipe.
    EXPECT_GT(db.getInvoiceSettings()->id, oldInvoiceRow) << "ids are not handed out again";
}

// Two books made in different seconds differed after a round trip: their default rows took the
// system's time, not the clock the application runs on.
TEST_F(SettingsRowsTest, DefaultRowsTakeTheirTimesFromTheClockPort)
{
    // A fake clock set to a fixed moment is installed as the clock port, so every stored time must
    // equal that moment exactly.
    FakeClock clock;
    clock.setNow(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
    Ports::setClock(&clock);
    // The destructor removes the clock from the port even when an ASSERT leaves the test early, so
    // the fake clock is not left installed for later tests.
    struct Restore
    {
        ~Restore() { Ports::setClock(nullptr); }
    } restore;
    const Timestamp expected = Timestamp::fromDateTime(clock.now());

    db.createDefaultInvoiceSettingsIfNeeded();
    db.setAutoOnlineBackup(false);
    const InvoiceSetting invoice = db.getInvoiceSettings().value();
    const AppSetting app = db.getAppSettings().value();
    EXPECT_EQ(invoice.createdAt, expected);
    EXPECT_EQ(invoice.updatedAt, expected);
    EXPECT_EQ(app.createdAt, expected);
    EXPECT_EQ(app.updatedAt, expected);

    // The fake clock advances in milliseconds: 5'000 moves it by 5 seconds, which matches
    // expected.addSecs(5) below.
    clock.advance(5'000);
    db.setAutoOfflineBackup(true);
    EXPECT_EQ(db.getAppSettings()->updatedAt, expected.addSecs(5));
}
