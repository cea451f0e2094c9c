#pragma once

#include "core/web_call.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <stdexcept>

// A refusal of the account service: the text is "Exception: " and the message, the account
// controllers strip the prefix before they show it.
class AccountServiceError : public std::runtime_error
{
public:
    explicit AccountServiceError(const QString &message)
        : std::runtime_error(("Exception: " + message).toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A call that got no whole answer (time-out, no connection, an answer cut off or over the size cap),
// whatever status line may have come first.
class AccountCallError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The body of an account call: text values under keys kept in the order they were added, since
// the service's contract lists them in order. Optional values are left out when absent.
class OrderedJsonBody
{
public:
    OrderedJsonBody &add(const QString &key, const QString &value);
    // Adds the key only when `value` is present.
    OrderedJsonBody &addIfPresent(const QString &key, const std::optional<QString> &value);
    // Adds the key only when `value` is present and not empty.
    OrderedJsonBody &addIfNotEmpty(const QString &key, const std::optional<QString> &value);
    QByteArray toJson() const;

private:
    QList<QPair<QString, QString>> m_values;
};

// What the account and password clients share: one call with the overall time limit, the status
// check and the "detail"-or-fallback error rule.
class AccountCall
{
public:
    static constexpr int defaultDeadlineMs = 10'000;
    static constexpr qint64 maxAnswerBytes = 1024 * 1024;

    struct Spec
    {
        QByteArray method;
        QString path;
        int successStatus = 200;
        QString fallbackText;
        std::optional<QString> token;
        std::optional<QByteArray> body;
        int deadlineMs = defaultDeadlineMs;
        // See WebRequest::owner.
        QPointer<QObject> owner;
    };

    // Sends the call and answers the decoded JSON object of a success. Throws AccountServiceError
    // for another status, AccountCallError without a whole answer, AnswerTypeError for a success
    // that is not a JSON object.
    static QCoro::Task<QJsonObject> run(Spec spec);

    // The message of a refusal: "detail" when it is text (numbers and booleans in text form), the
    // fallback when it is absent, null, a list or an object, or when the body is not JSON.
    static QString refusalMessage(const QByteArray &body, const QString &fallback);

    // The text an account screen shows for an error: every "Exception: " removed.
    static QString shownText(const std::exception &error);
    // Shows that text as an error notice: what an account screen shows when its call failed.
    static void showFailure(const std::exception &error);
};
