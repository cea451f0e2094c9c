#pragma once

#include "core/process_memory.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Runs the registered benchmarks inside an offscreen application. The book is the one in
// TOLVEN_DOCUMENTS_DIR when that is set, otherwise a fresh one in a temporary folder; `seed` fills
// it before the first measurement.
template <class Seed> int runBookBenchmarks(int argc, char **argv, Seed seed)
{
    keepFreedMemoryForReuse(); // as the application's main() does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir seeded;
    if (qEnvironmentVariableIsEmpty("TOLVEN_DOCUMENTS_DIR"))
        qputenv("TOLVEN_DOCUMENTS_DIR", seeded.path().toUtf8());
    seed();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
