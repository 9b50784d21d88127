// The upload queue's network status while NetworkManager has hung: Qt's status backends ask it synchronously on the
// window's thread (25 s); the monitor asks first, and without an answer within its bound the uploads follow their
// timer; once NetworkManager answers, the status is Qt's.
#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldBusService.h"
#include "HungBusServices.h"
#include "LogCapture.h"
#include "ManualClock.h"

#include "QueueEnvironment.h"

#include <QtDBus/QDBusVariant>
#include <QtNetwork/QNetworkInformation>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// NetworkManager's manager object, once it answers at all: connected to the internet.
QDBusMessage managerReply(const QDBusMessage &call)
{
    if (call.member() == u"GetAll"_s)
        return call.createReply(QVariant::fromValue(QVariantMap{{u"State"_s, 70u}, {u"Connectivity"_s, 4u}}));
    if (call.member() == u"Get"_s)
        return call.createReply(QVariant::fromValue(QDBusVariant(70u)));
    return call.createReply();
}

class NetworkStatusOverAHungManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hungProgramSystemBus()) << "no private system bus";
        manager = std::make_unique<HeldBusService>(*hungProgramSystemBus(), u"org.freedesktop.NetworkManager"_s,
                                                   u"/org/freedesktop/NetworkManager"_s, &managerReply);
        ASSERT_TRUE(manager->registered());
    }

    std::unique_ptr<HeldBusService> manager;
    ManualClock clock;
};

// Qt keeps the backend it loaded for the process: the silent case runs before the answering one.
TEST_F(NetworkStatusOverAHungManagerTest, ANetworkManagerThatNeverAnswersHoldsNoWindowAndThenOneThatAnswersIsFollowed)
{
    LogCapture log;
    {
        EventLoopStall stall([this] { manager->answerAll(); });
        QtNetworkStatusMonitor monitor(clock);
        monitor.begin();
        const bool asked = waitUntil([this] { return manager->held() >= 1; }, 10000);
        EXPECT_FALSE(stall.released()) << "the window's thread waited on NetworkManager until the test had it answer";
        EXPECT_LT(stall.longestMs(), 250) << "ms without a turn of the event loop";
        ASSERT_TRUE(asked) << "NetworkManager was asked";
        clock.advance(QtNetworkStatusMonitor::networkManagerBound);
        ASSERT_TRUE(waitUntil([&] { return !log.lines().filter(u"NetworkManager did not answer"_s).isEmpty(); }, 10000));
        EXPECT_EQ(QNetworkInformation::instance(), nullptr) << "no backend asks it on this thread";
    }

    QtNetworkStatusMonitor monitor(clock);
    std::optional<bool> reported;
    QObject::connect(&monitor, &NetworkStatusMonitor::statusReported, [&reported](bool online) { reported = online; });
    monitor.begin();
    ASSERT_TRUE(waitUntil([this] { return manager->held() >= 1; }, 10000));
    manager->answerAll();
    ASSERT_TRUE(waitUntil([] { return QNetworkInformation::instance() != nullptr; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return reported.has_value(); }, 10000));
    EXPECT_EQ(reported, std::optional<bool>(true));
}

} // namespace
} // namespace quorvel::test
