/*
 * Tests the JSON form of database records and the JSON reader beneath it. Each record type writes
 * itself with toJson in column order and reads itself back with fromJson, and roundTrip chains the
 * two so that equality proves every member survived. Other tests pin JsonWriter's number and
 * timestamp output and its indented layout. Further tests cover the reader's strict kind checks,
 * the millisecond bound on timestamps, the ISO-8601 forms a timestamp member accepts, and how
 * parseJson treats awkward numbers and deep nesting. One fixture test reads a row back from the
 * SQLite database, so stored rows are covered as well as records built in code.
 */
#include "core/json_reading.h"
#include "db/records.h"
#include "db/row_json.h"
#include "support/database_fixture.h"
#include "support/line_diff.h"

#include <QDateTime>
#include <QTimeZone>
#include <SQLiteCpp/SQLiteCpp.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Shared by most records, so their timestamps stay exact through the millisecond form.
const Timestamp kAt = Timestamp::fromSecs(1'704'103'230); // a local time with whole seconds

// Only forwards to parseJson; the tests that feed literal JSON use it as a shorthand.
rapidjson::Document parsed(const QByteArray &text)
{
    return parseJson(text);
}

// Writes the record to text, parses it, and rebuilds it with R::fromJson. R therefore needs a
// toJson() that yields bytes and a static fromJson that takes a document.
template <class R> R roundTrip(const R &record)
{
    const rapidjson::Document document = parseJson(record.toJson());
    return R::fromJson(document);
}

TEST(RowJson, TransactionMembersInColumnOrderWithNulls)
{
    const Transaction t{.id = 1,
                        .title = std::nullopt,
                        .amount = 12,
                        .isIncome = true,
                        .date = Timestamp::fromMillis(1'700'000'000'000),
                        .status = QStringLiteral("active"),
                        .categoryId = std::nullopt,
                        .walletId = std::nullopt};
    EXPECT_EQ(t.toJson(),
              QByteArray(R"({"id":1,"title":null,"amount":12.0,"isIncome":true,"date":1700000000000,)"
                         R"("status":"active","categoryId":null,"walletId":null})"));
    const Transaction back = roundTrip(t);
    EXPECT_EQ(back.title, std::nullopt);
    EXPECT_EQ(back.categoryId, std::nullopt);
    EXPECT_EQ(back.walletId, std::nullopt);
    EXPECT_EQ(back, t);
}

TEST(RowJson, RealsAndTextsAsWritten)
{
    const Product p{.id = 2,
                    .name = QStringLiteral("চাল \"মিনিকেট\""),
                    .sku = QStringLiteral("A/1"),
                    .imageUrl = std::nullopt,
                    .sellingPrice = 0.1,
                    .purchasePrice = 1e21,
                    .currentStock = -0.0,
                    .minimumStock = 2.5,
                    .unit = QStringLiteral("kg"),
                    .createdAt = kAt,
                    .status = QStringLiteral("active")};
    const QByteArray text = p.toJson();
    EXPECT_TRUE(text.contains(R"("name":"চাল \"মিনিকেট\"")")) << text.constData();
    EXPECT_TRUE(
        text.contains(R"("sellingPrice":0.1,"purchasePrice":1e+21,"currentStock":-0.0,"minimumStock":2.5,)"))
        << text.constData();
    EXPECT_EQ(roundTrip(p), p);
}

// Microseconds become milliseconds by floor division, so -1 µs gives -1 ms and -1001 µs gives -2
// ms. Truncation would give 0 and -1 for those two.
TEST(RowJson, TimestampsAreMillisecondsByFloorDivision)
{
    struct Case
    {
        qint64 micros;
        qint64 millis;
    };
    const Case cases[] = {
        {-1, -1}, {999, 0}, {-1000, -1}, {-1001, -2}, {1'700'000'000'123'999, 1'700'000'000'123}};
    for (const Case &c : cases) {
        JsonWriter writer;
        writer.timestamp(Timestamp::fromMicros(c.micros, true));
        EXPECT_EQ(writer.text(), QByteArray::number(c.millis)) << c.micros;
    }
}

// NaN and the infinities have no JSON spelling, so the writer throws rather than emit them.
TEST(RowJson, NonFiniteRealsCannotBeWritten)
{
    JsonWriter writer;
    EXPECT_THROW(writer.real(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(writer.real(-std::numeric_limits<double>::infinity()), std::invalid_argument);
}

// Each level indents by two more spaces and a key is followed by ": ". A record written through an
// existing writer nests inside the caller's array instead of starting a document of its own.
TEST(RowJson, IndentedWriterUsesTwoSpaces)
{
    JsonWriter writer(JsonWriter::Indented);
    writer.startObject();
    writer.key("rows");
    writer.startArray();
    const AppSetting settings{
        .id = 1, .autoOfflineBackup = false, .autoOnlineBackup = true, .createdAt = kAt, .updatedAt = kAt};
    settings.toJson(writer);
    writer.endArray();
    writer.endObject();
    const QByteArray ms = QByteArray::number(kAt.millis());
    EXPECT_SAME_LINES(writer.text(),
                      "{\n  \"rows\": [\n    {\n      \"id\": 1,\n      \"autoOfflineBackup\": false,\n"
                      "      \"autoOnlineBackup\": true,\n      \"createdAt\": " +
                          ms + ",\n      \"updatedAt\": " + ms + "\n    }\n  ]\n}");
}

// Fills every member of each readable record type. The values include nulls, a negative balance, a
// fractional cost and non-ASCII text, and each record must come back equal.
TEST(RowJson, EveryReadableRecordRoundTrips)
{
    const Transaction transaction{.id = 1,
                                  .title = QStringLiteral("Salary"),
                                  .amount = 50000.75,
                                  .isIncome = true,
                                  .date = kAt,
                                  .status = QStringLiteral("active"),
                                  .categoryId = 3,
                                  .walletId = 4};
    const Category category{.id = 2,
                            .name = QStringLiteral("খাবার"),
                            .order = 5,
                            .createdAt = kAt,
                            .status = QStringLiteral("deleted")};
    const Wallet wallet{.id = 3,
                        .name = QStringLiteral("Cash"),
                        .balance = -12.5,
                        .isDefault = true,
                        .order = 0,
                        .createdAt = kAt,
                        .status = QStringLiteral("active")};
    const Party party{.id = 4,
                      .name = QStringLiteral("Karim Traders"),
                      .type = QStringLiteral("supplier"),
                      .phoneNumber = QStringLiteral("017"),
                      .email = std::nullopt,
                      .address = QStringLiteral("Dhaka"),
                      .imageUrl = std::nullopt,
                      .createdAt = kAt,
                      .status = QStringLiteral("active")};
    const Person person{.id = 5,
                        .name = QStringLiteral("Rahim"),
                        .phoneNumber = std::nullopt,
                        .address = std::nullopt,
                        .imageUrl = QStringLiteral("https://x/y.png"),
                        .createdAt = kAt,
                        .status = QStringLiteral("active"),
                        .partyId = 4};
    const LedgerTransaction ledger{.id = 6,
                                   .personId = 5,
                                   .amount = 300,
                                   .type = QStringLiteral("given"),
                                   .description = QStringLiteral("loan"),
                                   .date = kAt,
                                   .createdAt = kAt,
                                   .status = QStringLiteral("active"),
                                   .walletId = std::nullopt};
    const Product product{.id = 7,
                          .name = QStringLiteral("Rice"),
                          .sku = std::nullopt,
                          .imageUrl = std::nullopt,
                          .sellingPrice = 60,
                          .purchasePrice = 55.5,
                          .currentStock = 10,
                          .minimumStock = 2,
                          .unit = QStringLiteral("kg"),
                          .createdAt = kAt,
                          .status = QStringLiteral("active")};
    const Purchase purchase{.id = 8,
                            .invoiceNumber = QStringLiteral("P-1"),
                            .purchaseDate = kAt,
                            .supplierId = 4,
                            .totalAmount = 555,
                            .discountAmount = 5,
                            .paidAmount = 500,
                            .dueAmount = 50,
                            .shippingCost = 1.25,
                            .otherCost = 0,
                            .vatAmount = 3.3,
                            .paymentMethod = QStringLiteral("Cash"),
                            .walletId = 3,
                            .notes = std::nullopt,
                            .createdAt = kAt,
                            .status = QStringLiteral("active"),
                            .linkedTransactionId = 1,
                            .linkedLedgerTransactionId = std::nullopt};
    const PurchaseItem purchaseItem{.id = 9,
                                    .purchaseId = 8,
                                    .productId = 7,
                                    .quantity = 10,
                                    .unitPrice = 55.5,
                                    .totalPrice = 555,
                                    .createdAt = kAt};
    const Sale sale{.id = 10,
                    .invoiceNumber = QStringLiteral("S-1"),
                    .saleDate = kAt,
                    .customerId = std::nullopt,
                    .totalAmount = 120,
                    .paymentMethod = QStringLiteral("bKash"),
                    .notes = QStringLiteral("n"),
                    .createdAt = kAt,
                    .status = QStringLiteral("active"),
                    .linkedLedgerTransactionId = 6};
    const SaleItem saleItem{.id = 11,
                            .saleId = 10,
                            .productId = 7,
                            .quantity = 2,
                            .unitPrice = 60,
                            .totalPrice = 120,
                            .createdAt = kAt};
    const PaymentHistoryData payment{.id = 12,
                                     .transactionType = QStringLiteral("sale"),
                                     .transactionId = 10,
                                     .amount = 120,
                                     .paymentMethod = QStringLiteral("Cash"),
                                     .paymentDate = kAt,
                                     .notes = std::nullopt,
                                     .createdAt = kAt};
    const ProductReturn productReturn{.id = 13,
                                      .returnNumber = QStringLiteral("R-1"),
                                      .returnType = QStringLiteral("sale_return"),
                                      .originalTransactionId = 10,
                                      .partyId = std::nullopt,
                                      .returnDate = kAt,
                                      .totalAmount = 60,
                                      .refundAmount = 60,
                                      .refundMethod = QStringLiteral("Cash"),
                                      .walletId = 3,
                                      .reason = QStringLiteral("broken"),
                                      .notes = std::nullopt,
                                      .createdAt = kAt,
                                      .status = QStringLiteral("active")};
    const ProductReturnItem returnItem{.id = 14,
                                       .returnId = 13,
                                       .productId = 7,
                                       .quantity = 1,
                                       .unitPrice = 60,
                                       .totalPrice = 60,
                                       .createdAt = kAt};

    EXPECT_EQ(roundTrip(transaction), transaction);
    EXPECT_EQ(roundTrip(category), category);
    EXPECT_EQ(roundTrip(wallet), wallet);
    EXPECT_EQ(roundTrip(party), party);
    EXPECT_EQ(roundTrip(person), person);
    EXPECT_EQ(roundTrip(ledger), ledger);
    EXPECT_EQ(roundTrip(product), product);
    EXPECT_EQ(roundTrip(purchase), purchase);
    EXPECT_EQ(roundTrip(purchaseItem), purchaseItem);
    EXPECT_EQ(roundTrip(sale), sale);
    EXPECT_EQ(roundTrip(saleItem), saleItem);
    EXPECT_EQ(roundTrip(payment), payment);
    EXPECT_EQ(roundTrip(productReturn), productReturn);
    EXPECT_EQ(roundTrip(returnItem), returnItem);
}

// InvoiceSetting is checked here only through the parsed document. Twelve members are set, yet 21
// are written, so unset members appear too, such as companySubtitle as null. defaultVatRate 5 is
// written as a double while saleInvoiceNextNumber stays an integer, and members run from id to
// updatedAt.
TEST(RowJson, WriteOnlyRecordsWriteEveryMember)
{
    const InvoiceSetting settings{.id = 1,
                                  .companyName = QStringLiteral("Tolven"),
                                  .currency = QStringLiteral("Tk"),
                                  .defaultVatRate = 5,
                                  .purchaseInvoicePrefix = QStringLiteral("P-"),
                                  .purchaseInvoiceNextNumber = 1,
                                  .saleInvoicePrefix = QStringLiteral("S-"),
                                  .saleInvoiceNextNumber = 7,
                                  .returnInvoicePrefix = QStringLiteral("R-"),
                                  .returnInvoiceNextNumber = 1,
                                  .createdAt = kAt,
                                  .updatedAt = kAt};
    const rapidjson::Document document = parseJson(settings.toJson());
    ASSERT_EQ(document.MemberCount(), 21u);
    EXPECT_STREQ(document.MemberBegin()->name.GetString(), "id");
    EXPECT_TRUE(document["companySubtitle"].IsNull());
    EXPECT_TRUE(document["defaultVatRate"].IsDouble());
    EXPECT_EQ(document["saleInvoiceNextNumber"].GetInt64(), 7);
    EXPECT_STREQ((document.MemberEnd() - 1)->name.GetString(), "updatedAt");
}

TEST(RowJson, KindsAreStrict)
{
    // This baseline wallet must read, so each refused text below fails only because of its one
    // changed member.
    const QByteArray wallet =
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":0,"createdAt":0,"status":"active"})";
    const Wallet read = Wallet::fromJson(parsed(wallet));
    EXPECT_EQ(read.balance, 5.0); // an integer is accepted for a real

    // Each text breaks one rule. Integer members are given as reals, including 1e2, whose exponent
    // makes it a real although the value is whole. A bool is given as 1 and a name as a number.
    // The balance is a string, and the timestamp is a real, a bool or a string of digits. The
    // required status is missing or null, and one document is an array instead of an object.
    const char *const refused[] = {
        R"({"id":1.0,"name":"Cash","balance":5,"isDefault":false,"order":0,"createdAt":0,"status":"active"})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":5.0,"createdAt":0,"status":"active"})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":1,"order":0,"createdAt":0,"status":"active"})",
        R"({"id":1,"name":5,"balance":5,"isDefault":false,"order":0,"createdAt":0,"status":"active"})",
        R"({"id":1,"name":"Cash","balance":"5","isDefault":false,"order":0,"createdAt":0,"status":"active"})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":0,"createdAt":0.0,"status":"active"})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":0,"createdAt":true,"status":"active"})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":0,"createdAt":"1700000000000","status":"active"})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":0,"createdAt":0})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":0,"createdAt":0,"status":null})",
        R"({"id":1,"name":"Cash","balance":5,"isDefault":false,"order":1e2,"createdAt":0,"status":"active"})",
        R"([1,2])",
    };
    for (const char *text : refused)
        EXPECT_THROW(Wallet::fromJson(parsed(text)), FormatException) << text;
}

TEST(RowJson, MissingNullableMembersAndUnknownMembers)
{
    // Missing nullable members read as nullopt, and the unknown "extra" member is skipped even
    // though its value is an object. Members may come in any order, as title does here.
    const Transaction t = Transaction::fromJson(parsed(
        R"({"id":3,"amount":1,"isIncome":true,"date":-1000,"status":"active","extra":{"x":1},"title":"T"})"));
    EXPECT_EQ(t.walletId, std::nullopt);
    EXPECT_EQ(t.categoryId, std::nullopt);
    EXPECT_EQ(t.title, QStringLiteral("T"));
    EXPECT_EQ(t.date, Timestamp::fromSecs(-1)); // one second before the epoch
    // A timestamp read from a millisecond count is local time, not UTC.
    EXPECT_FALSE(t.date.isUtc());
}

TEST(RowJson, MagnitudeBoundOfMilliseconds)
{
    // Builds a transaction whose only varying member is the date text, so each check tests the
    // bound alone.
    const auto withDate = [](const QByteArray &date) {
        return Transaction::fromJson(
            parseJson(R"({"id":1,"amount":1,"isIncome":true,"status":"active","date":)" + date + "}"));
    };
    // Exactly this magnitude is accepted in both directions and one more millisecond is refused.
    // The largest unsigned 64-bit value is refused too, rather than wrapping.
    EXPECT_EQ(withDate("8640000000000000").date.millis(), 8'640'000'000'000'000);
    EXPECT_EQ(withDate("-8640000000000000").date.millis(), -8'640'000'000'000'000);
    EXPECT_THROW(withDate("8640000000000001"), FormatException);
    EXPECT_THROW(withDate("-8640000000000001"), FormatException);
    EXPECT_THROW(withDate("18446744073709551615"), FormatException);
}

TEST(RowJson, IsoForms)
{
    // Builds the expected instant in local time, for texts that carry no zone.
    const auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return Timestamp::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    };
    // Builds the expected instant in UTC, for texts with Z or an offset.
    const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return Timestamp::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()));
    };
    struct Case
    {
        const char *text;
        Timestamp expected;
    };
    // Basic and extended date forms, times with or without colons, and an hour on its own all read
    // as local time. A fraction may follow a dot or a comma: .5 gives 500 ms and ,25 gives 250 ms.
    // Z in either case, even after a space, means UTC. An offset is subtracted, so 16:30:15+06:00
    // and 04:00:15-0630 both give 10:30:15 UTC. A signed six-digit year is accepted.
    const Case cases[] = {
        {"2024-05-01", local(2024, 5, 1)},
        {"20240501", local(2024, 5, 1)},
        {"2024-05-01T10:30:15", local(2024, 5, 1, 10, 30, 15)},
        {"2024-05-01 1030", local(2024, 5, 1, 10, 30)},
        {"2024-05-01T10", local(2024, 5, 1, 10)},
        {"2024-05-01T10:30:15.5", local(2024, 5, 1, 10, 30, 15, 500)},
        {"2024-05-01T10:30:15,25", local(2024, 5, 1, 10, 30, 15, 250)},
        {"2024-05-01T10:30:15Z", utc(2024, 5, 1, 10, 30, 15)},
        {"2024-05-01T10:30:15z", utc(2024, 5, 1, 10, 30, 15)},
        {"2024-05-01T10:30:15 Z", utc(2024, 5, 1, 10, 30, 15)},
        {"2024-05-01T16:30:15+06:00", utc(2024, 5, 1, 10, 30, 15)},
        {"2024-05-01T04:00:15-0630", utc(2024, 5, 1, 10, 30, 15)},
        {"2024-05-01T16:30:15+06", utc(2024, 5, 1, 10, 30, 15)},
        {"+002024-05-01T10:30:15Z", utc(2024, 5, 1, 10, 30, 15)},
    };
    for (const Case &c : cases) {
        const Timestamp read = parseIsoTimestamp(QString::fromLatin1(c.text));
        EXPECT_EQ(read, c.expected) << c.text << " read as " << read.toString().toStdString();
    }
    // Digits past the sixth are dropped rather than rounded: .1234567 keeps 123456 µs.
    EXPECT_EQ(parseIsoTimestamp(QStringLiteral("2024-05-01T10:30:15.1234567Z")).micros() % 1'000'000,
              123'456);
    // A fraction just short of a second before the epoch lands at -1 µs, not at zero.
    EXPECT_EQ(parseIsoTimestamp(QStringLiteral("1969-12-31T23:59:59.999999Z")).micros(), -1);
}

TEST(RowJson, IsoRefusals)
{
    // These are refused: a bare millisecond count, one-digit months and days, a two-digit year, a
    // dangling T or dot, Z without a time, and a one-digit minute. So are out-of-range fields
    // (month 13, February 30, hour 24, minute 60), a one-digit offset, surrounding whitespace, a
    // seven-digit signed year and a year past the supported range.
    const char *const refused[] = {
        "1700000000000",
        "2024-5-1",
        "24-05-01",
        "2024-05-01T",
        "2024-05-01T10:30:15.",
        "2024-05-01Z",
        "2024-05-01T10:3",
        "2024-13-01",
        "2024-02-30",
        "2024-05-01T24:00",
        "2024-05-01T10:60",
        "2024-05-01T10:30:15+6",
        " 2024-05-01",
        "2024-05-01T10:30\n",
        "",
        "+1000000-01-01",
        "275761-01-01T00:00:00Z",
    };
    for (const char *text : refused)
        EXPECT_THROW(parseIsoTimestamp(QString::fromLatin1(text)), FormatException) << text;
}

TEST(RowJson, TimestampMemberTakesIsoStrings)
{
    // A timestamp member also accepts an ISO string, unlike the string of digits refused in
    // KindsAreStrict.
    const Category c = Category::fromJson(
        parsed(R"({"id":1,"name":"Food","order":0,"createdAt":"2024-05-01T10:30:15Z","status":"active"})"));
    EXPECT_TRUE(c.createdAt.isUtc());
    // Z makes the instant UTC, and the count is the milliseconds of that instant since the epoch.
    EXPECT_EQ(c.createdAt.millis(), 1'714'559'415'000);
}

// Adds nothing to DatabaseTest; it only gives these tests their own fixture name.
class RowJsonDatabase : public DatabaseTest
{
};

TEST_F(RowJsonDatabase, RowsReadFromTheFileRoundTripWithWholeSeconds)
{
    SQLite::Database &connection = db.connection();
    // The person is inserted first so that its id can serve as the ledger row's personId. Its
    // timestamp carries a sub-second part, and the ledger date is -1.5 s.
    insertInto(connection,
               LedgerTransactionsCompanion{
                   .personId = insertInto(connection, PersonsCompanion{.name = QStringLiteral("A"),
                                                                       .createdAt = kAt.addMicros(123'456)}),
                   .amount = 10.0,
                   .type = QStringLiteral("received"),
                   .date = Timestamp::fromMicros(-1'500'000, true),
                   .createdAt = kAt});
    SQLite::Statement query(connection, "SELECT * FROM \"ledger_transactions\"");
    ASSERT_TRUE(query.executeStep());
    const LedgerTransaction stored = LedgerTransaction::fromRow(query);
    const rapidjson::Document document = parseJson(stored.toJson());
    EXPECT_EQ(document["date"].GetInt64() % 1000, 0);
    // Floor division would have given -2000 here. The whole-second value comes from storage, not
    // from the millisecond writer.
    EXPECT_EQ(document["date"].GetInt64(), -1000); // truncated toward zero when stored
    EXPECT_EQ(document["createdAt"].GetInt64() % 1000, 0);
    // The stored row, already cut to whole seconds, loses nothing more through JSON.
    EXPECT_EQ(LedgerTransaction::fromJson(document), stored);
}

} // namespace

// Every spelling of a number reads as the nearest double (or the integer it names), the same with
// every compiler; a number no double holds is the mark every reader refuses, so it spoils its row.
TEST(RowJsonNumbers, AwkwardSpellingsReadExactly)
{
    // Integer means the value is held as int64, and Unsigned means it fits only uint64. Real means
    // a double. Unheld means the value lies outside what a double holds, which the reader marks
    // with NaN.
    enum Kind
    {
        Integer,
        Unsigned,
        Real,
        Unheld,
    };
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct
    {
        const char *text;
        Kind kind;
        double value;
    } cases[] = {
        {"0.00000000000000000000000000000000000000000000000000", Real, 0.0},
        {"0.0000000000000000000000000", Real, 0.0},
        {"0e262", Real, 0.0},
        {"0.0e300", Real, 0.0},
        {"-0.0", Real, -0.0},
        {"-0", Integer, 0.0},
        {"5", Integer, 5.0},
        {"5.0", Real, 5.0},
        {"0.30000000000000004", Real, 0.30000000000000004},
        {"0.1", Real, 0.1},
        {"123456789012345678901234567890", Real, 123456789012345678901234567890.0},
        {"-123456789012345678901234567890", Real, -123456789012345678901234567890.0},
        {"9223372036854775807", Integer, 9223372036854775807.0},
        {"-9223372036854775808", Integer, -9223372036854775808.0},
        {"18446744073709551615", Unsigned, 18446744073709551615.0},
        {"18446744073709551616", Real, 18446744073709551616.0},
        {"1.7976931348623157e308", Real, max},
        {"4.9e-324", Real, tiny},
        {"2.4703282292062328e-324", Real, tiny},
        {"1000000000000000000000000000000e-30", Real, 1.0},
        {"10e308", Unheld, 0.0},
        {"1.7976931348623159e308", Unheld, 0.0},
        {"1e-400", Unheld, 0.0},
        {"-1e-400", Unheld, 0.0},
        {"2.4703282292062327e-324", Unheld, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Each spelling is wrapped in an array because it has to be read as a value.
        const rapidjson::Document document = parseJson(QByteArray("[") + c.text + "]");
        const rapidjson::Value &value = document[0];
        ASSERT_TRUE(value.IsNumber());
        EXPECT_EQ(value.IsInt64(), c.kind == Integer);
        // Unsigned covers only values that fit uint64 but not int64, so the largest int64 stays
        // Integer.
        EXPECT_EQ(value.IsUint64() && !value.IsInt64(), c.kind == Unsigned);
        // Besides reading as NaN, an unheld number in a real member makes the whole wallet row
        // fail with FormatException.
        if (c.kind == Unheld) {
            EXPECT_TRUE(std::isnan(value.GetDouble()));
            const QByteArray wallet = R"({"id":1,"name":"Cash","balance":)" + QByteArray(c.text) +
                                      R"(,"isDefault":false,"order":0,"createdAt":0,"status":"active"})";
            EXPECT_THROW(Wallet::fromJson(parseJson(wallet)), FormatException);
            continue;
        }
        // Bit for bit: -0.0 is not 0.0.
        const double read = value.GetDouble();
        EXPECT_EQ(std::memcmp(&read, &c.value, sizeof read), 0) << read;
    }
    // The parser's own limit: an exponent past what a double holds is no number at all.
    EXPECT_THROW(parseJson("[1e400]"), FormatException);
}

TEST(RowJsonNumbers, NestingDeeperThanAnyDocumentIsRefusedBeforeItCostsStack)
{
    // Builds depth opening brackets followed by as many closing ones.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    // Nesting to exactly the limit is still read.
    EXPECT_NO_THROW(parseJson(nested(JsonReading::maxDepth)));
    for (const int depth : {JsonReading::maxDepth + 1, 50'000, 300'000}) {
        SCOPED_TRACE(depth);
        try {
            parseJson(nested(depth));
            ADD_FAILURE() << "read";
        } catch (const FormatException &e) {
            // The message names the same depth and offset for every depth tried, so reading stops
            // at the first level past the limit instead of going through the whole text.
            EXPECT_TRUE(QByteArray(e.what()).contains("nests deeper than 16 levels (at offset 17)"))
                << e.what();
        }
        // Unclosed, as the file of the fault was.
        EXPECT_THROW(parseJson(QByteArray(depth, '[')), FormatException);
    }
    try {
        // Objects count toward the depth just as arrays do, and repeating {"a": 300,000 times
        // nests that deep with nothing closed.
        parseJson(QByteArray(R"({"a":)").repeated(300'000));
        ADD_FAILURE() << "read";
    } catch (const FormatException &e) {
        EXPECT_TRUE(QByteArray(e.what()).contains("nests deeper than")) << e.what();
    }
}
