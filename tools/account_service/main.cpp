// tolven-account-service: the local account and backup web service.
//
//   tolven-account-service [--port N] [--bind ADDRESS] [--data DIR] [--port-file FILE]
//                          [--latest-version V] [--download-url URL] [--release-notes TEXT]
//                          [--max-upload-mb MB]
//
// Serves the account contract on http://ADDRESS:N (127.0.0.1 and a free port by default). Accounts
// and tokens live in DIR/accounts.sqlite, each account's backup document in DIR/backups/; one-time
// codes are printed and appended to DIR/outbox.txt.

#include "account_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Reads and checks the options, prepares the data folder, then runs the service until the event
// loop ends. A bad option exits with 2, and an unusable folder or port exits with 1.
int main(int argc, char **argv)
{
#ifdef Q_OS_UNIX
    // What it makes holds password hashes, digests of tokens and codes: its folders, database,
    // outbox and port file are its user's alone, whatever the umask it was started with.
    ::umask(S_IRWXG | S_IRWXO);
#endif
    // The application object must exist before the parser processes it and before the service
    // opens its server.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolven-account-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tolven's local account and backup web service"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption bindOption(QStringLiteral("bind"),
                                        QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    // The default is the user's generic data location plus "/tolven-account-service", which is
    // ~/.local/share/tolven-account-service on Linux.
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Folder of accounts.sqlite and outbox.txt."),
        QStringLiteral("DIR"),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/tolven-account-service"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the port to FILE once listening."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption latestOption(QStringLiteral("latest-version"),
                                          QStringLiteral("Version the update check reports (default 1.0.0)."),
                                          QStringLiteral("V"), QStringLiteral("1.0.0"));
    const QCommandLineOption downloadOption(QStringLiteral("download-url"),
                                            QStringLiteral("Installer address the update check reports."),
                                            QStringLiteral("URL"));
    const QCommandLineOption notesOption(QStringLiteral("release-notes"),
                                         QStringLiteral("Release notes the update check reports."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption uploadOption(
        QStringLiteral("max-upload-mb"),
        QStringLiteral("Largest backup document an upload may bring, in MiB (default 1024)."),
        QStringLiteral("MB"), QStringLiteral("1024"));
    parser.addOptions({portOption, bindOption, dataOption, portFileOption, latestOption, downloadOption,
                       notesOption, uploadOption});
    // On a help request or an unknown option, process() prints its message and exits itself.
    parser.process(app);

    bool portOk = false;
    // toUInt fails on negative or non-numeric text. The range check below also rejects values
    // above 65535 that toUInt accepts and that the later quint16 cast would wrap.
    const uint port = parser.value(portOption).toUInt(&portOk);
    const QHostAddress address(parser.value(bindOption));
    bool uploadOk = false;
    const qint64 maxUploadMb = parser.value(uploadOption).toLongLong(&uploadOk);
    // The upper bound of 1024 * 1024 MiB keeps the byte count computed below at no more than 2^40,
    // far inside qint64.
    if (!portOk || port > 65535 || address.isNull() || !uploadOk || maxUploadMb <= 0 ||
        maxUploadMb > 1024 * 1024) {
        std::fprintf(stderr, "tolven-account-service: bad --port, --bind or --max-upload-mb\n");
        return 2;
    }
    // Only a warning is printed: any address QHostAddress could parse is used.
    if (!address.isLoopback())
        std::fprintf(stderr,
                     "tolven-account-service: warning: listening on %s, which is not a loopback address; "
                     "plain http is readable on the network\n",
                     qPrintable(address.toString()));

    const QString dataDir = parser.value(dataOption);
    // mkpath also succeeds when the folder already exists, so a rerun keeps its data.
    if (!QDir().mkpath(dataDir)) {
        std::fprintf(stderr, "tolven-account-service: cannot create %s\n", qPrintable(dataDir));
        return 1;
    }
    // Narrowed to owner-only even when the folder existed before, where the umask set above had no
    // say.
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    AccountService::Options options;
    options.databasePath = dataDir + QStringLiteral("/accounts.sqlite");
    options.outboxPath = dataDir + QStringLiteral("/outbox.txt");
    options.backupFolder = dataDir + QStringLiteral("/backups");
    // The default 1024 MiB gives 1,073,741,824 bytes, the same as the Options default.
    options.maxBodyBytes = maxUploadMb * 1024 * 1024;
    options.latestVersion = parser.value(latestOption);
    options.downloadUrl = parser.value(downloadOption);
    options.releaseNotes = parser.value(notesOption);
    // Every option not set here keeps its Options default, such as code lifetimes, throttles and
    // connection limits.
    AccountService service(options);
    // listen answers the bound port, so with --port 0 this is the port the system picked; 0 means
    // the port could not be had.
    const quint16 bound = service.listen(address, quint16(port));
    if (bound == 0) {
        std::fprintf(stderr, "tolven-account-service: cannot listen on %s:%u\n",
                     qPrintable(address.toString()), port);
        return 1;
    }
    std::fprintf(stdout, "Tolven account service on http://%s:%u\n  data:   %s\n  outbox: %s\n",
                 qPrintable(address.toString()), unsigned(bound), qPrintable(options.databasePath),
                 qPrintable(options.outboxPath));
    std::fflush(stdout);
    // The port file is written only after listening succeeded, so whoever waits for it can connect
    // at once. If it cannot be opened, nothing is written and the service still runs.
    if (parser.isSet(portFileOption)) {
        QFile file(parser.value(portFileOption));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(bound) + '\n');
    }
    // Requests are answered only inside the event loop, which runs until the application quits.
    return app.exec();
}
