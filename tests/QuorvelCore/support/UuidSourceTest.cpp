/*
 * Checks a predictable source of ids, which hands out given ids before counting, and the shared
 * system source, which makes random ones.
 */
#include "support/UuidSource.h"

#include <gtest/gtest.h>

TEST(UuidSourceTest, SequentialSourceGivesFixedIdsThenACounter)
{
    const QUuid first = QUuid::fromString(QStringLiteral("6f1c2a34-0000-4000-8000-00000000abcd"));
    quorvel::SequentialUuidSource source({first});
    EXPECT_EQ(source.next(), first);
    // The counter starts at 1 although one id was already handed out: fixed ids do not advance it.
    EXPECT_EQ(source.next().toString(QUuid::WithoutBraces), QStringLiteral("00000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(source.next().toString(QUuid::WithoutBraces), QStringLiteral("00000000-0000-4000-8000-000000000002"));
}

TEST(UuidSourceTest, SystemSourceGivesDistinctVersion4Ids)
{
    auto &source = quorvel::UuidSource::system();
    const QUuid a = source.next();
    const QUuid b = source.next();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.version(), QUuid::Random);
    EXPECT_FALSE(a.isNull());
}
