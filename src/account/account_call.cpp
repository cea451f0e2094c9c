/*
 * Builds JSON request bodies whose keys keep the order they were added in, and runs account web
 * calls that turn each kind of failure into its own exception. `run` copies the spec into a web
 * request and awaits it. It then throws `AccountCallError` when no answer came back and
 * `AccountServiceError` on any other status than the expected one, carrying the server's detail or
 * a fallback. It throws `AnswerTypeError` when the body is not an object. `shownText` and
 * `showFailure` turn such exceptions into text for the snack bar.
 */
#include "account/account_call.h"

#include "account/user_model.h"
#include "core/app_snack_bar.h"
#include "core/json_reading.h"

#include <QJsonArray>
#include <QJsonDocument>

OrderedJsonBody &OrderedJsonBody::add(const QString &key, const QString &value)
{
    m_values.append({key, value});
    return *this;
}

OrderedJsonBody &OrderedJsonBody::addIfPresent(const QString &key, const std::optional<QString> &value)
{
    if (value)
        add(key, *value);
    return *this;
}

OrderedJsonBody &OrderedJsonBody::addIfNotEmpty(const QString &key, const std::optional<QString> &value)
{
    // Unlike addIfPresent, an empty string is left out as well as a missing one.
    if (value && !value->isEmpty())
        add(key, *value);
    return *this;
}

QByteArray OrderedJsonBody::toJson() const
{
    // QJsonObject sorts its keys; the string escaping is borrowed from a one-element array.
    auto quoted = [](const QString &text) {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        // Drops the brackets: for "a" the array is ["a"], five bytes, and mid(1, 3) leaves the
        // quoted "a".
        return array.mid(1, array.size() - 2);
    };
    QByteArray out = "{";
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (i > 0)
            out += ',';
        out += quoted(m_values[i].first) + ':' + quoted(m_values[i].second);
    }
    return out + '}';
}

QString AccountCall::refusalMessage(const QByteArray &body, const QString &fallback)
{
    const std::optional<QJsonObject> answer = JsonReading::answerObject(body);
    if (!answer)
        return fallback;
    const QJsonValue detail = answer->value(QStringLiteral("detail"));
    switch (detail.type()) {
    case QJsonValue::String:
        return detail.toString();
    case QJsonValue::Bool:
        return detail.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = detail.toDouble();
        // Whole numbers lose their decimals: 404.0 gives "404", while 2.5 stays "2.5".
        return number == qint64(number) ? QString::number(qint64(number)) : QString::number(number);
    }
    default:
        return fallback;
    }
}

QString AccountCall::shownText(const std::exception &error)
{
    // Every occurrence is removed, not only a leading one.
    return QString::fromUtf8(error.what()).remove(QStringLiteral("Exception: "));
}

void AccountCall::showFailure(const std::exception &error)
{
    AppSnackBar::error(shownText(error));
}

QCoro::Task<QJsonObject> AccountCall::run(Spec spec)
{
    WebRequest request;
    request.method = spec.method;
    request.path = spec.path;
    request.token = spec.token;
    request.body = spec.body;
    request.deadlineMs = spec.deadlineMs;
    request.maxAnswerBytes = maxAnswerBytes;
    request.owner = spec.owner;
    const WebAnswer answer = co_await WebCall::send(request);
    if (answer.outcome != WebAnswer::Outcome::Answered)
        throw AccountCallError(answer.errorText.toStdString());
    // Any other status is a refusal, even another 2xx.
    if (answer.status != spec.successStatus)
        throw AccountServiceError(refusalMessage(answer.body, spec.fallbackText));

    std::optional<QJsonObject> object = JsonReading::answerObject(answer.body);
    if (!object)
        throw AnswerTypeError("Unexpected answer from the server");
    co_return std::move(*object);
}
