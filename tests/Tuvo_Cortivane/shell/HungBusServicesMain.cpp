// The program for the services Qt and the keyring library ask synchronously (the tray's watcher, NetworkManager, the
// desktop wallet), each stood in for by one that has hung. On the xcb platform under xvfb-run (Qt looks at the tray only there), with
// private session and system buses set before first use.
#include "HungBusServices.h"
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <csignal>

namespace quorvel::test {

namespace {
PrivateSessionBus *sessionBus = nullptr;
PrivateSessionBus *systemBus = nullptr;
} // namespace

PrivateSessionBus *hungProgramSessionBus()
{
    return sessionBus && sessionBus->running() ? sessionBus : nullptr;
}

PrivateSessionBus *hungProgramSystemBus()
{
    return systemBus && systemBus->running() ? systemBus : nullptr;
}

} // namespace quorvel::test

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quorvel::test::PrivateSessionBus session;
    quorvel::test::PrivateSessionBus system;
    quorvel::test::sessionBus = &session;
    quorvel::test::systemBus = &system;
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.address().toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.address().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The keyring's library (GIO) ends a process by SIGTERM once the session bus it spoke to is gone, which the
    // private bus is as this program ends.
    std::signal(SIGTERM, SIG_IGN);
    quorvel::test::sessionBus = quorvel::test::systemBus = nullptr;
    return result;
}
