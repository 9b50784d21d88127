/*
 * Drives FirstRunState in virtual time: the tests build a state through makeState(), move it by
 * index, answers or island callbacks, and check where it lands and what it asked of its services.
 * The services are lambdas that read the fixture's fields when called and append to its lists, so
 * a permission can change while a state is alive. Delayed moves and the answers sync come due only
 * when a test advances the clock, and settle() runs the event loop before recorded writes are
 * read. Step numbers are positions in the walk: 1 and 2 are the dictation and quick-note try-outs,
 * 3 the calendar, 4 Accessibility, 5 the microphone, 6 the language, 7 the first question and 12
 * the last step.
 */
#include "ManualClock.h"
#include "UpcomingMeetingsFixture.h"
#include "WaylandSessionForTest.h"

#include "accessibility/AccessibilityTrust.h"
#include "dictation/DictationCoordinator.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/wizard/FirstRunState.h"
#include "onboarding/wizard/SetupPermissionsStatus.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QCoreApplication>

#include <optional>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using K = OnboardingStep::Kind;

// The wizard's state in virtual time over stand-ins for the permissions, the island and the backend.
class FirstRunStateTest : public ::testing::Test
{
protected:
    // Every state made in one test shares the fixture's preferences, clock and recorders, so
    // counts such as rearms add up over several states. The services hold the fixture's address
    // and pointers to its members; a state must therefore be gone before the fixture is.
    std::unique_ptr<FirstRunState> makeState(QStringList arguments = {})
    {
        FirstRunState::Services services{.clock = clock, .preferences = preferences, .arguments = std::move(arguments)};
        services.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
        services.systemAudio = std::make_unique<SystemAudioProbe>(
            SystemAudioProbe::Services{.makeEngine = {}, .captureBusy = {}, .preferences = preferences, .clock = clock});
        // Read at call time: a test that sets the field after makeState() changes what the state
        // sees at its next check.
        services.accessibilityTrusted = [this] { return accessibility; };
        services.microphoneGranted = [this] { return microphone; };
        // This status reads trust and a probe that always finds a microphone. The state's own
        // checks above read the accessibility and microphone fields instead, so setting one pair
        // does not change the other.
        services.setupStatus = &setupStatus;
        services.calendar = &meetings.service;
        services.islandAvailable = [this] { return island; };
        services.islandPossible = [this] { return islandPossible; };
        // Plays the island: it notes the beat and keeps the two callbacks, which a test calls as
        // if the user had finished or skipped. A new beat replaces them, so a test reaches only
        // the latest pair.
        services.beginIslandBeat = [this](OnboardingBeat beat, FirstRunTrials, std::function<void()> finished,
                                          std::function<void()> skip) {
            begun.append(beat);
            onFinished = std::move(finished);
            onSkip = std::move(skip);
        };
        services.endIslandBeat = [this] { ++ended; };
        services.profileAdditionalLanguages = [this] { return profileLanguages; };
        services.rearmTrigger = [this] { ++rearms; };
        services.report = [this](const QString &event, const QVariantMap &properties) { reports.append({event, properties}); };
        // The three save services record their argument and complete without waiting for anything,
        // so no write here is ever left half done.
        services.mergeAnswers = [this](FirstRunState::Answers answers) -> QCoro::Task<> {
            merges.append(answers);
            co_return;
        };
        services.savePrimaryLanguage = [this](std::optional<QString> code) -> QCoro::Task<> {
            primaries.append(code);
            co_return;
        };
        services.saveAdditionalLanguages = [this](ListEdit<QString> edit) -> QCoro::Task<> {
            additionals.append(edit);
            co_return;
        };
        return std::make_unique<FirstRunState>(std::move(services));
    }

    // Work that goes through the event loop is not run by advancing the clock alone, so tests call
    // this before they read the recorded writes.
    void settle() { QCoreApplication::processEvents(); }

    ManualClock clock;
    InMemoryPreferences preferences;
    DictationCoordinator dictation;
    // By default neither permission is granted, while the island is up and possible.
    bool accessibility = false;
    bool microphone = false;
    // Whether the island can be used now; islandPossible says whether this desktop can show one at
    // all. Only the second takes the step out of the walk.
    bool island = true;
    bool islandPossible = true;
    UpcomingMeetingsFixture meetings;
    // Has to stay above setupStatus, whose initialiser takes it; members are initialised in the
    // order they are declared.
    InMemoryAccessibilityTrust trust;
    QStringList opened;
    // What opening the sound settings reports back. With false, a request for the microphone goes
    // on to the recording page.
    bool soundSettingsInstalled = true;
    SetupPermissionsStatus setupStatus{SetupPermissionsStatus::Collaborators{
        trust, []() -> QCoro::Task<MicrophoneProbeResult> { co_return MicrophoneProbeResult::available; }, false,
        [this] { opened.append(QStringLiteral("typing guide")); },
        [this] {
            opened.append(QStringLiteral("sound settings"));
            return soundSettingsInstalled;
        },
        [this] { opened.append(QStringLiteral("recording page")); }}};
    // One entry for each start, so a beat that is started again appears twice.
    QList<OnboardingBeat> begun;
    int ended = 0;
    int rearms = 0;
    std::function<void()> onFinished;
    std::function<void()> onSkip;
    QList<QPair<QString, QVariantMap>> reports;
    QList<FirstRunState::Answers> merges;
    // A nullopt entry means automatic detection was saved as the primary.
    QList<std::optional<QString>> primaries;
    QList<ListEdit<QString>> additionals;
    QStringList profileLanguages;
};

TEST_F(FirstRunStateTest, NextLandsPastSatisfiedStepsPerPermissionsAndIsland)
{
    struct Case
    {
        bool accessibility, microphone, island;
        int start;
        int expected;
    };
    // Starting from 3 with Accessibility granted and no microphone, 4 is passed over as satisfied
    // and the walk stops at 5. With both granted it goes on to 6, and with Accessibility missing
    // it stops at 4 whatever the microphone says. From 12 there is nothing further, so next()
    // stays.
    const QList<Case> cases{
        {true, true, true, 3, 6},    {true, false, true, 3, 5},   {false, true, true, 3, 4},
        {false, false, true, 3, 4},  {true, true, false, 3, 6},   {false, false, false, 0, 1},
        {true, true, true, 11, 12},  {false, false, true, 12, 12}, {true, true, true, 5, 6},
    };
    for (const Case &c : cases) {
        accessibility = c.accessibility;
        microphone = c.microphone;
        island = c.island;
        auto state = makeState();
        // setIndex() goes to the given step even if that step is already satisfied; only next()
        // passes over such steps.
        state->setIndex(c.start);
        state->next();
        EXPECT_EQ(state->index(), c.expected) << c.accessibility << c.microphone << c.island << " from " << c.start;
    }
    // Both permissions are granted, so next() would pass over step 5, yet back() from 6 has to
    // land on it.
    accessibility = microphone = true;
    auto state = makeState();
    state->setIndex(6);
    state->back();
    EXPECT_EQ(state->index(), 5) << "back does not skip";
    state->setIndex(0);
    state->back();
    EXPECT_EQ(state->index(), 0);
}

// A desktop that can show no island leaves its step out of the walk, and a Wayland session the typing permission,
// which nothing in the app grants there; the island merely not up yet (X11, XWayland) keeps its step first.
TEST_F(FirstRunStateTest, TheWalkLeavesOutTheStepsThisDesktopCannotDo)
{
    island = false;
    islandPossible = true;
    EXPECT_EQ(makeState()->index(), 0) << "an island still to come keeps its step";
    islandPossible = false;
    // The other steps keep their numbers when the island's step is left out: the walk starts at 1,
    // and 1 is then also the lower bound for back().
    auto state = makeState();
    EXPECT_EQ(state->index(), 1) << "no island here: the walk starts at the dictation try-out";
    state->back();
    EXPECT_EQ(state->index(), 1) << "and never goes back to the island's step";
    // islandPossible is still false here, so index 0 can come only from the switch. The first
    // argument is the program name.
    auto pinned = makeState({QStringLiteral("tuvo"), QStringLiteral("--wizard-island"), QStringLiteral("available")});
    EXPECT_EQ(pinned->index(), 0) << "the launch switch decides for pictures";

    accessibility = false;
    microphone = false;
    // Both permissions are missing. On X11 the walk goes from 3 to 4; under Wayland step 4 is left
    // out, and the microphone at 5 comes next.
    for (const bool wayland : {false, true}) {
        // The session is set up before the state is built and ends with its own pass of the loop.
        std::optional<WaylandSessionForTest> session;
        if (wayland)
            session.emplace();
        auto walked = makeState();
        walked->setIndex(3);
        walked->next();
        EXPECT_EQ(walked->index(), wayland ? 5 : 4) << (wayland ? "Wayland: straight to the microphone" : "X11: Accessibility");
    }
}

TEST_F(FirstRunStateTest, ADelayedAdvanceIsDroppedWhenTheUserMovedOrOpenedTheSkipNotice)
{
    auto state = makeState();
    const auto &role = OnboardingQuestionCatalog::role();
    state->setIndex(7);
    state->answer(role, role.options.at(0));
    clock.advance(FirstRunState::advanceAfterAnswer);
    EXPECT_EQ(state->index(), 8) << "a single-choice answer moves on 0.15 s later";

    const auto &goal = OnboardingQuestionCatalog::goal();
    // The answer on step 9 schedules a move, and back() goes to 8 before it is due. If the move
    // still counted, the index would be 9 after the delay and not 8.
    state->setIndex(9);
    state->answer(goal, goal.options.at(1));
    state->back();
    clock.advance(FirstRunState::advanceAfterAnswer);
    EXPECT_EQ(state->index(), 8) << "the stale advance is dropped";

    state->setIndex(2);
    // Finishing the beat marks it as completed at once and schedules only the move. The notice
    // that opens before the move is due cancels the move but keeps the completion.
    onFinished();
    state->setShowingSkipNotice(true);
    clock.advance(FirstRunState::advanceAfterBeat);
    EXPECT_EQ(state->index(), 2) << "the skip notice holds the walk";
    EXPECT_TRUE(state->completedBeats().contains(OnboardingBeat::quickNote));
    // Closing the notice starts the step's beat again, so onFinished below is the callback handed
    // over by that second start.
    state->setShowingSkipNotice(false);
    onFinished();
    // One millisecond short of the delay nothing has moved; the next millisecond reaches it.
    clock.advance(FirstRunState::advanceAfterBeat - 1ms);
    EXPECT_EQ(state->index(), 2);
    clock.advance(1ms);
    EXPECT_EQ(state->index(), 3);
}

TEST_F(FirstRunStateTest, ABurstOfAnswersIsOneMergeOfTheWholeMapAfterTheLast)
{
    auto state = makeState();
    state->setIndex(7);
    const auto &role = OnboardingQuestionCatalog::role();
    const auto &referral = OnboardingQuestionCatalog::referralSource();
    // The answers fall at 0, 500 and 1000 ms, and each restarts the wait, so the one merge comes
    // answersSyncDelay after the third. It holds the second role answer, which replaced the first,
    // together with the referral.
    state->answer(role, role.options.at(0));
    clock.advance(500ms);
    state->answer(role, role.options.at(2));
    clock.advance(500ms);
    state->answer(referral, referral.options.at(4));
    clock.advance(FirstRunState::answersSyncDelay - 1ms);
    settle();
    EXPECT_TRUE(merges.isEmpty());
    clock.advance(1ms);
    settle();
    ASSERT_EQ(merges.size(), 1);
    EXPECT_EQ(merges.first(), (FirstRunState::Answers{{QStringLiteral("role"), {QStringLiteral("creative")}},
                                                      {QStringLiteral("referral_source"), {QStringLiteral("friend")}}}));
    // The reports are not gathered as the merge is: all three answers count, including the role
    // that was replaced.
    int answered = 0;
    for (const auto &report : reports)
        answered += report.first == QStringLiteral("question_answered");
    EXPECT_EQ(answered, 3);

    state->answer(role, role.options.at(1));
    // Called while the sync of the answer above is still waiting, so that sync must not come due
    // afterwards.
    state->stopTrials();
    clock.advance(2s);
    settle();
    EXPECT_EQ(merges.size(), 1) << "closing the wizard cancels a pending sync";
}

TEST_F(FirstRunStateTest, TheTriggerKeyIsWrittenOnlyWhenAbsent)
{
    // The state is dropped at once; only what its construction writes matters here.
    makeState();
    EXPECT_EQ(preferences.stringValue(FirstRunState::triggerKeyKey), QStringLiteral("rightCommand"));
    EXPECT_EQ(rearms, 1);

    // "none" is a stored value and not an absent one, so the second state leaves it alone and does
    // not rearm. The counter runs over both states and therefore stays at 1.
    preferences.setString(FirstRunState::triggerKeyKey, QStringLiteral("none"));
    makeState();
    EXPECT_EQ(preferences.stringValue(FirstRunState::triggerKeyKey), QStringLiteral("none")) << "a key set to none stays none";
    EXPECT_EQ(rearms, 1);
}

TEST_F(FirstRunStateTest, LeavingTheLanguageStepClearsExtraLanguagesWhenThereAreNone)
{
    auto state = makeState();
    state->setIndex(6);
    state->chooseLanguage(QStringLiteral("de"));
    // The list is filtered when the step is left: de is the primary and xx is not in the
    // catalogue, so fr and en remain and are saved in catalogue order as en, fr. The profile had
    // no extras, so nothing is removed.
    state->additionalLanguages = {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("xx"), QStringLiteral("en")};
    state->next();
    settle();
    EXPECT_EQ(primaries.last(), QStringLiteral("de"));
    EXPECT_EQ(additionals.last().added, (QStringList{QStringLiteral("en"), QStringLiteral("fr")})) << "catalogue order, no primary, no unknown code";
    EXPECT_EQ(additionals.last().removed, QStringList());
    EXPECT_EQ(preferences.boolValue(FirstRunState::languageAskedKey), true);

    // The walk found German and Spanish: clearing the choice removes those two, and nothing else.
    profileLanguages = {QStringLiteral("de"), QStringLiteral("es")};
    // Loading makes the profile's list the base that the next edit is measured against, so it has
    // to come before the choice is cleared. Base de and es against an empty choice gives two
    // removals and no addition.
    state->loadLanguages();
    state->additionalLanguages.clear();
    state->markLanguageAsked();
    settle();
    EXPECT_EQ(additionals.last(), (ListEdit<QString>{{}, {QStringLiteral("de"), QStringLiteral("es")}}));

    state->additionalLanguages = {QStringLiteral("fr")};
    // "auto" is saved as no primary at all, and the French chosen above is then not added as an
    // extra.
    state->chooseLanguage(QStringLiteral("auto"));
    state->markLanguageAsked();
    settle();
    EXPECT_EQ(primaries.last(), std::nullopt);
    EXPECT_EQ(additionals.last().added, QStringList()) << "automatic detection adds no extra language";
}

TEST_F(FirstRunStateTest, TheIslandBeatFollowsTheStepTheSkipNoticeAndTheSwitches)
{
    auto state = makeState();
    state->setIndex(1);
    EXPECT_EQ(begun, QList<OnboardingBeat>{OnboardingBeat::dictate});
    EXPECT_TRUE(state->dictationTrial()->isActive());
    // Only a change of step or of the notice starts a beat; setting the current index again must
    // not, or the coach would begin anew under the user.
    state->setIndex(1);
    EXPECT_EQ(begun.size(), 1) << "the same step again does not restart the coach";
    // The notice ends the island's beat and stops the trial as well, so nothing listens for a
    // dictation behind it.
    state->setShowingSkipNotice(true);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(state->activeBeat());
    EXPECT_FALSE(state->dictationTrial()->isActive());
    state->setShowingSkipNotice(false);
    EXPECT_EQ(begun.size(), 2);
    // Skipping moves on at once, without the delay that follows a finished beat, which is why the
    // clock is not advanced here.
    onSkip();
    EXPECT_EQ(state->index(), 2);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().first, QStringLiteral("onboarding_beat_result"));
    EXPECT_EQ(reports.last().second.value(QStringLiteral("result")), QStringLiteral("skipped"));
    EXPECT_EQ(reports.last().second.value(QStringLiteral("surface")), QStringLiteral("island"));

    // The fixture's island is available and both its permissions are missing, so each value below
    // comes from a switch that overrides the services.
    auto pinned = makeState({QStringLiteral("tuvo"), QStringLiteral("--wizard-island"), QStringLiteral("unavailable"),
                             QStringLiteral("--demo-permissions"), QStringLiteral("granted"),
                             QStringLiteral("--demo-permission-asked")});
    EXPECT_FALSE(pinned->islandAvailable());
    EXPECT_TRUE(pinned->accessibilityTrusted());
    EXPECT_TRUE(pinned->micGranted());
    EXPECT_TRUE(pinned->accessibilityRequested);
    pinned->setIndex(1);
    EXPECT_TRUE(pinned->dictationTrial()->isActive()) << "the try-out runs in the window without the island";
    EXPECT_FALSE(pinned->activeBeat());
    EXPECT_TRUE(pinned->progress().questionAnswered) << "not a question step";
    // With Accessibility granted its step offers "Continue"; while it is missing the same button
    // reads "Later".
    EXPECT_EQ(pinned->walk().primaryTitle(4, pinned->progress()), QStringLiteral("Continue"));
}

TEST_F(FirstRunStateTest, AskingForTheMicrophoneOpensTheSoundSettingsAndReadsThePermissionsAgain)
{
    auto state = makeState();
    state->setIndex(5);
    int permissionChanges = 0;
    // Connected after the move to step 5, so only changes caused by the requests below are
    // counted.
    QObject::connect(state.get(), &FirstRunState::permissionsChanged, [&] { ++permissionChanges; });

    // The settings open, but the microphone field is still false, so no change is announced.
    state->requestMicrophone();
    EXPECT_EQ(opened, QStringList{QStringLiteral("sound settings")});
    EXPECT_EQ(permissionChanges, 0);

    // The user picked an input there and came back.
    microphone = true;
    soundSettingsInstalled = false;
    // The second request tries the sound settings again, hence their second entry, and falls back
    // on the recording page because they report false. It also reads the permissions again and
    // finds the microphone, which gives the one change.
    state->requestMicrophone();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("sound settings"), QStringLiteral("sound settings"),
                                   QStringLiteral("recording page")}))
        << "without sound settings the app's own recording page";
    EXPECT_TRUE(state->micGranted());
    EXPECT_EQ(permissionChanges, 1);
    // The move after a grant waits as long as the one after a finished beat.
    clock.advance(FirstRunState::advanceAfterBeat);
    EXPECT_EQ(state->index(), 6) << "a microphone granted on its own step moves on";
}

TEST_F(FirstRunStateTest, ACalendarChangeIsAnnouncedByTheWizardState)
{
    auto state = makeState();
    state->setIndex(3);
    int announced = 0;
    QObject::connect(state.get(), &FirstRunState::calendarChanged, [&] { ++announced; });

    // The start is counted from the meetings fixture's own clock, not from the clock of the
    // wizard's state.
    meetings.events = {calendarEvent("standup", startIn(meetings.clock, 600))};
    meetings.refresh();
    // How many signals one refresh sends is left open; the test needs only that there was at least
    // one.
    EXPECT_GT(announced, 0);
    ASSERT_EQ(state->calendar()->upcomingMeetings().size(), 1);
    EXPECT_EQ(state->calendar()->upcomingMeetings().first().id, QStringLiteral("standup"));

    const int before = announced;
    meetings.events.clear();
    meetings.refresh();
    EXPECT_GT(announced, before) << "a cancelled meeting leaves the step too";
    EXPECT_TRUE(state->calendar()->upcomingMeetings().isEmpty());
}

} // namespace
} // namespace quorvel::test
