#pragma once

#include <gtest/gtest.h>

// Keeps what the application logs (qDebug, qInfo, qWarning, qCritical) during a test and prints it
// only when the test fails, below its failures: a passing run shows the tests alone, a failing one
// what the application said meanwhile. Outside a test, and with TOLVEN_TEST_LOG=all, lines are
// printed as they come. A test that captures the log itself (LogCapture) installs its own handler
// over this one and puts this one back.
class TestLogListener : public ::testing::EmptyTestEventListener
{
public:
    // Appends the listener to GoogleTest's and takes the application's messages from now on.
    static void install();

    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;
};
