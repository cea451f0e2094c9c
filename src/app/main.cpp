#include "app/application.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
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
    parser.process(app);

    Application application;
    application.start(parser.value(route));
    return app.exec();
}
