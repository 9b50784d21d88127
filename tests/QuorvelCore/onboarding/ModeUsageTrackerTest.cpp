/*
 * Checks how the tracker remembers which modes were used and whether its card was dismissed. A
 * tracker loads from the preferences it is given and stores changes there, so a second one built
 * on the same preferences shows what was kept. Forcing keeps the card visible but does not stop a
 * dismissal from being stored.
 */
#include "onboarding/ModeUsageTracker.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Counts writes, to show that a repeated use writes nothing.
class CountingModePreferences final : public Preferences
{
public:
    QVariant value(const QString &key) const override { return inner.value(key); }
    void setValue(const QString &key, const QVariant &value) override
    {
        ++writes;
        inner.setValue(key, value);
    }
    void remove(const QString &key) override { inner.remove(key); }
    bool contains(const QString &key) const override { return inner.contains(key); }
    void flush() override {}

    // Open to the test, so that seeding the stored list goes past the write counter.
    InMemoryPreferences inner;
    int writes = 0;
};

TEST(ModeUsageTrackerTest, LoadingDropsUnknownNamesAndUsesAreStoredOnceSorted)
{
    CountingModePreferences preferences;
    preferences.inner.setStringList(QStringLiteral("mac.modes.used"),
                                    {QStringLiteral("meeting"), QStringLiteral("teleport")});
    ModeUsageTracker tracker(preferences, false);
    EXPECT_EQ(tracker.used(), QSet<FourWaysMode>{FourWaysMode::meeting});
    EXPECT_FALSE(tracker.dismissed());

    tracker.markUsed(FourWaysMode::quickNote);
    tracker.markUsed(FourWaysMode::call);
    tracker.markUsed(FourWaysMode::call);
    // Three calls but two writes: quickNote and the first call each store the list, and the
    // repeated call stores nothing. The stored list comes out sorted, and the unknown teleport is
    // gone from it.
    EXPECT_EQ(preferences.writes, 2);
    EXPECT_EQ(preferences.stringListValue(QStringLiteral("mac.modes.used")),
              (QStringList{QStringLiteral("call"), QStringLiteral("meeting"), QStringLiteral("quickNote")}));

    ModeUsageTracker reloaded(preferences, false);
    EXPECT_EQ(reloaded.used().size(), 3);
}

TEST(ModeUsageTrackerTest, NonListValueLoadsAsNothingUsed)
{
    InMemoryPreferences preferences;
    // A stored bool is not a list, so loading has to read it as no modes used.
    preferences.setBool(QStringLiteral("mac.modes.used"), true);
    EXPECT_TRUE(ModeUsageTracker(preferences, false).used().isEmpty());
}

TEST(ModeUsageTrackerTest, CardShowsUntilAllFourAreUsedOrItIsDismissedUnlessForced)
{
    for (const bool forced : {false, true}) {
        InMemoryPreferences preferences;
        ModeUsageTracker tracker(preferences, forced);
        EXPECT_TRUE(tracker.shouldShowCard());
        for (const FourWaysMode mode : allFourWaysModes())
            tracker.markUsed(mode);
        EXPECT_EQ(tracker.shouldShowCard(), forced);

        InMemoryPreferences other;
        ModeUsageTracker dismissing(other, forced);
        dismissing.dismissCard();
        EXPECT_EQ(other.boolValue(QStringLiteral("mac.modes.cardDismissed")), true);
        EXPECT_EQ(dismissing.shouldShowCard(), forced);
        // Built with forcing off, so a true here comes from the stored dismissal.
        EXPECT_TRUE(ModeUsageTracker(other, false).dismissed());
    }
}

TEST(ModeUsageTrackerTest, EitherForceSwitchForcesTheCard)
{
    EXPECT_TRUE(ModeUsageTracker::forceShowCard({QStringLiteral("app"), QStringLiteral("--force-four-ways")}));
    EXPECT_TRUE(ModeUsageTracker::forceShowCard({QStringLiteral("app"), QStringLiteral("--force-three-ways")}));
    // The switch has to match as a whole: --force is merely the beginning of both accepted ones.
    EXPECT_FALSE(ModeUsageTracker::forceShowCard({QStringLiteral("app"), QStringLiteral("--force")}));
}

} // namespace
} // namespace quorvel::test
