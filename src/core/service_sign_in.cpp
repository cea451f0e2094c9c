/*
 * Remembers, as SHA-256 digests, the tokens the service refused this run, and emits ended() only
 * the first time each token is refused.
 */
#include "core/service_sign_in.h"

#include <QCryptographicHash>

ServiceSignIn &ServiceSignIn::instance()
{
    static ServiceSignIn hub;
    return hub;
}

QByteArray ServiceSignIn::digest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

void ServiceSignIn::noteRefused(const QString &token)
{
    // An empty token carried nothing to refuse; isRefused answers false for it too.
    if (token.isEmpty())
        return;
    const QByteArray key = digest(token);
    if (m_refused.contains(key))
        return;
    m_refused.insert(key);
    emit ended();
}

bool ServiceSignIn::isRefused(const QString &token) const
{
    return !token.isEmpty() && m_refused.contains(digest(token));
}
