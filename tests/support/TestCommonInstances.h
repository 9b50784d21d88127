#pragma once

// In the tests' precompiled header: the comparisons most test units make, and the gateway fixtures
// a third of them build on, are compiled once per build instead of once per unit. Nothing calls this.

#include "SignedInGatewayFixture.h"

#include "support/JsonCommonInstances.h"

#include <gtest/gtest.h>

namespace quorvel::test::precompiled {

inline void instantiateCommonComparisons()
{
    EXPECT_EQ(Json(), Json());
    EXPECT_EQ(Json(), std::string());
    EXPECT_EQ(QString(), QString());
    EXPECT_EQ(QStringList(), QStringList());
    EXPECT_EQ(QByteArray(), QByteArray());
    EXPECT_EQ(QUuid(), QUuid());
    EXPECT_EQ(QDateTime(), QDateTime());
    EXPECT_TRUE(QString().isEmpty());
}

} // namespace quorvel::test::precompiled
