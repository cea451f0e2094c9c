#include "core/web_call.h"

#include "core/web_service_address.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

QString networkErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Could not connect to the server");
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("No internet connection");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The secure connection to the server failed");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("The server redirected the call elsewhere");
    default:
        return QStringLiteral("Could not connect to the server");
    }
}

// Fires once, when the reply finishes or is destroyed without finishing (its manager went first, at
// the end of the run): the waiting coroutine is resumed in both cases and never left suspended.
class ReplyEnd : public QObject
{
    Q_OBJECT

public:
    explicit ReplyEnd(QNetworkReply *reply)
    {
        connect(reply, &QNetworkReply::finished, this, &ReplyEnd::fire);
        connect(reply, &QObject::destroyed, this, &ReplyEnd::fire);
    }

signals:
    void ended();

private:
    void fire()
    {
        if (m_fired)
            return;
        m_fired = true;
        emit ended();
    }

    bool m_fired = false;
};

} // namespace

QNetworkAccessManager &WebCall::network()
{
    // Owned by the application object so that it goes before the event loop's last objects.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QCoro::Task<WebAnswer> WebCall::send(WebRequest request)
{
    const QByteArray line = request.method + ' ' + request.path.toUtf8();
    const QUrl url = WebServiceAddress::endpoint(request.path);
    if (!url.isValid()) {
        qWarning().noquote() << line << "not sent: the web service address is not allowed";
        co_return WebAnswer{WebAnswer::Outcome::NotAllowed, 0, {}, notAllowedText};
    }

    QNetworkRequest httpRequest(url);
    if (request.jsonContentType)
        httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (request.token)
        httpRequest.setRawHeader("Authorization", "Bearer " + request.token->toUtf8());
    // A redirect to the same origin keeps the token where it belongs; any other is refused and
    // counts as a failed call.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkReply *reply = request.body
                               ? network().sendCustomRequest(httpRequest, request.method, *request.body)
                               : network().sendCustomRequest(httpRequest, request.method);

    enum class Stop
    {
        None,
        Deadline,
        Size,
        Cancelled
    };
    auto stop = std::make_shared<Stop>(Stop::None);
    auto received = std::make_shared<QByteArray>();
    const qint64 cap = request.maxAnswerBytes;

    QTimer *deadline = nullptr;
    if (request.deadlineMs > 0) {
        deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, stop] {
            if (*stop == Stop::None)
                *stop = Stop::Deadline;
            reply->abort();
        });
        deadline->start(request.deadlineMs);
    }
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap && *stop == Stop::None) {
            *stop = Stop::Size;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, stop, received, cap] {
        if (*stop != Stop::None)
            return;
        received->append(reply->readAll());
        if (received->size() > cap) {
            *stop = Stop::Size;
            received->clear();
            reply->abort();
        }
    });

    if (request.owner) {
        QObject::connect(request.owner.data(), &QObject::destroyed, reply, [reply, stop] {
            if (*stop == Stop::None)
                *stop = Stop::Cancelled;
            reply->abort();
        });
    }

    QPointer<QNetworkReply> live(reply);
    if (!reply->isFinished()) {
        ReplyEnd end(reply);
        co_await qCoro(&end, &ReplyEnd::ended);
    }
    WebAnswer answer;
    if (!live) {
        qWarning().noquote() << line << "abandoned: the network went away";
        answer.outcome = WebAnswer::Outcome::Cancelled;
        answer.errorText = cancelledText;
        co_return answer;
    }
    if (deadline)
        deadline->stop();
    reply->deleteLater();

    if (*stop == Stop::Cancelled) {
        qInfo().noquote() << line << "abandoned: its owner closed";
        answer.outcome = WebAnswer::Outcome::Cancelled;
        answer.errorText = cancelledText;
        co_return answer;
    }
    if (*stop == Stop::Deadline) {
        qWarning().noquote() << line << "timed out";
        answer.outcome = WebAnswer::Outcome::TimedOut;
        answer.errorText = timedOutText;
        co_return answer;
    }
    if (*stop == Stop::Size) {
        qWarning().noquote() << line << "answer over" << cap << "bytes, dropped";
        answer.outcome = WebAnswer::Outcome::TooLarge;
        answer.errorText = tooLargeText;
        co_return answer;
    }
    received->append(reply->readAll());
    if (received->size() > cap) {
        qWarning().noquote() << line << "answer over" << cap << "bytes, dropped";
        answer.outcome = WebAnswer::Outcome::TooLarge;
        answer.errorText = tooLargeText;
        co_return answer;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() <= 0) {
        qWarning().noquote() << line << "failed:" << networkErrorText(reply->error());
        answer.outcome = WebAnswer::Outcome::NetworkError;
        answer.errorText = networkErrorText(reply->error());
        co_return answer;
    }
    answer.outcome = WebAnswer::Outcome::Answered;
    answer.status = status.toInt();
    answer.body = std::move(*received);
    qInfo().noquote() << line << answer.status;
    co_return answer;
}

#include "web_call.moc"
