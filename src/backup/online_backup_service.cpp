/*
 * Talks to the online backup service and keeps the state its pages show: whether a backup exists,
 * when it was last made, its size, whether an upload is running and the automatic-upload switch.
 * At start, onInit reads the switch from the database and queues a status check after the first
 * frame. Each web call runs through GuardedCall with a flag setter and a handler that turns the
 * answer into a result. Status and upload answers both update m_lastBackupTime and
 * m_backupFileSize, and the stored size also sets the download's deadline. Automatic uploads are
 * only requested, through automaticUploadDue, once statusAllowsAutomaticUpload agrees.
 */
#include "backup/online_backup_service.h"

#include "core/first_frame_loads.h"
#include "core/guarded_call.h"
#include "core/json_reading.h"
#include "core/ports.h"
#include "core/service_sign_in.h"
#include "core/web_call.h"
#include "db/app_database.h"
#include "db/row_json.h"

#include <QDebug>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace {

// "last_updated" is UTC; a text without a zone designator gets "Z" before it is read.
std::optional<QDateTime> parseUtc(QString text)
{
    if (!text.endsWith(QLatin1Char('Z')))
        text += QLatin1Char('Z');
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // The result is turned to local time and compared with the clock's now in getTimeAgo. An empty
    // text becomes "Z", which does not parse, so callers fall back to now.
    return parsed.toLocalTime();
}

// Why an upload that was not accepted failed, from how the call ended.
QString uploadProblem(const WebAnswer &reply, qint64 documentBytes)
{
    // Only an answered call goes on to read the body. Closed and TimedOut get fixed texts, and any
    // other outcome reports the call's own error text.
    switch (reply.outcome) {
    case WebAnswer::Outcome::Answered:
        break;
    case WebAnswer::Outcome::Closed:
        return QStringLiteral("The backup service closed the connection before it answered.");
    case WebAnswer::Outcome::TimedOut:
        return QStringLiteral("The backup service did not answer in time.");
    default:
        return reply.errorText + QLatin1Char('.');
    }
    // A body that is not a JSON object reads as an empty object, so every lookup below finds
    // nothing and the general texts are used.
    const QJsonObject answer = JsonReading::answerObject(reply.body).value_or(QJsonObject());
    if (reply.status == 413) {
        const QJsonValue limit = answer.value(QStringLiteral("max_bytes"));
        // The limit is named only when it is a positive number. For example, max_bytes 10485760
        // reads as 10240 KB, which sizeText shows as "10.0 MB".
        if (limit.isDouble() && limit.toDouble() > 0)
            return QStringLiteral("The backup is %1, more than the %2 the backup service takes.")
                .arg(OnlineBackupService::sizeText(documentBytes),
                     OnlineBackupService::sizeText(limit.toInteger()));
        return QStringLiteral("The backup is %1, more than the backup service takes.")
            .arg(OnlineBackupService::sizeText(documentBytes));
    }
    // Only the first 200 characters of the service's detail go into the message.
    const QString detail = answer.value(QStringLiteral("detail")).toString().left(200);
    if (detail.isEmpty())
        return QStringLiteral("The backup service did not accept the backup (status %1).").arg(reply.status);
    return QStringLiteral("The backup service did not accept the backup (status %1: %2).")
        .arg(reply.status)
        .arg(detail);
}

QString plural(qint64 count, const char *unit)
{
    // "s" is added only above one: 1 gives "1 day ago", 3 gives "3 days ago", and "min" becomes
    // "mins".
    return QStringLiteral("%1 %2%3 ago")
        .arg(count)
        .arg(QLatin1String(unit), count > 1 ? QStringLiteral("s") : QString());
}

} // namespace

OnlineBackupService::OnlineBackupService() : m_database(AppDatabase::instance())
{
    connect(&ServiceSignIn::instance(), &ServiceSignIn::ended, this, &OnlineBackupService::signInEnded);
}

void OnlineBackupService::onInit()
{
    loadAutoBackupStatus();
    // The status check reads the sign-in token from the keychain, a D-Bus round trip the first page
    // need not wait for.
    FirstFrameLoads::run(this, [this] { checkBackupStatus(); });
}

std::optional<QString> OnlineBackupService::storedToken() const
{
    try {
        // A keychain failure is logged and treated like an empty or missing token, so callers see
        // a single "no token" case.
        auto token = Ports::secureStore().read(tokenKey);
        if (token && !token->isEmpty())
            return token;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Reading the sign-in token failed:" << e.what();
    }
    return std::nullopt;
}

int OnlineBackupService::transferDeadlineMs(qint64 bytes) const
{
    // The deadline is the base timeout plus the time the bytes take at the slowest link speed. For
    // example, 2,000,000 bytes at 100,000 bytes per second adds 20,000 ms. A negative size counts
    // as zero, and multiplying before dividing keeps the milliseconds exact.
    const qint64 ms =
        qint64(m_transferTimeoutMs) + std::max<qint64>(bytes, 0) * 1000 / slowestLinkBytesPerSecond;
    // The sum is clamped so it fits the int the method returns.
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

bool OnlineBackupService::isBackupStatusKnown() const
{
    const auto token = storedToken();
    // The status counts as known only when it was read for the token stored now, so a different
    // sign-in makes it unknown again.
    return token && m_statusToken == token;
}

bool OnlineBackupService::isSignInEnded() const
{
    const auto token = storedToken();
    return token && ServiceSignIn::instance().isRefused(*token);
}

bool OnlineBackupService::statusAllowsAutomaticUpload() const
{
    // Every upload with a refused token would be refused again, after the whole document went up.
    if (isSignInEnded()) {
        qInfo().noquote() << "Automatic upload skipped: the service has ended this sign-in";
        return false;
    }
    // Until the status for this sign-in is known the server may hold a backup that an upload
    // would replace.
    if (!isBackupStatusKnown()) {
        qInfo().noquote() << "Automatic upload skipped: the online backup status is not known yet";
        return false;
    }
    if (m_uploadsHeld) {
        qInfo().noquote() << "Automatic upload skipped: the online backup is not merged into this book yet";
        return false;
    }
    return true;
}

void OnlineBackupService::loadAutoBackupStatus()
{
    try {
        // If the switch cannot be read, it falls back to on.
        setAutoOnlineBackup(m_database.getAutoOnlineBackup());
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Reading the online backup switch failed:" << e.what();
        setAutoOnlineBackup(true);
    }
}

QCoro::Task<> OnlineBackupService::checkBackupStatus()
{
    const auto token = storedToken();
    // With no token there is no status to ask for: the known status is dropped and no backup is
    // shown.
    if (!token) {
        m_statusToken.reset();
        setHasBackup(false);
        co_return;
    }
    WebRequest request;
    request.path = QStringLiteral("/backup/status");
    request.token = *token;
    request.jsonContentType = false;
    request.deadlineMs = m_statusTimeoutMs;
    request.owner = this;
    request.maxAnswerBytes = statusAnswerMaxBytes;

    QCoro::Task<> asking =
        GuardedCall::run(
            this, nullptr, [request] { return WebCall::send(request); },
            [this, token](const WebAnswer &reply) {
                // A non-200 answer or an unreadable body leaves both hasBackup and the known
                // status untouched.
                if (!reply.answered(200))
                    return;
                const std::optional<QJsonObject> read = JsonReading::answerObject(reply.body);
                if (!read)
                    return;
                const QJsonObject &answer = *read;
                // Only a JSON boolean says whether there is a backup; anything else leaves the status
                // unknown, so that no automatic upload replaces a backup that may be there.
                const QJsonValue hasValue = answer.value(QStringLiteral("has_backup"));
                // A missing "has_backup" reads as false and still counts as a known status. A
                // present value that is not a boolean, such as the text "true", stops here.
                if (!hasValue.isUndefined() && !hasValue.isBool()) {
                    qWarning().noquote()
                        << "⚠️ The backup status answer is not readable; status left unknown";
                    return;
                }
                const bool has = hasValue.toBool(false);
                if (has) {
                    // A "last_updated" that is present but does not parse records now instead.
                    // When it is absent, the earlier time stays.
                    if (answer.contains(QStringLiteral("last_updated"))) {
                        const auto parsed = parseUtc(answer.value(QStringLiteral("last_updated")).toString());
                        m_lastBackupTime = parsed ? *parsed : Ports::clock().now();
                    }
                    // A negative size is no size at all.
                    m_backupFileSize =
                        std::max<qint64>(0, answer.value(QStringLiteral("file_size")).toInteger(0));
                    emit backupDetailsChanged();
                }
                noteStatusRead(*token);
                setHasBackup(has);
            },
            GuardedCall::passOn<>);
    co_await asking;
}

QCoro::Task<UploadOutcome> OnlineBackupService::uploadBackup(std::shared_ptr<QIODevice> document)
{
    // The flag goes on before the token check, so the early return below has to turn it off again.
    setIsUploading(true);
    const auto token = storedToken();
    if (!token || !isOnline()) {
        setIsUploading(false);
        co_return UploadOutcome{};
    }
    // Only the bytes from the device's current position to its end are sent, so only they count
    // toward the deadline and the size message.
    const qint64 documentBytes = document->size() - document->pos();
    WebRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/backup/upload");
    request.token = *token;
    request.bodyDevice = std::move(document);
    request.deadlineMs = transferDeadlineMs(documentBytes);
    request.owner = this;
    request.maxAnswerBytes = statusAnswerMaxBytes;

    // The flag, on already, goes off once the answer is taken.
    QCoro::Task<UploadOutcome> sending = GuardedCall::value<UploadOutcome>(
        this, &OnlineBackupService::setIsUploading, [request] { return WebCall::send(request); },
        [this, token, documentBytes](const WebAnswer &reply) {
            if (!reply.answered(200)) {
                if (reply.outcome == WebAnswer::Outcome::TimedOut)
                    qWarning().noquote() << "⚠️ Upload timeout";
                return UploadOutcome{false, false, uploadProblem(reply, documentBytes)};
            }
            // The service answers a stored backup with one JSON object; a 200 with anything else (the
            // page of a proxy or a captive portal, an empty body) did not come from it and stored
            // nothing.
            const std::optional<QJsonObject> read = JsonReading::answerObject(reply.body);
            if (!read) {
                qWarning().noquote()
                    << "⚠️ The upload's answer is not the backup service's: upload not counted";
                // A 200 status alone is not counted as an upload, because the body may not be the
                // service's answer.
                return UploadOutcome{false, false,
                                     QStringLiteral("The answer to the upload did not come from the backup "
                                                    "service.")};
            }
            const QJsonObject &answer = *read;
            const QJsonValue time = answer.value(QStringLiteral("last_updated"));
            // An absent or unreadable time gives none, and the clock's now is recorded in its
            // place.
            const auto parsed =
                answer.contains(QStringLiteral("last_updated")) ? parseUtc(time.toString()) : std::nullopt;
            m_lastBackupTime = parsed ? *parsed : Ports::clock().now();
            const QJsonValue size = answer.value(QStringLiteral("file_size"));
            // The size is taken only when it is a non-negative number; otherwise the earlier size
            // stays.
            if (size.isDouble() && size.toDouble() >= 0)
                m_backupFileSize = size.toInteger();
            // Only what proves a stored backup lets a sign-out empty the book: a time that reads as
            // one or a size above nothing, and no word of refusal beside them.
            const bool named = (time.isString() && parsed) || size.toDouble() > 0;
            const bool stored = named && !answer.contains(QStringLiteral("error"));
            if (!stored)
                qWarning().noquote() << "⚠️ The upload's answer names no stored backup";
            emit backupDetailsChanged();
            // The service now holds this sign-in's backup: the status is known.
            noteStatusRead(*token);
            setHasBackup(true);
            return UploadOutcome{true, stored};
        },
        GuardedCall::passOn<UploadOutcome>, UploadOutcome{});
    co_return co_await sending;
}

QCoro::Task<std::shared_ptr<const rapidjson::Document>> OnlineBackupService::downloadBackup()
{
    using Result = std::shared_ptr<const rapidjson::Document>;
    const auto token = storedToken();
    if (!token)
        co_return Result();
    WebRequest request;
    request.path = QStringLiteral("/backup/download");
    request.token = *token;
    request.jsonContentType = false;
    // The size the service last told, when it told one.
    request.deadlineMs = transferDeadlineMs(m_backupFileSize);
    request.owner = this;
    request.maxAnswerBytes = downloadMaxBytes;

    QCoro::Task<Result> downloading = GuardedCall::value<Result>(
        this, [](OnlineBackupService *self, bool on) { self->m_isDownloading = on; },
        [request] { return WebCall::send(request); },
        [](const WebAnswer &reply) {
            if (!reply.answered(200))
                return Result();
            // Numbers are read as the document holds them: ids beyond 2^53 stay exact.
            std::shared_ptr<rapidjson::Document> document;
            try {
                // A body that is not JSON is logged and gives a null result, the same as a non-200
                // answer.
                document = std::make_shared<rapidjson::Document>(parseJson(reply.body));
            } catch (const FormatException &e) {
                qWarning().noquote() << "⚠️ The downloaded backup is not readable:" << e.what();
                return Result();
            }
            // Valid JSON that is not an object, such as an array or a number, also gives null, so
            // callers only need to check for null.
            if (!document->IsObject())
                return Result();
            return Result(std::move(document));
        },
        GuardedCall::passOn<Result>, Result());
    co_return co_await downloading;
}

bool OnlineBackupService::isOnline()
{
    try {
        // A failure to read connectivity counts as offline, so no upload starts.
        return !ConnectivityMonitor::isOffline(Ports::connectivity().current());
    } catch (const std::exception &) {
        return false;
    }
}

void OnlineBackupService::autoSyncIfNeeded()
{
    if (!m_autoOnlineBackup)
        return;
    const QDateTime now = Ports::clock().now();
    // Only the attempt time is recorded, at most once per five minutes of whole minutes: 299
    // seconds after the last attempt gives 4 and keeps it, while 300 gives 5 and moves it.
    if (!m_lastAutoSyncAttempt || m_lastAutoSyncAttempt->secsTo(now) / 60 >= 5)
        m_lastAutoSyncAttempt = now;
}

bool OnlineBackupService::toggleAutoOnlineBackup(bool enabled)
{
    try {
        // The database is written first, so the switch changes only once it is stored. On failure
        // it returns false with the switch unchanged.
        m_database.setAutoOnlineBackup(enabled);
        setAutoOnlineBackup(enabled);
        if (enabled)
            autoSyncIfNeeded();
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Storing the online backup switch failed:" << e.what();
        return false;
    }
}

QString OnlineBackupService::getTimeAgo() const
{
    if (!m_lastBackupTime)
        return QStringLiteral("Never");
    const qint64 seconds = m_lastBackupTime->secsTo(Ports::clock().now());
    // For example, 90,000 seconds gives "1 day ago" and 7,199 gives "1 hour ago". Anything under
    // 60 seconds, a time in the future included, gives "Just now".
    if (seconds >= 86400)
        return plural(seconds / 86400, "day");
    if (seconds >= 3600)
        return plural(seconds / 3600, "hour");
    if (seconds >= 60)
        return plural(seconds / 60, "min");
    return QStringLiteral("Just now");
}

QString OnlineBackupService::getFormattedFileSize() const
{
    return sizeText(m_backupFileSize);
}

QString OnlineBackupService::sizeText(qint64 bytes)
{
    // Zero or negative sizes read "0 KB". 512 bytes gives "0.5 KB", and 1,048,576 bytes reaches
    // 1024 KB, so it shows as "1.0 MB".
    if (bytes <= 0)
        return QStringLiteral("0 KB");
    const double kilobytes = double(bytes) / 1024.0;
    if (kilobytes < 1024.0)
        return QString::number(kilobytes, 'f', 1) + QStringLiteral(" KB");
    return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

void OnlineBackupService::setHasBackup(bool value)
{
    // The setters emit only on a real change, so repeated status reads do not signal again.
    if (m_hasBackup == value)
        return;
    m_hasBackup = value;
    emit hasBackupChanged(value);
}

void OnlineBackupService::setIsUploading(bool value)
{
    if (m_isUploading == value)
        return;
    m_isUploading = value;
    emit isUploadingChanged(value);
}

void OnlineBackupService::setAutoOnlineBackup(bool value)
{
    if (m_autoOnlineBackup == value)
        return;
    m_autoOnlineBackup = value;
    emit autoOnlineBackupChanged(value);
}

void OnlineBackupService::triggerAutoBackup()
{
    // Both the switch and the status gate must allow it. The upload itself is left to whoever
    // handles automaticUploadDue.
    if (!m_autoOnlineBackup || !statusAllowsAutomaticUpload())
        return;
    emit automaticUploadDue();
}
