/*
 * Runs an HTTP server on the loopback address that records every request and answers it from a
 * table keyed by method and path. A stalled key keeps its connection open unanswered. An unknown
 * key goes to the in-process AccountService when there is one, and otherwise gets a JSON 404. The
 * constructor points TOLVEN_API_BASE_URL at the server, and the destructor puts the earlier value
 * back.
 */
#include "support/local_account_service.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>
#include <memory>

// The earlier value is read here, before the constructor body overwrites it.
LocalAccountService::LocalAccountService(Serve serve) : m_previousBase(qgetenv("TOLVEN_API_BASE_URL"))
{
    if (serve == Serve::Accounts) {
        AccountService::Options options;
        options.printOutbox = false;
        // Few rounds keep the tests quick; the tool uses its default.
        options.passwordIterations = 1000;
        // The service reads its time through this pointer, so advanceServiceClock moves the time
        // it sees.
        options.now = [this] { return m_serviceClock; };
        m_accounts = std::make_unique<AccountService>(options);
    }
    // No routes are added, so the missing handler sees every request.
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
    // Port 0 leaves the choice of port to the system; the URL uses the port that listen reports.
    const quint16 port = m_server.listen(QHostAddress::LocalHost, 0);
    m_baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    qputenv("TOLVEN_API_BASE_URL", m_baseUrl.toString().toUtf8());
}

LocalAccountService::~LocalAccountService()
{
    // Put back, never removed: an empty value means the default address (see the test main).
    qputenv("TOLVEN_API_BASE_URL", m_previousBase);
}

QString LocalAccountService::key(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

void LocalAccountService::answer(const QByteArray &method, const QString &path, int status,
                                 const QJsonObject &body)
{
    // Compact JSON with no extra headers, so handle answers it with a single write.
    answer(method, path, Answer{status, QJsonDocument(body).toJson(QJsonDocument::Compact), {}});
}

void LocalAccountService::answer(const QByteArray &method, const QString &path, const Answer &reply)
{
    m_answers.insert(key(method, path), reply);
}

void LocalAccountService::stall(const QByteArray &method, const QString &path)
{
    m_stalled.append(key(method, path));
}

int LocalAccountService::count(const QString &path) const
{
    // Matches the URL path only, for any method; query strings are not part of the recorded path.
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&](const Request &r) { return r.path == path; }));
}

void LocalAccountService::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    const QByteArray method = AccountService::methodName(request.method());
    const QString path = request.url().path();
    Request recorded{method, path, request.value("Authorization"), request.body(),
                     request.value("Content-Type")};
    // The flags tell a missing header from one that is present but empty, matching names in any
    // case.
    for (const auto &header : request.headers()) {
        if (header.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            recorded.hasAuthorization = true;
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            recorded.hasContentType = true;
    }
    m_requests.append(recorded);
    const QString k = key(method, path);
    // Stalls win over answers; the responder is kept in m_held, so the connection stays open until
    // this object goes.
    if (m_stalled.contains(k)) {
        m_held.push_back(std::move(responder));
        return;
    }
    const auto it = m_answers.constFind(k);
    if (it == m_answers.cend() && m_accounts) {
        // As the service's own server does: answered once any password hashing is done.
        QTcpSocket *socket = responder.socket();
        // The responder is moved into a shared pointer so that the callback run when respond
        // finishes can still write to it.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        QCoro::connect(m_accounts->respond({method, path, QUrlQuery(request.url()),
                                            request.value("Authorization"), request.value("Content-Type"),
                                            request.body(), request.value("Host"), request.value("Origin")}),
                       socket, [held](AccountService::Reply reply) {
                           // A reply naming a file gets that file's contents as its body; an
                           // unreadable file leaves the body as it was.
                           if (!reply.bodyFile.isEmpty()) {
                               QFile file(reply.bodyFile);
                               if (file.open(QIODevice::ReadOnly))
                                   reply.body = file.readAll();
                           }
                           held->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
                           held->writeHeader("Content-Type", reply.contentType);
                           // Content-Length is computed after any file was read in, so it matches
                           // the body written.
                           held->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
                           for (const auto &header : reply.headers)
                               held->writeHeader(header.first, header.second);
                           held->writeBody(reply.body);
                       });
        return;
    }
    if (it == m_answers.cend()) {
        responder.write(QByteArray("{\"detail\":\"Not Found\"}"), "application/json",
                        QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    const auto status = static_cast<QHttpServerResponder::StatusCode>(it->status);
    if (it->headers.isEmpty()) {
        responder.write(it->body, "application/json", status);
        return;
    }
    // With extra headers the response is written piece by piece: the status, the configured
    // headers, then Content-Type and Content-Length.
    responder.writeStatusLine(status);
    for (const auto &header : it->headers)
        responder.writeHeader(header.first, header.second);
    responder.writeHeader("Content-Type", "application/json");
    responder.writeHeader("Content-Length", QByteArray::number(it->body.size()));
    responder.writeBody(it->body);
}
