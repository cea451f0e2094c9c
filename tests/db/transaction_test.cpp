#include "support/database_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

class TransactionTest : public DatabaseTest
{
protected:
    void addCategory(const char *name)
    {
        SQLite::Statement insert(db.connection(),
                                 "INSERT INTO categories (name, \"order\", created_at) VALUES (?, 0, 0)");
        insert.bind(1, name);
        insert.exec();
    }
    QStringList categories()
    {
        SQLite::Statement query(db.connection(), "SELECT name FROM categories ORDER BY id");
        QStringList names;
        while (query.executeStep())
            names << QString::fromStdString(query.getColumn(0).getString());
        return names;
    }
};

} // namespace

TEST_F(TransactionTest, CommitsAndReturnsTheBodysResult)
{
    const qint64 id = db.transaction([&] {
        addCategory("Food");
        addCategory("Rent");
        return db.connection().getLastInsertRowid();
    });
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(categories(), (QStringList{"Food", "Rent"}));
}

TEST_F(TransactionTest, AnExceptionUndoesEverythingAndReachesTheCaller)
{
    EXPECT_THROW(db.transaction([&] {
        addCategory("Food");
        db.transaction([&] { addCategory("Rent"); });
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(categories().isEmpty());
    // The connection is usable afterwards and not stuck inside a transaction.
    addCategory("Salary");
    EXPECT_EQ(categories(), QStringList{"Salary"});
}

TEST_F(TransactionTest, ANestedFailureCaughtInsideUndoesOnlyItsSavepoint)
{
    db.transaction([&] {
        addCategory("Food");
        try {
            db.transaction([&] {
                addCategory("Rent");
                EXPECT_TRUE(db.inTransaction());
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error &) {
        }
        addCategory("Salary");
    });
    EXPECT_EQ(categories(), (QStringList{"Food", "Salary"}));
}

TEST_F(TransactionTest, ASqlErrorInsideRollsBackWithSqlitesError)
{
    try {
        db.transaction([&] {
            addCategory("Food");
            db.connection().exec("INSERT INTO transactions (amount, is_income, date) VALUES (1, 2, 0)");
        });
        FAIL() << "the CHECK clause should have refused is_income = 2";
    } catch (const SQLite::Exception &e) {
        EXPECT_EQ(e.getErrorCode() & 0xff, SQLITE_CONSTRAINT);
        EXPECT_EQ(e.getExtendedErrorCode(), SQLITE_CONSTRAINT_CHECK);
    }
    EXPECT_TRUE(categories().isEmpty());
}

TEST_F(TransactionTest, VoidBodiesAndDeepNesting)
{
    db.transaction([&] {
        db.transaction([&] {
            db.transaction([&] { addCategory("A"); });
            addCategory("B");
        });
    });
    EXPECT_EQ(categories(), (QStringList{"A", "B"}));
}
