/*
 * Checks the record types' text form, equality and hashing, column listing and copyWith, then how
 * records are read from SQLite rows. A few helpers build fixed records, and each test alters a
 * copy and compares it against a fresh one. The RecordsFromRow fixture runs hand-written selects
 * on an in-memory database. It reads each row two ways: R::fromRow on a bare statement, and
 * RecordReader over a RowCursor, which is the list path. Both readings must agree. The last tests
 * check the room selectRecords leaves in its lists, and the row count it keeps for each binding of
 * a statement.
 */
#include "db/column_value.h"
#include "db/query_helpers.h"
#include "db/records.h"
#include "db/row_cursor.h"

#include <QDateTime>
#include <QHash>
#include <SQLiteCpp/SQLiteCpp.h>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>

namespace {

// The QDateTime is built in local time, so every record made here is local, not UTC, which
// LocalAndUtcOfTheSameInstantDiffer relies on.
Timestamp localTime(int y, int mo, int d, int h, int mi, int s)
{
    return Timestamp::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// Every call returns an equal wallet, so a test can change one field of a copy and compare the
// copy against a fresh call.
Wallet cashWallet()
{
    return Wallet{.id = 3,
                  .name = QStringLiteral("Cash"),
                  .balance = 1500,
                  .isDefault = true,
                  .order = 0,
                  .createdAt = localTime(2024, 1, 15, 10, 30, 0),
                  .status = QStringLiteral("active")};
}

// Title, categoryId and walletId are all nullopt, so the text form must show null for each of
// them.
Transaction plainTransaction()
{
    return Transaction{.id = 7,
                       .title = std::nullopt,
                       .amount = 250.5,
                       .isIncome = false,
                       .date = localTime(2024, 3, 1, 9, 0, 0),
                       .status = QStringLiteral("active"),
                       .categoryId = std::nullopt,
                       .walletId = std::nullopt};
}

// Phone and partyId are set while address and imageUrl are null, which lets the column and
// copyWith tests tell keeping, changing and clearing apart.
Person personWithPhone()
{
    return Person{.id = 4,
                  .name = QStringLiteral("রহিম"),
                  .phoneNumber = QStringLiteral("01711000000"),
                  .address = std::nullopt,
                  .imageUrl = std::nullopt,
                  .createdAt = localTime(2024, 2, 2, 8, 0, 0),
                  .status = QStringLiteral("active"),
                  .partyId = 9};
}

TEST(RecordsText, WalletPrintsEveryFieldInOrder)
{
    // A whole-number balance 1500 prints as 1500.0, and a local createdAt shows milliseconds with
    // no Z suffix.
    EXPECT_EQ(cashWallet().toString(),
              QStringLiteral("Wallet(id: 3, name: Cash, balance: 1500.0, isDefault: true, "
                             "order: 0, createdAt: 2024-01-15 10:30:00.000, status: active)"));
}

TEST(RecordsText, NullFieldsPrintAsNull)
{
    const QString text = plainTransaction().toString();
    EXPECT_TRUE(text.contains(QStringLiteral("title: null,"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("categoryId: null, walletId: null)"))) << text.toStdString();
}

TEST(RecordsText, TimestampsShowMicrosecondsAndUtc)
{
    Wallet wallet = cashWallet();
    // The true argument marks the time as UTC, so the text shows six fraction digits and a
    // trailing Z, unlike the three digits of a local time.
    wallet.createdAt = Timestamp::fromMicros(1'700'000'000'123'456, true);
    EXPECT_TRUE(wallet.toString().contains(QStringLiteral("createdAt: 2023-11-14 22:13:20.123456Z")))
        << wallet.toString().toStdString();
}

TEST(RecordsText, RealsUseTheShortestRoundTripForm)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // Whole numbers gain ".0", and -0.0 keeps its sign. 1e21 and 1e-7 switch to an exponent, while
    // 2.5e-6 prints as a plain decimal.
    const Case cases[] = {{1500, "1500.0"},
                          {0.1, "0.1"},
                          {-0.0, "-0.0"},
                          {12.345, "12.345"},
                          {1e21, "1e+21"},
                          {1e-7, "1e-7"},
                          {123456789.25, "123456789.25"},
                          {2.5e-6, "0.0000025"}};
    for (const Case &c : cases)
        EXPECT_EQ(formatReal(c.value), QLatin1String(c.text)) << c.text;
}

TEST(RecordsEquality, EveryFieldTakesPart)
{
    const Wallet wallet = cashWallet();
    EXPECT_EQ(wallet, cashWallet());
    // Equal records must hash equally, or they would be lost as QHash keys.
    EXPECT_EQ(qHash(wallet), qHash(cashWallet()));

    Wallet changed = wallet;
    changed.status = QStringLiteral("deleted");
    EXPECT_NE(wallet, changed);
    changed = wallet;
    // A single second of difference in createdAt is enough to make the records unequal.
    changed.createdAt = wallet.createdAt.addSecs(1);
    EXPECT_NE(wallet, changed);
    changed = wallet;
    changed.isDefault = false;
    EXPECT_NE(wallet, changed);
}

TEST(RecordsEquality, ZeroAndNegativeZeroAreEqualNaNIsNot)
{
    Transaction a = plainTransaction();
    Transaction b = plainTransaction();
    a.amount = 0.0;
    b.amount = -0.0;
    // Equality and hash treat 0.0 and -0.0 as the same amount, though formatReal prints them
    // differently.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    a.amount = std::numeric_limits<double>::quiet_NaN();
    const Transaction copy = a;
    // A NaN amount makes a copy unequal, so equality compares values rather than bits.
    EXPECT_NE(a, copy);
    EXPECT_TRUE(a == a); // the same object always equals itself
}

TEST(RecordsEquality, LocalAndUtcOfTheSameInstantDiffer)
{
    Wallet local = cashWallet();
    Wallet utc = cashWallet();
    // The same instant with the UTC flag set compares unequal, so the flag takes part in equality
    // along with the instant.
    utc.createdAt = local.createdAt.toUtc();
    EXPECT_NE(local, utc);
    Wallet fraction = cashWallet();
    // A quarter-second shift also makes them differ, so sub-second precision counts too.
    fraction.createdAt = local.createdAt.addMicros(250'000);
    EXPECT_NE(local, fraction);
}

TEST(RecordsColumns, SkipNullsLeavesOutNullFields)
{
    Person person = personWithPhone();
    person.phoneNumber = std::nullopt;
    person.partyId = std::nullopt;

    QStringList names;
    // With skipNulls set, the four null fields are dropped: phone_number and party_id, which were
    // just cleared, plus the address and image_url that were already null. That leaves 8 - 4 = 4
    // names.
    for (const ColumnEntry &entry : person.toColumns(true))
        names << QLatin1String(entry.name);
    EXPECT_EQ(names, QStringList({"id", "name", "created_at", "status"}));

    // Without skipping, all eight columns come in field order, with nulls held as std::monostate.
    // Index 2 is phone_number, 5 is created_at and 7 is party_id.
    const ColumnMap all = person.toColumns(false);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_STREQ(all[2].name, "phone_number");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(all[2].value));
    EXPECT_STREQ(all[7].name, "party_id");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(all[7].value));
    EXPECT_EQ(std::get<Timestamp>(all[5].value), person.createdAt);
}

TEST(RecordsCopyWith, NullableArgumentsHaveThreeStates)
{
    const Person person = personWithPhone();

    // Fields left out of the argument struct keep the record's values.
    const Person kept = person.copyWith({.name = QStringLiteral("Karim")});
    EXPECT_EQ(kept.name, QStringLiteral("Karim"));
    EXPECT_EQ(kept.phoneNumber, person.phoneNumber);

    const Person changed = person.copyWith({.phoneNumber = QStringLiteral("01811000000")});
    EXPECT_EQ(changed.phoneNumber, QStringLiteral("01811000000"));
    EXPECT_EQ(changed.name, person.name);

    // Naming a nullable field with std::nullopt clears it. Leaving the field out keeps it, and
    // giving a value changes it.
    const Person cleared = person.copyWith({.phoneNumber = std::nullopt});
    EXPECT_EQ(cleared.phoneNumber, std::nullopt);

    for (const Person &p : {kept, changed, cleared}) {
        EXPECT_EQ(p.partyId, person.partyId);
        EXPECT_EQ(p.id, person.id);
        EXPECT_EQ(p.createdAt, person.createdAt);
    }
    EXPECT_EQ(person, personWithPhone()); // the original is unchanged
}

TEST(RecordsCopyWith, DocumentsKeepTheirLinkedIds)
{
    const Sale sale{.id = 1,
                    .invoiceNumber = QStringLiteral("S-1"),
                    .saleDate = localTime(2024, 5, 1, 12, 0, 0),
                    .customerId = 5,
                    .totalAmount = 100,
                    .paymentMethod = QStringLiteral("Cash"),
                    .walletId = 2,
                    .createdAt = localTime(2024, 5, 1, 12, 0, 0),
                    .status = QStringLiteral("active"),
                    .linkedTransactionId = 11,
                    .linkedLedgerTransactionId = 12};
    // Fields not given keep their values, including both linked transaction ids. customerId is
    // cleared by being named as nullopt.
    const Sale edited = sale.copyWith({.customerId = std::nullopt, .totalAmount = 80.0, .walletId = 3});
    EXPECT_EQ(edited.customerId, std::nullopt);
    EXPECT_EQ(edited.totalAmount, 80.0);
    EXPECT_EQ(edited.walletId, 3);
    EXPECT_EQ(edited.linkedTransactionId, 11);
    EXPECT_EQ(edited.linkedLedgerTransactionId, 12);
    EXPECT_EQ(edited.invoiceNumber, sale.invoiceNumber);
}

// Reads rows of hand-written selects, so that every stored kind can be offered to every field type.
// Every row is read both ways, one row at a time and as a list reads it, and both must agree.
class RecordsFromRow : public ::testing::Test
{
protected:
    // Steps once and expects a row. It then reads that row with fromRow and requires the list path
    // to yield exactly the same single record, using the same prefix.
    template <class R> R read(const std::string &select, const QString &prefix = QString())
    {
        SQLite::Statement query(m_db, select);
        EXPECT_TRUE(query.executeStep());
        const R single = R::fromRow(query, prefix);
        EXPECT_EQ(readAsList<R>(select, prefix), QList<R>{single}) << select;
        return single;
    }

    // The reader is built once over the cursor's statement and read after each next(). This is the
    // path that may share texts between rows.
    template <class R> QList<R> readAsList(const std::string &select, const QString &prefix = QString())
    {
        RowCursor cursor(m_db, QString::fromStdString(select));
        RecordReader<R> reader(cursor.statement(), prefix);
        QList<R> rows;
        while (cursor.next())
            rows.append(reader.read());
        return rows;
    }

    // Reads each row separately with fromRow and no prefix, as the reference the list path is
    // compared against.
    template <class R> QList<R> readOneByOne(const std::string &select)
    {
        SQLite::Statement query(m_db, select);
        QList<R> rows;
        while (query.executeStep())
            rows.append(R::fromRow(query));
        return rows;
    }

    // Each test gets a fresh in-memory database, so tables created in one test never reach
    // another.
    SQLite::Database m_db{":memory:", SQLite::OPEN_READWRITE};
};

TEST_F(RecordsFromRow, ConvertsStoredValuesByFieldType)
{
    // Text '12' becomes integer 12 and integer 42 becomes text "42". Real 1700000000.9 becomes a
    // local date of 1700000000 seconds, dropping the fraction, and 3.99 becomes category 3.
    const Transaction t = read<Transaction>("SELECT '12' AS id, 42 AS title, 7 AS amount, 1 AS is_income, "
                                            "1700000000.9 AS date, 'active' AS status, "
                                            "3.99 AS category_id, NULL AS wallet_id");
    EXPECT_EQ(t.id, 12);
    EXPECT_EQ(t.title, QStringLiteral("42"));
    EXPECT_EQ(t.amount, 7.0);
    EXPECT_TRUE(t.isIncome);
    EXPECT_EQ(t.date, Timestamp::fromSecs(1'700'000'000));
    EXPECT_FALSE(t.date.isUtc());
    EXPECT_EQ(t.categoryId, 3);
    EXPECT_EQ(t.walletId, std::nullopt);
}

TEST_F(RecordsFromRow, BooleansAreFalseOnlyForZero)
{
    struct Case
    {
        const char *stored;
        bool expected;
    };
    // Only numeric zero reads as false. Both 0.5 and the text 'no' read as true.
    const Case cases[] = {{"0", false}, {"0.0", false}, {"1", true},
                          {"2", true},  {"'no'", true}, {"0.5", true}};
    for (const Case &c : cases) {
        const AppSetting s =
            read<AppSetting>(std::string("SELECT 1 AS id, ") + c.stored +
                             " AS auto_offline_backup, 1 AS auto_online_backup, 0 AS created_at, "
                             "0 AS updated_at");
        EXPECT_EQ(s.autoOfflineBackup, c.expected) << c.stored;
    }
}

TEST_F(RecordsFromRow, DateZeroIsTheEpochInLocalTime)
{
    const Category c =
        read<Category>("SELECT 1 AS id, 'Food' AS name, 0 AS \"order\", 0 AS created_at, 'active' AS status");
    EXPECT_EQ(c.createdAt.micros(), 0);
    EXPECT_FALSE(c.createdAt.isUtc());
    // A stored 0 is zero microseconds held as local time, matching the epoch converted to local.
    EXPECT_EQ(c.createdAt.toDateTime(), QDateTime::fromSecsSinceEpoch(0).toLocalTime());
}

TEST_F(RecordsFromRow, MissingNullableColumnsReadAsNull)
{
    // title, category_id and wallet_id are absent from the select, and they read as null instead
    // of failing.
    const Transaction t =
        read<Transaction>("SELECT 1 AS id, 5.5 AS amount, 0 AS is_income, 10 AS date, 'active' AS status");
    EXPECT_EQ(t.title, std::nullopt);
    EXPECT_EQ(t.categoryId, std::nullopt);
    EXPECT_EQ(t.walletId, std::nullopt);
    EXPECT_FALSE(t.isIncome);
}

TEST_F(RecordsFromRow, RefusesWhatCannotBeConverted)
{
    // Each row must throw FormatException on both paths. Note that text '5' is refused for a real
    // column, while '12' was accepted for an integer id above.
    const char *const rows[] = {
        // status NULL in a column that cannot hold null
        "SELECT 1 AS id, 1.0 AS amount, 0 AS is_income, 10 AS date, NULL AS status",
        // amount missing altogether
        "SELECT 1 AS id, 0 AS is_income, 10 AS date, 'active' AS status",
        // a text in a real column
        "SELECT 1 AS id, '5' AS amount, 0 AS is_income, 10 AS date, 'active' AS status",
        // a text that is no decimal integer in an integer column
        "SELECT 'x1' AS id, 1.0 AS amount, 0 AS is_income, 10 AS date, 'active' AS status",
        // a timestamp beyond the range of a time
        "SELECT 1 AS id, 1.0 AS amount, 0 AS is_income, 8640000000001 AS date, 'active' AS status",
    };
    for (const char *row : rows) {
        EXPECT_THROW(read<Transaction>(row), FormatException) << row;
        EXPECT_THROW(readAsList<Transaction>(row), FormatException) << row;
    }
}

// The list reader shares a text with the row before when they are equal; a text that differs in any
// way, non-ASCII (anywhere in it), empty or NULL, must still come out as stored.
TEST_F(RecordsFromRow, ListTextsFollowEveryRow)
{
    // Each name differs from the one before in one way: a repeat, a shorter prefix, a trailing
    // space, case, empty, Bengali, a shorter Bengali, or a late non-ASCII letter. A wrongly shared
    // text would show the previous row's name.
    const char *const names[] = {
        "'Food'", "'Food'", "'Foo'", "'Food '", "'food'", "'Food'", "''", "''", "'খাবার'", "'খাবার'",
        "'খাবা'", "'Food'", "'Fo' || char(246) || 'd'", "'Food'",
        // the only non-ASCII letter past the first eight bytes
        "'Fish and ' || char(246) || 'il'", "'Rice and lentils ' || char(2453)", "'Rice and lentils '"};
    // Statuses cycle by id % 5, so status repeats and changes on its own rhythm, apart from the
    // names.
    const char *const statuses[] = {"'active'", "'active'", "'deleted'", "'active'", "'active'"};
    std::string select;
    int id = 0;
    for (const char *name : names) {
        if (!select.empty())
            select += " UNION ALL ";
        ++id;
        select += "SELECT " + std::to_string(id) + " AS id, " + name +
                  " AS name, 0 AS \"order\", "
                  "0 AS created_at, " +
                  statuses[id % 5] + " AS status";
    }
    // Indices are zero-based. Rows 8, 10, 12, 14 and 15 are the non-ASCII names, each read right
    // after a different name.
    const QList<Category> list = readAsList<Category>(select);
    ASSERT_EQ(list.size(), qsizetype(std::size(names)));
    EXPECT_EQ(list, readOneByOne<Category>(select));
    EXPECT_EQ(list[8].name, QStringLiteral("খাবার"));
    EXPECT_EQ(list[10].name, QStringLiteral("খাবা"));
    EXPECT_EQ(list[12].name, QStringLiteral("Fo\u00f6d"));
    EXPECT_EQ(list[14].name, QStringLiteral("Fish and \u00f6il"));
    EXPECT_EQ(list[15].name, QStringLiteral("Rice and lentils \u0995"));

    // Optional texts: NULL between equal texts, and an empty text after NULL.
    const std::string titles =
        "SELECT 1 AS id, 'Rent' AS title, 1.0 AS amount, 0 AS is_income, 10 AS date, 'active' AS status "
        "UNION ALL SELECT 2, NULL, 1.0, 0, 10, 'active' UNION ALL SELECT 3, 'Rent', 1.0, 0, 10, 'active' "
        "UNION ALL SELECT 4, NULL, 1.0, 0, 10, 'active' UNION ALL SELECT 5, '', 1.0, 0, 10, 'active'";
    const QList<Transaction> entries = readAsList<Transaction>(titles);
    EXPECT_EQ(entries, readOneByOne<Transaction>(titles));
    ASSERT_EQ(entries.size(), 5);
    // A NULL after 'Rent' must stay null and not inherit the shared text.
    EXPECT_EQ(entries[1].title, std::nullopt);
    // An empty text after a NULL must be an empty string, not null, so null and empty are never
    // merged.
    EXPECT_EQ(entries[4].title, QString());
}

TEST_F(RecordsFromRow, ColumnNamedTwiceReadsTheLastOne)
{
    // With name given twice, the later column wins.
    const Category c = read<Category>("SELECT 1 AS id, 'first' AS name, 0 AS \"order\", 0 AS created_at, "
                                      "'active' AS status, 'second' AS name");
    EXPECT_EQ(c.name, QStringLiteral("second"));
}

TEST_F(RecordsFromRow, PrefixSelectsTheAliasedColumns)
{
    // With prefix "p", only the "p."-named columns are read; the plain id 99 and title 'plain' are
    // ignored.
    const Transaction t = read<Transaction>(
        "SELECT 99 AS id, 'plain' AS title, 2 AS \"p.id\", 'prefixed' AS \"p.title\", 3.0 AS \"p.amount\", "
        "1 AS \"p.is_income\", 20 AS \"p.date\", 'deleted' AS \"p.status\"",
        QStringLiteral("p"));
    EXPECT_EQ(t.id, 2);
    EXPECT_EQ(t.title, QStringLiteral("prefixed"));
    EXPECT_EQ(t.status, QStringLiteral("deleted"));
}

// A long list is read again after every change, and a new row mostly goes first (the newest
// document or entry): its rows must stay where they are for that, at a list's first reading and
// when it is read again with as many rows, more, or far fewer.
TEST_F(RecordsFromRow, ListsTakeARowAtEitherEndWithoutMovingTheirRows)
{
    m_db.exec("CREATE TABLE kinds (id INTEGER PRIMARY KEY, name TEXT NOT NULL, \"order\" INTEGER NOT NULL, "
              "created_at INTEGER NOT NULL, status TEXT NOT NULL)");
    // The descending order puts the largest id first, the newest row at the list's front.
    const QString select = QStringLiteral("SELECT * FROM kinds ORDER BY id DESC");
    struct Case
    {
        const char *name;
        int rows;
    };
    // All cases run on the same m_db, so each reading after the first follows an earlier reading
    // of the same select with 3000, 3000, 3150, 9000 and 400 rows.
    for (const Case c : {Case{"first reading", 3000}, Case{"read again", 3000}, Case{"grown", 3150},
                         Case{"grown past its room", 9000}, Case{"shrunk", 400}}) {
        m_db.exec("DELETE FROM kinds");
        m_db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(c.rows) +
                  ") INSERT INTO kinds SELECT i, 'kind ' || i, i, 0, 'active' FROM n");
        QList<Category> list = selectRecords<Category>(m_db, select);
        ASSERT_EQ(list.size(), c.rows) << c.name;
        // The first element's address is taken before the prepend.
        const Category *const newest = list.constData();
        list.prepend(Category{.id = c.rows + 1});
        list.append(Category{.id = 0});
        // After one row is prepended and one appended, the old first row must still sit at the
        // same address. The list had free room at both ends, so neither end moved its rows.
        EXPECT_EQ(&list.at(1), newest) << c.name;
        EXPECT_EQ(list.at(1).id, c.rows) << c.name;
        EXPECT_EQ(list.at(list.size() - 2).id, 1) << c.name;
    }
}

// One statement lists a table's active rows for the book and its few deleted ones for the trash:
// the trash's reading must not leave the book's next reading sized for a few rows, which then grew
// step by step and was copied once more, holding up to three lists' memory at once.
TEST_F(RecordsFromRow, EachBindingOfAStatementKeepsItsOwnRowCount)
{
    m_db.exec("CREATE TABLE kinds (id INTEGER PRIMARY KEY, name TEXT NOT NULL, \"order\" INTEGER NOT NULL, "
              "created_at INTEGER NOT NULL, status TEXT NOT NULL)");
    // Of the 3005 rows, those with i divisible by 601 are deleted: 601, 1202, 1803, 2404 and 3005.
    // That leaves 5 deleted rows and 3000 active ones.
    m_db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3005) "
              "INSERT INTO kinds SELECT i, 'kind ' || i, i, 0, CASE WHEN i % 601 = 0 THEN 'deleted' "
              "ELSE 'active' END FROM n");
    const QString select = QStringLiteral("SELECT * FROM kinds WHERE status = ? ORDER BY id DESC");
    const QString active = QStringLiteral("active");
    const QString deleted = QStringLiteral("deleted");
    ASSERT_EQ(selectRecords<Category>(m_db, select, active).size(), 3000);
    ASSERT_EQ(selectRecords<Category>(m_db, select, deleted).size(), 5);
    // The count is keyed by statement and bound value. Reading the deleted binding leaves the
    // active binding's 3000 in place.
    EXPECT_EQ(expectedRowCount(rowCountKey(select, active)), 3000);
    // A short list keeps no count: a statement read for each of many ids would keep one for each.
    EXPECT_EQ(expectedRowCount(rowCountKey(select, deleted)), 0);
}

} // namespace
