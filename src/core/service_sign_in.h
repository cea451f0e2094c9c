#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

// What the web service said of the sign-in tokens that calls carried. A call made with a token and
// answered 401 means the service no longer takes that token: its password was changed on another
// computer, the account was removed, the sign-in lapsed. WebCall notes every such answer here, the
// one place that sees every call; the account side tells the user (once a token) and the backup
// side asks before an automatic upload.
class ServiceSignIn : public QObject
{
    Q_OBJECT

public:
    static ServiceSignIn &instance();

    // A call that carried `token` was answered 401.
    void noteRefused(const QString &token);
    // Whether the service refused `token` during this run.
    bool isRefused(const QString &token) const;

signals:
    // The service refused a token for the first time; later refusals of the same token are quiet.
    void ended();

private:
    ServiceSignIn() = default;
    static QByteArray digest(const QString &token);

    // Digests rather than the tokens: nothing here needs the secret itself.
    QSet<QByteArray> m_refused;
};
