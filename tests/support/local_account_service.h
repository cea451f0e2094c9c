#pragma once

#include "account_service.h"

#include <QByteArray>
#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

// The account and backup web service on 127.0.0.1, on a port the system picks, for tests.
// Every request is logged; each method and path answers what the test configured with answer(),
// or nothing at all after stall(). Other requests get 404, or, when made with Serve::Accounts, the
// answer of the project's own account service (tools/account_service/, with a database in memory
// and the clock `now`). While it lives, TOLVEN_API_BASE_URL points at it (the previous value comes
// back when it goes).
class LocalAccountService
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray authorization;
        QByteArray body;
        QByteArray contentType;
        // Whether the request carried an "Authorization" header at all.
        bool hasAuthorization = false;
        bool hasContentType = false;
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    enum class Serve
    {
        Scripted,
        Accounts
    };

    explicit LocalAccountService(Serve serve = Serve::Scripted);
    ~LocalAccountService();
    LocalAccountService(const LocalAccountService &) = delete;
    LocalAccountService &operator=(const LocalAccountService &) = delete;

    QUrl baseUrl() const { return m_baseUrl; }

    void answer(const QByteArray &method, const QString &path, int status, const QJsonObject &body);
    void answer(const QByteArray &method, const QString &path, const Answer &reply);
    // Requests to `path` are accepted and never answered.
    void stall(const QByteArray &method, const QString &path);

    const QList<Request> &requests() const { return m_requests; }
    int count(const QString &path) const;

    // The account service behind the scripted answers (Serve::Accounts only).
    AccountService &accounts() { return *m_accounts; }
    // Moves the account service's clock on (codes and reset tokens expire by it).
    void advanceServiceClock(qint64 seconds) { m_serviceClock = m_serviceClock.addSecs(seconds); }

private:
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    static QString key(const QByteArray &method, const QString &path);

    QHttpServer m_server;
    QUrl m_baseUrl;
    QByteArray m_previousBase;
    QMap<QString, Answer> m_answers;
    QList<QString> m_stalled;
    std::vector<QHttpServerResponder> m_held;
    QList<Request> m_requests;
    QDateTime m_serviceClock = QDateTime::currentDateTimeUtc();
    std::unique_ptr<AccountService> m_accounts;
};
