#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A misbehaving web server on 127.0.0.1: it answers every request with status 200 and then sends
// its body `chunk` bytes at a time, one chunk every `intervalMs`, for `chunks` chunks. With
// `announceLength` the header says how long the whole body will be, else the body ends when the
// connection closes.
class TrickleServer : public QObject
{
public:
    TrickleServer(int intervalMs, int chunks, int chunk = 1, bool announceLength = true)
        : m_intervalMs(intervalMs), m_chunks(chunks), m_chunk(chunk), m_announceLength(announceLength)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int connections() const { return m_connections; }

private:
    void serve(QTcpSocket *socket)
    {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            if (m_announceLength)
                head += "Content-Length: " + QByteArray::number(qint64(m_chunks) * m_chunk) + "\r\n";
            else
                head += "Connection: close\r\n";
            socket->write(head + "\r\n");
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
                if (*sent == m_chunks) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                ++*sent;
                socket->write(QByteArray(m_chunk, ' '));
            });
            timer->start(m_intervalMs);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    int m_intervalMs;
    int m_chunks;
    int m_chunk;
    bool m_announceLength;
    int m_connections = 0;
};
