#include "support/FirstFrameWait.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;

namespace {

class FirstFrameWaitTest : public ::testing::Test
{
protected:
    void TearDown() override { FirstFrameWait::release(); }
};

} // namespace

TEST_F(FirstFrameWaitTest, WithNothingHeldWorkRunsAtOnce)
{
    QObject context;
    bool ran = false;
    FirstFrameWait::run(&context, [&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

// Kept work runs in the order it came, skips what its context no longer exists for, and work asked for while the
// kept work runs runs at once.
TEST_F(FirstFrameWaitTest, HeldWorkRunsOnReleaseInOrderAndOnlyForLivingContexts)
{
    QObject kept;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    FirstFrameWait::hold();
    ASSERT_TRUE(FirstFrameWait::holding());
    FirstFrameWait::run(&kept, [&ran, &kept] {
        ran << QStringLiteral("first");
        FirstFrameWait::run(&kept, [&ran] { ran << QStringLiteral("asked while running"); });
    });
    FirstFrameWait::run(gone.get(), [&ran] { ran << QStringLiteral("gone"); });
    FirstFrameWait::run(&kept, [&ran] { ran << QStringLiteral("second"); });
    gone.reset();
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs while held";

    FirstFrameWait::release();
    EXPECT_FALSE(FirstFrameWait::holding());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("asked while running"), QStringLiteral("second")}));

    FirstFrameWait::run(&kept, [&ran] { ran << QStringLiteral("after"); });
    EXPECT_EQ(ran.last(), QStringLiteral("after"));
}
