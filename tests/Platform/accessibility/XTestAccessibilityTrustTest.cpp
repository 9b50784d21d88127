#include "PrivateXServer.h"

#include "accessibility/AccessibilityTrust.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(XTestAccessibilityTrust, trustedOnlyWhereTheDisplayOffersXTest)
{
    const test::PrivateXServer withXTest;
    if (!withXTest.problem().isEmpty())
        GTEST_SKIP() << withXTest.problem().toStdString();
    EXPECT_TRUE(XTestAccessibilityTrust(withXTest.display()).isProcessTrusted());

    const test::PrivateXServer withoutXTest({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_TRUE(withoutXTest.problem().isEmpty()) << withoutXTest.problem().toStdString();
    EXPECT_FALSE(XTestAccessibilityTrust(withoutXTest.display()).isProcessTrusted());

    // A display nobody serves cannot take keys either.
    EXPECT_FALSE(XTestAccessibilityTrust(QByteArrayLiteral(":979")).isProcessTrusted());
}

} // namespace
