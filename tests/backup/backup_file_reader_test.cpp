/*
 * Tests the streaming backup reader in two steps. outline scans a file for the header fields, for
 * each data table's kind and starting byte offset, and for the small settings and counts values.
 * TableStream then goes back to the file and hands each table asked for back in batches of parsed
 * rows. The outline must keep what a full parse keeps, where the first of repeated members wins,
 * and must refuse malformed or deeply nested input with a FormatException that names an offset.
 * The stream must fail, rather than read other rows, when the file changed after its outline.
 */
#include "backup/backup_file_reader.h"
#include "db/column_value.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using BackupFileReader::MemberKind;

// Turns a table name into its index in the outline's per-table arrays and in the stream's
// requests.
int key(const char *name)
{
    return BackupDocument::keyIndex(QLatin1String(name));
}

// Serialises a value with no spaces, so rows from the stream and from a full parse compare as
// bytes.
QByteArray compact(const rapidjson::Value &value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

class BackupFileReaderTest : public ::testing::Test
{
protected:
    // Each call overwrites the one backup.json in the temporary folder, so later writes replace
    // earlier ones at the same path.
    QString write(const QByteArray &text)
    {
        const QString path = documents.filePath(QStringLiteral("backup.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    QTemporaryDir documents;
};

TEST_F(BackupFileReaderTest, TheOutlineKeepsTheFirstMemberOfEachNameAndWhereEachTableBegins)
{
    // A byte-order mark, members repeated (the first counts, as in a parsed document), numbers of
    // both kinds, tables of every shape.
    const QByteArray text = "\xEF\xBB\xBF"
                            R"({"backup_type":"complete_database","backup_type":"other",)"
                            R"("account_locked":true,"user_hash":"abc","user_hash":"zzz",)"
                            R"("data":{"categories":[{"id":1}],"wallets":{"id":2},"transactions":null,)"
                            R"("categories":"again","invoice_settings":{"companyName":"দোকান",)"
                            R"("saleInvoiceNextNumber":5.0},"app_settings":null},)"
                            R"("data":{"persons":[]},)"
                            R"("counts":{"categories":1,"wallets":2.0,"sales":"x"}})";
    const QString path = write(text);
    const BackupFileReader::Outline outline = BackupFileReader::outline(path);
    EXPECT_TRUE(outline.isObject);
    EXPECT_EQ(outline.backupType, QStringLiteral("complete_database"));
    EXPECT_TRUE(outline.accountLocked);
    // user_hash keeps the first of its two values.
    EXPECT_EQ(outline.userHash, QStringLiteral("abc"));
    EXPECT_TRUE(outline.hasData);
    EXPECT_TRUE(outline.dataIsObject);
    EXPECT_EQ(outline.kinds[size_t(key("categories"))], MemberKind::Array);
    // The offset points at the opening bracket of the first categories member in the raw text,
    // counted from the start of the file with the byte-order mark included.
    EXPECT_EQ(text.at(outline.offsets[size_t(key("categories"))]), '[');
    // An object or a null where a table belongs is Other, not Array.
    EXPECT_EQ(outline.kinds[size_t(key("wallets"))], MemberKind::Other);
    EXPECT_EQ(outline.kinds[size_t(key("transactions"))], MemberKind::Other);
    EXPECT_EQ(outline.kinds[size_t(key("persons"))], MemberKind::Missing) << "only the first \"data\" counts";
    ASSERT_NE(outline.invoiceSettings, nullptr);
    EXPECT_EQ(compact(*outline.invoiceSettings),
              QByteArray(R"({"companyName":"দোকান","saleInvoiceNextNumber":5.0})"));
    // 5.0 stays a double, as written, and is not folded into an integer.
    EXPECT_TRUE((*outline.invoiceSettings)["saleInvoiceNextNumber"].IsDouble());
    ASSERT_NE(outline.appSettings, nullptr);
    EXPECT_TRUE(outline.appSettings->IsNull());
    ASSERT_NE(outline.counts, nullptr);
    // Counts are kept whatever their type: integer, double or string.
    EXPECT_TRUE((*outline.counts)["categories"].IsInt64());
    EXPECT_TRUE((*outline.counts)["wallets"].IsDouble());
    EXPECT_TRUE((*outline.counts)["sales"].IsString());
}

TEST_F(BackupFileReaderTest, TheOutlineOfOtherFiles)
{
    // Inputs that parse but are not backups must give no data and no account lock, with isObject
    // telling whether the root is an object. Inputs that do not parse must throw a FormatException
    // with an offset in its message.
    const struct
    {
        const char *name;
        QByteArray text;
        bool isObject;
        bool refused; // with the parser's words and where
    } cases[] = {
        {"an array", "[1, 2]", false, false},
        {"a number", "5", false, false},
        {"cut short", R"({"backup_type": "complete_database",)", false, true},
        {"two roots", "{} {}", false, true},
        {"empty", "", false, true},
        {"no data", R"({"backup_type":"complete_database","account_locked":1})", true, false},
        {"50,000 brackets", QByteArray(50'000, '['), false, true},
        {"a table nested deep", R"({"data":{"categories":[)" + QByteArray(50'000, '[') + "1", false, true},
        {"counts nested deep", R"({"counts":{"a":)" + QByteArray(50'000, '['), false, true},
    };
    // The three 50,000-bracket cases check that deep nesting is refused with a FormatException,
    // whether it sits at the top, inside a table or inside counts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.text);
        try {
            const BackupFileReader::Outline outline = BackupFileReader::outline(path);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(outline.isObject, c.isObject);
            EXPECT_FALSE(outline.hasData);
            // account_locked must be the JSON true: the number 1 in the no-data case leaves it
            // false.
            EXPECT_FALSE(outline.accountLocked);
        } catch (const FormatException &e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_TRUE(QByteArray(e.what()).contains("(at offset ")) << e.what();
        }
    }
    // A file that cannot be opened throws a std::runtime_error.
    EXPECT_THROW(BackupFileReader::outline(documents.filePath(QStringLiteral("missing.json"))),
                 std::runtime_error);
}

TEST_F(BackupFileReaderTest, TablesAreReadInTheAskedOrderInBatchesEqualToTheParsedRows)
{
    // Rows for many more batches than the stream keeps (it fills the same ones again), nested
    // values, a run of rows too long for a batch's usual room and rows that are not objects.
    using BackupFileReader::TableStream;
    QByteArray categories = "[";
    // Enough rows to fill the stream's batches more than twice over, plus 5, so the reused batches
    // are refilled several times and the last batch is partial.
    const int many = TableStream::batchRows * (TableStream::batchesAhead + 2) * 2 + 5;
    // Four rows with 100,000-character names start a little after the third batch, which makes one
    // batch far larger in bytes than usual.
    const int longFrom = TableStream::batchRows * 3 + 10;
    for (int i = 0; i < many; ++i) {
        const QString name = i >= longFrom && i < longFrom + 4 ? QString(100'000, QChar(u'ক' + i % 8))
                                                               : QStringLiteral("নাম %1").arg(i);
        categories += QByteArray(i ? "," : "") +
                      QStringLiteral(R"({"id":%1,"name":"%2","order":%3.5,"x":{"y":[1,null,true]}})")
                          .arg(i)
                          .arg(name)
                          .arg(i)
                          .toUtf8();
    }
    // Three rows that are not objects end the table. They must be passed through like any other
    // row, which is why the batch count below adds 3.
    categories += ",7,[1,[2]],\"text\"]";
    const QByteArray text = R"({"data":{"wallets":[{"id":1,"balance":5}],"categories":)" + categories +
                            R"(,"persons":[]},"backup_type":"complete_database"})";
    const QString path = write(text);
    const BackupFileReader::Outline outline = BackupFileReader::outline(path);

    rapidjson::Document parsed;
    // A full parse of the same text gives the expected rows; full precision keeps doubles printing
    // the same on both sides.
    parsed.Parse<rapidjson::kParseFullPrecisionFlag>(text.constData(), size_t(text.size()));
    ASSERT_FALSE(parsed.HasParseError());

    // Tables are asked for in a different order from the file: categories first, then wallets,
    // which comes before them in the file, then the empty persons.
    BackupFileReader::TableStream stream(path, outline, {key("categories"), key("wallets"), key("persons")});
    for (const char *name : {"categories", "wallets", "persons"}) {
        SCOPED_TRACE(name);
        QByteArrayList rows;
        int batches = 0;
        // nextRows gives null once the table asked for has no more rows.
        while (const rapidjson::Value *batch = QCoro::waitFor(stream.nextRows(key(name)))) {
            ASSERT_TRUE(batch->IsArray());
            EXPECT_LE(int(batch->Size()), TableStream::batchRows);
            ++batches;
            for (const rapidjson::Value &row : batch->GetArray())
                rows << compact(row);
        }
        QByteArrayList expected;
        for (const rapidjson::Value &row : parsed["data"][name].GetArray())
            expected << compact(row);
        EXPECT_EQ(rows, expected);
        if (qstrcmp(name, "categories") == 0) {
            // All rows, the 3 non-objects included, are split into full batches with the count
            // rounded up; with 7 rows and a batch of 3 this would be 3. So every batch but the
            // last must be full.
            EXPECT_EQ(batches, (many + 3 + TableStream::batchRows - 1) / TableStream::batchRows);
        }
    }
}

TEST_F(BackupFileReaderTest, AFileThatChangedAfterItsOutlineFailsTheReadingInsteadOfMergingOtherRows)
{
    const QByteArray text = R"({"data":{"categories":[{"id":1},{"id":2}]}})";
    const QString path = write(text);
    const BackupFileReader::Outline outline = BackupFileReader::outline(path);
    // After the outline is taken, the file is replaced either by a shortened copy or by one with a
    // space that shifts every later offset, so the recorded table start no longer matches.
    const struct
    {
        const char *name;
        QByteArray now;
    } cases[] = {
        {"cut short", R"({"data":{"categories":[{"id":1},)"},
        {"moved", R"({"data": {"categories":[{"id":1},{"id":2}]}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.now);
        BackupFileReader::TableStream stream(path, outline, {key("categories")});
        // Caught inside: waiting for a task that throws would never end.
        bool refused = false;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                for (;;) {
                    QCoro::Task<const rapidjson::Value *> next = stream.nextRows(key("categories"));
                    if (!co_await next)
                        break;
                }
            } catch (const FormatException &) {
                refused = true;
            }
        }());
        EXPECT_TRUE(refused);
    }
}

} // namespace
