#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <compare>

// An instant with microsecond resolution, marked as local time or UTC. The database keeps whole
// seconds since the Unix epoch; a row read back is local time with whole seconds, while an instant
// built in memory keeps its sub-second part until it is written and read again.
class Timestamp
{
public:
    constexpr Timestamp() = default;

    static Timestamp fromMicros(qint64 micros, bool utc = false) { return Timestamp(micros, utc); }
    static Timestamp fromMillis(qint64 millis, bool utc = false) { return Timestamp(millis * 1000, utc); }
    // Whole seconds as the database stores them; read back as local time.
    static Timestamp fromSecs(qint64 secs) { return Timestamp(secs * 1000000, false); }
    static Timestamp fromDateTime(const QDateTime &dt);
    // Now as the Clock port tells it.
    static Timestamp now();

    qint64 micros() const { return m_micros; }
    // Milliseconds by floor division (the row JSON form).
    qint64 millis() const { return floorDiv(m_micros, 1000); }
    // Whole seconds, truncated toward zero (the stored form).
    qint64 secs() const { return m_micros / 1000000; }
    bool isUtc() const { return m_utc; }

    Timestamp toLocal() const { return Timestamp(m_micros, false); }
    Timestamp toUtc() const { return Timestamp(m_micros, true); }
    Timestamp addMicros(qint64 us) const { return Timestamp(m_micros + us, m_utc); }
    Timestamp addSecs(qint64 s) const { return addMicros(s * 1000000); }

    QDateTime toDateTime() const;
    // Diagnostic text, e.g. "2024-05-01 10:30:00.000" (with a trailing "Z" for UTC).
    QString toString() const;

    friend bool operator==(const Timestamp &, const Timestamp &) = default;
    friend auto operator<=>(const Timestamp &a, const Timestamp &b) { return a.m_micros <=> b.m_micros; }

private:
    constexpr Timestamp(qint64 micros, bool utc) : m_micros(micros), m_utc(utc) {}
    static constexpr qint64 floorDiv(qint64 a, qint64 b)
    {
        return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
    }

    qint64 m_micros = 0;
    bool m_utc = false;
};

size_t qHash(const Timestamp &t, size_t seed = 0) noexcept;
