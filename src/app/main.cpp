#include "app/application.h"
#include "app/first_frame_watch.h"
#include "app/first_page_loads.h"
#include "app/page_navigator.h"
#include "core/documents_folder.h"
#include "core/documents_folder_lock.h"
#include "core/first_frame_loads.h"
#include "core/process_memory.h"
#include "db/app_database.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolven"));
    QApplication::setOrganizationName(QStringLiteral("Tolven"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVEN_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption route(QStringLiteral("route"),
                                   QStringLiteral("Open this route instead of the splash screen."),
                                   QStringLiteral("name"), QStringLiteral("/splash"));
    parser.addOption(route);
    const QCommandLineOption quitAfterFirstFrame(
        QStringLiteral("quit-after-first-frame"),
        QStringLiteral("Quit as soon as the first page has been painted (start-up measurements)."));
    parser.addOption(quitAfterFirstFrame);
    parser.process(app);

    // Before anything reads the books: a second window on the same file would overwrite the first.
    const QString folder = documentsFolder();
    DocumentsFolderLock folderLock(folder);
    if (!folder.isEmpty() && !folderLock.tryLock()) {
        QMessageBox::critical(nullptr, QStringLiteral("Tolven"), folderLock.refusalText());
        return 1;
    }

    Application application;
    // The long book reads wait until the first page past the splash is shown; meanwhile the screens
    // show that they are loading. A measurement that quits at the first frame never reads them.
    FirstFrameLoads::hold();
    if (parser.isSet(quitAfterFirstFrame))
        new FirstFrameWatch(application.window(), [] { QCoreApplication::quit(); });
    else
        new FirstPageLoads(application.navigator(), application.window());
    application.start(parser.value(route));
    const int exitCode = app.exec();
    // The workers have stopped (at aboutToQuit): leave the book whole in its own file, for a copy or
    // a sync tool that takes the file without its log. When another program's reader keeps the log
    // from being emptied, the next start reads it as usual.
    try {
        AppDatabase::instance().checkpointLog();
    } catch (const std::exception &e) {
        qWarning("The book's log could not be copied into the book file: %s", e.what());
    }
    return exitCode;
}
