#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QNetworkAccessManager;

// One request to the account and backup web service, as every client of it makes them.
//
// Why one helper: a call must never hang the screen that waits for it, and a server must never be
// able to fill memory. So every call here has
// - an overall deadline (`deadlineMs`): the whole answer must have arrived by then, however the
//   bytes trickle in; Qt's own transfer timeout only measures silence between bytes;
// - a cap on the answer's size (`maxAnswerBytes`), checked against the announced length and
//   against what actually arrives;
// - an answer only when it arrived whole: a connection that breaks off after the status line is a
//   failed call, and what came of its body is dropped;
// - the address rules of WebServiceAddress: base address + path, the token only to https or a
//   loopback address, no redirect to another origin;
// - one console line per call with method, path and status (or why there is none), never the
//   body, the token, a code or a password.
//
// Usage:
//     WebRequest request;
//     request.method = "POST";
//     request.path = QStringLiteral("/auth/login/email");
//     request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
//     const WebAnswer answer = co_await WebCall::send(request);
//     if (answer.outcome == WebAnswer::Outcome::Answered && answer.status == 200) ...
//
// The caller decides what a status means; the helper only tells how the call ended.
struct WebRequest
{
    static constexpr int defaultDeadlineMs = 10'000;
    static constexpr qint64 defaultMaxAnswerBytes = 4 * 1024 * 1024;

    QByteArray method = "GET";
    // Appended to the base address, e.g. "/backup/status".
    QString path;
    // Sent as "Authorization: Bearer <token>" when present.
    std::optional<QString> token;
    // Sends "Content-Type: application/json" (also on GET and DELETE, as the account calls do).
    bool jsonContentType = true;
    // The request body, sent as is; none for a request without body.
    std::optional<QByteArray> body;
    // A body too large to hold (the online backup of a large book), read from this device as the
    // upload goes: open for reading, at the body's start, of a known size. Takes the place of `body`;
    // the call keeps the device until its reply is gone.
    std::shared_ptr<QIODevice> bodyDevice;
    // Overall limit for the whole call in milliseconds; 0 waits as long as the server takes.
    int deadlineMs = defaultDeadlineMs;
    qint64 maxAnswerBytes = defaultMaxAnswerBytes;
    // The object that waits for the answer. When it is destroyed first, the call is abandoned at
    // once (the reply aborted) and ends as Cancelled, so that no coroutine of a closed screen stays
    // suspended until the deadline, or for ever when the application quits meanwhile.
    QPointer<QObject> owner;
};

struct WebAnswer
{
    enum class Outcome
    {
        // The server answered with `status` (any status, also an error status) and `body`, and the
        // whole answer arrived.
        Answered,
        // The base address may not be used (not https and not loopback); nothing was sent.
        NotAllowed,
        // The deadline passed before the whole answer arrived.
        TimedOut,
        // The answer was longer than the cap.
        TooLarge,
        // No whole HTTP answer: refused connection, unknown host, TLS failure, refused redirect, or
        // a connection that broke off after the status line (what came of the body is not kept).
        NetworkError,
        // The server took the connection, or some of the request, and then closed or reset it before
        // any answer: it was reached, whatever made it stop (a refusal sent while the request was
        // still going out, which a client reads only after it, a deadline of its own).
        Closed,
        // The owner went away before the answer; nobody is left to read it.
        Cancelled,
    };

    Outcome outcome = Outcome::NetworkError;
    int status = 0;
    QByteArray body;
    // For outcomes other than Answered: a short text for the user (no address, no body).
    QString errorText;

    bool answered(int expectedStatus) const
    {
        return outcome == Outcome::Answered && status == expectedStatus;
    }
};

// A file fetched from a full address (the installer of an update), streamed into a device as it
// arrives so that its size never bears on memory.
//
// The same caution as the service calls, for a file that will be run: the address must be https (or
// a loopback address, as in tests), also after every redirect; only the status 200 counts; the
// announced length must not pass `maxBytes` and must have arrived whole; no token is ever sent.
struct DownloadRequest
{
    QUrl url;
    qint64 maxBytes = 0;
    // Longest silence between two pieces of the answer before the download counts as failed; the
    // download as a whole may take as long as it takes.
    int silenceLimitMs = 60'000;
    // Called after every piece written, with the bytes received so far and the announced total
    // (0 when the answer announces none).
    std::function<void(qint64 received, qint64 total)> progress;
    // When set, the download is abandoned (a failure) as soon as this object is destroyed; the
    // progress callback is not called after that.
    QPointer<QObject> owner;
};

struct DownloadResult
{
    bool ok = false;
    qint64 received = 0;
    // Why it failed, for the console (no address).
    QString errorText;
};

class WebCall
{
public:
    WebCall() = delete;

    // Sends `request` and waits for its end on the event loop. Never throws.
    static QCoro::Task<WebAnswer> send(WebRequest request);
    // Fetches `request.url` into `sink` (open for writing). Never throws. On failure, what was
    // written stays in `sink`; the caller discards it.
    static QCoro::Task<DownloadResult> download(DownloadRequest request, QIODevice &sink);

    // Texts of the failures that are not an HTTP answer.
    static inline const QString timedOutText = QStringLiteral("The server did not answer in time");
    static inline const QString tooLargeText = QStringLiteral("The server's answer is too large");
    static inline const QString notAllowedText = QStringLiteral("The web service address is not allowed");
    static inline const QString cancelledText = QStringLiteral("The call was cancelled");
    static inline const QString cutOffText = QStringLiteral("The server's answer was cut off");
    static inline const QString closedText = QStringLiteral("The server closed the connection");

private:
    static QNetworkAccessManager &network();
};
