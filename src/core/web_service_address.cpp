/*
 * Builds the service addresses: the base comes from the environment or the build, each address
 * must be https or http to loopback, and authorizedRequest adds the bearer token and a same-origin
 * redirect policy to endpoint's address.
 */
#include "core/web_service_address.h"

#include <QHostAddress>

QUrl WebServiceAddress::baseUrl()
{
    const QByteArray overridden = qgetenv("TOLVEN_API_BASE_URL");
    return QUrl(overridden.isEmpty() ? QStringLiteral(TOLVEN_DEFAULT_API_BASE_URL)
                                     : QString::fromUtf8(overridden));
}

bool WebServiceAddress::isAllowed(const QUrl &url)
{
    // A URL without a host, or with user info (user:password@host), is refused.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl WebServiceAddress::endpoint(const QString &path)
{
    QUrl base = baseUrl();
    if (!isAllowed(base))
        return {};
    QString basePath = base.path();
    // Trailing slashes are dropped: base path "/api/" and path "/backup/status" give
    // "/api/backup/status".
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    base.setPath(basePath + path);
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

QNetworkRequest WebServiceAddress::authorizedRequest(const QString &path, const QString &token, int timeoutMs)
{
    QNetworkRequest request(endpoint(path));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A redirect to the same origin keeps the token where it belongs; any other is refused and
    // counts as a failed call.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    return request;
}
