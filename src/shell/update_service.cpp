/*
 * Asks the web service for the newest release and reads the JSON answer into an UpdateOffer. It
 * compares versions, then either opens the update dialog or reports that the running version is
 * current. The offer travels to the dialog as a variant map, written by dialogArguments and read
 * back by fromDialogArguments under the same keys. Reading errors are thrown as VersionError, and
 * checkForUpdate catches them and only logs them.
 */
#include "shell/update_service.h"

#include "core/app_snack_bar.h"
#include "core/json_reading.h"
#include "core/ports.h"
#include "core/web_call.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Shared by dialogArguments and fromDialogArguments; renaming a key on one side alone would lose
// that value in the dialog.
const QString latestVersionKey = QStringLiteral("latestVersion");
const QString currentVersionKey = QStringLiteral("currentVersion");
const QString downloadUrlKey = QStringLiteral("downloadUrl");
const QString forceUpdateKey = QStringLiteral("forceUpdate");
const QString releaseNotesKey = QStringLiteral("releaseNotes");

// Each point-separated part must be one to nine digits, so toUInt cannot overflow. "1..2" and an
// empty text fail on an empty part, and "v1.2" fails on the letter.
QList<uint> versionParts(const QString &version)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    QList<uint> parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        if (!digits.match(part).hasMatch())
            throw VersionError("Invalid version part: \"" + part.left(16).toStdString() + "\"");
        parts.append(part.toUInt());
    }
    return parts;
}

QString requiredText(const QJsonObject &object, const char *key)
{
    // A missing key gives an undefined value and is refused like a number; an empty text is
    // accepted.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        throw VersionError(std::string("The version answer has no text \"") + key + "\"");
    return value.toString();
}

} // namespace

QVariantMap UpdateOffer::dialogArguments(const QString &currentVersion) const
{
    return {{latestVersionKey, latestVersion},
            {currentVersionKey, currentVersion},
            {downloadUrlKey, downloadUrl},
            {forceUpdateKey, forceUpdate},
            {releaseNotesKey, releaseNotes}};
}

UpdateOffer UpdateOffer::fromDialogArguments(const QVariantMap &arguments)
{
    // Missing entries read as empty text and false, so this never throws.
    return {arguments.value(latestVersionKey).toString(), arguments.value(downloadUrlKey).toString(),
            arguments.value(forceUpdateKey).toBool(), arguments.value(releaseNotesKey).toString()};
}

bool UpdateService::isNewerVersion(const QString &latest, const QString &current)
{
    const QList<uint> latestParts = versionParts(latest);
    const QList<uint> currentParts = versionParts(current);
    for (int i = 0; i < 3; ++i) {
        const uint l = latestParts.value(i, 0);
        const uint c = currentParts.value(i, 0);
        if (l != c)
            return l > c;
    }
    return false;
}

UpdateOffer UpdateService::parseVersionAnswer(const QByteArray &body)
{
    const std::optional<QJsonObject> read = JsonReading::answerObject(body);
    if (!read)
        throw VersionError("The version answer is not a JSON object");
    const QJsonObject &object = *read;
    UpdateOffer offer;
    offer.latestVersion = requiredText(object, "latest_version");
    offer.downloadUrl = requiredText(object, "download_url");
    const QJsonValue force = object.value(QLatin1String("force_update"));
    // An absent or null force_update counts as false; any other non-boolean is refused.
    if (!force.isUndefined() && !force.isNull() && !force.isBool())
        throw VersionError("The version answer's \"force_update\" is not a boolean");
    offer.forceUpdate = force.toBool(false);
    const QJsonValue notes = object.value(QLatin1String("release_notes"));
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        throw VersionError("The version answer's \"release_notes\" is not a text");
    offer.releaseNotes = notes.toString();
    return offer;
}

bool UpdateService::isPlainVersion(const QString &version)
{
    // One to six parts of one to nine digits, so no slash or ".." can reach the installer's file
    // name.
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,5}$"));
    return plain.match(version).hasMatch();
}

QCoro::Task<> UpdateService::checkForUpdate(const QObject *context, QString running)
{
    // The screen may close while the request waits; the guarded pointer is checked once the answer
    // has been read.
    const QPointer<const QObject> screen(context);
    try {
        WebRequest request;
        request.path = versionPath;
        request.jsonContentType = false;
        request.deadlineMs = versionTimeoutMs;
        const WebAnswer answer = co_await WebCall::send(request);
        // An answered status other than 200 ends the check without a console line. Only transport
        // failures and unreadable answers are logged.
        if (answer.outcome == WebAnswer::Outcome::Answered && answer.status != 200)
            co_return;
        if (answer.outcome != WebAnswer::Outcome::Answered)
            throw VersionError(answer.errorText.toStdString());

        const UpdateOffer offer = parseVersionAnswer(answer.body);
        // Parsing and comparing happen before the screen check, so a bad answer is still logged
        // after the screen is gone.
        const bool newer = isNewerVersion(offer.latestVersion, running);
        if (!screen)
            co_return;
        if (newer)
            Ports::dialogs().show(updateDialogKind, offer.dialogArguments(running));
        else
            AppSnackBar::success(QStringLiteral("You are using the latest version (v") + running +
                                 QStringLiteral(")"));
    } catch (const std::exception &e) {
        qWarning().noquote() << "Update check failed: " + QString::fromUtf8(e.what());
    }
}
