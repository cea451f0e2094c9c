#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    // Discovery runs this binary at build time, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TolvenTests"));
    QApplication::setOrganizationName(QStringLiteral("TolvenTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
