/*
 * Checks what the onboarding screens for dictation, quick notes and meetings say and draw. The
 * first tests call static functions that turn a phase or probe state into texts, button titles and
 * bar heights, with no window involved. The later ones load QML through StepViews and drive it
 * from two sides: from below by setting the coordinator's phase, the recorder's duration or the
 * probe, and from above with simulated mouse and key events. What is drawn follows the state with
 * a delay, so they settle the scene or wait for a condition before reading it.
 */
#include "ScriptedDictation.h"
#include "StepViewsFixture.h"

#include "dictation/DictationTriggerKey.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/trials/DictationTrialStepState.h"
#include "onboarding/steps/MeetingsStepState.h"
#include "onboarding/trials/QuickNoteStepState.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "onboarding/trials/TrialLevelBarsRule.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using DKind = DictationTrialPhase::Kind;

// Seconds are split into minutes and two padded digits: 7 gives 0:07, and 75 gives 1:15, as 75 is
// 60 plus 15. A failed phase has no wording of its own; the message it was built with comes back
// unchanged as the status.
TEST(TrialStepTexts, EachDictationPhaseHasItsStatusAndClosingSentence)
{
    struct Case
    {
        DictationTrialPhase phase;
        QString status;
    };
    const QList<Case> cases{
        {DictationTrialPhase::idle(), u"Waiting for you"_s},
        {DictationTrialPhase::listening(7), u"Listening · 0:07"_s},
        {DictationTrialPhase::listening(75), u"Listening · 1:15"_s},
        {DictationTrialPhase::transcribing(), u"Transcribing…"_s},
        {DictationTrialPhase::inserted(u"Thursday at four."_s), u"Inserted. Hold the key again to try another sentence."_s},
        {DictationTrialPhase::failed(u"Nothing heard. Try once more, a little closer to the mic."_s),
         u"Nothing heard. Try once more, a little closer to the mic."_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DictationTrialStepState::statusText(c.phase, u"Hold the key"_s), c.status);
        // Until words are inserted the closing sentence is the same tip about the button, so one
        // expected text serves the five other cases. The inserted one depends on the Accessibility
        // flag and is checked both ways after the loop.
        if (!c.phase.isInserted())
            EXPECT_EQ(DictationTrialStepState::closingSentence(c.phase, true),
                      u"Or press and hold the button while you speak."_s);
    }
    const auto inserted = DictationTrialPhase::inserted(u"words"_s);
    EXPECT_EQ(DictationTrialStepState::closingSentence(inserted, true),
              u"That's dictation: it works the same in every app, and nothing was saved to your notes. Notice the ‘umm, no’ is gone."_s);
    EXPECT_EQ(DictationTrialStepState::closingSentence(inserted, false),
              u"That's dictation, and nothing was saved to your notes. To type into other apps, Tuvo still needs Accessibility (Enable on the previous screen)."_s);
}

// Here a phase decides three texts at once. Minutes are not carried over into hours, so 3600
// seconds reads 60:00. An empty button title means that the phase offers no button, as while
// saving, processing and after the transcript.
TEST(TrialStepTexts, EachQuickNotePhaseHasItsPromptStatusAndButton)
{
    const QUuid id = QUuid::createUuid();
    struct Case
    {
        QuickNoteTrialPhase phase;
        QString prompt;
        QString status;
        QString button;
    };
    const QString label = u"Super+Ctrl"_s;
    const QList<Case> cases{
        {QuickNoteTrialPhase::idle(),
         u"Twenty seconds is plenty. Who you need to talk to, what you keep forgetting, what's on your plate."_s,
         u"Waiting for Super+Ctrl"_s, u"Start recording"_s},
        {QuickNoteTrialPhase::recording(7), u"Recording. Keep going, or press the shortcut to stop."_s,
         u"Recording · 0:07"_s, u"Stop"_s},
        {QuickNoteTrialPhase::recording(3600), u"Recording. Keep going, or press the shortcut to stop."_s,
         u"Recording · 60:00"_s, u"Stop"_s},
        {QuickNoteTrialPhase::saving(), u"Saving to your Cortivane…"_s, u"Saving…"_s, QString()},
        {QuickNoteTrialPhase::processing(id), u"Saved. It's already in Notes, at the top of the list."_s,
         u"Saved. That's a quick note: filed into Notes."_s, QString()},
        {QuickNoteTrialPhase::transcribed(id, u"words"_s), u"Transcribed. The title, summary and tasks are on their way."_s,
         u"Those are your words, in Notes already. The summary follows in a moment."_s, QString()},
        {QuickNoteTrialPhase::failed(u"The upload failed."_s), u"Something went wrong."_s, u"Try once more."_s,
         u"Record again"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuickNoteStepState::prompt(c.phase, false), c.prompt);
        EXPECT_EQ(QuickNoteStepState::statusText(c.phase, label, false), c.status);
        EXPECT_EQ(QuickNoteStepState::buttonTitle(c.phase, false), c.button);
        EXPECT_EQ(QuickNoteStepState::buttonTitle(c.phase, true), c.button) << "only a ready note differs";
    }
    const auto ready = QuickNoteTrialPhase::ready(id, QuickNoteResult{u"Title"_s, u"Summary"_s, {}});
    EXPECT_EQ(QuickNoteStepState::prompt(ready, false), u"Your first note."_s);
    EXPECT_EQ(QuickNoteStepState::statusText(ready, label, true), u"That's a quick note: filed into Notes, tasks pulled out."_s);
    EXPECT_EQ(QuickNoteStepState::buttonTitle(ready, true), u"Open in Notes"_s);
    EXPECT_EQ(QuickNoteStepState::statusText(ready, label, false),
              u"That's a quick note: it's in Notes, tasks pulled out. Dictation typed it, the quick note kept it."_s);
    EXPECT_EQ(QuickNoteStepState::buttonTitle(ready, false), QString()) << "no open handler, no button";
}

// The shortcut text is used twice: it is placed in the sentence and split at the plus signs into
// key caps, so Super+Shift+M gives three. A lone dash has nothing to split and stays one cap.
TEST(TrialStepTexts, MeetingsScreenPerProbeState)
{
    using State = SystemAudioProbe::State;
    const OneActionContent unknown = MeetingsStepState::content(State::unknown, u"Super+Shift+M"_s);
    EXPECT_EQ(unknown.headline, u"Meetings record themselves"_s);
    EXPECT_EQ(unknown.sentence, u"A card appears when a call starts. Press Super+Shift+M any time."_s);
    EXPECT_EQ(unknown.heroCaps, (QStringList{u"Super"_s, u"Shift"_s, u"M"_s}));
    EXPECT_EQ(unknown.buttonTitle, u"Allow system audio"_s);
    EXPECT_EQ(unknown.caption, u"Hearing the other side of a call needs one permission."_s);

    OneActionContent notYet = MeetingsStepState::content(State::notYet, u"Super+Shift+M"_s);
    EXPECT_EQ(notYet.caption, u"Not yet. The first recording will ask again."_s);
    // The caption has just been checked, so it is overwritten to let the next line compare the
    // rest of the content in one go.
    notYet.caption = unknown.caption;
    EXPECT_EQ(notYet, unknown) << "otherwise as unknown, the button still there";

    const OneActionContent asking = MeetingsStepState::content(State::asking, u"—"_s);
    EXPECT_EQ(asking.sentence, u"Allow the recording in the sound settings."_s);
    EXPECT_EQ(asking.heroCaps, QStringList{u"—"_s}) << "no shortcut: one cap";
    EXPECT_TRUE(asking.showsSpinner);
    EXPECT_TRUE(asking.buttonTitle.isEmpty());
    EXPECT_TRUE(asking.caption.isEmpty());

    const OneActionContent granted = MeetingsStepState::content(State::granted, u"—"_s);
    // Fields left out of the initialiser keep their defaults, so this equality also demands that
    // the granted screen sets nothing beyond the headline and the green check mark.
    EXPECT_EQ(granted, (OneActionContent{.headline = u"Tuvo can hear both sides of a call"_s,
                                         .heroSymbol = u"checkmark"_s,
                                         .heroGreen = true}));
}

// The expected heights fit 3 plus 11 times the level times a weight per bar, the weights being
// 0.55, 0.8, 1, 0.7 and 0.45. At level 0.5 the first bar is 3 + 11 × 0.5 × 0.55 = 6.025. Levels
// below 0 count as 0, levels above 1 as 1, and NaN rests at 3 like silence.
TEST(TrialLevelBarsRuleTest, HeightsFollowTheLevelAndTheWeights)
{
    struct Case
    {
        double level;
        std::array<double, 5> heights;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases{
        {0, {3, 3, 3, 3, 3}},
        {-0.4, {3, 3, 3, 3, 3}},
        {nan, {3, 3, 3, 3, 3}},
        {0.5, {6.025, 7.4, 8.5, 6.85, 5.475}},
        {1, {9.05, 11.8, 14, 10.7, 7.95}},
        {3, {9.05, 11.8, 14, 10.7, 7.95}},
    };
    for (const Case &c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(TrialLevelBarsRule::barHeight(c.level, i), c.heights[size_t(i)], 1e-9) << c.level << " bar " << i;
    EXPECT_EQ(TrialLevelBarsRule::barHeight(1, 5), 0) << "there are five bars";
}

// The dictation step over a real coordinator whose recorder and transcription are stand-ins.
class DictationTrialStepTest : public ::testing::Test
{
protected:
    // The trigger key is stored before a test loads the step, so the view finds it there. A test
    // that wants another key overwrites the preference before calling loadStep.
    DictationTrialStepTest()
    {
        views.preferences.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), u"rightCommand"_s);
    }

    // Builds the step from a line of QML. The trial is handed in as a plain QObject pointer under
    // the name testTrial, so the fixture stays its owner. False means that the QML did not load,
    // and callers stop there.
    bool loadStep(bool trusted)
    {
        return views.load("DictationTrialStep { objectName: \"step\"; x: 24; y: 24; width: 612; trial: testTrial; accessibilityTrusted: "
                              + QByteArray(trusted ? "true" : "false") + " }",
                          660, 420, {{u"testTrial"_s, QVariant::fromValue<QObject *>(&trial)}})
            != nullptr;
    }
    // Searches below the item named step, so it can be used only after loadStep has succeeded.
    DictationTrialStepState *stepState() const { return views.item(u"step"_s)->findChild<DictationTrialStepState *>(); }
    QPoint pillCentre() const
    {
        QQuickItem *pill = views.item(u"holdToTalkPill"_s);
        return pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint();
    }

    // The order of these members matters. The trial is built from the coordinator and the clock,
    // so these come first. views comes last and is destroyed first, so no loaded item is left
    // pointing at a dead trial.
    ManualClock clock;
    ScriptedDictation scripted{clock};
    InstantRecorder &recorder = scripted.recorder;
    DictationCoordinator &coordinator = scripted.coordinator;
    DictationTrial trial{coordinator, clock};
    StepViews views;
};

// Walks one dictation through its phases by setting them on the coordinator, without a recording.
// Nothing in the test activates the trial; loading the step has to do it.
TEST_F(DictationTrialStepTest, FollowsTheTryOutFromWaitingToInsertedAndDrawsEachPhase)
{
    ASSERT_TRUE(loadStep(true));
    EXPECT_TRUE(trial.isActive()) << "shown: the step attaches the try-out";
    EXPECT_EQ(views.text(u"dictationTrialStatus"_s), u"Waiting for you"_s);
    EXPECT_TRUE(views.shows(u"dictationTrialPlaceholder"_s));
    EXPECT_TRUE(views.text(u"dictationTrialPrompt"_s).contains(u"umm no"_s));
    EXPECT_EQ(views.text(u"dictationTrialKey"_s), u"Right Super"_s);
    views.grabBoth(u"dictation-step-waiting"_s);

    // Set before the phase, so that the elapsed time is there when listening is announced. 75.4
    // seconds shows as 1:15.
    recorder.duration = 75.4;
    coordinator.setPhase(DictationCoordinator::Phase::listening);
    stepState()->setRecorderLevel(0.8);
    views.settle();
    EXPECT_EQ(views.text(u"dictationTrialStatus"_s), u"Listening · 1:15"_s);
    EXPECT_TRUE(views.shows(u"dictationTrialCaret"_s));
    // The label is taken as the pill's first child, so putting another item in front of it in the
    // pill breaks this line.
    EXPECT_EQ(views.item(u"holdToTalkPill"_s)->childItems().first()->property("text").toString(),
              u"Listening… release to finish"_s);
    EXPECT_DOUBLE_EQ(stepState()->level(), 0.8);
    QQuickItem *middleBar = StepViews::itemNamed(views.item(u"dictationTrialLevel"_s), u"trialLevelBar2"_s);
    EXPECT_TRUE(waitUntil([&] { return middleBar->height() == TrialLevelBarsRule::barHeight(0.8, 2); }, 3000));
    views.grabBoth(u"dictation-step-listening"_s);

    coordinator.setPhase(DictationCoordinator::Phase::transcribing);
    views.settle();
    EXPECT_EQ(views.text(u"dictationTrialStatus"_s), u"Transcribing…"_s);
    EXPECT_DOUBLE_EQ(stepState()->level(), 0) << "the level shows only while listening";

    // Calling the sink directly takes the place of a finished transcription. It alone moves the
    // trial to inserted; the coordinator's own phase is left at transcribing.
    coordinator.trialSink(u"Hey Sam, Thursday at four works for me. Remind me to send the deck before then."_s);
    views.settle();
    EXPECT_EQ(views.text(u"dictationTrialInserted"_s), u"Hey Sam, Thursday at four works for me. Remind me to send the deck before then."_s);
    EXPECT_TRUE(views.text(u"dictationTrialClosing"_s).endsWith(u"Notice the ‘umm, no’ is gone."_s));
    EXPECT_TRUE(waitUntil([&] { return views.item(u"dictationTrialInserted"_s)->opacity() == 1; }, 3000)) << "the words fade in";
    views.grabBoth(u"dictation-step-inserted"_s);

    // Changed on the live item after the words are in, to show that the closing sentence follows
    // the property and is not fixed at the moment of insertion.
    views.item(u"step"_s)->setProperty("accessibilityTrusted", false);
    views.settle();
    EXPECT_TRUE(views.text(u"dictationTrialClosing"_s).contains(u"Tuvo still needs Accessibility"_s));
}

// Goes the whole way: a press on the pill starts the coordinator, the release ends the dictation
// and the scripted words reach the trial. With the trigger key set to none the step shows the full
// shortcut instead. The empty insert list proves that the words went to the try-out and not to
// another application.
TEST_F(DictationTrialStepTest, APressAndReleaseOfHoldToTalkDictatesOnce)
{
    views.preferences.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), u"none"_s);
    ASSERT_TRUE(loadStep(true));
    EXPECT_EQ(views.text(u"dictationTrialKey"_s), u"Super+Shift+D"_s) << "the whole shortcut on one key";
    QQuickWindow *window = views.harness.window();
    QTest::mousePress(window, Qt::LeftButton, {}, pillCentre());
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == DictationCoordinator::Phase::listening; }, 5000));
    EXPECT_EQ(coordinator.listeningHint(), u"release to insert"_s);
    recorder.duration = 2;
    // Let go far outside the pill: the press still ends, once.
    QTest::mouseMove(window, QPoint(5, 5));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return trial.phase().isInserted(); }, 5000));
    EXPECT_EQ(trial.phase().text(), scripted.spoken);
    EXPECT_TRUE(scripted.inserts.isEmpty()) << "nothing typed into the front window";
}

// A press during transcription must neither drop the pending words nor start a second dictation,
// so both halves of a press are sent and the phase has to stay put.
TEST_F(DictationTrialStepTest, PressesWhileTheWordsAreOnTheirWayChangeNothing)
{
    ASSERT_TRUE(loadStep(false));
    coordinator.setPhase(DictationCoordinator::Phase::transcribing);
    stepState()->pressBegan();
    stepState()->pressEnded();
    EXPECT_EQ(coordinator.phase(), DictationCoordinator::Phase::transcribing);

    // Not managed: showing and removing the step leaves the try-out as it was.
    trial.deactivate();
    // The first load left the trial active, so it was switched off beforehand; otherwise the two
    // checks that it is still inactive would prove nothing.
    ASSERT_TRUE(views.load("DictationTrialStep { objectName: \"unmanaged\"; width: 600; trial: testTrial; managesActivation: false }",
                           640, 400, {{u"testTrial"_s, QVariant::fromValue<QObject *>(&trial)}}));
    EXPECT_FALSE(trial.isActive());
    delete views.item(u"unmanaged"_s);
    EXPECT_FALSE(trial.isActive());
}

// Two toggles make one complete dictation, with the script told to hear nothing. The failure
// message becomes the status, the placeholder comes back, and a new press must work from this
// state without a reset in between.
TEST_F(DictationTrialStepTest, NothingHeardShowsItsSentenceAndTheButtonStillWorks)
{
    ASSERT_TRUE(loadStep(true));
    scripted.nothingHeard = true;
    coordinator.toggle();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == DictationCoordinator::Phase::listening; }, 5000));
    recorder.duration = 2;
    coordinator.toggle();
    ASSERT_TRUE(waitUntil([&] { return trial.phase().kind() == DKind::failed; }, 5000));
    views.settle();
    EXPECT_EQ(views.text(u"dictationTrialStatus"_s), u"Nothing heard. Try once more, a little closer to the mic."_s);
    EXPECT_TRUE(views.shows(u"dictationTrialPlaceholder"_s));
    views.grabBoth(u"dictation-step-failed"_s);
    // A press while the coordinator still shows the last error starts a new dictation.
    stepState()->pressBegan();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == DictationCoordinator::Phase::listening; }, 5000));
    coordinator.cancel();
}

// The QML text becomes part of the window's root, so the two counters are read as properties of
// the window. Counting is what exposes a doubled signal: a pill that began again on a move, or
// ended both on leaving and on release, would give a higher number.
TEST(HoldToTalkPillTest, APressBeginsAndEndsOnceEvenWhenReleasedOutside)
{
    StepViews views;
    ASSERT_TRUE(views.load(R"(
property int began: 0
property int ended: 0
HoldToTalkPill { objectName: "pill"; x: 100; y: 40; onPressBegan: began++; onPressEnded: ended++ }
)",
                           320, 120));
    QQuickWindow *window = views.harness.window();
    QQuickItem *pill = views.item(u"pill"_s);
    const QPoint centre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint();

    QTest::mousePress(window, Qt::LeftButton, {}, centre);
    QTest::mouseMove(window, centre + QPoint(3, 1));
    QTest::mouseMove(window, centre + QPoint(6, 2));
    EXPECT_EQ(window->property("began").toInt(), 1) << "moving while held starts nothing new";
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
    EXPECT_EQ(window->property("ended").toInt(), 1);

    QTest::mousePress(window, Qt::LeftButton, {}, centre);
    QTest::mouseMove(window, QPoint(300, 110));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 110));
    EXPECT_EQ(window->property("began").toInt(), 2);
    EXPECT_EQ(window->property("ended").toInt(), 2) << "a release outside still ends the press once";
    EXPECT_FALSE(pill->property("pressing").toBool());
}

// One pass of the event loop is all the bars get. The shown ones must be at full height by then,
// 14 for the middle one, which an animation would not have reached. The hidden ones got the same
// level but must still stand at 3.
TEST(TrialLevelBarsViewTest, BarsTakeEachLevelAtOnceWhileShownAndRestWhileHidden)
{
    StepViews views;
    ASSERT_TRUE(views.load(R"(
Row {
    spacing: 20; x: 20; y: 20
    TrialLevelBars { objectName: "shown"; level: 0 }
    TrialLevelBars { objectName: "hidden"; level: 0; visible: false }
}
)",
                           200, 60));
    QQuickItem *shown = views.item(u"shown"_s);
    QQuickItem *hidden = views.item(u"hidden"_s);
    shown->setProperty("level", 1.0);
    hidden->setProperty("level", 1.0);
    QCoreApplication::processEvents();
    const auto barHeight = [&](QQuickItem *bars, int i) {
        return StepViews::itemNamed(bars, u"trialLevelBar"_s + QString::number(i))->height();
    };
    // An eased height would draw every frame the window can while the level moves.
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(barHeight(shown, i), TrialLevelBarsRule::barHeight(1, i)) << "bar " << i;
        EXPECT_DOUBLE_EQ(barHeight(hidden, i), TrialLevelBarsRule::barHeight(0, i)) << "hidden bar " << i;
    }
}

TEST(QuickNoteResultCardTest, AtMostFourTasksOneLineTitleAndASpinnerWhileProcessing)
{
    StepViews views;
    ASSERT_TRUE(views.load(R"(
Column {
    x: 20; y: 20; width: 360; spacing: 16
    QuickNoteResultCard {
        objectName: "seven"; width: parent.width
        title: "Planning the offsite in Lisbon with the whole design team and the two new hires"
        summary: "Book the venue, settle the dates with Priya and draft the agenda before Friday so that everyone can plan their travel in time."
        tasks: ["Book the venue", "Ask Priya about dates", "Draft the agenda", "Send the invite", "Five", "Six", "Seven"]
    }
    QuickNoteResultCard { objectName: "none"; width: parent.width; title: "Processing voice note"; summary: "Usually under a minute."; processing: true }
}
)",
                           400, 380));
    QQuickItem *seven = views.item(u"seven"_s);
    int rows = 0;
    // A std::function is used because the lambda calls itself. It adds to rows and never clears
    // it, so rows is set to 0 before the next card is counted.
    std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
        if (item->objectName() == u"quickNoteResultTask"_s)
            ++rows;
        for (QQuickItem *child : item->childItems())
            count(child);
    };
    count(seven);
    EXPECT_EQ(rows, 4) << "the first four of seven";
    QQuickItem *title = StepViews::itemNamed(seven, u"quickNoteResultTitle"_s);
    EXPECT_TRUE(title->property("truncated").toBool()) << "the long title is cut on one line";
    EXPECT_FALSE(StepViews::itemNamed(seven, u"quickNoteResultSpinner"_s)->isVisible());
    QQuickItem *none = views.item(u"none"_s);
    rows = 0;
    count(none);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(StepViews::itemNamed(none, u"quickNoteResultSpinner"_s)->isVisible());
    views.grabBoth(u"quick-note-result-card"_s);
}

// The meetings step over a wizard state whose probe is pinned to each state in turn.
TEST(MeetingsStepViewTest, EachProbeStateDrawsItsScreen)
{
    ManualClock clock;
    for (const char *demo : {"unknown", "asking", "notYet", "granted"}) {
        const std::optional<QString> pinned = qstrcmp(demo, "unknown") == 0 ? std::nullopt : std::optional(QString::fromLatin1(demo));
        StepViews step;
        // makeEngine is empty, so this probe has nothing to listen with and its state stays where
        // it was put. Ownership passes to the wizard state, from which the probe is read back
        // through systemAudio().
        auto probe = std::make_unique<SystemAudioProbe>(
            SystemAudioProbe::Services{.makeEngine = {}, .captureBusy = [] { return false; }, .preferences = step.preferences, .clock = clock},
            pinned);
        std::unique_ptr<FirstRunState> state = step.makeFirstRunState(clock, std::move(probe));
        step.shortcuts.setShortcut(GlobalShortcutName::startMeetingRecording, QKeySequence(u"Meta+Shift+M"_s));
        ASSERT_TRUE(step.load("MeetingsStep { objectName: \"step\"; anchors.fill: parent; firstRunState: testState }", 640, 520,
                              {{u"testState"_s, QVariant::fromValue<QObject *>(state.get())}}));
        const QString name = QString::fromLatin1(demo);
        if (name == u"granted"_s) {
            EXPECT_EQ(step.text(u"oneActionHeadline"_s), u"Tuvo can hear both sides of a call"_s);
            EXPECT_FALSE(step.shows(u"heroButton"_s));
            EXPECT_FALSE(step.shows(u"oneActionCaption"_s));
        } else {
            EXPECT_EQ(step.text(u"oneActionHeadline"_s), u"Meetings record themselves"_s) << demo;
            EXPECT_TRUE(step.shows(u"oneActionHeroCaps"_s)) << demo;
            EXPECT_EQ(step.shows(u"heroButton"_s), name != u"asking"_s) << demo;
            EXPECT_EQ(step.shows(u"oneActionSpinner"_s), name == u"asking"_s) << demo;
        }
        step.grabBoth(u"meetings-step-"_s + name);
        if (name == u"notYet"_s) {
            EXPECT_EQ(step.text(u"oneActionCaption"_s), u"Not yet. The first recording will ask again."_s);
            // Return presses the button; a pinned probe starts nothing.
            QTest::keyClick(step.harness.window(), Qt::Key_Return);
            EXPECT_EQ(state->systemAudio()->state(), SystemAudioProbe::State::notYet);
        }
    }
}

} // namespace
} // namespace quorvel::test
