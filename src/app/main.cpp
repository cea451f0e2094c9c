#include "app/application.h"
#include "app/first_frame_watch.h"
#include "app/first_page_loads.h"
#include "app/page_navigator.h"
#include "core/documents_folder.h"
#include "core/documents_folder_lock.h"
#include "core/first_frame_loads.h"
#include "core/process_memory.h"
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
    return app.exec();
}
