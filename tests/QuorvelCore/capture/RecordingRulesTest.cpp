/*
 * These tests cover three small rules used while recording: warning after a stretch of silence,
 * choosing and describing the spoken languages, and warning before a length limit. They call the
 * rules directly with levels, times and language codes, so no audio device or clock is involved.
 * The silence rule keeps state between calls, and its observations must be read in sequence; the
 * rest are plain lookups and calculations.
 */
#include "capture/CaptureSilenceRule.h"
#include "capture/RecordingLanguage.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(CaptureSilenceRuleTest, WarnsAfterAnUnbrokenSilentStretch)
{
    // The arguments of observe are the level and the time in seconds. Silence starting at 0 warns
    // at 30 but not at 29.9, so the limit itself is included.
    CaptureSilenceRule rule(30);
    EXPECT_FALSE(rule.observe(0, 0));
    EXPECT_FALSE(rule.observe(1e-6f, 29.9));
    EXPECT_TRUE(rule.observe(0, 30));
    EXPECT_FALSE(rule.observe(0.5f, 31));
    EXPECT_EQ(rule.silentSince, std::nullopt);
    // Sound at 31 ended the first stretch, so the count starts again from 32 rather than from 0.
    EXPECT_FALSE(rule.observe(0, 32));
    EXPECT_EQ(rule.silentSince, 32.0);
    // Exactly the floor counts as sound.
    EXPECT_FALSE(rule.observe(CaptureSilenceRule::floor, 70));
    // 70 lies 38 seconds after 32, so a warning would have come had this level been taken as
    // silence.
    EXPECT_EQ(rule.silentSince, std::nullopt);
    rule.observe(0, 80);
    rule.reset();
    EXPECT_EQ(rule.silentSince, std::nullopt);
}

TEST(RecordingLanguageTest, OptionsLabelsAndSummaries)
{
    ASSERT_EQ(RecordingLanguage::options().size(), 12);
    EXPECT_EQ(RecordingLanguage::options().first().code, QStringLiteral("en"));
    EXPECT_EQ(RecordingLanguage::options().last().label, QStringLiteral("Turkish"));
    EXPECT_EQ(RecordingLanguage::autoDetectCode, QStringLiteral("auto"));
    // The lookup is case-sensitive, and the code for automatic detection is not one of the listed
    // languages.
    EXPECT_EQ(RecordingLanguage::label(QStringLiteral("EN")), std::nullopt);
    EXPECT_EQ(RecordingLanguage::label(QStringLiteral("uk")), QStringLiteral("Ukrainian"));
    EXPECT_EQ(RecordingLanguage::label(QStringLiteral("auto")), std::nullopt);

    // Unknown codes are left out, and a list with nothing known reads as None. Order and
    // duplicates are kept, and the last two names are joined by "and" without a comma.
    const std::vector<std::pair<QStringList, QString>> summaries{
        {{}, QStringLiteral("None")},
        {{QStringLiteral("xx")}, QStringLiteral("None")},
        {{QStringLiteral("en")}, QStringLiteral("English")},
        {{QStringLiteral("en"), QStringLiteral("ru")}, QStringLiteral("English and Russian")},
        {{QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("el")}, QStringLiteral("English, Russian and Greek")},
        {{QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("xx"), QStringLiteral("es")},
         QStringLiteral("German, French and Spanish")},
        {{QStringLiteral("de"), QStringLiteral("de")}, QStringLiteral("German and German")},
    };
    for (const auto &[codes, text] : summaries)
        EXPECT_EQ(RecordingLanguage::displayList(codes), text) << codes.join(u',').toStdString();
}

TEST(RecordingLanguageTest, DeviceLanguageComesFirst)
{
    EXPECT_EQ(RecordingLanguage::deviceDefaultCode({QStringLiteral("en-GB"), QStringLiteral("de")}), QStringLiteral("en"));
    // Case and region are ignored: PT-br becomes pt. A language that is not offered gives no
    // default.
    EXPECT_EQ(RecordingLanguage::deviceDefaultCode({QStringLiteral("PT-br")}), QStringLiteral("pt"));
    EXPECT_EQ(RecordingLanguage::deviceDefaultCode({QStringLiteral("zh-Hans")}), std::nullopt);
    EXPECT_EQ(RecordingLanguage::deviceDefaultCode(QStringList{}), std::nullopt);

    const auto preferring = RecordingLanguage::optionsPreferringDevice({QStringLiteral("uk-UA")});
    ASSERT_EQ(preferring.size(), 12);
    // The device language moves to the front and the others close up behind it: en, first before,
    // is now second. The size stays at 12, so the language is moved and not added twice.
    EXPECT_EQ(preferring[0].code, QStringLiteral("uk"));
    EXPECT_EQ(preferring[1].code, QStringLiteral("en"));
    EXPECT_EQ(preferring[9].code, QStringLiteral("pl"));
    // A device language that is not on offer leaves the usual order untouched.
    EXPECT_EQ(RecordingLanguage::optionsPreferringDevice({QStringLiteral("ja")}), RecordingLanguage::options());
}

TEST(RecordingLanguageTest, Endonyms)
{
    EXPECT_EQ(RecordingLanguage::endonym(QStringLiteral("es")), QStringLiteral("Español"));
    EXPECT_EQ(RecordingLanguage::endonym(QStringLiteral("de")), QStringLiteral("Deutsch"));
    EXPECT_EQ(RecordingLanguage::endonym(QStringLiteral("xx")), std::nullopt);
}

TEST(RecordingLengthLimitTest, WarnsTwoMinutesBeforeAndStopsAtTheLimit)
{
    using RecordingLengthLimit::Action;
    // For a limit of 600 the warning starts at 600 - 120 = 480 and holds until 600, where stop
    // takes over. At a limit of 0 both would apply at once and stop wins. Without a limit even
    // 99999 seconds calls for nothing.
    const std::vector<std::tuple<double, std::optional<double>, Action>> cases{
        {479, 600, Action::none},   {480, 600, Action::warn}, {599.9, 600, Action::warn}, {600, 600, Action::stop},
        {700, 600, Action::stop},   {1, 120, Action::warn},   {0, 0, Action::stop},       {99999, std::nullopt, Action::none},
        {14279, 14400, Action::none}, {14280, 14400, Action::warn},
    };
    for (const auto &[elapsed, limit, action] : cases)
        EXPECT_EQ(RecordingLengthLimit::action(elapsed, limit), action) << elapsed;
}
