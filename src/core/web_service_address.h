#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// Where the account and backup calls go, and the rules that keep the sign-in token at home: the
// token is sent only to the configured origin, redirects elsewhere are not followed, and plain
// http is accepted for loopback addresses only.
class WebServiceAddress
{
public:
    WebServiceAddress() = delete;

    // The build's base address, or TOLVEN_API_BASE_URL when set.
    static QUrl baseUrl();
    // Whether `url` may carry the token: https, or http to a loopback host.
    static bool isAllowed(const QUrl &url);
    // base + path; invalid when the base address is not allowed.
    static QUrl endpoint(const QString &path);
    // A request to `path` with "Authorization: Bearer <token>" that follows no redirect to another
    // origin and gives up after `timeoutMs`.
    static QNetworkRequest authorizedRequest(const QString &path, const QString &token, int timeoutMs);
};
