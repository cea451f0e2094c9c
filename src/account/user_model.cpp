/*
 * Turns the account service's JSON answers into UserModel and AuthResponseModel, and writes a
 * UserModel back to JSON. Small readers check the JSON type of each key and throw AnswerTypeError
 * through typeError at the first mismatch, so fromJson either fills every field or throws. The
 * created_at text goes through parseIsoTime, which also records whether a zone and sub-millisecond
 * digits were present, so that toJson can write the time back in the same shape.
 */
#include "account/user_model.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {

// The message names the key and the expected kind, for example "id" is not an integer.
[[noreturn]] void typeError(const QString &key, const char *expected)
{
    throw AnswerTypeError(QStringLiteral("Unexpected answer from the server: \"%1\" is not %2")
                              .arg(key, QLatin1String(expected))
                              .toStdString());
}

QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        typeError(key, "a text");
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // An absent key and JSON null both give nullopt; any other value that is not text throws.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        typeError(key, "a text");
    return value.toString();
}

bool requiredBool(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isBool())
        typeError(key, "a boolean");
    return value.toBool();
}

qint64 requiredInteger(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isDouble())
        typeError(key, "an integer");
    const double number = value.toDouble();
    // JSON numbers arrive as doubles: 12.0 passes, 12.5 throws, and any magnitude above the bound
    // throws as well.
    if (std::floor(number) != number || std::abs(number) > 9.007199254740992e15)
        typeError(key, "an integer");
    return qint64(number);
}

struct ParsedTime
{
    QDateTime time;
    bool hadZone = false;
    // Stays -1 when at most three fractional digits came.
    int micros = -1;
};

// ISO-8601 as the service writes it: date, "T" or blank, time with optional seconds and fraction,
// optional "Z" or offset.
ParsedTime parseIsoTime(const QString &text, const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    // Blanks at either end are trimmed first. A missing time part leaves the hour, minute and
    // second captures empty, and toInt reads those as 0, so the time is midnight.
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        typeError(key, "a date and time");
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QString fraction = match.captured(7);
    // The first three fraction digits become milliseconds, padded on the right: "5" gives 500 and
    // "123456" gives 123.
    const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid())
        typeError(key, "a date and time");
    ParsedTime parsed;
    if (fraction.size() > 3)
        parsed.micros = fraction.mid(3, 3).leftJustified(3, QLatin1Char('0')).toInt();
    const QString zone = match.captured(8);
    if (zone.isEmpty()) {
        // Without a zone, the date and time are taken as local time.
        parsed.time = QDateTime(date, time);
        return parsed;
    }
    parsed.hadZone = true;
    int offsetSeconds = 0;
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        // "+05:30" and "+0530" both give the digits "+0530": hours 5, minutes 30, 19800 seconds.
        // "+05" gives 18000, and a leading minus makes the result negative.
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // The wall-clock time is read as UTC and the offset is subtracted, so 10:20 at +05:30 becomes
    // 04:50 UTC.
    parsed.time = QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
    return parsed;
}

} // namespace

UserModel UserModel::fromJson(const QJsonObject &json)
{
    UserModel user;
    user.id = requiredInteger(json, QStringLiteral("id"));
    user.name = requiredText(json, QStringLiteral("name"));
    user.email = optionalText(json, QStringLiteral("email"));
    user.phone = optionalText(json, QStringLiteral("phone"));
    user.emailVerified = requiredBool(json, QStringLiteral("email_verified"));
    user.phoneVerified = requiredBool(json, QStringLiteral("phone_verified"));
    user.authMethod = requiredText(json, QStringLiteral("auth_method"));
    const QJsonValue admin = json.value(QStringLiteral("is_admin"));
    // is_admin is optional: absent or null reads as false, but any other non-boolean value throws.
    if (!admin.isUndefined() && !admin.isNull() && !admin.isBool())
        typeError(QStringLiteral("is_admin"), "a boolean");
    user.isAdmin = admin.toBool(false);
    user.profileImageUrl = optionalText(json, QStringLiteral("profile_image_url"));
    const ParsedTime created =
        parseIsoTime(requiredText(json, QStringLiteral("created_at")), QStringLiteral("created_at"));
    user.createdAt = created.time;
    user.createdAtHadZone = created.hadZone;
    user.createdAtMicros = created.micros;
    return user;
}

QJsonObject UserModel::toJson() const
{
    auto text = [](const std::optional<QString> &value) { return value ? QJsonValue(*value) : QJsonValue(); };
    QString created;
    // A zoned time is written in UTC with a trailing Z, and a time without a zone in local time
    // with no suffix; milliseconds are always written.
    if (createdAtHadZone)
        created = createdAt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    else
        created = createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (createdAtMicros >= 0)
        created += QStringLiteral("%1").arg(createdAtMicros, 3, 10, QLatin1Char('0'));
    if (createdAtHadZone)
        created += QLatin1Char('Z');

    // Insertion order is not kept by QJsonObject (it sorts its keys); the cache reads by key.
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("email"), text(email));
    json.insert(QStringLiteral("phone"), text(phone));
    json.insert(QStringLiteral("email_verified"), emailVerified);
    json.insert(QStringLiteral("phone_verified"), phoneVerified);
    json.insert(QStringLiteral("auth_method"), authMethod);
    json.insert(QStringLiteral("is_admin"), isAdmin);
    json.insert(QStringLiteral("profile_image_url"), text(profileImageUrl));
    json.insert(QStringLiteral("created_at"), created);
    return json;
}

AuthResponseModel AuthResponseModel::fromJson(const QJsonObject &json)
{
    AuthResponseModel response;
    response.accessToken = requiredText(json, QStringLiteral("access_token"));
    // Called only for its check: a token_type that is not text throws, and its value is not kept.
    requiredText(json, QStringLiteral("token_type"));
    const QJsonValue user = json.value(QStringLiteral("user"));
    if (!user.isObject())
        typeError(QStringLiteral("user"), "an object");
    response.user = UserModel::fromJson(user.toObject());
    return response;
}
