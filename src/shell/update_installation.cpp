/*
 * Downloads an offered installer into a private temporary folder, then checks its signature,
 * starts it and ends the application. Each step is published as a status text and a progress
 * fraction, and a changed signal tells the dialog to repaint. startDownload ignores a second call
 * while one runs, refuses versions that cannot name a file, reuses or makes the folder, and
 * streams the body into the file. On failure it removes the file and the folder. installUpdate
 * acts only once a download has set the installer path, and always calls verify before start on
 * the starter, which setStarter can replace.
 */
#include "shell/update_installation.h"

#include "core/ports.h"
#include "core/web_call.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The starter of this system. Installers are Windows programs signed with Authenticode; this
// system has nothing that checks such a signature, and an unchecked installer is never run.
class PlatformInstallerStarter : public InstallerStarter
{
public:
    void verify(const QString &, const QString &) override
    {
        throw std::runtime_error(
            "this system cannot check the installer's signature, so it was not started. Please "
            "install the update from the download page.");
    }
    void start(const QString &path, const QStringList &arguments) override
    {
        if (!QProcess::startDetached(path, arguments))
            throw std::runtime_error("the installer could not be started");
    }
    void quit(int exitCode) override { QCoreApplication::exit(exitCode); }
};

// A function-local static holds one replaceable pointer, made on first use. The reference lets
// setStarter assign through it.
InstallerStarter *&installedStarter()
{
    static InstallerStarter *starter = nullptr;
    return starter;
}

// Binary megabytes with one decimal: 1572864 bytes gives 1.5.
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

UpdateInstallation::UpdateInstallation(UpdateOffer offer, QObject *parent)
    : QObject(parent), m_offer(std::move(offer))
{
}

InstallerStarter &UpdateInstallation::starter()
{
    // The platform starter lives until the program ends, so the reference returned here stays
    // valid.
    static PlatformInstallerStarter platform;
    InstallerStarter *installed = installedStarter();
    return installed ? *installed : platform;
}

void UpdateInstallation::setStarter(InstallerStarter *starter)
{
    installedStarter() = starter;
}

QString UpdateInstallation::progressText(qint64 received, qint64 total)
{
    return QStringLiteral("Downloading: ") + megabytes(received) + QStringLiteral(" MB / ") +
           megabytes(total) + QStringLiteral(" MB");
}

// Fields set just before this call, such as the progress or the complete flag, are covered by the
// one changed signal sent here.
void UpdateInstallation::setStatus(const QString &text)
{
    m_statusText = text;
    emit changed();
}

QCoro::Task<> UpdateInstallation::startDownload()
{
    if (m_isDownloading)
        co_return;
    m_isDownloading = true;
    m_progress = 0.0;
    setStatus(startingText);

    // The coroutine may resume after the object is deleted. The guarded pointer lets both the
    // failure path and the success path check for that before touching members.
    const QPointer<UpdateInstallation> self(this);
    const auto failed = [self](const QString &why) {
        qWarning().noquote() << "⚠️ Update download failed:" << why;
        if (!self)
            return;
        self->m_isDownloading = false;
        self->setStatus(failedText);
    };

    // The version names the file; anything but digits and points could reach another folder.
    if (!UpdateService::isPlainVersion(m_offer.latestVersion)) {
        failed(QStringLiteral("the version text cannot name a file"));
        co_return;
    }
    // A folder from an earlier try is reused. A new one is made when none exists yet or a failed
    // try removed it.
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tolven-update-XXXXXX"));
        if (!folder.isValid()) {
            failed(QStringLiteral("no temporary folder: ") + folder.errorString());
            co_return;
        }
        // Without this the folder would vanish with the QTemporaryDir at the end of this block,
        // taking the installer with it.
        folder.setAutoRemove(false);
        m_folder = folder.path();
    }
    const QString folder = m_folder;
    const QString path = QDir(m_folder).filePath(QStringLiteral("Tolven-Setup-v") + m_offer.latestVersion +
                                                 QStringLiteral(".exe"));

    QFile file(path);
    // Truncate drops any bytes left by an earlier attempt.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failed(QStringLiteral("the file could not be opened: ") + file.errorString());
        co_return;
    }
    DownloadRequest request;
    request.url = QUrl(m_offer.downloadUrl);
    request.maxBytes = maxInstallerBytes;
    request.owner = this;
    request.progress = [this](qint64 received, qint64 total) {
        // A server that sends no length reports a total of 0 or less. The progress then stays as
        // it was instead of dividing by zero.
        if (total <= 0)
            return;
        m_progress = double(received) / double(total);
        setStatus(progressText(received, total));
    };
    const DownloadResult result = co_await WebCall::download(request, file);
    // Closing flushes the written bytes before the result is looked at.
    file.close();

    if (!result.ok) {
        // A part of an installer, or an error page saved under its name, must never be started.
        QFile::remove(path);
        // rmdir removes only an empty folder, so it succeeds here only once the installer file is
        // gone.
        QDir().rmdir(folder);
        failed(result.errorText);
        co_return;
    }
    if (!self)
        co_return;
    m_progress = 1.0;
    m_downloadComplete = true;
    m_installerPath = path;
    setStatus(completeText);
}

void UpdateInstallation::installUpdate()
{
    // Set only after a successful download, so a press before then does nothing.
    if (!m_installerPath)
        return;
    setStatus(installingText);
    try {
        InstallerStarter &installer = starter();
        // verify throws for a file it cannot accept, so start is never reached for it.
        installer.verify(*m_installerPath, publisher);
        installer.start(*m_installerPath, installerArguments);
        // The application ends even when the dialog is closed meanwhile: the installer is running.
        Ports::clock().singleShot(quitDelayMs, QCoreApplication::instance(), [] { starter().quit(0); });
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Installing the update failed:" << e.what();
        // The exception's text follows the prefix, e.g. the platform starter's refusal message.
        setStatus(installFailedPrefix + QString::fromUtf8(e.what()));
    }
}
