#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <stdexcept>

// A version text or version answer that cannot be read; the check ends quietly with a console line.
class VersionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What "/auth/app/version" offers.
struct UpdateOffer
{
    QString latestVersion;
    QString downloadUrl;
    bool forceUpdate = false;
    QString releaseNotes;

    // The arguments of the update dialog, with the running version.
    QVariantMap dialogArguments(const QString &currentVersion) const;
    static UpdateOffer fromDialogArguments(const QVariantMap &arguments);
};

// The update on request: asks the web service for the newest release and, when it is newer than
// the running one, opens the update dialog (which downloads and starts the installer).
class UpdateService
{
public:
    UpdateService() = delete;

    static inline const QString versionPath = QStringLiteral("/auth/app/version");
    static constexpr int versionTimeoutMs = 10'000;
    // The kind under which the widget library registers the update dialog; its arguments are
    // those of UpdateOffer::dialogArguments.
    static inline const QString updateDialogKind = QStringLiteral("updateDialog");

    // The whole check for the screen `context`, against `running` (as the settings
    // controller loaded it): nothing is shown once that screen is gone. Never fails: a refusal, a
    // time-out or an answer that cannot be read only leaves a console line.
    static QCoro::Task<> checkForUpdate(const QObject *context, QString running);

    // Whether `latest` is newer than `current`, by their first three numbers (missing numbers
    // count as 0, later ones are not looked at). Throws VersionError for a text that is not
    // numbers separated by points.
    static bool isNewerVersion(const QString &latest, const QString &current);
    // The answer's body; throws VersionError when a required key is missing or of another type.
    static UpdateOffer parseVersionAnswer(const QByteArray &body);
    // Whether `version` is only digits and points, short enough to name a file.
    static bool isPlainVersion(const QString &version);
};
