/*
 * Tests which setup permissions are reported missing, how launch arguments choose a demo trial,
 * and how the shortcut labels are worded. SetupStandIns supplies what SetupPermissionsStatus works
 * with: an unforced refresh looks at the trust flag and awaits a microphone probe, which a test
 * can hold so that two refreshes overlap. The trial tests are largely tables of inputs and
 * expected results. The last one replaces the process-wide shortcut registry and has to put the
 * old one back.
 */
#include "onboarding/trials/OnboardingTrials.h"
#include "onboarding/wizard/SetupPermissionsStatus.h"

#include "accessibility/AccessibilityTrust.h"
#include "dictation/DictationTriggerKey.h"
#include "preferences/InMemoryPreferences.h"
#include "onboarding/wizard/OnboardingViewServices.h"
#include "shortcuts/InMemoryShortcutRegistry.h"

#include "../shortcuts/CommandsOnlyRegistry.h"
#include "WaylandSessionForTest.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Requirement = SetupRequirement;

// A microphone look that answers when the test says so.
class SetupStandIns
{
public:
    // The closures point back at this object, so it has to outlive the status made from them; the
    // tests declare it first. The calls list keeps the order in which resolve opened things.
    SetupPermissionsStatus::Collaborators collaborators(bool force = false)
    {
        return {trust,
                [this]() -> QCoro::Task<MicrophoneProbeResult> {
                    // Counted before the wait, so a look that is being held already shows in the
                    // count.
                    ++probes;
                    co_await wake;
                    co_return microphone;
                },
                force,
                [this] { calls.append(u"typing guide"_s); },
                [this] {
                    calls.append(u"sound settings"_s);
                    return soundSettingsInstalled;
                },
                [this] { calls.append(u"recording page"_s); }};
    }

    InMemoryAccessibilityTrust trust;
    MicrophoneProbeResult microphone = MicrophoneProbeResult::available;
    bool soundSettingsInstalled = true;
    int probes = 0;
    QStringList calls;
    // Answers at once unless a test holds it.
    struct Wake
    {
        // While this is false, the co_await runs straight through and a refresh has published by
        // the time it returns. While it is true, the probe is parked in waiting. There is room for
        // one handle, so a test has to take it out before another look is held.
        bool held = false;
        std::coroutine_handle<> waiting;
        bool await_ready() const { return !held; }
        void await_suspend(std::coroutine_handle<> handle) { waiting = handle; }
        void await_resume() const {}
        void release()
        {
            held = false;
            if (auto handle = std::exchange(waiting, {}))
                handle.resume();
        }
    } wake;
};

TEST(SetupPermissionsStatusTest, RefreshListsWhatIsMissingInOrder)
{
    struct Case
    {
        bool trusted;
        MicrophoneProbeResult microphone;
        QList<Requirement> missing;
    };
    // Accessibility comes before the microphone whenever both are missing, and a computer without
    // a sound server counts as missing a microphone just as an unavailable one does.
    const QList<Case> cases = {
        {true, MicrophoneProbeResult::available, {}},
        {true, MicrophoneProbeResult::unavailable, {Requirement::microphone}},
        {false, MicrophoneProbeResult::available, {Requirement::accessibility}},
        {false, MicrophoneProbeResult::noSoundServer, {Requirement::accessibility, Requirement::microphone}},
    };
    for (const Case &c : cases) {
        SetupStandIns standIns;
        standIns.trust.trusted = c.trusted;
        standIns.microphone = c.microphone;
        SetupPermissionsStatus status(standIns.collaborators());
        // Attached before the first refresh, so two refreshes must give exactly two signals, also
        // in the case where the list is empty throughout.
        QSignalSpy published(&status, &SetupPermissionsStatus::missingChanged);
        status.refresh();
        EXPECT_EQ(status.missing(), c.missing) << c.trusted << int(c.microphone);
        // Published again even when nothing changed.
        status.refresh();
        EXPECT_EQ(published.size(), 2);
    }
}

// On a Wayland session the desktop's portal asks about typing itself: no banner asks for a permission to type.
TEST(SetupPermissionsStatusTest, OnWaylandTypingIsNeverMissing)
{
    const WaylandSessionForTest wayland;
    SetupStandIns standIns;
    // The same inputs list both requirements in the last case of the table above. Here the
    // microphone remains, which shows that the refresh still looks and leaves out typing alone.
    standIns.trust.trusted = false;
    standIns.microphone = MicrophoneProbeResult::noSoundServer;
    SetupPermissionsStatus status(standIns.collaborators());
    status.refresh();
    EXPECT_EQ(status.missing(), QList<Requirement>{Requirement::microphone});
}

TEST(SetupPermissionsStatusTest, TheForceSwitchMissesBothWithoutLooking)
{
    // The first argument is the program's path and is not read as a switch. The match is on the
    // whole argument, so a longer one that begins the same way does not count.
    EXPECT_TRUE(SetupPermissionsStatus::forceMissing({u"tuvo"_s, u"--force-setup-banner"_s}));
    EXPECT_FALSE(SetupPermissionsStatus::forceMissing({u"--force-setup-banner"_s}) ) << "the program's own path";
    EXPECT_FALSE(SetupPermissionsStatus::forceMissing({u"tuvo"_s, u"--force-setup-banner-now"_s}));

    SetupStandIns standIns;
    // Trust is granted and the microphone is available by default, so both entries in the list can
    // come from the switch alone.
    standIns.trust.trusted = true;
    SetupPermissionsStatus status(standIns.collaborators(true));
    status.refresh();
    EXPECT_EQ(status.missing(), (QList<Requirement>{Requirement::accessibility, Requirement::microphone}));
    EXPECT_EQ(status.missingNames(), (QStringList{u"accessibility"_s, u"microphone"_s}));
    EXPECT_EQ(standIns.probes, 0);
}

TEST(SetupPermissionsStatusTest, ALaterRefreshSupersedesOneStillWaiting)
{
    SetupStandIns standIns;
    standIns.trust.trusted = true;
    // Holds the first probe, so its refresh is left suspended with nothing to publish yet.
    standIns.wake.held = true;
    standIns.microphone = MicrophoneProbeResult::unavailable;
    SetupPermissionsStatus status(standIns.collaborators());
    status.refresh();
    EXPECT_TRUE(status.missing().isEmpty()) << "nothing published before the microphone answers";
    // Takes the parked probe out, so that the second refresh can run to its end while the first is
    // still suspended. From here on the test has to resume the handle itself.
    auto first = std::exchange(standIns.wake.waiting, {});
    standIns.wake.held = false;
    standIns.microphone = MicrophoneProbeResult::available;
    status.refresh();
    EXPECT_TRUE(status.missing().isEmpty());
    // The older look answers last with its stale finding, which is dropped.
    first.resume();
    EXPECT_TRUE(status.missing().isEmpty());
}

TEST(SetupPermissionsStatusTest, ResolveLeadsToTheTypingGuideOrTheSoundSettings)
{
    SetupStandIns standIns;
    SetupPermissionsStatus status(standIns.collaborators());
    status.resolve(Requirement::accessibility);
    status.resolve(Requirement::microphone);
    EXPECT_EQ(standIns.calls, (QStringList{u"typing guide"_s, u"sound settings"_s}));
    EXPECT_EQ(standIns.probes, 0) << "the caller refreshes when the user comes back";

    // Without sound settings on this computer, the Recording page says what was found.
    standIns.calls.clear();
    // The sound settings are still tried first. The false they return is what sends resolve on to
    // the Recording page, so both calls are expected, in that order.
    standIns.soundSettingsInstalled = false;
    status.resolve(Requirement::microphone);
    EXPECT_EQ(standIns.calls, (QStringList{u"sound settings"_s, u"recording page"_s}));
}

TEST(OnboardingTrialsTest, LaunchValuesAndTheDemoTrial)
{
    // A value is the argument right after the name. "--last" has nothing after it and therefore
    // reads the same as a name that is absent.
    const QStringList arguments{u"tuvo"_s, u"--demo-trial"_s, u"recording"_s, u"--last"_s};
    EXPECT_EQ(OnboardingTrials::launchArgumentValue(arguments, u"--demo-trial"_s), u"recording"_s);
    EXPECT_EQ(OnboardingTrials::launchArgumentValue(arguments, u"--last"_s), std::nullopt);
    EXPECT_EQ(OnboardingTrials::launchArgumentValue(arguments, u"--absent"_s), std::nullopt);
    EXPECT_EQ(OnboardingTrials::demoTrialState(arguments, true), u"recording"_s);
    EXPECT_EQ(OnboardingTrials::demoTrialState({u"tuvo"_s, u"--demo-trial"_s}, true), std::nullopt);
}

TEST(OnboardingTrialsTest, TheIslandCardStandsForATrialPhaseUnlessTheTrialIsNamed)
{
    // A card is written as trial:state, and its state is translated into a phase: dictate:working
    // becomes transcribing, quickNote:delivered becomes ready. An unknown state, a meeting card or
    // a missing value gives none, and so does dictate:listening, since listening is the phase's
    // name and not the card's. In the last two rows the named trial wins, whether it stands after
    // the card or before it.
    const struct
    {
        QStringList arguments;
        std::optional<QString> state;
    } cases[] = {
        {{u"--demo-island-card"_s, u"dictate:reacting"_s}, u"listening"_s},
        {{u"--demo-island-card"_s, u"dictate:working"_s}, u"transcribing"_s},
        {{u"--demo-island-card"_s, u"quickNote:delivered"_s}, u"ready"_s},
        {{u"--demo-island-card"_s, u"quickNote:stuck"_s}, std::nullopt},
        {{u"--demo-island-card"_s, u"meeting:waiting"_s}, std::nullopt},
        {{u"--demo-island-card"_s, u"dictate:listening"_s}, std::nullopt},
        {{u"--demo-island-card"_s}, std::nullopt},
        {{u"--demo-island-card"_s, u"quickNote:working"_s, u"--demo-trial"_s, u"recording"_s}, u"recording"_s},
        {{u"--demo-trial"_s, u"transcribed"_s, u"--demo-island-card"_s, u"dictate:reacting"_s}, u"transcribed"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OnboardingTrials::demoTrialState(QStringList{u"tuvo"_s} + c.arguments, true), c.state)
            << c.arguments.join(u' ').toStdString();
}

TEST(OnboardingTrialsTest, TheDictationTriggersLabelAndWhetherItIsHeld)
{
    struct Case
    {
        // Nullopt leaves the setting unstored, which is a different input from a stored none,
        // although both end in a dash when there is no shortcut.
        std::optional<DictationTriggerKey> key;
        std::optional<QKeySequence> shortcut;
        QString label;
        bool held;
    };
    // A key that can be held wins over the shortcut, as in the second row, where Left Ctrl is
    // shown although Meta+Shift+D is set. Without such a key the shortcut is the label, with Meta
    // written as Super, and with neither it is a dash.
    const QList<Case> cases = {
        {DictationTriggerKey::rightCommand, std::nullopt, u"Right Super"_s, true},
        {DictationTriggerKey::leftControl, QKeySequence(u"Meta+Shift+D"_s), u"Left Ctrl"_s, true},
        {DictationTriggerKey::none, QKeySequence(u"Meta+Shift+D"_s), u"Super+Shift+D"_s, false},
        {DictationTriggerKey::none, std::nullopt, u"—"_s, false},
        {std::nullopt, std::nullopt, u"—"_s, false},
        // Fn never reaches programs here: the shortcut is what starts dictation.
        {DictationTriggerKey::globe, QKeySequence(u"Meta+Shift+D"_s), u"Super+Shift+D"_s, false},
    };
    for (const Case &c : cases) {
        InMemoryPreferences preferences;
        if (c.key)
            preferences.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), DictationTriggerKeys::rawValue(*c.key));
        InMemoryShortcutRegistry shortcuts(preferences);
        shortcuts.setShortcut(GlobalShortcutName::startDictation, c.shortcut);
        EXPECT_EQ(dictationTriggerLabel(preferences, shortcuts), c.label) << c.label.toStdString();
        EXPECT_EQ(dictationUsesSingleKeyTrigger(preferences), c.held) << c.label.toStdString();
    }
}

// Where no key pressed in another program reaches the app, the labels are the commands bound in the desktop's
// settings, and no key is held.
TEST(OnboardingTrialsTest, WhereOnlyCommandsReachTheAppTheLabelsNameThem)
{
    InMemoryPreferences preferences;
    // A key that counts as held in the table above, stored next to two ordinary shortcuts, so the
    // labels below can differ only because of the registry.
    preferences.setString(QString::fromUtf16(DictationTriggerKeys::storageKey),
                          DictationTriggerKeys::rawValue(DictationTriggerKey::rightCommand));
    CommandsOnlyRegistry desktop(preferences);
    desktop.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Meta+Shift+D"_s));
    desktop.setShortcut(GlobalShortcutName::startMeetingRecording, QKeySequence(u"Meta+Shift+M"_s));
    GlobalShortcutRegistry &before = GlobalShortcutRegistry::shared();
    // The shared registry has to be swapped as well as passed in: dictationUsesSingleKeyTrigger
    // receives the preferences alone, so the desktop argument of the label calls does not reach
    // it.
    GlobalShortcutRegistry::setShared(&desktop);
    EXPECT_EQ(dictationTriggerLabel(preferences, desktop), u"--action dictate"_s);
    EXPECT_FALSE(dictationUsesSingleKeyTrigger(preferences)) << "the held key stays off there";
    EXPECT_EQ(quickNoteShortcutLabel(preferences, desktop), u"--action quick-note"_s);
    EXPECT_EQ(meetingShortcutLabel(desktop), u"--action meeting"_s);
    // Put back before the local registry goes out of scope, or later tests would be left with a
    // pointer to a destroyed object. The checks in between are EXPECTs, so a failing one does not
    // skip this line.
    GlobalShortcutRegistry::setShared(&before);
    // The same preferences with an ordinary registry name the key again, so the stored choice has
    // survived and was merely not in use.
    EXPECT_EQ(dictationTriggerLabel(preferences, InMemoryShortcutRegistry(preferences)), u"Right Super"_s);
}

} // namespace
} // namespace quorvel::test
