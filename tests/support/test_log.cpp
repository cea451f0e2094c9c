#include "support/test_log.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

namespace {

std::mutex logMutex;
// The current test's lines; none between tests.
std::optional<std::string> testLines;
bool printEverything = false;
QtMessageHandler defaultHandler = nullptr;

void keepTestMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Threads of the application (workers, the network) log too.
        const std::lock_guard lock(logMutex);
        if (testLines && !printEverything) {
            if (type != QtFatalMsg) {
                *testLines += qFormatLogMessage(type, context, message).toStdString();
                *testLines += '\n';
                return;
            }
            // The program ends below: what led to it comes first.
            std::fputs(testLines->c_str(), stderr);
            testLines.reset();
        }
    }
    // Qt's own handler prints it (and ends the program on a fatal message).
    defaultHandler(type, context, message);
}

} // namespace

void TestLogListener::install()
{
    printEverything = qEnvironmentVariable("TOLVEN_TEST_LOG") == QLatin1String("all");
    defaultHandler = qInstallMessageHandler(&keepTestMessage);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestLogListener);
}

void TestLogListener::OnTestStart(const ::testing::TestInfo &)
{
    const std::lock_guard lock(logMutex);
    testLines.emplace();
}

void TestLogListener::OnTestEnd(const ::testing::TestInfo &test)
{
    std::string lines;
    {
        const std::lock_guard lock(logMutex);
        if (testLines)
            lines.swap(*testLines);
        testLines.reset();
    }
    if (!test.result()->Failed() || lines.empty())
        return;
    std::fprintf(stdout, "[   LOG    ] what the application logged during %s.%s:\n%s", test.test_suite_name(),
                 test.name(), lines.c_str());
    std::fflush(stdout);
}
