#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <vector>

// A stand-in for the account and backup web service on 127.0.0.1, on a port the system picks.
// Every request is logged; each method and path answers what the test configured with answer()
// (404 otherwise), or nothing at all after stall(). While it lives, TOLVEN_API_BASE_URL points at
// it (the previous value comes back when it goes).
class LocalAccountService
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray authorization;
        QByteArray body;
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    LocalAccountService();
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
};
