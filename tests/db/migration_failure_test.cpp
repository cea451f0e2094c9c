#include "migration_fixture.h"

#include <QDir>
#include <QFile>

TEST_F(MigrationTest, AFolderThatCannotHoldTheFileFailsTheStatementAndTheNextOneTriesAgain)
{
    // A plain file where a folder should be: the folder cannot be made and SQLite cannot open.
    const QString blocker = documents.filePath("blocked");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qputenv("TOLVEN_DOCUMENTS_DIR", (blocker + "/Documents").toUtf8());

    try {
        db.connection();
        FAIL() << "opening inside a plain file should fail";
    } catch (const SQLite::Exception &e) {
        EXPECT_EQ(e.getErrorCode() & 0xff, SQLITE_CANTOPEN) << e.what();
    }
    EXPECT_THROW(db.transaction([] {}), SQLite::Exception);

    ASSERT_TRUE(QFile::remove(blocker));
    SQLite::Database &c = db.connection();
    EXPECT_TRUE(QFile::exists(blocker + "/Documents/income_expense.sqlite"));
    EXPECT_EQ(c.execAndGet("PRAGMA user_version").getInt(), 19);
}

TEST_F(MigrationTest, ADamagedFileFailsEveryStatementOfTheProcess)
{
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const std::string first = errorOf(db);
    EXPECT_NE(first.find("not a database"), std::string::npos) << first;

    // Mending the file does not help this process: the failure of the opening sticks.
    ASSERT_TRUE(QFile::remove(filePath()));
    EXPECT_EQ(errorOf(db), first);
    EXPECT_THROW(db.transaction([] {}), SQLite::Exception);
    EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(MigrationTest, AFailedUpgradeKeepsTheOldVersionAndRunsAgainAtTheNextStart)
{
    // A stray settings table without the seed row's columns makes stage 9 fail after stage 8 ran.
    auto file = writeFileAtVersion(7);
    file->exec("CREATE TABLE invoice_settings (id INTEGER PRIMARY KEY, company_name TEXT)");
    file.reset();

    const std::string error = errorOf(db);
    EXPECT_NE(error.find("company_subtitle"), std::string::npos) << error;
    EXPECT_EQ(errorOf(db), error);
    EXPECT_EQ(userVersionOnDisk(), 7);
    {
        SQLite::Database raw(filePath().toStdString(), SQLite::OPEN_READWRITE);
        // What ran before the failure stays in the file.
        EXPECT_TRUE(
            raw.execAndGet("SELECT COUNT(*) FROM pragma_table_info('categories') WHERE name = 'status'")
                .getInt() == 1);
        raw.exec("DROP TABLE invoice_settings");
    }

    // The next start of the application runs the whole upgrade from version 7 again.
    consoleLines.clear();
    AppDatabase::resetForTesting();
    SQLite::Database &c = db.connection();
    ASSERT_FALSE(consoleLines.isEmpty());
    EXPECT_EQ(consoleLines.first(),
              "[Migration] Column \"status\" already exists in \"categories\", skipping.");
    EXPECT_EQ(c.execAndGet("SELECT company_name FROM invoice_settings").getString(), "My Business");
    EXPECT_EQ(c.execAndGet("PRAGMA user_version").getInt(), 19);
    expectCompleteSchema();
}

TEST_F(MigrationTest, TheObjectIsOneAndItsConnectionOpensOnce)
{
    AppDatabase &again = AppDatabase::instance();
    EXPECT_EQ(&again, &db);
    EXPECT_FALSE(QFile::exists(filePath())); // obtaining the object touches no file

    writeFileAtVersion(12);
    SQLite::Database &first = db.connection();
    const qsizetype linesAfterOpening = consoleLines.size();
    EXPECT_EQ(&AppDatabase::instance().connection(), &first);
    EXPECT_EQ(consoleLines.size(), linesAfterOpening);
    EXPECT_EQ(first.execAndGet("SELECT COUNT(*) FROM app_settings").getInt(), 1);
}
