#include "QuickNoteChordTrigger.h"
#include "preferences/InMemoryPreferences.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(QuickNoteChordTriggerTest, EnabledUnlessTheSwitchIsStoredOffAndNeverAvailableOnThisDesktop)
{
    InMemoryPreferences preferences;
    QuickNoteChordTrigger trigger(preferences);
    QSignalSpy changed(&trigger, &QuickNoteChordTrigger::enabledChanged);

    EXPECT_TRUE(trigger.isEnabled());
    preferences.setString(u"quickNote.chordEnabled"_s, u"maybe"_s);
    EXPECT_TRUE(trigger.isEnabled());
    preferences.setBool(u"quickNote.chordEnabled"_s, false);
    EXPECT_FALSE(trigger.isEnabled());
    preferences.setBool(u"quickNote.chordEnabled"_s, true);
    EXPECT_TRUE(trigger.isEnabled());

    // The Fn key never reaches programs here: texts about the chord read as with it off.
    EXPECT_FALSE(trigger.isChordAvailable());
    trigger.start();
    EXPECT_TRUE(trigger.isStarted());
    EXPECT_EQ(changed.size(), 1);
}

} // namespace
} // namespace quorvel
