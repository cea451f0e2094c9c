/*
 * Keeps one offline flag in step with the connectivity port. onInit applies the current connection
 * kinds, then subscribes to the monitor's changes, and onClose drops that subscription.
 * isOfflineChanged fires only when the flag actually flips.
 */
#include "services/connectivity_controller.h"

#include "core/ports.h"

#include <QDebug>

void ConnectivityController::onInit()
{
    initializeConnectivity();
}

void ConnectivityController::onClose()
{
    disconnect(m_connectivitySubscription);
}

bool ConnectivityController::checkConnectivity() const
{
    return !ConnectivityMonitor::isOffline(Ports::connectivity().current());
}

void ConnectivityController::initializeConnectivity()
{
    // The current state is applied before subscribing, so isOffline is right even if no change
    // ever arrives.
    checkInitialConnectivity();
    m_connectivitySubscription = connect(&Ports::connectivity(), &ConnectivityMonitor::changed, this,
                                         &ConnectivityController::handleConnectivityChange);
}

void ConnectivityController::checkInitialConnectivity()
{
    handleConnectivityChange(Ports::connectivity().current());
}

void ConnectivityController::handleConnectivityChange(const QStringList &kinds)
{
    const bool offline = ConnectivityMonitor::isOffline(kinds);
    if (m_isOffline && !offline)
        qInfo().noquote() << "Internet connected";
    if (offline != m_isOffline) {
        m_isOffline = offline;
        emit isOfflineChanged(offline);
    }
}
