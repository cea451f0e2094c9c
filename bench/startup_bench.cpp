// Start-up of the application on the large book, as a whole process: from the start of `tolven`
// to its first painted frame of the home screen, signed in, and the process's exit. Point
// TOLVEN_DOCUMENTS_DIR at a folder holding a book made by make_large_book; otherwise the full book
// is written here first.
//
// Signed in means a sign-in token in the keychain: run under scripts/with-keyring (a throw-away
// keyring), which this benchmark fills; anywhere else it leaves the keychain alone and measures a
// signed-out start. The platform is the one of QT_QPA_PLATFORM (offscreen unless set; "xcb" under
// Xvfb for a real window).

#include "account/secure_storage.h"
#include "app/keychain_secure_store.h"
#include "bench_support.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "large_book.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

bool signedIn = false;

void seedLargeBookAndSignIn()
{
    {
        writeLargeBookUnlessThere(AppDatabase::instance());
        // The application opens the book itself, each run anew.
        AppDatabase::resetForTesting();
    }
    if (qgetenv("IN_KEYRING_BUS") == "1") {
        KeychainSecureStore store;
        Ports::setSecureStore(&store);
        SecureStorage::saveToken(QStringLiteral("start-up-measurement"));
        SecureStorage::saveUserData(1, QStringLiteral("Start-up"), std::nullopt, std::nullopt, false);
        signedIn = SecureStorage::isLoggedIn();
        Ports::resetAll();
    }
    if (!signedIn)
        std::fprintf(stderr,
                     "no throw-away keyring (run under scripts/with-keyring): measuring signed out\n");
    // The backup status check of a signed-in start goes to a closed local port, never outside.
    if (qEnvironmentVariableIsEmpty("TOLVEN_API_BASE_URL"))
        qputenv("TOLVEN_API_BASE_URL", "http://127.0.0.1:9");
}

void BM_StartToFirstFrameOfHome(benchmark::State &state)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tolven");
    const QStringList arguments{QStringLiteral("--route"), QStringLiteral("/"),
                                QStringLiteral("--quit-after-first-frame")};
    for (auto _ : state) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        const bool finished = process.waitForFinished(60'000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("tolven did not start and quit cleanly");
            return;
        }
    }
    state.counters["signed_in"] = signedIn ? 1 : 0;
}

// One start per repetition; the median is the figure to quote.
BENCHMARK(BM_StartToFirstFrameOfHome)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, seedLargeBookAndSignIn);
}
