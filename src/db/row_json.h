#pragma once

// Row JSON: the row objects of the backup document. Members in column order named by field name; nulls
// written; reals in their shortest round-trip form with ".0" after whole numbers; timestamps as integer
// milliseconds since the epoch (floor division). Reading is strict about kinds: an integer member refuses
// 5.0, a boolean member refuses 1; a timestamp is an integer of milliseconds (magnitude at most
// 8,640,000,000,000,000) or an ISO 8601 string. Failures throw FormatException.
//
//   JsonWriter writer(JsonWriter::Indented);
//   writer.startArray(); for (const Sale &s : sales) s.toJson(writer); writer.endArray();
//   QByteArray text = writer.text();
//   rapidjson::Document doc = parseJson(text);  Sale s = Sale::fromJson(doc[0]);

#include "db/timestamp.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <rapidjson/document.h>

// Streams JSON text, compact or indented by two spaces.
class JsonWriter
{
public:
    enum Style
    {
        Compact,
        Indented,
    };

    explicit JsonWriter(Style style = Compact);
    ~JsonWriter();
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    void startObject();
    void endObject();
    void startArray();
    void endArray();
    void key(const char *name);
    void key(const QString &name);
    void null();
    void boolean(bool value);
    void integer(qint64 value);
    // Throws std::invalid_argument for NaN and the infinities, which JSON cannot carry.
    void real(double value);
    void string(const QString &value);
    // Milliseconds since the epoch, by floor division.
    void timestamp(const Timestamp &value);

    // The text written so far.
    QByteArray text() const;
    // The text written since the last call, leaving the writer empty but in place, so that a long
    // document can go to a file piece by piece.
    QByteArray takeText();
    // The length of the text held now.
    qsizetype size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Parses JSON text as JsonReading reads it (core/json_reading.h): integers and reals kept apart, every
// number read exactly, nesting deeper than JsonReading::maxDepth refused. Throws FormatException with
// the reason and the offset.
rapidjson::Document parseJson(const QByteArray &text);

// The ISO 8601 forms of row JSON: "2024-05-01" (local midnight), "2024-05-01T10:30:00.5",
// "20240501 1030", "2024-05-01T10:30:00Z" (UTC), "...+06:00" (that instant, as UTC); a comma may stand
// for the decimal point. Throws FormatException for any other text or a date out of range.
Timestamp parseIsoTimestamp(const QString &text);

// A count of milliseconds since the epoch as a local time; throws FormatException beyond the bound.
Timestamp timestampFromMillis(qint64 millis);
