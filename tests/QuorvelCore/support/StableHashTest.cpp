#include "support/StableHash.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

TEST(StableHashTest, MatchesTheReferenceValues)
{
    EXPECT_EQ(StableHash::hash(u""), 0xcbf29ce484222325ULL);
    EXPECT_DOUBLE_EQ(StableHash::unit(u""), 0.656037);
    EXPECT_DOUBLE_EQ(StableHash::fraction(u""), 61795.0 / 100003.0);

    EXPECT_DOUBLE_EQ(StableHash::unit(u"abc", 0), 0.433931);
    EXPECT_DOUBLE_EQ(StableHash::unit(u"abc", 1), 0.50915);
    EXPECT_DOUBLE_EQ(StableHash::unit(u"abc", 2), 0.957921);
    EXPECT_DOUBLE_EQ(StableHash::fraction(u"abc"), 10076.0 / 100003.0);
}

TEST(StableHashTest, HashesTheUtf8BytesWithoutNormalising)
{
    // FNV-1a over C3 A9 by hand.
    quint64 expected = 0xcbf29ce484222325ULL;
    for (quint8 byte : {quint8(0xC3), quint8(0xA9)})
        expected = (expected ^ byte) * 0x100000001b3ULL;
    EXPECT_EQ(StableHash::hash(u"é"), expected);
    EXPECT_EQ(StableHash::hash(u"é"), 0x0ac21707b7181e01ULL);
    // The decomposed form is other bytes, so another hash.
    EXPECT_EQ(StableHash::hash(u"e\u0301"), 0xc0c9d418ee802e1fULL);
    // Four-byte forms and the byte-wise conversion agree.
    for (const QString &text : {u"😀 map"_s, u"Ünïcödé ✓"_s, u"\U0001F9ED"_s}) {
        quint64 state = 0xcbf29ce484222325ULL;
        for (char byte : text.toUtf8())
            state = (state ^ quint8(byte)) * 0x100000001b3ULL;
        EXPECT_EQ(StableHash::hash(text), state) << text.toStdString();
    }
}

TEST(StableHashTest, NegativeMixIsItsTwosComplementAndResultsStayBelowOne)
{
    // -1 × golden ratio wraps to its two's complement: computed apart with unsigned arithmetic.
    const quint64 abc = StableHash::hash(u"abc");
    EXPECT_DOUBLE_EQ(StableHash::unit(u"abc", -1), double((abc ^ (0ULL - 0x9E3779B97F4A7C15ULL)) % 1000000) / 1e6);
    EXPECT_DOUBLE_EQ(StableHash::unit(u"abc", -1), 0.042464);
    EXPECT_DOUBLE_EQ(StableHash::unit(u"abc", -2), 0.593693);

    // Texts whose hash sits on the top remainder give the largest values, still below 1.
    EXPECT_EQ(StableHash::hash(u"n360531") % 1000000, 999999u);
    EXPECT_DOUBLE_EQ(StableHash::unit(u"n360531"), 0.999999);
    EXPECT_LT(StableHash::unit(u"n360531"), 1.0);
    EXPECT_EQ(StableHash::hash(u"n255159") % 100003, 100002u);
    EXPECT_DOUBLE_EQ(StableHash::fraction(u"n255159"), 100002.0 / 100003.0);
    EXPECT_LT(StableHash::fraction(u"n255159"), 1.0);
    EXPECT_LT(StableHash::millionths(~0ULL), 1.0);
}
