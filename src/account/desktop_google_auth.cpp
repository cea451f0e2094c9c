#include "account/desktop_google_auth.h"

#include "core/ports.h"
#include "core/socket_owner.h"
#include "core/web_call.h"
#include "core/web_service_address.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrlQuery>
#include <stdexcept>

#ifndef TOLVEN_GOOGLE_AUTH_ENDPOINT
#define TOLVEN_GOOGLE_AUTH_ENDPOINT ""
#endif
#ifndef TOLVEN_GOOGLE_CLIENT_ID
#define TOLVEN_GOOGLE_CLIENT_ID "tolven-desktop"
#endif

namespace {

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator *system = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = char(system->bounded(256));
    return bytes;
}

const QByteArray successPage =
    QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tolven</title></head>"
        "<body style=\"background:#e3f2fd;font-family:sans-serif;text-align:center;padding-top:80px\">"
        "<h2 style=\"color:#2e7d32\">✅ লগইন সফল হয়েছে!</h2>"
        "<p>এই ট্যাব বন্ধ করে অ্যাপে ফিরে যান।</p>"
        "<script>window.close()</script></body></html>")
        .toUtf8();
const QByteArray failurePage =
    QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tolven</title></head>"
        "<body style=\"background:#ffebee;font-family:sans-serif;text-align:center;padding-top:80px\">"
        "<h2 style=\"color:#c62828\">❌ লগইন বাতিল হয়েছে</h2>"
        "<p>অ্যাপে ফিরে আবার চেষ্টা করুন।</p></body></html>")
        .toUtf8();

QByteArray httpAnswer(int status, const char *reason, const QByteArray &body,
                      const QByteArray &location = QByteArray())
{
    const QByteArray redirect = location.isEmpty() ? QByteArray() : "\r\nLocation: " + location;
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Referrer-Policy: no-referrer" +
           redirect + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

DesktopGoogleAuth::PeerOwner &peerOwnerOverride()
{
    static DesktopGoogleAuth::PeerOwner lookup;
    return lookup;
}

DesktopGoogleAuth::PeerOwner peerOwner()
{
    if (peerOwnerOverride())
        return peerOwnerOverride();
    return [](const QTcpSocket &socket) -> std::optional<uint> {
#ifdef Q_OS_LINUX
        return SocketOwner::peerUser(socket.peerAddress(), socket.peerPort(), socket.localAddress(),
                                     socket.localPort());
#else
        // No table of socket owners to read: every peer counts as this user's.
        Q_UNUSED(socket);
        return SocketOwner::currentUser();
#endif
    };
}

// The loopback listener of one sign-in. It ends once, with a code or none.
class RedirectListener : public QObject
{
    Q_OBJECT

public:
    // The largest request head the listener reads; a redirect is far shorter.
    static constexpr qsizetype maxHeadBytes = 16 * 1024;

    explicit RedirectListener(QString state) : m_state(std::move(state))
    {
        connect(&m_server, &QTcpServer::newConnection, this, &RedirectListener::accept);
        // Out of descriptors, the server stops accepting; it tries again a moment later rather than
        // at once, so that it never spins.
        connect(&m_server, &QTcpServer::acceptError, this, [this] {
            QTimer::singleShot(100, this, [this] {
                if (!m_ended)
                    m_server.resumeAccepting();
            });
        });
    }

    // Binds 127.0.0.1 on a port the system picks; false with the system's text when it cannot.
    bool listen(QString *error)
    {
        if (m_server.listen(QHostAddress::LocalHost, 0))
            return true;
        *error = m_server.errorString();
        return false;
    }
    quint16 port() const { return m_server.serverPort(); }

    // The one-time address the browser opens, and where it sends the browser on. Every local user
    // can read a browser's command line, so the authorisation address, with this sign-in's state
    // and challenge, must not be on it; the start address gives it away once.
    QUrl startUrl() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(m_startPath));
    }
    void setAuthorisationUrl(const QUrl &url) { m_authorisationUrl = url; }

    void end(std::optional<QString> code)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_code = std::move(code);
        m_server.close();
        emit ended();
    }
    bool hasEnded() const { return m_ended; }
    const std::optional<QString> &code() const { return m_code; }

signals:
    void ended();

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Room for the newest: a peer that has not sent its request yet goes, the longest
            // waiting first, so that idle connections cannot use up the application's descriptors.
            m_open.removeAll(nullptr);
            if (m_open.size() >= DesktopGoogleAuth::maxConnections) {
                QPointer<QTcpSocket> oldest = m_open.takeFirst();
                if (oldest)
                    oldest->abort();
            }
            m_open.append(socket);
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            // A peer that leaves halfway takes its partial request with it: a later socket at
            // the same address must not start from that text.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { m_heads.remove(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QPointer<QTcpSocket> idle(socket);
            Ports::clock().singleShot(DesktopGoogleAuth::idleLimitMs, this, [this, idle] {
                if (idle && idle->parent() == this) {
                    m_heads.remove(idle);
                    idle->abort();
                    idle->deleteLater();
                }
            });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &head = m_heads[socket];
        head += socket->readAll();
        if (head.size() > maxHeadBytes) {
            reply(socket, 400, "Bad Request", QByteArray());
            return;
        }
        const qsizetype lineEnd = head.indexOf("\r\n");
        if (lineEnd < 0 || !head.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> parts = head.left(lineEnd).split(' ');
        if (m_ended || parts.size() != 3 || parts[0] != "GET") {
            reply(socket, 404, "Not Found", QByteArray());
            return;
        }
        // Only this user's own programs (its browser) may have the start address or bring the
        // redirect: another local user can reach the port too. Asked once a request is whole, while
        // its peer waits for the answer, so that connections that send nothing cost no read of the
        // system's socket table (a peer no longer listed there counts as another user).
        const std::optional<uint> owner = peerOwner()(*socket);
        if (!owner || *owner != SocketOwner::currentUser()) {
            qWarning().noquote() << "Google sign-in listener: a request from another user, 403";
            reply(socket, 403, "Forbidden", QByteArray());
            return;
        }
        const QUrl target(QString::fromLatin1(parts[1]));
        if (target.path() == m_startPath) {
            answerStart(socket);
            return;
        }
        const QUrlQuery query(target);
        const bool hasCode = query.hasQueryItem(QStringLiteral("code"));
        const bool hasError = query.hasQueryItem(QStringLiteral("error"));
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        if (target.path() != DesktopGoogleAuth::redirectPath || (!hasCode && !hasError)) {
            // Not a redirect at all (an icon request, a probe): the wait goes on.
            qInfo().noquote() << "Google sign-in listener: a request that is not a redirect, 404";
            reply(socket, 404, "Not Found", QByteArray());
            return;
        }
        // A redirect without this sign-in's state was not asked for by it: any local program or web
        // page can send one, so it neither gives a code nor ends the wait.
        if (!DesktopGoogleAuth::sameSecret(state, m_state)) {
            qWarning().noquote() << "Google sign-in: a redirect with another state, 404";
            reply(socket, 404, "Not Found", QByteArray());
            return;
        }
        const bool success = hasCode && !hasError;
        reply(socket, 200, "OK", success ? successPage : failurePage);
        if (success)
            end(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
        else
            end(std::nullopt);
    }

    // The first visit goes on to the authorisation address. A second one means that someone else
    // has the start address too, and may be the one who got the state: the sign-in ends, as it
    // cannot tell whose redirect would come back.
    void answerStart(QTcpSocket *socket)
    {
        if (m_startVisited) {
            qWarning().noquote() << "Google sign-in: the start address was opened twice; cancelled";
            reply(socket, 404, "Not Found", QByteArray());
            end(std::nullopt);
            return;
        }
        m_startVisited = true;
        reply(socket, 302, "Found", QByteArray(), m_authorisationUrl.toEncoded());
    }

    void reply(QTcpSocket *socket, int status, const char *reason, const QByteArray &body,
               const QByteArray &location = QByteArray())
    {
        m_heads.remove(socket);
        m_open.removeAll(socket);
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        // The answer outlives this listener (which goes as soon as the sign-in has its code), so
        // the page still reaches the browser; a peer that never reads is dropped after a while.
        socket->setParent(nullptr);
        QTimer::singleShot(5000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->write(httpAnswer(status, reason, body, location));
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QString m_state;
    const QString m_startPath = QStringLiteral("/start/") + DesktopGoogleAuth::generateState();
    QUrl m_authorisationUrl;
    bool m_startVisited = false;
    QHash<QTcpSocket *, QByteArray> m_heads;
    QList<QPointer<QTcpSocket>> m_open;
    bool m_ended = false;
    std::optional<QString> m_code;
};

// The page the browser is opened at: it sends the browser on to `start`. Only its owner may read it
// (a temporary file is made so, whatever the umask).
bool writeForwarding(QTemporaryFile &file, const QUrl &start)
{
    if (!file.open()) {
        qWarning().noquote() << "Google sign-in: the forwarding page cannot be written";
        return false;
    }
    const QByteArray address = start.toEncoded();
    file.write("<!doctype html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" "
               "content=\"0;url=" +
               address + "\"><title>Tolven</title></head><body><p><a href=\"" + address +
               "\">Continue</a></p></body></html>");
    file.close();
    return file.error() == QFileDevice::NoError &&
           !(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                   QFileDevice::WriteOther));
}

} // namespace

void DesktopGoogleAuth::setPeerOwner(PeerOwner lookup)
{
    peerOwnerOverride() = std::move(lookup);
}

QByteArray DesktopAuthResult::toJson() const
{
    // QJsonObject sorts its keys; the string escaping is borrowed from a one-element array.
    auto quoted = [](const QString &text) {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    return "{\"auth_code\":" + quoted(authCode) + ",\"redirect_uri\":" + quoted(redirectUri) +
           ",\"code_verifier\":" + quoted(codeVerifier) + '}';
}

QString DesktopGoogleAuth::generateCodeVerifier()
{
    return base64Url(secureRandomBytes(32));
}

QString DesktopGoogleAuth::generateCodeChallenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString DesktopGoogleAuth::generateState()
{
    return base64Url(secureRandomBytes(24));
}

bool DesktopGoogleAuth::sameSecret(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    unsigned difference = unsigned(x.size() ^ y.size());
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        difference |= unsigned(uchar(x[i]) ^ uchar(y[i]));
    return difference == 0 && !x.isEmpty();
}

QUrl DesktopGoogleAuth::authorisationEndpoint()
{
    const QUrl configured(QString::fromUtf8(TOLVEN_GOOGLE_AUTH_ENDPOINT));
    if (!configured.isEmpty())
        return WebServiceAddress::isAllowed(configured) ? configured : QUrl();
    // No Google client configured for this build: the account service's stand-in chooser, where
    // the user types a password, so it is held to the rules of every other call to the service.
    return WebServiceAddress::endpoint(QStringLiteral("/o/oauth2/v2/auth"));
}

QString DesktopGoogleAuth::clientId()
{
    return QString::fromUtf8(TOLVEN_GOOGLE_CLIENT_ID);
}

QUrl DesktopGoogleAuth::authorisationUrl(const QUrl &endpoint, const QString &clientId,
                                         const QString &redirectUri, const QString &challenge,
                                         const QString &state)
{
    // Every value percent-encoded, blanks as %20.
    auto encode = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    const QString query =
        QStringLiteral("client_id=%1&redirect_uri=%2&response_type=code&scope=%3"
                       "&code_challenge=%4&code_challenge_method=S256&state=%5"
                       "&access_type=offline&prompt=select_account")
            .arg(encode(clientId), encode(redirectUri), encode(QStringLiteral("openid email profile")),
                 encode(challenge), encode(state));
    QUrl url = endpoint;
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QCoro::Task<std::optional<DesktopAuthResult>> DesktopGoogleAuth::getAuthCode(QObject *owner)
{
    using Result = std::optional<DesktopAuthResult>;
    const QUrl endpoint = authorisationEndpoint();
    if (!endpoint.isValid()) {
        qWarning().noquote() << "Google sign-in not started: the authorisation address is not allowed";
        throw std::runtime_error(WebCall::notAllowedText.toStdString());
    }
    const QString verifier = generateCodeVerifier();
    const QString state = generateState();
    RedirectListener listener(state);
    QString error;
    if (!listener.listen(&error))
        throw std::runtime_error(error.toStdString());
    const QString redirectUri =
        QStringLiteral("http://127.0.0.1:%1%2").arg(listener.port()).arg(redirectPath);
    listener.setAuthorisationUrl(
        authorisationUrl(endpoint, clientId(), redirectUri, generateCodeChallenge(verifier), state));
    // Removed when the sign-in ends, however it ends.
    QTemporaryFile forwarding(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                              QStringLiteral("/tolven-sign-in-XXXXXX.html"));
    if (!writeForwarding(forwarding, listener.startUrl()) ||
        !Ports::launcher().openUrl(QUrl::fromLocalFile(forwarding.fileName())))
        throw std::runtime_error(openFailedText.toStdString());

    QPointer<RedirectListener> live(&listener);
    Ports::clock().singleShot(waitLimitMs, &listener, [live] {
        if (live) {
            qInfo().noquote() << "Google sign-in: no answer within the limit";
            live->end(std::nullopt);
        }
    });
    if (owner)
        QObject::connect(owner, &QObject::destroyed, &listener, [live] {
            if (live)
                live->end(std::nullopt);
        });
    if (!listener.hasEnded())
        co_await qCoro(&listener, &RedirectListener::ended);
    if (!listener.code())
        co_return Result();
    co_return Result(DesktopAuthResult{*listener.code(), redirectUri, verifier});
}

#include "desktop_google_auth.moc"
