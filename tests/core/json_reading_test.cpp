/*
 * Tests JsonReading::answerObject, which accepts only a single JSON object within a maximum
 * nesting depth and with numbers a double can hold. Every failure leaves a reason in the optional
 * text.
 */
#include "core/json_reading.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// The answers of the web service: the guard's depth and numbers first, then Qt's reading.
TEST(JsonAnswerTest, AnAnswerIsAnObjectOfNoMoreThanTheDepthAndNumbersADoubleHolds)
{
    // Builds an object whose value nests depth - 1 arrays, so the whole text is depth levels deep;
    // nestedIn(3) is {"a":[[]]}.
    const auto nestedIn = [](int depth) {
        return R"({"a":)" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
    };
    const struct
    {
        const char *name;
        QByteArray body;
        bool read;
    } cases[] = {
        {"an object", R"({"detail":"x","file_size":0e262,"n":0.30000000000000004})", true},
        {"as deep as allowed", nestedIn(JsonReading::maxDepth), true},
        {"a level deeper", nestedIn(JsonReading::maxDepth + 1), false},
        {"300,000 deep", QByteArray(300'000, '['), false},
        {"300,000 objects deep", QByteArray(R"({"a":)").repeated(300'000), false},
        {"an overflow", R"({"file_size":10e308})", false},
        {"an underflow", R"({"file_size":1e-400})", false},
        {"an exponent past a double", R"({"file_size":1e400})", false},
        {"an array", "[1]", false},
        {"not JSON", "<html>", false},
        {"empty", "", false},
        {"two roots", "{} {}", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        // The reason is filled in exactly when reading fails, as the next two checks require.
        const std::optional<QJsonObject> answer = JsonReading::answerObject(c.body, &why);
        EXPECT_EQ(answer.has_value(), c.read) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.read);
    }
    // 0e262 is accepted and reads as 0.0, and 0.30000000000000004 keeps its exact double value.
    const QJsonObject read = *JsonReading::answerObject(R"({"n":0.30000000000000004,"z":0e262})");
    EXPECT_EQ(read.value(QStringLiteral("n")).toDouble(), 0.30000000000000004);
    EXPECT_EQ(read.value(QStringLiteral("z")).toDouble(), 0.0);
    QString why;
    JsonReading::answerObject(QByteArray(300'000, '['), &why);
    // The message for a deeply nested text names the limit and the offset where it was passed.
    EXPECT_EQ(why, QStringLiteral("The text nests deeper than 16 levels (at offset 17)"));
}

} // namespace
