// The service's check of an upload as it arrives: a document is taken only when it is one JSON
// object, however its bytes were split into pieces on the way.

#include "json_object_check.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Whether `text` is taken (`taken`) or refused alike whole and when it arrives in two pieces split
// at any byte.
bool sameAtEveryCut(const QByteArray &text, bool taken)
{
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        JsonObjectCheck check;
        const QByteArrayView bytes(text);
        if ((check.feed(bytes.first(cut)) && check.feed(bytes.sliced(cut)) && check.complete()) != taken)
            return false;
    }
    return true;
}

TEST(JsonObjectCheck, OneObjectIsTakenWhereverItsBytesAreSplit)
{
    const QByteArray valid[] = {
        "{}",
        " \r\n\t{ } \n",
        R"({"backup_type":"complete_database","data":{"sales":[{"id":1,"total":-12.5e+3,"note":null}]}})",
        R"({"a":[],"b":[[]],"c":{},"d":true,"e":false,"f":0,"g":-0.25,"h":1E9,"i":2e-2})",
        R"({"text":"চা \"hot\" \\ \/ \b\f\n\r\t \u09A0\uffff"})",
        R"({"nested":{"deeper":{"list":[1,"two",{"three":3}]}}})",
    };
    for (const QByteArray &text : valid)
        EXPECT_TRUE(sameAtEveryCut(text, true)) << text.constData();
}

TEST(JsonObjectCheck, AnythingElseIsRefused)
{
    const QByteArray invalid[] = {
        "",
        "   ",
        "[]",
        "\"text\"",
        "12",
        "null",
        "{",
        R"({"a":1)",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({a:1})",
        R"({"a":1}})",
        R"({"a":1}{})",
        R"({"a":1} x)",
        R"({"a":[1,]})",
        R"({"a":[1}})",
        R"({"a":01})",
        R"({"a":1.})",
        R"({"a":.5})",
        R"({"a":-})",
        R"({"a":1e})",
        R"({"a":+1})",
        R"({"a":tru})",
        R"({"a":nul1})",
        R"({"a":"\x"})",
        R"({"a":"\u12G4"})",
        "{\"a\":\"line\nbreak\"}",
        R"({"a":"unterminated})",
    };
    for (const QByteArray &text : invalid)
        EXPECT_TRUE(sameAtEveryCut(text, false)) << text.constData();
}

TEST(JsonObjectCheck, NestingDeeperThanTheLimitIsRefused)
{
    const auto nested = [](int depth) {
        return "{\"a\":" + QByteArray("[").repeated(depth - 1) + QByteArray("]").repeated(depth - 1) + "}";
    };
    JsonObjectCheck atLimit;
    EXPECT_TRUE(atLimit.feed(nested(JsonObjectCheck::maxDepth)) && atLimit.complete());
    JsonObjectCheck beyond;
    EXPECT_FALSE(beyond.feed(nested(JsonObjectCheck::maxDepth + 1)));
}

} // namespace
