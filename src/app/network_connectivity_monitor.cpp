#include "app/network_connectivity_monitor.h"

#include <QNetworkInformation>

NetworkConnectivityMonitor::NetworkConnectivityMonitor()
{
    m_hasBackend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!m_hasBackend)
        return;
    auto *info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { emit changed(current()); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { emit changed(current()); });
}

QStringList NetworkConnectivityMonitor::current()
{
    auto *info = m_hasBackend ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return {QStringLiteral("other")};
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {QStringLiteral("none")};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::WiFi:
        return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Cellular:
        return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {QStringLiteral("bluetooth")};
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return {QStringLiteral("other")};
}
