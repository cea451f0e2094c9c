/*
 * Writes and reads the row objects of the backup document. JsonWriter puts one of two RapidJSON
 * writers over a single buffer, chosen at construction. Records serialize through writeRecord,
 * which walks forEachColumn and dispatches on field type to writeValue. Reading starts with
 * parseJson, which fills a rapidjson::Document through JsonReading's guard. readRecord then walks
 * the same columns, enforcing presence and nullability, while readValue checks each member's JSON
 * kind. Timestamps come from integer milliseconds or from ISO 8601 text, which a regular
 * expression and a days-from-civil calculation decode.
 */
#include "db/row_json.h"

#include "core/input_limits.h"
#include "core/json_reading.h"
#include "db/column_value.h"
#include "db/record_tables.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <stdexcept>

struct JsonWriter::Impl
{
    rapidjson::StringBuffer buffer;
    // Exactly one of compact and indented is engaged, by the constructor, and both write into
    // buffer.
    std::optional<rapidjson::Writer<rapidjson::StringBuffer>> compact;
    std::optional<rapidjson::PrettyWriter<rapidjson::StringBuffer>> indented;

    // The two writers share no base with virtual members, so each call goes to the one in use.
    template <class F> void with(F &&f)
    {
        if (indented)
            f(*indented);
        else
            f(*compact);
    }
};

JsonWriter::JsonWriter(Style style) : m_impl(std::make_unique<Impl>())
{
    if (style == Indented) {
        // The writer holds a reference to buffer, which lives in the same Impl, so the buffer
        // outlives it.
        m_impl->indented.emplace(m_impl->buffer);
        m_impl->indented->SetIndent(' ', 2);
    } else {
        m_impl->compact.emplace(m_impl->buffer);
    }
}

JsonWriter::~JsonWriter() = default;

void JsonWriter::startObject()
{
    m_impl->with([](auto &w) { w.StartObject(); });
}

void JsonWriter::endObject()
{
    m_impl->with([](auto &w) { w.EndObject(); });
}

void JsonWriter::startArray()
{
    m_impl->with([](auto &w) { w.StartArray(); });
}

void JsonWriter::endArray()
{
    m_impl->with([](auto &w) { w.EndArray(); });
}

void JsonWriter::key(const char *name)
{
    // qstrlen gives the byte length of the NUL-terminated name, passed so the writer need not
    // measure it.
    m_impl->with([name](auto &w) { w.Key(name, rapidjson::SizeType(qstrlen(name)), true); });
}

void JsonWriter::key(const QString &name)
{
    // Converted to UTF-8 first because the writer takes UTF-8 bytes with an explicit length, which
    // keeps embedded NULs.
    const QByteArray utf8 = name.toUtf8();
    m_impl->with([&utf8](auto &w) { w.Key(utf8.constData(), rapidjson::SizeType(utf8.size()), true); });
}

void JsonWriter::null()
{
    m_impl->with([](auto &w) { w.Null(); });
}

void JsonWriter::boolean(bool value)
{
    m_impl->with([value](auto &w) { w.Bool(value); });
}

void JsonWriter::integer(qint64 value)
{
    m_impl->with([value](auto &w) { w.Int64(value); });
}

void JsonWriter::real(double value)
{
    // NaN and the infinities are refused before anything reaches the buffer, so the text written
    // so far is left unchanged.
    if (!std::isfinite(value))
        throw std::invalid_argument(QStringLiteral("Converting object to an encodable object failed: %1")
                                        .arg(formatReal(value))
                                        .toStdString());
    char text[32];
    // formatRealInto gives the form the header describes, shortest round-trip with ".0" after
    // whole numbers, so 3 becomes "3.0". RawValue inserts it verbatim instead of using RapidJSON's
    // own double formatting.
    const int length = formatRealInto(value, text);
    m_impl->with([&](auto &w) { w.RawValue(text, size_t(length), rapidjson::kNumberType); });
}

void JsonWriter::string(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    m_impl->with([&utf8](auto &w) { w.String(utf8.constData(), rapidjson::SizeType(utf8.size()), true); });
}

void JsonWriter::timestamp(const Timestamp &value)
{
    // Goes through integer(), so a timestamp is a plain JSON integer of milliseconds.
    integer(value.millis());
}

QByteArray JsonWriter::text() const
{
    return QByteArray(m_impl->buffer.GetString(), qsizetype(m_impl->buffer.GetSize()));
}

QByteArray JsonWriter::takeText()
{
    QByteArray piece = text();
    // Only the buffer is cleared; the writer's nesting state stays, so later calls continue the
    // same document.
    m_impl->buffer.Clear();
    return piece;
}

qsizetype JsonWriter::size() const
{
    return qsizetype(m_impl->buffer.GetSize());
}

rapidjson::Document parseJson(const QByteArray &text)
{
    rapidjson::Document document;
    rapidjson::ParseResult result;
    bool tooDeep = false;
    // Populate hands the document to this lambda as the SAX target. Wrapping it in
    // JsonReading::Guard lets the guard watch nesting depth and report tooDeep().
    auto parse = [&](rapidjson::Document &handler) {
        JsonReading::Guard guard(handler);
        rapidjson::MemoryStream bytes(text.constData(), size_t(text.size()));
        // Skips a byte-order mark, as RapidJSON's own parsing of a text does.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        rapidjson::Reader reader;
        // The parse flags come from JsonReading, so every reader shares its number rules.
        result = reader.Parse<JsonReading::parseFlags>(stream, guard);
        tooDeep = guard.tooDeep();
        return !result.IsError();
    };
    document.Populate(parse);
    // The outcome is the result captured inside the lambda, and tooDeep lets errorText tell a
    // depth refusal from a syntax error.
    if (result.IsError())
        throw FormatException(JsonReading::errorText(result, tooDeep));
    return document;
}

namespace {

// The range of a timestamp: 8,640,000,000,000,000 milliseconds either side of the epoch.
constexpr qint64 kMaxMillis = 8'640'000'000'000'000LL;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (year 0 = 1 BC).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Moves the start of the year to March so that a leap day falls last. For 2000-02-29 the year
    // becomes 1999 and dayOfYear is (153*11+2)/5 + 28 = 365.
    year -= month <= 2;
    // Floors the division for negative years: year -1 gives era -1, not 0.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and
    // 4*146097 + 135080 = 719468, so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(qint64 year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900 is not leap, 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1–12 to index days. parseIsoTimestamp tests month before day, and || stops
    // early, so this never sees a bad month.
    return month == 2 && leap ? 29 : days[month - 1];
}

[[noreturn]] void refuseIso(const QString &text)
{
    throw FormatException(QStringLiteral("Invalid date format: %1").arg(InputLimits::shortValue(text)));
}

} // namespace

Timestamp timestampFromMillis(qint64 millis)
{
    // The bound is inclusive: ±8,640,000,000,000,000 passes, and one millisecond more is refused.
    if (millis > kMaxMillis || millis < -kMaxMillis)
        throw FormatException(QStringLiteral("Time out of range: %1 milliseconds").arg(millis));
    return Timestamp::fromMillis(millis);
}

Timestamp parseIsoTimestamp(const QString &text)
{
    // Static so the pattern compiles once. Group 1 is the year, 2–3 month and day, 4–6 hour,
    // minute and second, and 7 the fraction. Group 8 is the whole zone, 9 the offset sign, and
    // 10–11 the offset hours and minutes. Separators are optional, so basic and extended forms
    // both match.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?)")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        refuseIso(text);
    // An absent group gives an empty view whose toInt is 0, so a missing time reads as midnight.
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const qint64 year = match.capturedView(1).toLongLong();
    const int month = number(2);
    const int day = number(3);
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    // The fraction counts to the microsecond; further digits are dropped.
    const QString fraction = (match.captured(7) + QStringLiteral("000000")).left(6);
    const qint64 micros = fraction.toLongLong();
    // Calendar values out of range are refused rather than carried into the next month or day.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        refuseIso(text);

    qint64 total = 0;
    // With a zone the instant is computed here in UTC arithmetic; without one, Qt converts the
    // local time.
    if (match.capturedLength(8) > 0) {
        qint64 offsetMinutes = 0;
        // A "Z" zone leaves group 9 empty, so the offset stays 0.
        if (match.capturedLength(9) > 0) {
            // +05:30 gives 330 minutes, subtracted below: 10:30 is 630 minutes, minus 330 gives
            // 300, so the instant is 05:00 UTC.
            offsetMinutes = number(10) * 60 + number(11);
            if (number(11) > 59)
                refuseIso(text);
            if (match.capturedView(9) == QLatin1String("-"))
                offsetMinutes = -offsetMinutes;
        }
        const qint64 seconds =
            ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute - offsetMinutes) * 60 + second;
        total = seconds * 1000000 + micros;
    } else {
        // Qt's calendar has no year 0: ISO year 0 is 1 BC, Qt's year -1.
        const QDate date(int(year <= 0 ? year - 1 : year), month, day);
        // A QDateTime with no time spec is local time, which matches the header's local midnight
        // for a bare date.
        total = QDateTime(date, QTime(hour, minute, second)).toMSecsSinceEpoch() * 1000 + micros;
    }
    if (total > kMaxMillis * 1000 || total < -kMaxMillis * 1000)
        refuseIso(text);
    // The second argument passes whether the text carried a zone.
    return Timestamp::fromMicros(total, match.capturedLength(8) > 0);
}

namespace {

void writeValue(JsonWriter &writer, qint64 value)
{
    writer.integer(value);
}
void writeValue(JsonWriter &writer, double value)
{
    writer.real(value);
}
void writeValue(JsonWriter &writer, bool value)
{
    writer.boolean(value);
}
void writeValue(JsonWriter &writer, const QString &value)
{
    writer.string(value);
}
void writeValue(JsonWriter &writer, const Timestamp &value)
{
    writer.timestamp(value);
}
// An empty optional writes null, so every column appears as a member.
template <class T> void writeValue(JsonWriter &writer, const std::optional<T> &value)
{
    if (value)
        writeValue(writer, *value);
    else
        writer.null();
}

// Members come out in forEachColumn's order, keyed by column.name, with each value read through
// the column's member pointer.
template <class R> void writeRecord(const R &record, JsonWriter &writer)
{
    writer.startObject();
    forEachColumn<R>([&](const auto &column) {
        writer.key(column.name);
        writeValue(writer, record.*column.field);
    });
    writer.endObject();
}

[[noreturn]] void refuseMember(const char *name, const char *expected)
{
    throw FormatException(
        QStringLiteral("The member \"%1\" must be %2").arg(QLatin1String(name), QLatin1String(expected)));
}

template <class T> T readValue(const rapidjson::Value &value, const char *name);

template <> qint64 readValue<qint64>(const rapidjson::Value &value, const char *name)
{
    if (!value.IsInt64())
        refuseMember(name, "an integer");
    return value.GetInt64();
}

template <> double readValue<double>(const rapidjson::Value &value, const char *name)
{
    // IsNumber also accepts integers, so 5 reads as 5.0 for a real member.
    if (!value.IsNumber())
        refuseMember(name, "a number");
    // JsonReading's mark of a number no double can hold (1e-400, 1.8e308).
    if (std::isnan(value.GetDouble()))
        refuseMember(name, "a number a double can hold");
    return value.GetDouble();
}

template <> bool readValue<bool>(const rapidjson::Value &value, const char *name)
{
    if (!value.IsBool())
        refuseMember(name, "true or false");
    return value.GetBool();
}

template <> QString readValue<QString>(const rapidjson::Value &value, const char *name)
{
    if (!value.IsString())
        refuseMember(name, "a string");
    return QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength()));
}

template <> Timestamp readValue<Timestamp>(const rapidjson::Value &value, const char *name)
{
    // An integer is milliseconds and is bounds-checked by timestampFromMillis. A real such as
    // 1.5e12 is not Int64 and falls through to the string test.
    if (value.IsInt64())
        return timestampFromMillis(value.GetInt64());
    // Only a string can hold an ISO 8601 text; the text form of a real or a boolean never has it.
    if (!value.IsString())
        refuseMember(name, "milliseconds or an ISO 8601 date");
    return parseIsoTimestamp(readValue<QString>(value, name));
}

template <class R> R readRecord(const rapidjson::Value &object)
{
    if (!object.IsObject())
        throw FormatException(
            QStringLiteral("A row of %1 must be a JSON object").arg(QLatin1String(R::tableName)));
    R record;
    forEachColumn<R>([&](const auto &column) {
        using Column = std::decay_t<decltype(column)>;
        const auto member = object.FindMember(column.name);
        // An absent member and an explicit null are treated the same.
        if (member == object.MemberEnd() || member->value.IsNull()) {
            // if constexpr is needed because assigning nullopt to a non-optional field would not
            // compile.
            if constexpr (Column::nullable)
                record.*column.field = std::nullopt;
            else
                refuseMember(column.name, "present and not null");
            return;
        }
        // Base is the field type without the optional, so the matching readValue specialization
        // runs; its result assigns to a plain field or an optional alike.
        record.*column.field = readValue<typename Column::Base>(member->value, column.name);
    });
    return record;
}

} // namespace

// Gives each record both toJson forms. The QByteArray one uses a fresh compact writer, and its
// text is the single object.
#define DEFINE_TO_JSON(X)                                                                                    \
    void X::toJson(JsonWriter &writer) const                                                                 \
    {                                                                                                        \
        writeRecord(*this, writer);                                                                          \
    }                                                                                                        \
    QByteArray X::toJson() const                                                                             \
    {                                                                                                        \
        JsonWriter writer;                                                                                   \
        writeRecord(*this, writer);                                                                          \
        return writer.text();                                                                                \
    }
// fromJson is generated separately, only for the records listed by
// TOLVEN_FOR_EACH_JSON_READABLE_RECORD.
TOLVEN_FOR_EACH_RECORD(DEFINE_TO_JSON)
#undef DEFINE_TO_JSON

#define DEFINE_FROM_JSON(X)                                                                                  \
    X X::fromJson(const rapidjson::Value &object)                                                            \
    {                                                                                                        \
        return readRecord<X>(object);                                                                        \
    }
TOLVEN_FOR_EACH_JSON_READABLE_RECORD(DEFINE_FROM_JSON)
#undef DEFINE_FROM_JSON
