#pragma once

#include "core/controller.h"

#include <QMetaObject>
#include <QStringList>

// One application-wide answer to whether the machine has any network connection.
class ConnectivityController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)

public:
    void onInit() override;
    void onClose() override;

    bool isOffline() const { return m_isOffline; }
    bool isConnected() const { return !m_isOffline; }

    // Asks the monitor afresh; does not change isOffline.
    bool checkConnectivity() const;

signals:
    void isOfflineChanged(bool offline);

private:
    void initializeConnectivity();
    void checkInitialConnectivity();
    void handleConnectivityChange(const QStringList &kinds);

    QMetaObject::Connection m_connectivitySubscription;
    bool m_isOffline = false;
};
