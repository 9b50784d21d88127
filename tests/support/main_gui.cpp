#include "QmlWarningGuard.h"
#include "DeviceZoneGuard.h"
#include "TestEnvironment.h"

#include <QtGui/QGuiApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // A QML warning or error no test expected fails the test it happened in.
    quorvel::test::QmlWarningGuard::install();
    quorvel::test::installDeviceZoneGuard();
    return RUN_ALL_TESTS();
}
