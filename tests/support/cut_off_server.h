#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <sys/socket.h>

// A web server on 127.0.0.1 whose answers break off: it reads each whole request, sends the status
// line 200 with headers that promise a longer JSON body than it sends, the start of that body, and
// then drops the connection, either with an orderly close or with a reset (as a crashed server or a
// failing proxy would).
class CutOffServer : public QObject
{
public:
    enum class Framing
    {
        // "Content-Length" announces the whole body.
        Length,
        // The body comes in chunks and the last chunk never arrives.
        Chunked
    };
    enum class Drop
    {
        Close,
        Reset
    };

    CutOffServer(Framing framing, Drop drop) : m_framing(framing), m_drop(drop)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int answers() const { return m_answers; }

    // The part of the body that does arrive: a JSON object cut in the middle.
    static QByteArray bodyStart() { return R"({"message":"Backup uploaded successfully","last_up)"; }

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (socket->property("answered").toBool() || !requestComplete(*request))
                return;
            socket->setProperty("answered", true);
            ++m_answers;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            QByteArray body;
            if (m_framing == Framing::Length) {
                head += "Content-Length: " + QByteArray::number(bodyStart().size() + 200) + "\r\n";
                body = bodyStart();
            } else {
                head += "Transfer-Encoding: chunked\r\n";
                body = QByteArray::number(bodyStart().size(), 16) + "\r\n" + bodyStart() + "\r\n";
            }
            socket->write(head + "\r\n" + body);
            socket->flush();
            // The status line and the start of the body are on their way before the drop.
            QTimer::singleShot(100, socket, [this, socket] { drop(socket); });
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void drop(QTcpSocket *socket)
    {
        if (m_drop == Drop::Reset) {
            // No lingering: closing sends a reset instead of an orderly end.
            const linger now{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->disconnectFromHost();
    }

    // Headers and as many body bytes as "Content-Length" says.
    static bool requestComplete(const QByteArray &request)
    {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        qint64 length = 0;
        for (const QByteArray &line : request.left(end).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                length = trimmed.mid(15).trimmed().toLongLong();
        }
        return request.size() - (end + 4) >= length;
    }

    QTcpServer m_server;
    Framing m_framing;
    Drop m_drop;
    int m_answers = 0;
};
