#pragma once

// The one way JSON text from outside (a backup file, the online backup, every answer of the web
// service) is read.
//
// Two things RapidJSON's parser does not do safely by itself:
// - Nesting: the parser and the values it builds recurse once per level, so a text of a few hundred
//   thousand brackets overflows the stack. No text the application reads nests more than four deep;
//   a text deeper than `maxDepth` is refused before its levels cost anything.
// - Numbers: the parser's full-precision reading of reals misreads spellings such as
//   "0.000...0" with fifty decimals or "0e262" (differently with each compiler, and with undefined
//   behaviour on the way). Numbers are therefore taken as text and converted here with
//   std::from_chars, which rounds every spelling to the nearest double as the standard demands.
//   An integer keeps its kind as the parser would give it (5 and 5.0 stay apart); an integer beyond
//   64 bits is a real. A number no double can hold, one that overflows (1.8e308) or one that is not
//   zero but rounds to zero (1e-400), is handed on as NaN, which every reader of values refuses: it
//   spoils its row, not the whole text. (The parser itself still refuses exponents past 308, "1e400",
//   as a syntax error.)
//
// Usage with a SAX handler:
//     JsonReading::Guard<MyHandler> guard(handler);
//     const rapidjson::ParseResult result = reader.Parse<JsonReading::parseFlags>(stream, guard);
//     if (result.IsError()) throw ...(JsonReading::errorText(result, guard));

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <rapidjson/reader.h>

namespace JsonReading {

// A backup document nests four levels (the document, "data", a table, a row), the service's
// answers fewer; the margin leaves room for members a later version may add.
inline constexpr int maxDepth = 16;

inline constexpr unsigned parseFlags = rapidjson::kParseNumbersAsStringsFlag;

// Hands the number spelt `text` (valid JSON number syntax) to `handler` as the parser's typed events
// would, read exactly.
template <class Handler> bool number(const char *text, size_t length, Handler &handler)
{
    const char *end = text + length;
    bool integral = true;
    for (const char *c = text; c != end; ++c)
        if (*c == '.' || *c == 'e' || *c == 'E')
            integral = false;
    if (integral) {
        if (*text == '-') {
            std::int64_t value = 0;
            const auto [stop, error] = std::from_chars(text, end, value);
            if (error == std::errc() && stop == end)
                return value >= std::numeric_limits<int>::min() ? handler.Int(int(value))
                                                                : handler.Int64(value);
        } else {
            std::uint64_t value = 0;
            const auto [stop, error] = std::from_chars(text, end, value);
            if (error == std::errc() && stop == end)
                return value <= std::numeric_limits<unsigned>::max() ? handler.Uint(unsigned(value))
                                                                     : handler.Uint64(value);
        }
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end)
        return handler.Double(std::numeric_limits<double>::quiet_NaN());
    return handler.Double(value);
}

// Wraps a SAX handler: refuses nesting deeper than maxDepth and hands numbers on read exactly.
// Parse with parseFlags.
template <class Handler> class Guard
{
public:
    explicit Guard(Handler &handler) : m_handler(handler) {}

    // Whether the guard stopped the parse because the text nests too deep.
    bool tooDeep() const { return m_tooDeep; }

    bool Null() { return m_handler.Null(); }
    bool Bool(bool value) { return m_handler.Bool(value); }
    bool Int(int value) { return m_handler.Int(value); }
    bool Uint(unsigned value) { return m_handler.Uint(value); }
    bool Int64(std::int64_t value) { return m_handler.Int64(value); }
    bool Uint64(std::uint64_t value) { return m_handler.Uint64(value); }
    bool Double(double value) { return m_handler.Double(value); }
    bool RawNumber(const char *text, rapidjson::SizeType length, bool)
    {
        return number(text, length, m_handler);
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy)
    {
        return m_handler.String(text, length, copy);
    }
    bool Key(const char *text, rapidjson::SizeType length, bool copy)
    {
        return m_handler.Key(text, length, copy);
    }
    bool StartObject() { return enter() && m_handler.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --m_depth;
        return m_handler.EndObject(members);
    }
    bool StartArray() { return enter() && m_handler.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --m_depth;
        return m_handler.EndArray(elements);
    }

private:
    bool enter()
    {
        if (++m_depth <= maxDepth)
            return true;
        m_tooDeep = true;
        return false;
    }

    Handler &m_handler;
    int m_depth = 0;
    bool m_tooDeep = false;
};

// The words of a failed parse with where it stopped: the parser's, or the guard's for a text
// nested too deep.
QString errorText(const rapidjson::ParseResult &result, bool tooDeep);
template <class Handler> QString errorText(const rapidjson::ParseResult &result, const Guard<Handler> &guard)
{
    return errorText(result, guard.tooDeep());
}

// The JSON object an answer of the web service holds; nullopt when the body is not JSON, not an
// object, or nests deeper than maxDepth. `why` (optional) receives the reason for the console.
std::optional<QJsonObject> answerObject(const QByteArray &body, QString *why = nullptr);

} // namespace JsonReading
