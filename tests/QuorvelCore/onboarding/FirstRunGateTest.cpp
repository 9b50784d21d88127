/*
 * Tests three kinds of small per-user state that decide what a new user sees: the setup gate, the
 * voice note guide and the once-only flags. The gate is a pure decision from its arguments, while
 * the guide and the flags keep their state in preferences under keys that end in the user's id.
 * Both stored kinds move one way, from unset to armed to finished, and calls out of that order or
 * without a user leave the store untouched.
 */
#include "ManualClock.h"
#include "onboarding/FirstRunSetupGate.h"
#include "onboarding/FirstVoiceNoteGuideProgress.h"
#include "onboarding/OnceFlags.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const QUuid user = QUuid::fromString(QStringLiteral("6F1C2A34-0B7D-4E5F-9A10-1234567890AB"));
// The lower-case text without braces is the form used in preference keys and in the completed
// list.
const QString userText = QStringLiteral("6f1c2a34-0b7d-4e5f-9a10-1234567890ab");

TEST(FirstRunSetupGateTest, DecideAcrossTheLegacyFlagListAndAccountAge)
{
    using FirstRunSetupGate::Decision;
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const QString other = QStringLiteral("00000000-0000-0000-0000-000000000001");
    struct Case
    {
        const char *name;
        std::optional<QUuid> user;
        std::optional<qint64> ageSeconds;
        bool legacy;
        QStringList completed;
        Decision expected;
    };
    // The expected pair is whether setup is shown and, where the old flag is to be carried over,
    // the user id to record. For a signed-in user the old flag counts only if the account is older
    // than 1,800 seconds: at 1,800 setup still shows, at 1,801 it is skipped and the id is handed
    // back. An unknown creation time counts as new.
    const QList<Case> cases{
        {"no user, flag unset", std::nullopt, std::nullopt, false, {}, {true, std::nullopt}},
        {"no user, flag set", std::nullopt, std::nullopt, true, {}, {false, std::nullopt}},
        {"listed in upper case", user, 10, true, {userText.toUpper()}, {false, std::nullopt}},
        {"exactly the window", user, 1800, true, {}, {true, std::nullopt}},
        {"older than the window", user, 1801, true, {}, {false, userText}},
        {"no creation time", user, std::nullopt, true, {}, {true, std::nullopt}},
        {"another user listed", user, 99999, true, {other}, {true, std::nullopt}},
        {"flag unset, old account", user, 99999, false, {}, {true, std::nullopt}},
    };
    for (const Case &c : cases) {
        // Turns the age into a creation time before now; no age stays no creation time.
        const std::optional<QDateTime> created = c.ageSeconds ? std::optional(now.addSecs(-*c.ageSeconds)) : std::nullopt;
        EXPECT_EQ(FirstRunSetupGate::decide(c.user, created, now, c.legacy, c.completed), c.expected) << c.name;
    }
    // Existing entries come out in lower case, and a user already listed in another case is not
    // added twice.
    EXPECT_EQ(FirstRunSetupGate::addingCompletion(user, {other.toUpper(), userText.toUpper()}), (QStringList{other, userText}));
    EXPECT_EQ(FirstRunSetupGate::addingCompletion(user, {other}), (QStringList{other, userText}));
}

TEST(FirstVoiceNoteGuideProgressTest, ArmedOnceResolvedOnceAndNothingWithoutAUser)
{
    InMemoryPreferences preferences;
    const QString key = QStringLiteral("tuvo_first_voice_note_guide_v1_") + userText;
    // Resolving a guide that was never armed must not write, or the later arm would find it
    // already finished.
    FirstVoiceNoteGuideProgress::resolve(preferences, FirstVoiceNoteGuideProgress::Resolution::dismissed, user);
    FirstVoiceNoteGuideProgress::arm(preferences, user, false);
    FirstVoiceNoteGuideProgress::arm(preferences, std::nullopt, true);
    EXPECT_FALSE(preferences.contains(key));
    EXPECT_FALSE(FirstVoiceNoteGuideProgress::isPending(preferences, std::nullopt));

    FirstVoiceNoteGuideProgress::arm(preferences, user, true);
    EXPECT_TRUE(FirstVoiceNoteGuideProgress::shouldShow(preferences, user));
    FirstVoiceNoteGuideProgress::resolve(preferences, FirstVoiceNoteGuideProgress::Resolution::dismissed, user);
    // Arming again after a dismissal has no effect, so the guide does not come back.
    FirstVoiceNoteGuideProgress::arm(preferences, user, true);
    EXPECT_EQ(preferences.stringValue(key), QStringLiteral("dismissed"));
    EXPECT_FALSE(FirstVoiceNoteGuideProgress::isPending(preferences, user));
}

TEST(OnceFlagsTest, ArmKeepsTheFirstTimeAndConsumeIsFinal)
{
    InMemoryPreferences preferences;
    ManualClock clock;
    using OnceFlags::Flag;
    const QString key = QStringLiteral("tuvo_once_record_first_v1_") + userText;
    // Consuming before arming leaves no trace, so the flag can still be armed later on.
    OnceFlags::consume(Flag::recordFirst, user, preferences);
    OnceFlags::arm(Flag::recordFirst, std::nullopt, preferences, clock);
    EXPECT_FALSE(preferences.contains(key));
    EXPECT_FALSE(OnceFlags::armedAt(Flag::recordFirst, std::nullopt, preferences));

    const QDateTime first = clock.now();
    OnceFlags::arm(Flag::recordFirst, user, preferences, clock);
    // Moves the clock between the two calls, so that a second arm which overwrote the time would
    // show as a different value.
    clock.advance(std::chrono::hours(1));
    OnceFlags::arm(Flag::recordFirst, user, preferences, clock);
    EXPECT_EQ(OnceFlags::armedAt(Flag::recordFirst, user, preferences), first);
    EXPECT_TRUE(OnceFlags::isArmed(Flag::recordFirst, user, preferences));
    // Each flag has its own state: arming one does not make another pending.
    EXPECT_FALSE(OnceFlags::isPending(Flag::firstNotePayoff, user, preferences));

    OnceFlags::consume(Flag::recordFirst, user, preferences);
    OnceFlags::arm(Flag::recordFirst, user, preferences, clock);
    EXPECT_FALSE(OnceFlags::isPending(Flag::recordFirst, user, preferences));
    EXPECT_TRUE(OnceFlags::isDone(Flag::recordFirst, user, preferences));
    // Consuming keeps the armed time, and arming afterwards neither changes it nor makes the flag
    // pending again.
    EXPECT_EQ(OnceFlags::armedAt(Flag::recordFirst, user, preferences), first);
    EXPECT_TRUE(preferences.contains(key + QStringLiteral("_armed_at")));
    // Parsing accepts the snake-case name only; the enumerator's own spelling gives no flag.
    EXPECT_EQ(OnceFlags::parseFlag(QStringLiteral("activation_reminder")), Flag::activationReminder);
    EXPECT_FALSE(OnceFlags::parseFlag(QStringLiteral("activationReminder")));
}

} // namespace
} // namespace quorvel::test
