#include "db/app_database.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolven"));
    QApplication::setOrganizationName(QStringLiteral("Tolven"));
    AppDatabase::instance();
    QMainWindow window;
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
