#include "core/web_call.h"

#include "core/service_sign_in.h"
#include "core/web_service_address.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDebug>
#include <QIODevice>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

QString networkErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Could not connect to the server");
    case QNetworkReply::RemoteHostClosedError:
        return WebCall::closedText;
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

// Whether the transfer itself failed: the connection broke, the answer was cut off or could not be
// read. Qt also reports an HTTP error status (400 among them as an "invalid operation") as an error;
// those answers did arrive and count as answered. Anything else is a failed call whatever status
// line came before it, since what was read of the body is not the server's answer.
bool transferFailed(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return false;
    default:
        return true;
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
    // Asked for as it is, so that the announced length is what arrives: Qt does not always report
    // a connection that closes before it (see below).
    httpRequest.setRawHeader("Accept-Encoding", "identity");
    // A redirect to the same origin keeps the token where it belongs; any other is refused and
    // counts as a failed call.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkReply *reply = nullptr;
    if (request.bodyDevice) {
        // Announced, so that Qt reads the device piece by piece as it sends instead of holding all
        // of it first.
        httpRequest.setHeader(QNetworkRequest::ContentLengthHeader,
                              request.bodyDevice->size() - request.bodyDevice->pos());
        reply = network().sendCustomRequest(httpRequest, request.method, request.bodyDevice.get());
        QObject::connect(reply, &QObject::destroyed, [device = request.bodyDevice] {});
    } else if (request.body) {
        reply = network().sendCustomRequest(httpRequest, request.method, *request.body);
    } else {
        reply = network().sendCustomRequest(httpRequest, request.method);
    }

    enum class Stop
    {
        None,
        Deadline,
        Size,
        Cancelled
    };
    auto stop = std::make_shared<Stop>(Stop::None);
    auto received = std::make_shared<QByteArray>();
    // Whether some of the request's body went out: the server was reached.
    auto sent = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [sent](qint64 bytesSent, qint64) { *sent = *sent || bytesSent > 0; });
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
    if ((!status.isValid() || status.toInt() <= 0) &&
        (reply->error() == QNetworkReply::RemoteHostClosedError || *sent)) {
        qWarning().noquote() << line << "failed:" << closedText << '('
                             << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error())
                             << ')';
        answer.outcome = WebAnswer::Outcome::Closed;
        answer.errorText = closedText;
        co_return answer;
    }
    if (!status.isValid() || status.toInt() <= 0) {
        qWarning().noquote() << line << "failed:" << networkErrorText(reply->error());
        answer.outcome = WebAnswer::Outcome::NetworkError;
        answer.errorText = networkErrorText(reply->error());
        co_return answer;
    }
    // Qt reports a connection that closed in the middle of the body as an error only some of the
    // time, so the announced length is checked too. An answer in chunks that stops early cannot be
    // told from a whole one here; the callers read the body as the JSON they expect.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool bodyless = status.toInt() == 204 || status.toInt() == 304;
    const bool cutShort = !bodyless && announced.isValid() && received->size() < announced.toLongLong();
    if (cutShort || transferFailed(reply->error())) {
        const QString why =
            cutShort ? QStringLiteral("%1 of %2 bytes").arg(received->size()).arg(announced.toLongLong())
                     : QString::fromLatin1(
                           QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
        qWarning().noquote() << line << status.toInt() << "but the answer broke off:" << why;
        answer.outcome = WebAnswer::Outcome::NetworkError;
        answer.errorText = cutOffText;
        co_return answer;
    }
    answer.outcome = WebAnswer::Outcome::Answered;
    answer.status = status.toInt();
    answer.body = std::move(*received);
    qInfo().noquote() << line << answer.status;
    // Every client of the service calls through here, so the end of a sign-in is noticed whichever
    // call meets it first.
    if (request.token && answer.status == 401)
        ServiceSignIn::instance().noteRefused(*request.token);
    co_return answer;
}

QCoro::Task<DownloadResult> WebCall::download(DownloadRequest request, QIODevice &sink)
{
    const QString host = request.url.host();
    if (!WebServiceAddress::isAllowed(request.url)) {
        qWarning().noquote() << "GET download from" << host << "not sent: the address is not allowed";
        co_return DownloadResult{false, 0, QStringLiteral("The download address is not allowed")};
    }

    QNetworkRequest httpRequest(request.url);
    // Every hop of a redirect must keep to the same rules as the address itself.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
    httpRequest.setTransferTimeout(request.silenceLimitMs);
    QNetworkReply *reply = network().get(httpRequest);

    auto failure = std::make_shared<QString>();
    auto received = std::make_shared<qint64>(0);
    auto total = std::make_shared<qint64>(0);
    // Aborted from the event loop rather than inside the reply's own signal, which Qt does not
    // expect; pieces that arrive meanwhile are dropped.
    const auto fail = [reply, failure](const QString &why) {
        if (failure->isEmpty())
            *failure = why;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };

    if (request.owner)
        QObject::connect(request.owner.data(), &QObject::destroyed, reply,
                         [fail] { fail(QStringLiteral("abandoned: its owner closed")); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, fail](const QUrl &target) {
        if (WebServiceAddress::isAllowed(target))
            emit reply->redirectAllowed();
        else
            fail(QStringLiteral("redirected to an address that is not allowed"));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, fail, total, request] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return;
        if (status != 200) {
            fail(QStringLiteral("status %1").arg(status));
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        *total = length.isValid() ? qMax<qint64>(0, length.toLongLong()) : 0;
        if (*total > request.maxBytes)
            fail(QStringLiteral("announced %1 bytes, more than allowed").arg(*total));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, fail, failure, received, total, request, &sink] {
                         if (!failure->isEmpty())
                             return;
                         const QByteArray piece = reply->readAll();
                         if (piece.isEmpty())
                             return;
                         *received += piece.size();
                         if (*received > request.maxBytes) {
                             fail(QStringLiteral("more than %1 bytes").arg(request.maxBytes));
                             return;
                         }
                         if (sink.write(piece) != piece.size()) {
                             fail(QStringLiteral("the file could not be written: ") + sink.errorString());
                             return;
                         }
                         if (request.progress)
                             request.progress(*received, *total);
                     });

    QPointer<QNetworkReply> live(reply);
    if (!reply->isFinished()) {
        ReplyEnd end(reply);
        co_await qCoro(&end, &ReplyEnd::ended);
    }
    if (!live) {
        qWarning().noquote() << "GET download from" << host << "abandoned: the network went away";
        co_return DownloadResult{false, *received, QStringLiteral("abandoned")};
    }
    reply->deleteLater();
    if (failure->isEmpty() && reply->bytesAvailable() > 0)
        emit reply->readyRead();

    if (failure->isEmpty()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError)
            *failure = networkErrorText(reply->error());
        else if (status != 200)
            *failure = QStringLiteral("status %1").arg(status);
        else if (*total > 0 && *received != *total)
            *failure = QStringLiteral("%1 of %2 bytes arrived").arg(*received).arg(*total);
    }
    if (!failure->isEmpty()) {
        qWarning().noquote() << "GET download from" << host << "failed:" << *failure;
        co_return DownloadResult{false, *received, *failure};
    }
    qInfo().noquote() << "GET download from" << host << 200 << *received << "bytes";
    co_return DownloadResult{true, *received, {}};
}

#include "web_call.moc"
