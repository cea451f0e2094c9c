#pragma once

#include "core/ports.h"

#include <exception>

// The shared success and error notices; every screen and controller reports through these.
class AppSnackBar
{
public:
    AppSnackBar() = delete;
    static void success(const QString &message) { Ports::notices().success(message); }
    static void error(const QString &message) { Ports::notices().error(message); }
    // The failure notice of an operation: its prefix ("Failed to delete: ") and the unchanged error text.
    static void failure(const QString &prefix, const std::exception &e)
    {
        error(prefix + QString::fromUtf8(e.what()));
    }
    // The same notice as "Failed to <operation>: " and the error text.
    static void failedTo(const char *operation, const std::exception &e)
    {
        failure(QStringLiteral("Failed to %1: ").arg(QLatin1String(operation)), e);
    }
};
