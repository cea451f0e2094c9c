#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <cstring>
#include <optional>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Which local user holds the other end of a TCP connection on this machine. Any local user can
// connect to a port on the loopback address, so a listener that hands out something only its own
// user may have asks the system who the peer is. Inline, as both the application and the account
// service program use it.
namespace SocketOwner {

// The user this process runs as.
inline uint currentUser()
{
#ifdef Q_OS_UNIX
    return uint(::getuid());
#else
    return 0;
#endif
}

namespace detail {

// An address of /proc/net/tcp{,6}: groups of 8 hex digits, each a 32-bit word in the machine's own
// byte order; as the bytes in network order.
inline QByteArray procAddress(const QByteArray &hex)
{
    QByteArray bytes;
    for (qsizetype at = 0; at + 8 <= hex.size(); at += 8) {
        bool ok = false;
        const quint32 word = hex.mid(at, 8).toUInt(&ok, 16);
        if (!ok)
            return {};
        char raw[4];
        std::memcpy(raw, &word, 4);
        bytes.append(raw, 4);
    }
    return bytes;
}

// `address` as /proc spells it in a table of its family: 4 bytes for IPv4, 16 for IPv6 (an IPv4
// address there as its mapped form).
inline QByteArray addressBytes(const QHostAddress &address, bool six)
{
    bool isFour = false;
    const quint32 four = address.toIPv4Address(&isFour);
    if (!six) {
        if (!isFour)
            return {};
        const char raw[4] = {char(four >> 24), char(four >> 16), char(four >> 8), char(four)};
        return QByteArray(raw, 4);
    }
    const Q_IPV6ADDR bytes =
        (isFour ? QHostAddress(QHostAddress(four).toIPv6Address()) : address).toIPv6Address();
    return QByteArray(reinterpret_cast<const char *>(bytes.c), 16);
}

} // namespace detail

// The user id that owns the socket at `peer`:`peerPort` connected to `local`:`localPort`, read from
// the system's socket tables (Linux only); none when no such connection is listed or the system has
// no such tables.
inline std::optional<uint> peerUser(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                    quint16 localPort)
{
#ifdef Q_OS_LINUX
    for (const bool six : {false, true}) {
        QFile table(six ? QStringLiteral("/proc/net/tcp6") : QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        const QByteArray wantedPeer = detail::addressBytes(peer, six);
        const QByteArray wantedLocal = detail::addressBytes(local, six);
        if (wantedPeer.isEmpty() || wantedLocal.isEmpty())
            continue;
        // The first line names the columns.
        table.readLine();
        while (!table.atEnd()) {
            const QList<QByteArray> fields = table.readLine().simplified().split(' ');
            if (fields.size() < 8)
                continue;
            const QList<QByteArray> from = fields[1].split(':');
            const QList<QByteArray> to = fields[2].split(':');
            if (from.size() != 2 || to.size() != 2 || from[1].toUInt(nullptr, 16) != peerPort ||
                to[1].toUInt(nullptr, 16) != localPort || detail::procAddress(from[0]) != wantedPeer ||
                detail::procAddress(to[0]) != wantedLocal)
                continue;
            bool ok = false;
            const uint user = fields[7].toUInt(&ok);
            if (ok)
                return user;
        }
    }
#else
    Q_UNUSED(peer);
    Q_UNUSED(peerPort);
    Q_UNUSED(local);
    Q_UNUSED(localPort);
#endif
    return std::nullopt;
}

} // namespace SocketOwner
