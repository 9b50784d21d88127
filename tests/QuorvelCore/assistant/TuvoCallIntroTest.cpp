/*
 * Checks the fixed texts of a Tuvo call and the rule that a user hears the first-call greeting
 * once. The rule rests on a stored flag per user: needsGreeting reads it and markHeard sets it,
 * both through the key from heardKey. In-memory preferences stand behind it, so the order of calls
 * within the test matters.
 */
#include "assistant/TuvoCallIntro.h"

#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(TuvoCallIntroTest, TheGreetingIsHeardOncePerUser)
{
    InMemoryPreferences preferences;
    const QUuid ada = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    const QUuid bo = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000BC"_s);
    // Without a user there is no key to remember the greeting under, so none is due, and marking
    // it heard leaves Ada's flag unset.
    EXPECT_FALSE(TuvoCallIntro::needsGreeting(std::nullopt, preferences));
    TuvoCallIntro::markHeard(std::nullopt, preferences);
    EXPECT_FALSE(preferences.contains(TuvoCallIntro::heardKey(ada)));

    EXPECT_TRUE(TuvoCallIntro::needsGreeting(ada, preferences));
    TuvoCallIntro::markHeard(ada, preferences);
    EXPECT_FALSE(TuvoCallIntro::needsGreeting(ada, preferences));
    EXPECT_TRUE(TuvoCallIntro::needsGreeting(bo, preferences)) << "another user on the same desktop";
    // Spells the key out instead of calling heardKey, because a changed key would make users who
    // have heard the greeting hear it again.
    EXPECT_EQ(preferences.boolValue(u"tuvo_first_call_intro_heard_v1_2b5a1c9e-0000-4000-8000-0000000000ab"_s), true);
    preferences.setValue(TuvoCallIntro::heardKey(bo), u"yes"_s);
    EXPECT_TRUE(TuvoCallIntro::needsGreeting(bo, preferences)) << "only a stored true counts";
}

TEST(TuvoCallIntroTest, TextsAndTheCallClock)
{
    EXPECT_TRUE(TuvoCallIntro::greeting(true).contains(u"catch you up on your Claude Code chats"_s));
    EXPECT_TRUE(TuvoCallIntro::greeting(false).endsWith(u"add tasks and notes for you. What can I do for you?"_s));
    EXPECT_EQ(TuvoCallIntro::hint(false), u"Ask about your notes and meetings, check what's on your list, or add a task."_s);
    EXPECT_EQ(TuvoCallIntro::hint(true),
              u"Ask where a project stands, check your notes, or hand off new work. Nothing changes code without your yes."_s);
    EXPECT_EQ(TuvoCallIntro::callFailedText,
              u"Tuvo couldn't take the call. Check your connection, or try again in a minute."_s);
    // Minutes run on past the hour without an hours field: 3661 seconds are 61 full minutes and
    // one second, shown as 61:01. Seconds are padded to two digits, and a negative time shows as
    // 0:00.
    struct Case { qint64 seconds; const char *text; };
    for (const Case &c : std::vector<Case>{{-5, "0:00"}, {0, "0:00"}, {59, "0:59"}, {75, "1:15"}, {3600, "60:00"},
                                           {3661, "61:01"}})
        EXPECT_EQ(TuvoCallIntro::clockText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

} // namespace
} // namespace quorvel::test
