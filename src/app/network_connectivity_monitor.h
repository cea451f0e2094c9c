#pragma once

#include "core/ports.h"

// Connectivity from QNetworkInformation when the platform has a backend for it; without one the
// machine counts as connected (the web calls then fail on their own).
class NetworkConnectivityMonitor : public ConnectivityMonitor
{
    Q_OBJECT

public:
    NetworkConnectivityMonitor();

    QStringList current() override;
    bool hasBackend() const { return m_hasBackend; }

private:
    bool m_hasBackend = false;
};
