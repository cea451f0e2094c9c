#pragma once

#include "core/ports.h"

// The shared success and error notices; every screen and controller reports through these.
class AppSnackBar
{
public:
    AppSnackBar() = delete;
    static void success(const QString &message) { Ports::notices().success(message); }
    static void error(const QString &message) { Ports::notices().error(message); }
};
