/*
 * Colour texts are read by Color::fromHex and compared with colours built from 0–255 components,
 * then the shared brand colour and the opacity arithmetic are checked. The number of characters
 * selects the form, three, six or eight, and other lengths give opaque black.
 */
#include "support/Color.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

struct HexCase
{
    const char *name;
    QString text;
    // Alpha comes last here but first in an eight-digit text: "80e51195" has alpha 0x80, which is
    // 128.
    int red, green, blue, alpha;
};

class ColorFromHex : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(ColorFromHex, readsTheDigitsByTheirCount)
{
    const HexCase &c = GetParam();
    EXPECT_EQ(Color::fromHex(c.text), Color::rgb255(c.red, c.green, c.blue, c.alpha)) << c.text.toStdString();
}

// Counting and reading are separate steps. "12zz56" counts as six characters, but reading stops at
// "z", so the value is 0x12 and just blue is set, to 18. "0xFFFFFF" counts as eight, and its value
// without the prefix leaves the alpha byte at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFromHex,
    ::testing::Values(HexCase{"brand", u"e51195"_s, 229, 17, 149, 255},
                      HexCase{"numberSign", u"#e51195"_s, 229, 17, 149, 255},
                      HexCase{"lineBreakAfter", u"e51195\n"_s, 229, 17, 149, 255},
                      HexCase{"upperCase", u"#E51195"_s, 229, 17, 149, 255},
                      HexCase{"alphaFirst", u"80e51195"_s, 229, 17, 149, 128},
                      HexCase{"opaqueBlueNotHalfRed", u"ff000080"_s, 0, 0, 128, 255},
                      HexCase{"threeDigitsDouble", u"f0a"_s, 255, 0, 170, 255},
                      HexCase{"white", u"fff"_s, 255, 255, 255, 255},
                      HexCase{"black", u"000"_s, 0, 0, 0, 255},
                      HexCase{"empty", u""_s, 0, 0, 0, 255},
                      HexCase{"loneNumberSign", u"#"_s, 0, 0, 0, 255},
                      HexCase{"fourDigits", u"ffff"_s, 0, 0, 0, 255},
                      HexCase{"fiveDigits", u"fffff"_s, 0, 0, 0, 255},
                      HexCase{"sevenDigits", u"fffffff"_s, 0, 0, 0, 255},
                      HexCase{"nineDigits", u"fffffffff"_s, 0, 0, 0, 255},
                      HexCase{"lettersStopTheReadingButCount", u"12zz56"_s, 0, 0, 18, 255},
                      HexCase{"blankInsideStays", u"#12 456"_s, 0, 0, 18, 255},
                      HexCase{"prefixSkippedButCounted", u"0xFFFFFF"_s, 255, 255, 255, 0},
                      HexCase{"lightGray", u"#EBEDF0"_s, 235, 237, 240, 255},
                      HexCase{"darkGray", u"#2C2C2E"_s, 44, 44, 46, 255}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColorRules, brandPinkIsBuiltOnceAndOpacityMultiplies)
{
    // Compares addresses, not colours: both calls must return a reference to the same object.
    EXPECT_EQ(&Color::brandPink(), &Color::brandPink());
    EXPECT_DOUBLE_EQ(Color::brandPink().red, 229 / 255.0);
    EXPECT_DOUBLE_EQ(Color::brandPink().opacity, 1.0);
    const Color faded = Color::brandPink().withOpacity(0.6);
    EXPECT_DOUBLE_EQ(faded.opacity, 0.6);
    EXPECT_DOUBLE_EQ(faded.green, Color::brandPink().green);
    // The new factor multiplies the opacity already there: 128/255 times 0.5 is 64/255.
    EXPECT_DOUBLE_EQ(Color::fromHex(u"80e51195").withOpacity(0.5).opacity, 64 / 255.0);
}

} // namespace
} // namespace quorvel
