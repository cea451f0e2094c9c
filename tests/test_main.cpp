#if defined(TOLVEN_TESTS_WITH_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#else
// The core's tests run without the widget library; painting and fonts still need the GUI one.
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include "core/worker_thread.h"
#include "support/qt_printers.h"
#include "support/test_log.h"

#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char **argv)
{
    // Test processes run side by side: each gets a temporary folder of its own, so no test sees
    // what another left there (update downloads, exports). It is set before any thread starts, as
    // changing the environment later races the threads that read it.
    const char *inherited = std::getenv("TMPDIR");
    std::string own = std::string(inherited && *inherited ? inherited : "/tmp") + "/tolven-test-XXXXXX";
    const bool ownTemp = mkdtemp(own.data()) != nullptr;
    if (ownTemp)
        setenv("TMPDIR", own.c_str(), 1);
    // Tests point these at their own folder and service and put them back afterwards. Made once
    // here, empty (the application's defaults), so those changes only ever replace a value: adding
    // or removing a variable while other threads read the environment can pull it from under them.
    for (const char *name : {"TOLVEN_API_BASE_URL", "TOLVEN_DOCUMENTS_DIR"})
        setenv(name, "", 0);
    // Discovery runs this binary at build time, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("TolvenTests"));
    TestApplication::setOrganizationName(QStringLiteral("TolvenTests"));
    ::testing::InitGoogleTest(&argc, argv);
    printLiteralsAsWritten();
    TestLogListener::install();
    const int result = RUN_ALL_TESTS();
    // What a test left running on a worker (a reload it started and did not wait for) ends before
    // main returns, as the application's workers end when it quits: the statics a worker uses go at
    // exit, under it.
    stopWorkerThreads();
#if defined(__SANITIZE_ADDRESS__)
    // Leaks are looked for once the tests are done, while the application object still lives: what
    // a test lost is unreachable by then. Checking later, after the application object went, also
    // blames Qt's network thread: it is stopped without running the clean-up of the last
    // connection still queued in it, so whatever that connection held shows up as lost, in some
    // runs and not others. The check runs only once; the one at exit is skipped.
    __lsan_do_leak_check();
#endif
    if (ownTemp)
        QDir(QString::fromStdString(own)).removeRecursively();
    return result;
}
