#pragma once

#include "core/ports.h"

// The wall clock and Qt's single-shot timers.
class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void singleShot(int ms, const QObject *context, std::function<void()> callback) override;
};
