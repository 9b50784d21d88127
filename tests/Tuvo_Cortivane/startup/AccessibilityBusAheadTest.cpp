// The accessibility bus as desktops have it: none, one that answers with assistive technology off or on (its
// registry answering or hung), and one that has hung. The questions go to private buses of the test's own, never
// the process's session bus, which Qt's own bridge watches.
#include "HeldBusService.h"
#include "PrivateSessionBus.h"

#include "startup/AccessibilityBusAhead.h"

#include <QtCore/QElapsedTimer>
#include <QtDBus/QDBusVariant>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Verdict = AccessibilityBusAhead::Verdict;

enum class Service { none, hung, off, onRegistryAnswers, onRegistryHung };

struct BusCase
{
    const char *name;
    Service service;
    Verdict verdict;
};

class AccessibilityBusAheadTest : public ::testing::TestWithParam<BusCase>
{
};

// org.a11y.Bus as it answers: its status (both flags `on`) and the address of `accessibilityBus`.
HeldBusService::Reply answering(bool on, QString accessibilityBus)
{
    return [on, accessibilityBus](const QDBusMessage &call) {
        if (call.member() == u"GetAll"_s)
            return call.createReply(QVariant::fromValue(QVariantMap{{u"IsEnabled"_s, QVariant::fromValue(QDBusVariant(on))},
                                                                    {u"ScreenReaderEnabled"_s, QVariant::fromValue(QDBusVariant(on))}}));
        if (call.member() == u"GetAddress"_s)
            return call.createReply(accessibilityBus);
        return call.createErrorReply(QDBusError::UnknownMethod, call.member());
    };
}

TEST_P(AccessibilityBusAheadTest, TheVerdictComesWithinTheBoundWhateverTheBusDoes)
{
    const BusCase &c = GetParam();
    PrivateSessionBus session;
    PrivateSessionBus accessibility;
    ASSERT_TRUE(session.running() && accessibility.running());
    std::unique_ptr<HeldBusService> status;
    std::unique_ptr<HeldBusService> registry;
    const bool on = c.service == Service::onRegistryAnswers || c.service == Service::onRegistryHung;
    if (c.service != Service::none) {
        status = std::make_unique<HeldBusService>(session, u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                  answering(on, accessibility.address()));
        ASSERT_TRUE(status->registered());
        if (c.service != Service::hung)
            status->answerAll();
    }
    if (on) {
        registry = std::make_unique<HeldBusService>(accessibility, u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/registry"_s,
                                                    [](const QDBusMessage &call) { return call.createReply(); });
        ASSERT_TRUE(registry->registered());
        if (c.service == Service::onRegistryAnswers)
            registry->answerAll();
    }
    const std::unique_ptr<QDBusConnection> bus = session.connect(u"asking"_s);

    QElapsedTimer asked;
    asked.start();
    EXPECT_EQ(AccessibilityBusAhead::ask(*bus, 400ms), c.verdict);
    // The hung call is given up at the bound, not at the bus's 25 s.
    EXPECT_LT(asked.elapsed(), 10000);
    if (c.service == Service::hung)
        EXPECT_EQ(status->held(), 1);
    if (c.service == Service::onRegistryHung)
        EXPECT_EQ(registry->held(), 1);
}

INSTANTIATE_TEST_SUITE_P(Buses, AccessibilityBusAheadTest,
                         ::testing::Values(BusCase{"NoAccessibilityBus", Service::none, Verdict::absent},
                                           BusCase{"Hung", Service::hung, Verdict::silent},
                                           BusCase{"AnsweringWithAssistiveTechnologyOff", Service::off, Verdict::answered},
                                           BusCase{"OnWithItsRegistryAnswering", Service::onRegistryAnswers, Verdict::answered},
                                           BusCase{"OnWithItsRegistryHung", Service::onRegistryHung, Verdict::silent}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
