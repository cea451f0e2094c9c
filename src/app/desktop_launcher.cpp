/*
 * Hands URLs, mail and local files to the desktop's default handlers through QDesktopServices, and
 * each call returns whether a handler took the request. Mail goes through mailUrl, which builds
 * the mailto: URL before it is opened.
 */
#include "app/desktop_launcher.h"

#include <QDesktopServices>
#include <QUrlQuery>

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QUrl DesktopLauncher::mailUrl(const QString &address, const QString &subject, const QString &body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    // An empty subject or body adds no query item, so a bare address gives a mailto: URL with no
    // fields.
    if (!subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    if (!body.isEmpty())
        query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
    url.setQuery(query);
    return url;
}

bool DesktopLauncher::openMail(const QString &address, const QString &subject, const QString &body)
{
    return QDesktopServices::openUrl(mailUrl(address, subject, body));
}

bool DesktopLauncher::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
