/*
 * Runs tests that need no GUI, isolating the environment before the application object exists and
 * starts reading it.
 */
#include "DeviceZoneGuard.h"
#include "TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    quorvel::test::installDeviceZoneGuard();
    return RUN_ALL_TESTS();
}
