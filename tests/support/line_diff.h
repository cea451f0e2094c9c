#pragma once

// Compares two long texts (a file, a dump of every row, an export) and, when they differ, shows only
// the lines that differ, with a few lines around them, as a unified diff does; a whole dump in a
// failure message hides the one changed row among hundreds. Texts that are not UTF-8 (a database
// file) show the first byte that differs instead.
//
//   EXPECT_SAME_LINES(dumpFile(), before) << c.name;

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

::testing::AssertionResult sameLines(const char *actualExpression, const char *expectedExpression,
                                     const QStringList &actual, const QStringList &expected);
::testing::AssertionResult sameLines(const char *actualExpression, const char *expectedExpression,
                                     const QString &actual, const QString &expected);
::testing::AssertionResult sameLines(const char *actualExpression, const char *expectedExpression,
                                     const QByteArray &actual, const QByteArray &expected);

#define EXPECT_SAME_LINES(actual, expected) EXPECT_PRED_FORMAT2(sameLines, actual, expected)
#define ASSERT_SAME_LINES(actual, expected) ASSERT_PRED_FORMAT2(sameLines, actual, expected)
