/*
 * Tests the update check and the installer's download and start against a local account server and
 * a fake clock. The static version checks are tested on their own; checkForUpdate fetches the
 * version path and shows either a success notice or the update dialog. An UpdateInstallation built
 * from an offer downloads into a temporary folder, and only then does installUpdate hand the file
 * to the installed InstallerStarter. The fixture fixes the running version at 1.2.0, and TearDown
 * clears the static starter so that a test's stack FakeStarter does not outlive it.
 */
#include "core/web_call.h"
#include "services/settings_controller.h"
#include "shell/home_fixture.h"
#include "shell/update_installation.h"
#include "shell/update_service.h"
#include "support/local_account_service.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

namespace {

// Download folders currently in the temporary directory; comparing the list before and after a
// download shows whether a failed one left its folder behind.
QStringList updateFolders()
{
    return QDir::temp().entryList({"tolven-update-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A starter that records what it is asked and accepts or refuses the signature.
class FakeStarter : public InstallerStarter
{
public:
    // The call is recorded before the signature is judged, so a refused installer still shows in
    // `verified`; the exception is how refusal is reported, and its message reappears after
    // "Installation failed: " in the status text.
    void verify(const QString &path, const QString &publisher) override
    {
        verified.append({path, publisher});
        if (!signatureValid)
            throw std::runtime_error("the signature is not the publisher's");
    }
    // Only records the path and arguments; nothing is run.
    void start(const QString &path, const QStringList &arguments) override
    {
        started.append(path);
        startArguments = arguments;
    }
    // Records the exit code, so a test can see whether the application would end and when, by
    // advancing the fake clock.
    void quit(int exitCode) override { quitCodes.append(exitCode); }

    // Flipped between installUpdate calls to try a refused and then an accepted signature on the
    // same download.
    bool signatureValid = true;
    QList<QStringList> verified;
    QStringList started;
    QStringList startArguments;
    QList<int> quitCodes;
};

class UpdateServiceTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // Each check is given settings->appVersion(), and the success notice quotes v1.2.0, so
        // this is the version every answer is compared with.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        settings = registry().put<SettingsController>();
    }
    void TearDown() override
    {
        // The starter is static; without this reset a later test would call into a destroyed
        // FakeStarter.
        UpdateInstallation::setStarter(nullptr);
        QCoreApplication::setApplicationVersion(QString());
        HomeTest::TearDown();
    }

    // Sets the local server's answer on the version path; status defaults to 200 so tests that
    // want a refusal pass it.
    void answerVersion(const QJsonObject &body, int status = 200)
    {
        server.answer("GET", UpdateService::versionPath, status, body);
    }
    void check()
    {
        // The screen lives for the whole wait, so the check may still show its notice or dialog;
        // AScreenClosedMeanwhileShowsNothing deletes it instead.
        QObject screen;
        QCoro::waitFor(UpdateService::checkForUpdate(&screen, settings->appVersion()));
    }
    QString downloadUrl(const QString &path) const { return server.baseUrl().toString() + path; }
    // Runs the download to its end.
    void download(UpdateInstallation &installation) { QCoro::waitFor(installation.startDownload()); }

    LocalAccountService server;
    SettingsController *settings = nullptr;
};

TEST(UpdateVersionTest, ComparesTheFirstThreeNumbers)
{
    struct Case
    {
        const char *latest;
        const char *current;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.10", "1.2.9", true},   {"1.3", "1.2.9", true},     {"1.2", "1.2.0", false},
        {"1.2.0.5", "1.2.0", false}, {"2.0.0", "10.0.0", false}, {"1.2.0", "1.2.0", false},
        {"1.2.1", "1.2", true},      {"0.9.9", "1.0.0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateService::isNewerVersion(c.latest, c.current), c.newer)
            << c.latest << " vs " << c.current;

    // Suffixes, empty parts, signs, spaces, letters and a part too large for its number all throw
    // VersionError, as does an empty current version.
    for (const char *bad : {"1.2.3-beta", "", "1..2", "+1.2", " 1.2", "1.2.x", "99999999999.0"})
        EXPECT_THROW(UpdateService::isNewerVersion(bad, "1.0.0"), VersionError) << bad;
    EXPECT_THROW(UpdateService::isNewerVersion("1.0.0", ""), VersionError) << "version not loaded yet";

    // A plain version is digits separated by single dots, with no empty part at either end, so it
    // cannot carry a path separator or file extension.
    for (const char *plain : {"1.5.0", "10", "2.0.0.1"})
        EXPECT_TRUE(UpdateService::isPlainVersion(plain)) << plain;
    for (const char *unsafe : {"1.5/../../x", "1.5\\x", "", "1.", "..", "1.5.0.exe"})
        EXPECT_FALSE(UpdateService::isPlainVersion(unsafe)) << unsafe;
}

// A current version only produces a notice; the check asks without an Authorization header. A
// newer version opens the dialog, whose arguments read back into the same offer.
TEST_F(UpdateServiceTest, TheSameVersionSaysSoAndANewerOneOpensTheDialog)
{
    answerVersion({{"latest_version", "1.2.0"}, {"download_url", "https://x.test/a.exe"}});
    check();
    EXPECT_EQ(notices.successes(), QStringList{"You are using the latest version (v1.2.0)"});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_FALSE(server.requests()[0].hasAuthorization);

    // Cleared so the second check is judged by its own notices alone.
    notices.notices.clear();
    answerVersion({{"latest_version", "1.2.10"},
                   {"download_url", "https://x.test/a.exe"},
                   {"force_update", true},
                   {"release_notes", "Faster lists"}});
    check();
    EXPECT_TRUE(notices.notices.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, UpdateService::updateDialogKind);
    const UpdateOffer offer = UpdateOffer::fromDialogArguments(dialogs.shown[0].arguments);
    EXPECT_EQ(offer.latestVersion, "1.2.10");
    EXPECT_EQ(offer.downloadUrl, "https://x.test/a.exe");
    EXPECT_TRUE(offer.forceUpdate);
    EXPECT_EQ(offer.releaseNotes, "Faster lists");
    EXPECT_EQ(dialogs.shown[0].arguments.value("currentVersion"), "1.2.0");
}

// Every case ends with no notice and no dialog; a malformed answer is logged, while a refused
// request (status 500) is not.
TEST_F(UpdateServiceTest, FailuresEndQuietly)
{
    struct Case
    {
        const char *name;
        QJsonObject body;
        int status;
        bool logged;
    };
    const Case cases[] = {
        {"beta version",
         {{"latest_version", "1.2.3-beta"}, {"download_url", "https://x.test/a.exe"}},
         200,
         true},
        {"no download address", {{"latest_version", "9.0.0"}}, 200, true},
        {"force flag of another type",
         {{"latest_version", "9.0.0"}, {"download_url", "https://x.test/a.exe"}, {"force_update", "yes"}},
         200,
         true},
        {"refused", {{"detail", "down"}}, 500, false},
    };
    for (const Case &c : cases) {
        answerVersion(c.body, c.status);
        LogCapture log;
        check();
        EXPECT_TRUE(notices.notices.isEmpty()) << c.name;
        EXPECT_TRUE(dialogs.shown.isEmpty()) << c.name;
        EXPECT_EQ(log.contains("Update check failed: "), c.logged) << c.name;
    }

    // An answer nested deeper than the service writes is refused by the reading.
    server.answer("GET", UpdateService::versionPath, {200, QByteArray(300'000, '['), {}});
    {
        LogCapture log;
        check();
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_TRUE(log.contains("Update check failed: "));
    }

    // Absent or null optional keys are a plain offer.
    answerVersion({{"latest_version", "9.0.0"},
                   {"download_url", "https://x.test/a.exe"},
                   {"release_notes", QJsonValue()}});
    // A null release_notes becomes an empty string and an absent force_update becomes false.
    check();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(dialogs.shown[0].arguments.value("forceUpdate").toBool());
    EXPECT_EQ(dialogs.shown[0].arguments.value("releaseNotes").toString(), "");
}

TEST_F(UpdateServiceTest, AScreenClosedMeanwhileShowsNothing)
{
    answerVersion({{"latest_version", "9.0.0"}, {"download_url", "https://x.test/a.exe"}});
    {
        // The screen is deleted after the check starts but before it is awaited, so its answer
        // arrives with no screen to show it on.
        auto *screen = new QObject;
        auto task = UpdateService::checkForUpdate(screen, settings->appVersion());
        delete screen;
        QCoro::waitFor(std::move(task));
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_F(UpdateServiceTest, TheInstallerIsDownloadedWithItsProgressIntoAPrivateFolder)
{
    // 3 MiB plus 123 bytes: 3145851 / 1048576 is about 3.0001, so both sides of the progress text
    // round to "3.0 MB".
    const QByteArray installer(3 * 1024 * 1024 + 123, 'i');
    server.answer("GET", "/files/setup.exe",
                  {200, installer, {{"Content-Type", "application/octet-stream"}}});
    UpdateInstallation installation({"1.5.0", downloadUrl("/files/setup.exe"), false, {}});
    QStringList texts;
    QList<double> progress;
    QObject::connect(&installation, &UpdateInstallation::changed, [&] {
        texts.append(installation.statusText());
        progress.append(installation.progress());
    });

    download(installation);

    ASSERT_TRUE(installation.downloadComplete()) << installation.statusText().toStdString();
    EXPECT_TRUE(installation.isDownloading()) << "the dialog keeps its progress layout";
    EXPECT_EQ(installation.statusText(), "Download complete! Press \"Install Now\" to update.");
    EXPECT_EQ(texts.first(), "Starting download...");
    EXPECT_TRUE(texts.contains("Downloading: 3.0 MB / 3.0 MB")) << texts.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(installation.progress(), 1.0);
    // Progress never goes back between change signals.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    ASSERT_TRUE(installation.installerPath());
    const QFileInfo file(*installation.installerPath());
    EXPECT_EQ(file.fileName(), "Tolven-Setup-v1.5.0.exe");
    EXPECT_EQ(file.size(), installer.size());
    // The installer sits in its own tolven-update- folder under the temporary directory,
    // unreadable and unwritable by other users.
    EXPECT_TRUE(file.absolutePath().startsWith(QDir::tempPath() + "/tolven-update-"));
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0)
        << "the folder is the user's alone";
    // Removed so later updateFolders comparisons start clean.
    QDir(file.absolutePath()).removeRecursively();

    // A megabyte here is 1048576 bytes with one decimal: 1572864 is 1.5 MB and 3 * 1048576 is 3.0
    // MB.
    EXPECT_EQ(UpdateInstallation::progressText(1572864, 3 * 1048576), "Downloading: 1.5 MB / 3.0 MB");
}

TEST_F(UpdateServiceTest, AFailedDownloadIsRemovedAndCanBeRetried)
{
    server.answer("GET", "/files/missing.exe",
                  {404, "<html>Not Found</html>", {{"Content-Type", "text/html"}}});
    UpdateInstallation installation({"1.5.0", downloadUrl("/files/missing.exe"), false, {}});
    const QStringList before = updateFolders();
    download(installation);

    EXPECT_FALSE(installation.downloadComplete());
    EXPECT_FALSE(installation.isDownloading());
    EXPECT_EQ(installation.statusText(), "Download failed. Please try again.");
    EXPECT_FALSE(installation.installerPath());
    EXPECT_EQ(updateFolders(), before) << "the error page is not kept as an installer, nor its folder";

    // The same offer may try again and succeed.
    server.answer("GET", "/files/missing.exe", {200, QByteArray(1000, 'x'), {}});
    // The same installation object is retried after its failure, with the server now answering
    // 200.
    download(installation);
    EXPECT_TRUE(installation.downloadComplete());
    QDir(QFileInfo(*installation.installerPath()).absolutePath()).removeRecursively();
}

TEST_F(UpdateServiceTest, UnsafeAddressesAndVersionsDownloadNothing)
{
    // A plain http address on another host, an ftp address, and a version that is not plain (it
    // would climb out of the folder through the file name).
    const UpdateOffer offers[] = {
        {"1.5.0", "http://example.com/setup.exe", false, {}},
        {"1.5.0", "ftp://127.0.0.1/setup.exe", false, {}},
        {"1.5/../../evil", downloadUrl("/files/setup.exe"), false, {}},
    };
    server.answer("GET", "/files/setup.exe", {200, QByteArray(10, 'x'), {}});
    for (const UpdateOffer &offer : offers) {
        UpdateInstallation installation(offer);
        download(installation);
        EXPECT_EQ(installation.statusText(), "Download failed. Please try again.")
            << offer.downloadUrl.toStdString();
        EXPECT_FALSE(installation.downloadComplete());
    }
    // No request reaches the server, so each offer is refused before any download starts.
    EXPECT_EQ(server.count("/files/setup.exe"), 0);
}

TEST_F(UpdateServiceTest, AnAnswerLongerThanTheCapIsAFailedDownload)
{
    server.answer("GET", "/files/big.exe", {200, QByteArray(5000, 'x'), {}});
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    DownloadRequest request;
    request.url = QUrl(downloadUrl("/files/big.exe"));
    // A 5000-byte answer against a 4096-byte cap fails; with the cap at exactly 5000 it succeeds,
    // so the cap includes its own value.
    request.maxBytes = 4096;
    const DownloadResult tooLarge = QCoro::waitFor(WebCall::download(request, sink));
    EXPECT_FALSE(tooLarge.ok);

    request.maxBytes = 5000;
    // Emptied and rewound so the second download writes from the start and the size check counts
    // only its bytes.
    sink.buffer().clear();
    sink.seek(0);
    const DownloadResult whole = QCoro::waitFor(WebCall::download(request, sink));
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(sink.buffer().size(), 5000);
}

TEST_F(UpdateServiceTest, OnThisSystemInstallNowRefusesAndRunsNothing)
{
    // No starter is set here, so installUpdate uses this system's own, and the download has not
    // run: installUpdate leaves the status empty.
    UpdateInstallation installation({"1.5.0", downloadUrl("/files/setup.exe"), false, {}});
    installation.installUpdate();
    EXPECT_EQ(installation.statusText(), "") << "without an installer nothing happens";

    server.answer("GET", "/files/setup.exe", {200, QByteArray("#!/bin/sh\ntouch ran\n"), {}});
    download(installation);
    ASSERT_TRUE(installation.downloadComplete());
    installation.installUpdate();
    EXPECT_TRUE(installation.statusText().startsWith(
        "Installation failed: this system cannot check the installer's signature, so it was not started."))
        << installation.statusText().toStdString();
    EXPECT_TRUE(installation.downloadComplete()) << "Install Now stays";
    // No quit timer was scheduled after the refusal.
    EXPECT_EQ(clock.pendingTimers(), 0) << "the application does not end";
    QDir(QFileInfo(*installation.installerPath()).absolutePath()).removeRecursively();
}

TEST_F(UpdateServiceTest, AVerifiedInstallerStartsWithItsArgumentsAndTheApplicationEnds)
{
    // Lives on the stack; TearDown clears it from UpdateInstallation.
    FakeStarter starter;
    UpdateInstallation::setStarter(&starter);
    server.answer("GET", "/files/setup.exe", {200, QByteArray(100, 'x'), {}});
    UpdateInstallation installation({"1.5.0", downloadUrl("/files/setup.exe"), false, {}});
    download(installation);
    ASSERT_TRUE(installation.installerPath());
    const QString path = *installation.installerPath();

    // A refused signature reports the starter's message and starts nothing; the download stays
    // usable for the next attempt.
    starter.signatureValid = false;
    installation.installUpdate();
    EXPECT_EQ(installation.statusText(), "Installation failed: the signature is not the publisher's");
    EXPECT_TRUE(starter.started.isEmpty());

    starter.signatureValid = true;
    installation.installUpdate();
    EXPECT_EQ(installation.statusText(), "Starting installation...");
    EXPECT_EQ(starter.verified.last(), (QStringList{path, UpdateInstallation::publisher}));
    EXPECT_EQ(starter.started, QStringList{path});
    EXPECT_EQ(starter.startArguments, (QStringList{"/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"}));
    // The quit comes 2000 ms after the start: at 1999 ms nothing has quit, one more millisecond
    // quits with code 0.
    clock.advance(1999);
    EXPECT_TRUE(starter.quitCodes.isEmpty());
    clock.advance(1);
    EXPECT_EQ(starter.quitCodes, QList<int>{0});
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
}

} // namespace
