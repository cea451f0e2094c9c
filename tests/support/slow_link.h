#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A slow uplink to a web server on 127.0.0.1:`port`, reached at 127.0.0.2 on the same port (so that
// the server sees its own port in the Host header): what a client sends reaches the server `piece`
// bytes every `intervalMs`, and is taken from the client no faster, so that the client's own buffers
// fill and it stays in its sending step as it would behind a slow connection. The server's answers
// come back at once. When one end closes or drops its connection, the other's is closed once what it
// still had to receive has gone.
class SlowLink : public QObject
{
public:
    SlowLink(quint16 port, qint64 piece, int intervalMs)
        : m_port(port), m_piece(piece), m_intervalMs(intervalMs)
    {
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.2")), port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                carry(client);
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.2:%1").arg(m_server.serverPort())); }

private:
    void carry(QTcpSocket *client)
    {
        // The kernel takes no more than a piece ahead of the link either.
        client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(m_piece));
        client->setReadBufferSize(m_piece);
        QPointer<QTcpSocket> server = new QTcpSocket(this);
        server->connectToHost(QHostAddress::LocalHost, m_port);
        auto *pace = new QTimer(client);
        connect(pace, &QTimer::timeout, client, [this, client, server] {
            if (!server || server->state() != QAbstractSocket::ConnectedState)
                return;
            server->write(client->read(m_piece));
        });
        pace->start(m_intervalMs);
        connect(server, &QTcpSocket::readyRead, client,
                [client, server] { client->write(server->readAll()); });
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(server, &QTcpSocket::disconnected, server, &QObject::deleteLater);
    }

    QTcpServer m_server;
    quint16 m_port;
    qint64 m_piece;
    int m_intervalMs;
};
