/*
 * Tests the validation of companions and whole records. validateIntegrity returns a list of
 * (field, text) failures. ensureValid throws InvalidDataException with a rendered message. The
 * write helpers insertInto, updateWhere and replaceRow refuse invalid data before SQLite runs any
 * statement. A true second argument marks an insert, where missing required columns are also
 * reported; updates report only lengths and nulls.
 */
#include "db/validation.h"
#include "support/database_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A fixed time shared by the tests so that required timestamp columns are present; only its
// presence matters, not its value.
const Timestamp kValidationCreated = Timestamp::fromSecs(1'704'067'200);

// Each emoji is a surrogate pair, so the result's size() is twice count; emoji(51) has size 102.
QString emoji(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8("😀"); // U+1F600: two UTF-16 units
    return text;
}

// Returns the text of the InvalidDataException that write throws, or an empty string when write
// returns normally, so prefix and suffix checks on an accepted write fail. Other exception types
// propagate.
QString invalidDataText(const std::function<void()> &write)
{
    try {
        write();
    } catch (const InvalidDataException &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

TEST(Validation, InsertOfCategoryWithOnlyANameListsBothMissingColumns)
{
    const CategoriesCompanion values{.name = QStringLiteral("Food")};
    const VerificationResult result = validateIntegrity(values, true);
    // Failures follow column order, order before createdAt; the absent id and status are not
    // reported.
    const VerificationResult expected = {
        {QStringLiteral("order"), QStringLiteral("This value was required, but isn't present")},
        {QStringLiteral("createdAt"), QStringLiteral("This value was required, but isn't present")}};
    EXPECT_EQ(result, expected);

    try {
        ensureValid(values, true);
        // Reached only if ensureValid returned instead of throwing.
        FAIL() << "no error";
    } catch (const InvalidDataException &e) {
        // The message prints every column of the companion, absent ones as Value.absent(). A space
        // precedes the newline after "because:", and each failure gets a bullet line ending in a
        // newline.
        EXPECT_EQ(
            QString::fromUtf8(e.what()),
            QStringLiteral(
                "InvalidDataException: Sorry, CategoriesCompanion(id: Value.absent(), name: Value(Food), "
                "order: Value.absent(), createdAt: Value.absent(), status: Value.absent()) cannot be "
                "used for that because: \n"
                "• order: This value was required, but isn't present\n"
                "• createdAt: This value was required, but isn't present\n"));
    }
}

// Lengths are QString::size(), so they count UTF-16 units rather than characters.
TEST(Validation, LengthsCountUtf16Units)
{
    struct Case
    {
        QString name;
        bool passes;
    };
    // The limit is 100 units. Bengali letters are single units, so 100 of them pass. 51 emoji are
    // 102 units and fail. 99 spaces plus 2 more make 101 and fail because nothing is trimmed.
    const Case cases[] = {
        {QString(100, QLatin1Char('a')), true},
        {QString(101, QLatin1Char('a')), false},
        {QString(100, QChar(0x0995)), true}, // Bengali letters count one each
        {emoji(50), true},                   // 50 emoji are 100 units
        {emoji(51), false},
        {QString(), true},
        {QString(99, QLatin1Char(' ')) + QStringLiteral("  "), false}, // spaces count, nothing is trimmed
    };
    for (const Case &c : cases) {
        // order and createdAt are given, so the name length is the only possible failure.
        const VerificationResult result = validateIntegrity(
            CategoriesCompanion{.name = c.name, .order = 0, .createdAt = kValidationCreated}, true);
        if (c.passes) {
            EXPECT_TRUE(result.empty()) << c.name.size();
        } else {
            // ASSERT ends the test here, so result[0] is never read from an empty or longer list.
            ASSERT_EQ(result.size(), 1u) << c.name.size();
            EXPECT_EQ(result[0],
                      (VerificationFailure{QStringLiteral("name"),
                                           QStringLiteral("Must at most be 100 characters long.")}));
        }
    }
}

TEST(Validation, LimitsOfEveryLimitedColumn)
{
    struct Case
    {
        const char *field;
        int limit;
        // Sets only the one field and passes no insert flag, so missing columns are not reported
        // and the length is the only failure.
        std::function<VerificationResult(const QString &)> validate;
    };
    const Case cases[] = {
        {"title", 200, [](const QString &t) { return validateIntegrity(TransactionsCompanion{.title = t}); }},
        {"name", 100, [](const QString &t) { return validateIntegrity(WalletsCompanion{.name = t}); }},
        {"name", 200, [](const QString &t) { return validateIntegrity(PartiesCompanion{.name = t}); }},
        {"name", 200, [](const QString &t) { return validateIntegrity(PersonsCompanion{.name = t}); }},
        {"name", 200, [](const QString &t) { return validateIntegrity(ProductsCompanion{.name = t}); }},
        {"invoiceNumber", 50,
         [](const QString &t) { return validateIntegrity(PurchasesCompanion{.invoiceNumber = t}); }},
        {"invoiceNumber", 50,
         [](const QString &t) { return validateIntegrity(SalesCompanion{.invoiceNumber = t}); }},
        {"returnNumber", 50,
         [](const QString &t) { return validateIntegrity(ProductReturnsCompanion{.returnNumber = t}); }},
        {"companyName", 200,
         [](const QString &t) { return validateIntegrity(InvoiceSettingsCompanion{.companyName = t}); }},
        {"companySubtitle", 200,
         [](const QString &t) { return validateIntegrity(InvoiceSettingsCompanion{.companySubtitle = t}); }},
        {"companyPhone", 50,
         [](const QString &t) { return validateIntegrity(InvoiceSettingsCompanion{.companyPhone = t}); }},
        {"companyEmail", 100,
         [](const QString &t) { return validateIntegrity(InvoiceSettingsCompanion{.companyEmail = t}); }},
        {"authorizedPersonName", 100,
         [](const QString &t) {
             return validateIntegrity(InvoiceSettingsCompanion{.authorizedPersonName = t});
         }},
        {"authorizedPersonDesignation", 100,
         [](const QString &t) {
             return validateIntegrity(InvoiceSettingsCompanion{.authorizedPersonDesignation = t});
         }},
    };
    for (const Case &c : cases) {
        // Exactly limit characters pass; limit+1 gives one failure naming the field with the limit
        // in its text, e.g. companyPhone at 51 gives "Must at most be 50 characters long."
        EXPECT_TRUE(c.validate(QString(c.limit, QLatin1Char('x'))).empty()) << c.field;
        const VerificationResult over = c.validate(QString(c.limit + 1, QLatin1Char('x')));
        ASSERT_EQ(over.size(), 1u) << c.field;
        EXPECT_EQ(over[0].field, QLatin1String(c.field));
        EXPECT_EQ(over[0].text, QStringLiteral("Must at most be %1 characters long.").arg(c.limit));
    }
    // Texts without a limit take any length.
    EXPECT_TRUE(validateIntegrity(PartiesCompanion{.address = QString(5000, QLatin1Char('x'))}).empty());
}

TEST(Validation, SeveralFailuresComeInColumnOrder)
{
    // purchasePrice is given, so it is absent from the failures, while the over-long name comes
    // first and the missing sellingPrice and createdAt follow.
    const ProductsCompanion product{.name = QString(201, QLatin1Char('n')), .purchasePrice = 10.0};
    const VerificationResult result = validateIntegrity(product, true);
    const VerificationResult expected = {
        {QStringLiteral("name"), QStringLiteral("Must at most be 200 characters long.")},
        {QStringLiteral("sellingPrice"), QStringLiteral("This value was required, but isn't present")},
        {QStringLiteral("createdAt"), QStringLiteral("This value was required, but isn't present")}};
    EXPECT_EQ(result, expected);
}

TEST(Validation, WhatMayBeLeftOutOrNull)
{
    // Columns with defaults are never required.
    EXPECT_TRUE(
        validateIntegrity(
            WalletsCompanion{.name = QString(), .balance = 0.0, .order = 0, .createdAt = kValidationCreated},
            true)
            .empty());
    // Present nulls in nullable columns pass.
    EXPECT_TRUE(validateIntegrity(
                    TransactionsCompanion{
                        .title = std::nullopt, .amount = 1.0, .isIncome = true, .date = kValidationCreated},
                    true)
                    .empty());
    // An explicit null in a nullable column passes without the insert flag.
    EXPECT_TRUE(validateIntegrity(InvoiceSettingsCompanion{.companySubtitle = std::nullopt}).empty());
    // An update never reports a missing column.
    EXPECT_TRUE(validateIntegrity(CategoriesCompanion{.order = 3}).empty());
    // The settings tables also require updatedAt; transactions have no createdAt.
    EXPECT_EQ(validateIntegrity(AppSettingsCompanion{.createdAt = kValidationCreated}, true).size(), 1u);
    // An empty transaction on insert gives exactly three failures.
    EXPECT_EQ(validateIntegrity(TransactionsCompanion{}, true).size(), 3u);
}

TEST(Validation, NullInAColumnThatCannotHoldNull)
{
    // std::monostate stands for SQL null in the raw column map.
    const ColumnMap columns = {{"name", std::monostate()}, {"order", qint64(1)}};
    const VerificationFailure notNullable{
        QStringLiteral("name"), QStringLiteral("This column is not nullable and doesn't have a default "
                                               "value. Null fields thus can't be inserted.")};
    // As an update, only the null name fails; order is valid.
    EXPECT_EQ(validateIntegrity<CategoriesCompanion>(columns, false), VerificationResult{notNullable});
    // The same text on an insert, before the columns that are missing.
    const VerificationResult inserting = validateIntegrity<CategoriesCompanion>(columns, true);
    ASSERT_EQ(inserting.size(), 2u);
    EXPECT_EQ(inserting[0], notNullable);
    EXPECT_EQ(inserting[1].field, QStringLiteral("createdAt"));
    // A column with a default is no different.
    EXPECT_EQ(validateIntegrity<CategoriesCompanion>({{"status", std::monostate()}}).size(), 1u);
    EXPECT_TRUE(validateIntegrity<TransactionsCompanion>({{"title", std::monostate()}}).empty());
}

TEST(Validation, WholeRecordsFailOnlyOnLength)
{
    // Whole records skip the required-column check: only the over-long name fails, and the
    // Transaction without an amount passes.
    const Wallet wallet{.id = 1, .name = QString(101, QLatin1Char('w')), .createdAt = kValidationCreated};
    const VerificationResult result = validateIntegrity(wallet, true);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].field, QStringLiteral("name"));
    const Transaction entry{.id = 1, .title = std::nullopt, .date = kValidationCreated};
    EXPECT_TRUE(validateIntegrity(entry, true).empty());
}

class ValidationWrites : public DatabaseTest
{
};

TEST_F(ValidationWrites, RefusedWritesSendNothing)
{
    SQLite::Database &connection = db.connection();
    int statements = 0;
    // SQLITE_TRACE_STMT calls the callback each time a statement starts running, so statements
    // counts every statement that reaches SQLite.
    sqlite3_trace_v2(
        connection.getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void *count, void *, void *) {
            // count is the &statements context pointer given below.
            ++*static_cast<int *>(count);
            return 0;
        },
        &statements);
    const QString insert = invalidDataText([&] {
        insertInto(connection, SalesCompanion{.invoiceNumber = QString(51, QLatin1Char('S')),
                                              .saleDate = kValidationCreated,
                                              .totalAmount = 1.0,
                                              .paymentMethod = QStringLiteral("Cash"),
                                              .createdAt = kValidationCreated});
    });
    const QString update = invalidDataText([&] {
        // Refused before the statement runs, so no wallet row with id 1 is needed.
        updateWhere(connection, WalletsCompanion{.name = QString(101, QLatin1Char('w'))}, "\"id\" = ?", 1);
    });
    const QString replace = invalidDataText([&] {
        replaceRow(connection,
                   Product{.id = 1, .name = QString(201, QLatin1Char('p')), .createdAt = kValidationCreated});
    });
    // Unregistered before the assertions so that later statements are not counted and the callback
    // never outlives the local counter.
    sqlite3_trace_v2(connection.getHandle(), 0, nullptr, nullptr);
    EXPECT_EQ(statements, 0);

    // A companion renders absent columns as Value.absent(), while a record renders its stored
    // values, as the replace check shows with "Product(id: 1, name: ppp".
    EXPECT_TRUE(insert.startsWith(
        QStringLiteral("InvalidDataException: Sorry, SalesCompanion(id: Value.absent(), ")));
    EXPECT_TRUE(insert.endsWith(QStringLiteral(
        " cannot be used for that because: \n• invoiceNumber: Must at most be 50 characters long.\n")));
    EXPECT_TRUE(update.endsWith(QStringLiteral("\n• name: Must at most be 100 characters long.\n")));
    EXPECT_TRUE(replace.startsWith(QStringLiteral("InvalidDataException: Sorry, Product(id: 1, name: ppp")));
    EXPECT_TRUE(replace.endsWith(QStringLiteral("\n• name: Must at most be 200 characters long.\n")));
}

} // namespace
