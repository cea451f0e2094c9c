// What a failed check prints: the values compared as a reader writes them, the expressions as
// written, and long texts as the lines that differ.

#include "core/ports.h"
#include "db/timestamp.h"
#include "support/line_diff.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// The expression as GoogleTest quotes it: after the preprocessor has expanded it.
#define EXPANDED(...) EXPANDED_(__VA_ARGS__)
// EXPANDED passes its arguments through this second macro so that the macros inside them, such as
// QStringLiteral, are expanded first and only then stringized by #. The message strings below
// therefore hold the same expanded text GoogleTest quotes in a failure, not the text as typed.
#define EXPANDED_(...) #__VA_ARGS__

// Each case pairs the text PrintToString makes of a value with the text a reader would write for
// it. Quotes and line breaks are escaped as in a C++ literal, while non-Latin letters stay
// letters. A single character adds its code point, or shows only the code point if it cannot be
// printed. In the translucent colour the alpha comes first: 128 is 0x80, followed by 0000ff for
// blue.
TEST(FailureMessages, ValuesPrintAsTheyRead)
{
    // Three rows and two columns make index(2, 1) the last valid cell; an index outside the model
    // would print as the invalid one instead.
    QStandardItemModel model(3, 2);
    const struct
    {
        const char *name;
        std::string printed;
        std::string expected;
    } cases[] = {
        {"Latin-1 text", ::testing::PrintToString(QLatin1String("bazar")), "\"bazar\""},
        {"Bengali text", ::testing::PrintToString(QString::fromUtf8("বাজার \"খরচ\"\n")),
         "\"বাজার \\\"খরচ\\\"\\n\""},
        {"string view", ::testing::PrintToString(QStringView(u"নগদ")), "\"নগদ\""},
        {"letter", ::testing::PrintToString(QString::fromUtf8("চাল").at(0)), "'চ' U+099A"},
        {"unprintable letter", ::testing::PrintToString(QChar(0x200c)), "U+200C"},
        {"Latin-1 letter", ::testing::PrintToString(QLatin1Char('c')), "'c' U+0063"},
        {"text list", ::testing::PrintToString(QStringList{QString::fromUtf8("নগদ"), QStringLiteral("b")}),
         "{ \"নগদ\", \"b\" }"},
        {"time", ::testing::PrintToString(QTime(10, 6, 7, 8)), "10:06:07.008"},
        {"address", ::testing::PrintToString(QUrl(QStringLiteral("https://x.test/a b"))),
         "QUrl(\"https://x.test/a b\")"},
        {"opaque colour", ::testing::PrintToString(QColor(Qt::red)), "#ff0000"},
        {"translucent colour", ::testing::PrintToString(QColor(0, 0, 255, 128)), "#800000ff"},
        {"no colour", ::testing::PrintToString(QColor()), "(invalid colour)"},
        {"point", ::testing::PrintToString(QPoint(1, -2)), "(1, -2)"},
        {"size", ::testing::PrintToString(QSize(420, 820)), "420x820"},
        {"rectangle", ::testing::PrintToString(QRect(1, 2, 3, 4)), "3x4 at (1, 2)"},
        {"fractional rectangle", ::testing::PrintToString(QRectF(0.5, 0, 3, 4.25)), "3x4.25 at (0.5, 0)"},
        {"image", ::testing::PrintToString(QImage(4, 3, QImage::Format_ARGB32)), "QImage(4x3, format 5)"},
        {"model index", ::testing::PrintToString(model.index(2, 1)), "index(row 2, column 1)"},
        {"no model index", ::testing::PrintToString(QModelIndex()), "(invalid index)"},
        {"the application's value", ::testing::PrintToString(Timestamp::fromMillis(0, true)),
         Timestamp::fromMillis(0, true).toString().toStdString()},
        {"scoped enumeration", ::testing::PrintToString(NoticeKind::Error), "1"},
    };
    // EXPECT rather than ASSERT, so every case runs and each mismatch is reported under its name.
    // The Timestamp case expects the value's own toString(), so it checks that the printer uses
    // the value's text; the scoped enumeration prints as its number.
    for (const auto &c : cases)
        EXPECT_EQ(c.printed, c.expected) << c.name;
}

// literalsAsWritten turns the expansions of QStringLiteral and QByteArrayLiteral in a message back
// into the macro calls. Quotes and closing parentheses inside the string must not end a literal
// early. Adjacent literals come back joined by a space, and the text around them is kept. A text
// that only begins like an expansion, or holds none, passes through unchanged.
TEST(FailureMessages, LiteralsReadAsWritten)
{
    const struct
    {
        const char *name;
        std::string message;
        std::string expected;
    } cases[] = {
        {"a text literal", EXPANDED(QStringLiteral("x")), "QStringLiteral(\"x\")"},
        {"Bengali", EXPANDED(QStringLiteral("বাজার খরচ")), "QStringLiteral(\"বাজার খরচ\")"},
        {"quotes and parentheses inside", EXPANDED(QStringLiteral("a\")))\" b")),
         "QStringLiteral(\"a\\\")))\\\" b\")"},
        {"literals side by side",
         EXPANDED(QStringLiteral("a"
                                 "b")),
         "QStringLiteral(\"a\" \"b\")"},
        {"a byte literal", EXPANDED(QByteArrayLiteral("abc")), "QByteArrayLiteral(\"abc\")"},
        {"within a longer expression", "  " EXPANDED(f(QStringLiteral("x"), QByteArrayLiteral("y")) == 1),
         "  f(QStringLiteral(\"x\"), QByteArrayLiteral(\"y\")) == 1"},
        {"two in one message", EXPANDED(QStringLiteral("x")) "\n" EXPANDED(QStringLiteral("y")),
         "QStringLiteral(\"x\")\nQStringLiteral(\"y\")"},
        {"a text that only starts like one", "(QString(QtPrivate::qMakeStringPrivate(u\"\" \"x\"",
         "(QString(QtPrivate::qMakeStringPrivate(u\"\" \"x\""},
        {"no literal", "Value of: ready\n  Actual: false", "Value of: ready\n  Actual: false"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(literalsAsWritten(c.message), c.expected) << c.name;
}

// Every row carries its index and 100 times it, so no two rows are alike and the diff can place
// each change; for example, i = 3 gives "sales:|3|S-3|300|Dhaka".
QStringList rows(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("sales:|%1|S-%1|%2|Dhaka").arg(i).arg(100 * i);
    return rows;
}

TEST(FailureMessages, LongTextsShowTheLinesThatDiffer)
{
    const QStringList before = rows(60);
    QStringList changed = before;
    changed[30] = QString::fromUtf8("sales:|30|S-30|3000|ঢাকা");
    // Inserted before the removal, so it lands right after row 44. Removing row 3 then moves every
    // later after-line up by one, which is why the after side of the second hunk starts at 27
    // where before starts at 28.
    changed.insert(45, QStringLiteral("sales:|99|S-99|0|none"));
    changed.removeAt(3);
    // Every one of the 60 rows gets a '!', so the message is cut short; that case checks only the
    // count of the rest at its end.
    QStringList many = before;
    for (QString &row : many)
        row += QLatin1Char('!');

    // The length is given because the bytes hold nulls that would otherwise end the text. The 15
    // characters, \0, \x10, \0 and \x01 make 19 bytes, and the literal's own terminator is the
    // 20th.
    const QByteArray book("SQLite format 3\0\x10\0\x01", 20);
    QByteArray otherBook = book;
    // Byte 17 is the null after \x10. The expected window starts 8 bytes earlier, at byte 9, and
    // runs to the last byte, 19.
    otherBook[17] = '\x02';

    const struct
    {
        const char *name;
        ::testing::AssertionResult result;
        std::string expected;
    } cases[] = {
        {"the same rows", sameLines("after", "before", before, before), ""},
        {"a row changed, one added, one gone", sameLines("after", "before", changed, before),
         "after (60 lines) differs from before (60 lines) in 4 lines:\n"
         "--- before\n+++ after\n"
         "@@ -1,7 +1,6 @@\n"
         "  sales:|0|S-0|0|Dhaka\n  sales:|1|S-1|100|Dhaka\n  sales:|2|S-2|200|Dhaka\n"
         "- sales:|3|S-3|300|Dhaka\n"
         "  sales:|4|S-4|400|Dhaka\n  sales:|5|S-5|500|Dhaka\n  sales:|6|S-6|600|Dhaka\n"
         "@@ -28,7 +27,7 @@\n"
         "  sales:|27|S-27|2700|Dhaka\n  sales:|28|S-28|2800|Dhaka\n  sales:|29|S-29|2900|Dhaka\n"
         "- sales:|30|S-30|3000|Dhaka\n"
         "+ sales:|30|S-30|3000|ঢাকা\n"
         "  sales:|31|S-31|3100|Dhaka\n  sales:|32|S-32|3200|Dhaka\n  sales:|33|S-33|3300|Dhaka\n"
         "@@ -43,6 +42,7 @@\n"
         "  sales:|42|S-42|4200|Dhaka\n  sales:|43|S-43|4300|Dhaka\n  sales:|44|S-44|4400|Dhaka\n"
         "+ sales:|99|S-99|0|none\n"
         "  sales:|45|S-45|4500|Dhaka\n  sales:|46|S-46|4600|Dhaka\n  sales:|47|S-47|4700|Dhaka"},
        {"changes close together share their lines around",
         sameLines("after", "before", QByteArray("a\nb\nc\nd\ne\nf\ng"), QByteArray("a\nB\nc\nd\ne\nf\nG")),
         "after (7 lines) differs from before (7 lines) in 4 lines:\n--- before\n+++ after\n"
         "@@ -1,7 +1,7 @@\n  a\n- B\n+ b\n  c\n  d\n  e\n  f\n- G\n+ g"},
        {"a line break and a tab",
         sameLines("after", "before", QStringLiteral("x\ty\r"), QStringLiteral("x\ny")),
         "after (1 lines) differs from before (2 lines) in 3 lines:\n--- before\n+++ after\n"
         "@@ -1,2 +1,1 @@\n- x\n- y\n+ x\\ty\\r"},
        {"every row changed", sameLines("after", "before", many, before), "... and 60 more changed lines"},
        {"a database file", sameLines("after", "before", otherBook, book),
         "after (20 bytes) differs from before (20 bytes) first at byte 17; from byte 9:\n"
         "  before: 72 6d 61 74 20 33 00 10 00 01 00\n"
         "  after: 72 6d 61 74 20 33 00 10 02 01 00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A result passes exactly when no message is expected; "in 4 lines" counts removed and
        // added lines together, for example 1 + 2 + 1 in the rows case.
        EXPECT_EQ(bool(c.result), c.expected.empty());
        const std::string message = c.result.message();
        // An expectation that begins with "..." is matched only against the end of a message that
        // has been cut short.
        if (c.expected.starts_with("..."))
            EXPECT_TRUE(message.ends_with(c.expected)) << message;
        else
            EXPECT_EQ(message, c.expected);
    }
}

} // namespace
