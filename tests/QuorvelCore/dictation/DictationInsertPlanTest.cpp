#include "dictation/DictationInsertPlan.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using Reason = DictationFallbackReason;
using Mode = DictationInsertionMode;

TEST(DictationInsertPlanTest, TheFirstRuleThatHoldsDecides)
{
    const struct
    {
        Mode mode;
        bool trusted;
        bool secure;
        std::optional<qint32> front;
        std::optional<qint32> target;
        DictationInsertPlan plan;
    } cases[] = {
        // The preference beats everything, even a missing permission.
        {Mode::clipboardOnly, false, true, std::nullopt, 7, DictationInsertPlan::copyOnly(Reason::byPreference)},
        {Mode::clipboardOnly, true, false, 7, 7, DictationInsertPlan::copyOnly(Reason::byPreference)},
        // The permission beats a grabbed keyboard and a changed window.
        {Mode::autoPaste, false, true, 8, 7, DictationInsertPlan::copyOnly(Reason::noAccessibility)},
        {Mode::autoPaste, true, true, 8, 7, DictationInsertPlan::copyOnly(Reason::secureField)},
        {Mode::autoPaste, true, false, 8, 7, DictationInsertPlan::copyOnly(Reason::appChanged)},
        {Mode::autoPaste, true, false, std::nullopt, 7, DictationInsertPlan::copyOnly(Reason::appChanged)},
        {Mode::autoPaste, true, false, 7, 7, DictationInsertPlan::paste()},
        // No target: the front window is not looked at.
        {Mode::autoPaste, true, false, std::nullopt, std::nullopt, DictationInsertPlan::paste()},
        {Mode::autoPaste, true, false, 9, std::nullopt, DictationInsertPlan::paste()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DictationInsertPlan::decide(c.mode, c.trusted, c.secure, c.front, c.target), c.plan)
            << insertionModeName(c.mode).toStdString() << " trusted=" << c.trusted << " secure=" << c.secure
            << " front=" << c.front.value_or(-1) << " target=" << c.target.value_or(-1);
    }
}

TEST(DictationInsertPlanTest, ModeAndReasonNamesAreTheCaseNames)
{
    EXPECT_EQ(insertionModeFromName(QStringLiteral("clipboardOnly")), Mode::clipboardOnly);
    EXPECT_EQ(insertionModeFromName(QStringLiteral("autoPaste")), Mode::autoPaste);
    EXPECT_EQ(insertionModeFromName(QStringLiteral("ClipboardOnly")), std::nullopt);
    EXPECT_EQ(fallbackReasonName(Reason::noAccessibility), QStringLiteral("noAccessibility"));
    EXPECT_EQ(fallbackReasonName(Reason::selectionChanged), QStringLiteral("selectionChanged"));
}

} // namespace
} // namespace quorvel::test
