/*
 * Checks when a quick note's title counts as final rather than as missing or still a progress
 * placeholder.
 */
#include "onboarding/QuickNoteResult.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(QuickNoteResultTest, OnlyTextWithoutTheMicrophonePlaceholderIsFinal)
{
    struct Case
    {
        std::optional<QString> text;
        bool final;
    };
    // Leading whitespace is skipped before looking for a microphone emoji. U+1F399 rules a title
    // out at its start but not later in the text, and another emoji in front, U+1F4DD, is
    // accepted.
    const Case cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral(" \n\t "), false},
        {QString::fromUtf8("\U0001F399\uFE0F Processing..."), false},
        {QString::fromUtf8("  \n\U0001F3A4 Transcribing"), false},
        {QStringLiteral("Groceries for the week"), true},
        {QString::fromUtf8("Notes \U0001F399 later in the text"), true},
        {QString::fromUtf8("\U0001F4DD Plan"), true},
        {QString::fromUtf8("\u0645\u0644\u0627\u062d\u0638\u0629"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickNoteResult::isFinalTitle(c.text), c.final) << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

} // namespace
} // namespace quorvel::test
