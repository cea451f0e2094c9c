/*
 * Reads an answer of the web service in two passes. First, a RapidJSON SAX pass runs through Guard
 * with a handler that accepts every event and builds nothing, so only the syntax and the nesting
 * depth are checked. Then Qt's parser builds the object from the same bytes. Any failure gives
 * nullopt and, when asked for, the reason with its offset.
 */
#include "core/json_reading.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

namespace JsonReading {

QString errorText(const rapidjson::ParseResult &result, bool tooDeep)
{
    // When the guard stopped the parse, RapidJSON reports only that the handler cancelled it, so
    // the depth limit is named instead.
    const QString words = tooDeep ? QStringLiteral("The text nests deeper than %1 levels").arg(maxDepth)
                                  : QString::fromUtf8(rapidjson::GetParseError_En(result.Code()));
    return QStringLiteral("%1 (at offset %2)").arg(words).arg(result.Offset());
}

std::optional<QJsonObject> answerObject(const QByteArray &body, QString *why)
{
    // The guard's reading first, so that no deeper text reaches Qt's parser, which recurses per level
    // too (up to its own limit of 1024).
    rapidjson::BaseReaderHandler<> nothing;
    Guard guard(nothing);
    rapidjson::MemoryStream bytes(body.constData(), size_t(body.size()));
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    rapidjson::Reader reader;
    // With parseFlags every number comes as RawNumber and passes through number(), which this
    // handler takes whatever it answers.
    const rapidjson::ParseResult checked = reader.Parse<parseFlags>(stream, guard);
    if (checked.IsError()) {
        if (why)
            *why = errorText(checked, guard);
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        if (why)
            *why = QStringLiteral("%1 (at offset %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    // A valid array or bare value is refused here as well.
    if (!document.isObject()) {
        if (why)
            *why = QStringLiteral("The answer is not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

} // namespace JsonReading
