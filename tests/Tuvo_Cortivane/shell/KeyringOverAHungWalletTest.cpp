// The keyring on a KDE Plasma desktop whose wallet has hung: the keyring library looks for the wallet with a
// blocking call of half a second before its first job. This process's session bus holds a wallet that takes every
// call and answers none; the first read of a secret never holds the window's thread for it.
#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldBusService.h"
#include "HungBusServices.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "secrets/KeychainSecretStore.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(KeyringOverAHungWalletTest, TheFirstReadNeverHoldsTheWindowsThreadForTheWalletCheck)
{
    ASSERT_TRUE(hungProgramSessionBus()) << "no private session bus";
    // The library looks for the wallet first on Plasma 5; it reads the desktop once, at its first job.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "5");
    HeldBusService wallet(*hungProgramSessionBus(), u"org.kde.kwalletd5"_s, u"/modules/kwalletd5"_s,
                          [](const QDBusMessage &call) { return call.createErrorReply(QDBusError::Failed, u"hung"_s); });
    ASSERT_TRUE(wallet.registered());
    LogCapture log;
    ManualClock clock;
    KeychainSecretStore secrets(u"tuvo-hung-wallet-test"_s, clock);

    // Should the check wait on this thread, the watchdog has the wallet answer after three seconds.
    EventLoopStall stall([&wallet] { wallet.answerAll(); });
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> reading = trackOutcome(secrets.read(u"session"_s), outcome);
    // The check has ended (the wallet did not answer) once the read met the keyring behind it, which this bus lacks.
    const bool checked = waitUntil([&] { return outcome->done || log.contains(u"[Keyring] The system keyring is not ready"_s); }, 20000);
    EXPECT_FALSE(stall.released()) << "the window's thread waited on the wallet until the test had it answer";
    EXPECT_LT(stall.longestMs(), 250) << "ms without a turn of the event loop";
    EXPECT_TRUE(checked) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(wallet.held(), 1) << "the library's look for the wallet";
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("KDE_SESSION_VERSION");
}

} // namespace
} // namespace quorvel::test
