#include "db/timestamp.h"

#include "core/ports.h"

#include <QHash>
#include <QTimeZone>

Timestamp Timestamp::fromDateTime(const QDateTime &dt)
{
    // Any other zone or offset is shown as local time: a timestamp knows only local time and UTC.
    const bool utc =
        dt.timeSpec() == Qt::UTC || (dt.timeSpec() == Qt::TimeZone && dt.timeZone() == QTimeZone::utc());
    return Timestamp(dt.toMSecsSinceEpoch() * 1000, utc);
}

Timestamp Timestamp::now()
{
    // The Clock port's time, so that what the books stamp follows a clock a test or a caller set.
    return fromDateTime(Ports::clock().now());
}

QDateTime Timestamp::toDateTime() const
{
    const QDateTime dt =
        QDateTime::fromMSecsSinceEpoch(millis(), m_utc ? QTimeZone::utc() : QTimeZone::systemTimeZone());
    return m_utc ? dt : dt.toLocalTime();
}

QString Timestamp::toString() const
{
    QString text = toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const qint64 us = ((m_micros % 1000) + 1000) % 1000;
    if (us != 0)
        text += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    if (m_utc)
        text += QLatin1Char('Z');
    return text;
}

size_t qHash(const Timestamp &t, size_t seed) noexcept
{
    return qHashMulti(seed, t.micros(), t.isUtc());
}
