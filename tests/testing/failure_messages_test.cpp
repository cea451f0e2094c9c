// What a failed check prints: the values compared as a reader writes them, and the expressions as
// written.

#include "core/ports.h"
#include "db/timestamp.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// The expression as GoogleTest quotes it: after the preprocessor has expanded it.
#define EXPANDED(...) EXPANDED_(__VA_ARGS__)
#define EXPANDED_(...) #__VA_ARGS__

TEST(FailureMessages, ValuesPrintAsTheyRead)
{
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
    for (const auto &c : cases)
        EXPECT_EQ(c.printed, c.expected) << c.name;
}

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

} // namespace
