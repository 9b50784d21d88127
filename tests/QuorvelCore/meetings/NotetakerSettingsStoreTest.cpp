/*
 * Checks how the notetaker settings are read from preferences, written back and put into words. A
 * store takes its values when it is created and keeps them, while its setters write through at
 * once, so a second store over the same preferences shows what was saved. The preferences object
 * is declared before the store built on it and is therefore destroyed after it.
 */
#include "meetings/NotetakerSettingsStore.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel::test {
namespace {

TEST(NotetakerSettingsStoreTest, AbsentKeysGiveDefaultsAndPresentOnesAreUsedAsStored)
{
    InMemoryPreferences fresh;
    NotetakerSettingsStore defaults(fresh);
    EXPECT_EQ(defaults.maxRecordingSeconds(), 14400);
    EXPECT_TRUE(defaults.companionOpensAutomatically());
    EXPECT_EQ(defaults.alertLeadSeconds(), 300);
    EXPECT_TRUE(defaults.showNextMeetingInMenuBar());
    EXPECT_FALSE(defaults.stopWhenCallEnds());

    // No range check: a stored 0 or a negative limit stays, a stored false is not the default.
    for (const double stored : {0.0, -5.0, 1800.0}) {
        InMemoryPreferences preferences;
        // The keys are spelled out instead of being taken from the store. Renaming one there would
        // lose values that are already saved, and this makes such a change fail.
        preferences.setDouble(QStringLiteral("notetakerMaxRecordingSeconds"), stored);
        preferences.setBool(QStringLiteral("notetakerCompanionOpensAutomatically"), false);
        preferences.setDouble(QStringLiteral("notetakerAlertLeadSeconds"), stored);
        preferences.setBool(QStringLiteral("notetakerShowNextMeetingInMenuBar"), false);
        NotetakerSettingsStore store(preferences);
        EXPECT_EQ(store.maxRecordingSeconds(), stored);
        EXPECT_FALSE(store.companionOpensAutomatically());
        EXPECT_EQ(store.alertLeadSeconds(), stored);
        EXPECT_FALSE(store.showNextMeetingInMenuBar());
    }

    // An absent lead means 300 s, so a stored 0 must not be mistaken for an absent one: it has to
    // come back as 0 and read "0 sec".
    InMemoryPreferences zeroLead;
    zeroLead.setDouble(QStringLiteral("notetakerAlertLeadSeconds"), 0);
    NotetakerSettingsStore zero(zeroLead);
    EXPECT_EQ(NotetakerSettingsStore::leadLabel(zero.alertLeadSeconds()), QStringLiteral("0 sec"));
}

TEST(NotetakerSettingsStoreTest, EveryAssignmentIsWrittenAtOnceAndReadByANewStore)
{
    InMemoryPreferences preferences;
    NotetakerSettingsStore store(preferences);
    int limitChanges = 0;
    // Connected without a context object, so the lambda runs directly inside the setter and the
    // count is up to date without an event loop. Of the four assignments below only the first
    // concerns the limit, hence one signal.
    QObject::connect(&store, &NotetakerSettingsStore::maxRecordingSecondsChanged, [&] { ++limitChanges; });

    store.setMaxRecordingSeconds(3600);
    store.setCompanionOpensAutomatically(false);
    store.setStopWhenCallEnds(true);
    store.setAlertLeadSeconds(30);
    EXPECT_EQ(limitChanges, 1);
    EXPECT_EQ(preferences.boolValue(QStringLiteral("notetakerStopWhenCallEnds")), true);
    EXPECT_EQ(preferences.doubleValue(QStringLiteral("notetakerAlertLeadSeconds")), 30.0);
    EXPECT_EQ(preferences.doubleValue(QStringLiteral("notetakerMaxRecordingSeconds")), 3600.0);
    EXPECT_EQ(preferences.boolValue(QStringLiteral("notetakerCompanionOpensAutomatically")), false);

    // No save call lies between the setters and this second store, which shows that each
    // assignment reached the preferences by itself.
    NotetakerSettingsStore reread(preferences);
    EXPECT_EQ(reread.maxRecordingSeconds(), 3600);
    EXPECT_FALSE(reread.companionOpensAutomatically());
    EXPECT_TRUE(reread.stopWhenCallEnds());
    EXPECT_EQ(reread.alertLeadSeconds(), 30);

    // Outside changes after creation are not observed.
    preferences.setDouble(QStringLiteral("notetakerMaxRecordingSeconds"), 7200);
    EXPECT_EQ(reread.maxRecordingSeconds(), 3600);
}

// Hours are cut, not rounded: 5400 / 3600 = 1.5 gives "1 hour", and 1800 gives "0 hours" rather
// than "Off", because a limit is still set. "Off" also has to cover NaN, which fails every ordered
// comparison, so a plain test for seconds <= 0 would let it through.
TEST(NotetakerSettingsStoreTest, LimitLabelCountsWholeHours)
{
    const struct
    {
        double seconds;
        const char *label;
    } cases[] = {
        {0, "Off"},
        {-1, "Off"},
        {std::numeric_limits<double>::quiet_NaN(), "Off"},
        {1800, "0 hours"},
        {3600, "1 hour"},
        {5400, "1 hour"},
        {7200, "2 hours"},
        {14400, "4 hours"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotetakerSettingsStore::limitLabel(c.seconds), QString::fromUtf8(c.label)) << c.seconds;
}

// Seconds are shown below 60 and minutes from 60 on, both cut: 59.9 gives "59 sec" and 90 gives "1
// min". A negative lead stays in the seconds form and keeps its sign.
TEST(NotetakerSettingsStoreTest, LeadLabelCountsWholeSecondsThenWholeMinutes)
{
    const struct
    {
        double seconds;
        const char *label;
    } cases[] = {
        {0, "0 sec"}, {15, "15 sec"}, {59, "59 sec"}, {59.9, "59 sec"}, {60, "1 min"},
        {90, "1 min"}, {300, "5 min"}, {600, "10 min"}, {-30, "-30 sec"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotetakerSettingsStore::leadLabel(c.seconds), QString::fromUtf8(c.label)) << c.seconds;
}

} // namespace
} // namespace quorvel::test
