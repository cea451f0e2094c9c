#pragma once

#include "shell/update_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// Checks and starts a downloaded installer. Only an installer that carries a valid code signature of
// the application's publisher may run; where the system offers no way to check one, nothing runs.
class InstallerStarter
{
public:
    virtual ~InstallerStarter() = default;
    // Throws std::runtime_error with the text the user sees when `path` is not signed by
    // `publisher` or cannot be checked.
    virtual void verify(const QString &path, const QString &publisher) = 0;
    // Starts the installer as a process of its own, without waiting; throws when it cannot.
    virtual void start(const QString &path, const QStringList &arguments) = 0;
    // Ends the application.
    virtual void quit(int exitCode) = 0;
};

// The update dialog's state and work: the download of the installer with its progress, and the
// start of the installer after its signature has been checked. The dialog shows what this holds.
class UpdateInstallation : public QObject
{
    Q_OBJECT

public:
    // The publisher whose signature an installer must carry (a setting of the build).
    static inline const QString publisher = QStringLiteral("Tolven");
    static inline const QStringList installerArguments = {QStringLiteral("/SILENT"),
                                                          QStringLiteral("/CLOSEAPPLICATIONS"),
                                                          QStringLiteral("/RESTARTAPPLICATIONS")};
    static constexpr int quitDelayMs = 2000;
    // An installer larger than this is refused.
    static constexpr qint64 maxInstallerBytes = 1024LL * 1024 * 1024;

    static inline const QString startingText = QStringLiteral("Starting download...");
    static inline const QString failedText = QStringLiteral("Download failed. Please try again.");
    static inline const QString completeText =
        QStringLiteral("Download complete! Press \"Install Now\" to update.");
    static inline const QString installingText = QStringLiteral("Starting installation...");
    static inline const QString installFailedPrefix = QStringLiteral("Installation failed: ");

    explicit UpdateInstallation(UpdateOffer offer, QObject *parent = nullptr);

    const UpdateOffer &offer() const { return m_offer; }
    double progress() const { return m_progress; }
    bool isDownloading() const { return m_isDownloading; }
    const QString &statusText() const { return m_statusText; }
    bool downloadComplete() const { return m_downloadComplete; }
    const std::optional<QString> &installerPath() const { return m_installerPath; }

    // Downloads the installer into a private folder of the temporary directory. A second start
    // while one runs is ignored. Deleting the object abandons the download; a file that did not
    // arrive whole is removed.
    QCoro::Task<> startDownload();
    // Checks the installer's signature, starts it and ends the application two seconds later; on
    // failure the status says why.
    void installUpdate();

    // "Downloading: 1.5 MB / 3.0 MB".
    static QString progressText(qint64 received, qint64 total);
    // The platform's starter (the real one unless a test installed another).
    static InstallerStarter &starter();
    // Installs `starter` (not owned); nullptr restores the platform's.
    static void setStarter(InstallerStarter *starter);

signals:
    // Any of the values above changed: the dialog repaints.
    void changed();

private:
    void setStatus(const QString &text);

    UpdateOffer m_offer;
    double m_progress = 0.0;
    bool m_isDownloading = false;
    QString m_statusText;
    bool m_downloadComplete = false;
    std::optional<QString> m_installerPath;
    // The private folder of this update's installer, made at the first download.
    QString m_folder;
};
