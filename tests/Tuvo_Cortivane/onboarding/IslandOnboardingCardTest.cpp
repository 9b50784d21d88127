// The island's coach card over a real key coach and try-outs pinned in their demonstrated phases (the
// capture coordinator on the in-memory microphone, virtual time): caption, hint, fallback and buttons per
// beat and stage, the live panel per try-out phase, the caps held now, the wizard's island step; and
// offscreen pictures of both.
#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "EventWait.h"
#include "IdleFrames.h"
#include "QmlHarness.h"
#include "WindowReadability.h"

#include "AppAppearance.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/wizard/FirstRunState.h"
#include "onboarding/island/IslandBeatStepState.h"
#include "onboarding/IslandOnboardingCopy.h"
#include "onboarding/ShortcutLabel.h"
#include "onboarding/island/IslandOnboardingCardState.h"
#include "onboarding/island/KeyCoach.h"
#include "onboarding/trials/QuickNoteTrial.h"
#include "onboarding/trials/OnboardingTrials.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "capture/recording/QuickNoteChordTrigger.h"
#include "dictation/DictationTriggerKey.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "shortcuts/ShortcutActions.h"
#include "../shortcuts/CommandsOnlyRegistry.h"
#include "shortcuts/ShortcutText.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Labels = IslandOnboardingCardState::Labels;

// Only the stage and the hint are set here; the other fields, `keyIsDown` among them, keep what
// the constructor gave them, so a test that needs the key down sets it on the returned value.
KeyCoachState coachState(KeyCoachBeat beat, KeyCoachStage stage, std::optional<KeyCoachHint> hint = std::nullopt)
{
    KeyCoachState state(beat);
    state.stage = stage;
    state.hint = hint;
    return state;
}

// One coach, one set of try-outs and one card, wired together as services. The clock, preferences,
// dictation, coordinator and recorder come from the base fixture. Tests call `makeTrials` first
// and `show` after it, because the card is handed the try-outs when it is shown.
class IslandOnboardingCardTest : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the coach below is built from its clock and preferences.
        VoiceCaptureCoordinatorTest::SetUp();
        coach = std::make_unique<KeyCoach>(KeyCoach::Services{clock, preferences, nullptr, [] { return true; }, nullptr});
        // Known labels, so that expected caps and sentences can be written out in the tests. The
        // card reads them through a callback, and a test may replace one after the card exists.
        labels.dictation = u"Right Super"_s;
        labels.holdToTalk = true;
        labels.hasTriggerKey = true;
        labels.startDictation = u"Ctrl+Shift+D"_s;
        labels.quickNote = u"Super+Ctrl"_s;
        labels.meeting = u"Super+Shift+M"_s;
    }

    void TearDown() override
    {
        // The card goes before the coach because its services hold a reference to the coach. The
        // base fixture is torn down last, since the objects here were built from what it provides.
        card.reset();
        coach.reset();
        trials = {};
        VoiceCaptureCoordinatorTest::TearDown();
    }

    // Try-outs pinned in `dictation`'s and `note`'s demonstrated phases and the probe in `audio`.
    void makeTrials(std::optional<QString> dictationPhase, std::optional<QString> notePhase, std::optional<QString> audio)
    {
        // The card was shown with pointers to the try-outs replaced below, so it is dropped first.
        // The next `show` builds a new one, and references returned by earlier `show` calls are
        // dangling from here on.
        card.reset();
        // An empty phase leaves the try-out unpinned, in its own starting state; a name such as
        // "listening" holds it in that phase without any speech.
        dictationTrial = std::make_unique<DictationTrial>(dictation, clock, dictationPhase);
        dictationTrial->activate();
        // The note try-out gets the real coordinator, but its entry lookup and its user id both
        // give nothing, so a phase such as "ready" has to get its content from the pinned
        // demonstration.
        noteTrial = std::make_unique<QuickNoteTrial>(
            QuickNoteTrial::Services{.voice = *coordinator,
                                     .fetchEntry = [](QUuid) -> QCoro::Task<std::optional<JournalEntry>> { co_return std::nullopt; },
                                     .currentUserId = [] { return std::optional<QUuid>(); },
                                     .preferences = preferences,
                                     .clock = clock},
            notePhase);
        // The probe gets an empty engine factory and an empty busy check; what it reports in these
        // tests comes from the `audio` argument.
        probe = std::make_unique<SystemAudioProbe>(
            SystemAudioProbe::Services{.makeEngine = {}, .captureBusy = {}, .preferences = preferences, .clock = clock}, audio);
        // Plain pointers into the three owners above. They are valid until the next `makeTrials`
        // call replaces those owners.
        trials = FirstRunTrials{dictationTrial.get(), noteTrial.get(), probe.get()};
    }

    // Puts the card on a beat and, when a state is given, pins the coach in it. Repeated calls
    // return the same card until `makeTrials` drops it, so a reference kept from one call also
    // sees the effect of the next. Without a state the coach keeps the one it had.
    IslandOnboardingCardState &show(OnboardingBeat beat, std::optional<KeyCoachState> state = std::nullopt)
    {
        if (!card) {
            // Labels and placement are passed as callbacks that read the fixture's members, so a
            // change to either shows on the existing card. The remaining callbacks record what the
            // card asks for instead of acting on it.
            card = std::make_unique<IslandOnboardingCardState>(IslandOnboardingCardState::Services{
                .coach = *coach,
                .labels = [this] { return labels; },
                .placement = [this] { return placement; },
                .dictationRecorder = recorder.get(),
                .voiceRecorder = recorder.get(),
                .finish = [this] { ++finished; },
                .skip = [this] { ++skipped; },
                .setKeyFocus = [this](bool focus) { keyFocus.append(focus); },
            });
        }
        card->show(beat, trials);
        // The beat is shown first and the coach state is applied to the card already on that beat.
        // The state's own `keyIsDown` doubles as the second argument, so a state with the key down
        // sets both.
        if (state)
            coach->setDemonstratedState(*state, state->keyIsDown);
        return *card;
    }

    // Delivers one key event as the window system would report it. `modifiers` is the state before
    // the event: pressing Ctrl comes with no modifier, releasing it comes with Ctrl still set.
    void key(QEvent::Type type, int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers)
    {
        // The two zeros are the native scan code and the native modifiers; the keysym goes in
        // between, as the native virtual key.
        QKeyEvent event(type, qtKey, modifiers, 0, keysym, 0);
        QCoreApplication::sendEvent(&keyWindow, &event);
        // Runs whatever the event queued, so the caller can compare the caps straight away.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<KeyCoach> coach;
    std::unique_ptr<DictationTrial> dictationTrial;
    std::unique_ptr<QuickNoteTrial> noteTrial;
    std::unique_ptr<SystemAudioProbe> probe;
    // Does not own the try-outs: the three pointers above do.
    FirstRunTrials trials;
    std::unique_ptr<IslandOnboardingCardState> card;
    // Handed out by value on each request from the card, so it can be edited between two
    // expectations.
    Labels labels;
    IslandPlacement placement = IslandPlacement::shelf;
    // Counts calls, so a test sees a callback that fires twice as well as one that does not fire.
    int finished = 0;
    int skipped = 0;
    // The requests for the keyboard in the order they came: true takes it, false gives it back. A
    // repeated request would show as an extra entry.
    QList<bool> keyFocus;
    // Target of the synthetic key events. It is not shown or focused; `sendEvent` delivers to it
    // directly.
    QWindow keyWindow;
};

// A table of coach states against the texts of the card. An empty string in a row is an
// expectation too: that no hint, no fallback or no primary button is offered.
TEST_F(IslandOnboardingCardTest, CaptionHintFallbackAndButtonsPerBeatStageAndHint)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    const KeyCoachBeat hold = KeyCoachBeat::dictate(true);
    const KeyCoachBeat press = KeyCoachBeat::dictate(false);
    // `state` goes to the coach while `hasTriggerKey` goes to the labels, since the same hold beat
    // offers different help depending on whether a trigger key exists. With "nothing happened" and
    // a key, the hint says to try once more; without a key, it names just the button.
    const struct
    {
        const char *what;
        OnboardingBeat beat;
        KeyCoachState state;
        bool hasTriggerKey;
        QString hint;
        QString fallback;
        QString primary;
    } cases[] = {
        {"holding, waiting", OnboardingBeat::dictate, coachState(hold, KeyCoachStage::waiting()), true, {}, {}, {}},
        {"holding, too short", OnboardingBeat::dictate, coachState(hold, KeyCoachStage::waiting(), KeyCoachHint::holdLonger), true,
         u"Hold it a little longer."_s, {}, {}},
        {"holding, nothing happened", OnboardingBeat::dictate, coachState(hold, KeyCoachStage::waiting(), KeyCoachHint::nothingHappened),
         true, u"Nothing happened? Try once more, or use the button below."_s, u"holdToTalk"_s, {}},
        {"the trigger key was cleared", OnboardingBeat::dictate, coachState(hold, KeyCoachStage::waiting()), false, {},
         u"holdToTalk"_s, {}},
        {"cleared, nothing happened", OnboardingBeat::dictate, coachState(hold, KeyCoachStage::waiting(), KeyCoachHint::nothingHappened),
         false, u"Nothing happened? Use the button below."_s, u"holdToTalk"_s, {}},
        {"pressing, nothing happened", OnboardingBeat::dictate,
         coachState(press, KeyCoachStage::waiting(), KeyCoachHint::nothingHappened), false,
         u"Nothing happened? Try once more, or use the button below."_s, u"button"_s, {}},
        {"dictation delivered", OnboardingBeat::dictate, coachState(press, KeyCoachStage::delivered()), true, {}, {}, u"Next"_s},
        {"quick note, press again", OnboardingBeat::quickNote,
         coachState(KeyCoachBeat::quickNote(), KeyCoachStage::reacting(4), KeyCoachHint::pressAgainToStop), true,
         u"Press them again to stop."_s, {}, {}},
        {"quick note, nothing happened", OnboardingBeat::quickNote,
         coachState(KeyCoachBeat::quickNote(), KeyCoachStage::waiting(), KeyCoachHint::nothingHappened), true,
         u"Nothing happened? Try once more, or use the button below."_s, u"button"_s, {}},
        {"island waiting", OnboardingBeat::island, coachState(KeyCoachBeat::island(), KeyCoachStage::waiting()), true, {}, {}, {}},
        {"island delivered", OnboardingBeat::island, coachState(KeyCoachBeat::island(), KeyCoachStage::delivered()), true, {}, {},
         u"Next"_s},
        {"meeting before the probe", OnboardingBeat::meeting, coachState(KeyCoachBeat::meeting(), KeyCoachStage::waiting()), true,
         {}, {}, u"Continue"_s},
    };
    // One card serves the whole table, so a hint or button left over from the row before would
    // fail the next row.
    for (const auto &c : cases) {
        labels.hasTriggerKey = c.hasTriggerKey;
        IslandOnboardingCardState &state = show(c.beat, c.state);
        // The expected caption comes from the same copy function with the row's beat and stage, so
        // this checks that the card picks the right line, not how the line is worded. The literal
        // sentences are checked in the tests below.
        EXPECT_EQ(state.caption(), IslandOnboardingCopy::line(c.state.beat, c.state.stage, false, false)) << c.what;
        EXPECT_EQ(state.hint(), c.hint) << c.what;
        // The hint for a press that had no effect is a warning; "hold longer" and "press again"
        // are plain guidance, and so is having no hint.
        EXPECT_EQ(state.hintIsWarning(), c.state.hint == KeyCoachHint::nothingHappened) << c.what;
        EXPECT_EQ(state.fallback(), c.fallback) << c.what;
        EXPECT_EQ(state.primaryTitle(), c.primary) << c.what;
    }
    // Read from the card as the last row left it, on the meeting beat.
    EXPECT_EQ(card->fallbackTitle(), u"Start"_s);

    // The meeting card: "Continue" until system audio is granted, then "Next" and its own tick.
    makeTrials(std::nullopt, std::nullopt, u"granted"_s);
    // No coach state is passed, so the coach is still waiting on the meeting from the last row.
    // The change from "Continue" to "Next" therefore comes from the probe alone.
    IslandOnboardingCardState &meeting = show(OnboardingBeat::meeting);
    EXPECT_EQ(meeting.primaryTitle(), u"Next"_s);
    const QVariantList dots = meeting.progress();
    // Stops here on a wrong size: with an empty list the loop below would pass without checking
    // anything.
    ASSERT_EQ(dots.size(), 4);
    for (const QVariant &dot : dots)
        EXPECT_TRUE(dot.toMap().value(u"done"_s).toBool()) << "earlier beats and the granted meeting are ticked";

    // Going back to the first beat clears the ticks: the dot at 0 is current and not done, and the
    // dot at 3 is neither, although system audio is still granted.
    IslandOnboardingCardState &island = show(OnboardingBeat::island, coachState(KeyCoachBeat::island(), KeyCoachStage::waiting()));
    EXPECT_EQ(island.progress().at(0).toMap(), (QVariantMap{{u"done"_s, false}, {u"current"_s, true}}));
    EXPECT_EQ(island.progress().at(3).toMap(), (QVariantMap{{u"done"_s, false}, {u"current"_s, false}}));
    island.skip();
    island.finish();
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(finished, 1);
}

// The registry here stands for a desktop where shortcuts exist only as commands the user binds.
// The labels are then built from it by `labelsFor`, not taken from the fixture's fixed ones, so
// the test covers the path from registry to caps, caption, hint and fallback.
TEST_F(IslandOnboardingCardTest, WhereNoKeyReachesTheAppTheCardShowsTheCommandAndSaysRunIt)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    CommandsOnlyRegistry desktop(preferences);
    // The last argument says the dictation key is watched, which leaves the registry as the reason
    // for showing a command.
    labels = IslandOnboardingCardState::labelsFor(preferences, desktop, true);
    const KeyCoachBeat press = KeyCoachBeat::dictate(false);
    // Waiting with no hint is the earliest state of the beat. In the table above the same stage
    // offers no fallback, so a fallback here is due to the labels.
    IslandOnboardingCardState &dictate = show(OnboardingBeat::dictate, coachState(press, KeyCoachStage::waiting()));
    EXPECT_EQ(dictate.glyphParts(), ShortcutLabel::keyCaps(ShortcutActions::switchText(GlobalShortcutName::startDictation)))
        << "the command, not the combination nothing hears";
    EXPECT_EQ(dictate.caption(), u"Run it and speak. Run it again when you're done."_s);
    // Nothing the pointer can do would make a press time out: the button is there before any.
    EXPECT_EQ(dictate.fallback(), u"button"_s) << "a try-out only a bound command could start";
    // The return value is not needed: `dictate` refers to the same card, which now has the new
    // hint.
    show(OnboardingBeat::dictate, coachState(press, KeyCoachStage::waiting(), KeyCoachHint::nothingHappened));
    EXPECT_EQ(dictate.hint(), u"Nothing happened? Use the button below."_s) << "no press reached the app to try again";
    IslandOnboardingCardState &note =
        show(OnboardingBeat::quickNote, coachState(KeyCoachBeat::quickNote(), KeyCoachStage::waiting()));
    // The quick note has its own command, the one for starting a recording, split into caps by the
    // same function the card uses.
    EXPECT_EQ(note.glyphParts(), ShortcutLabel::keyCaps(ShortcutActions::switchText(GlobalShortcutName::startRecording)));
    EXPECT_EQ(note.caption(), u"Run it and say what you're working on this week."_s);
    EXPECT_EQ(note.fallback(), u"button"_s) << "a try-out only a bound command could start";
    // `note` follows this state as well, being the same card. The hint says "run" where the key
    // version of it says "press".
    show(OnboardingBeat::quickNote, coachState(KeyCoachBeat::quickNote(), KeyCoachStage::reacting(4), KeyCoachHint::pressAgainToStop));
    EXPECT_EQ(note.hint(), u"Run it again to stop."_s);
}

// A dictation key stored but not watched (the session cannot report it: XWayland, an X server without XInput 2.1)
// is no key: the hold beat offers "Hold to talk" at once.
TEST_F(IslandOnboardingCardTest, AStoredDictationKeyNotWatchedCountsAsNone)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    KeysReachRegistry desktop(preferences);
    // Two sets of labels from the same preferences and the same registry, which differ in the last
    // argument alone: whether the stored key is watched.
    const Labels watched = IslandOnboardingCardState::labelsFor(preferences, desktop, true);
    labels = IslandOnboardingCardState::labelsFor(preferences, desktop, false);
    // With the key watched, having a trigger key follows from hold-to-talk being on. The
    // comparison holds whichever trigger the preferences default to.
    EXPECT_EQ(watched.hasTriggerKey, watched.holdToTalk);
    EXPECT_FALSE(labels.hasTriggerKey);
    // No hint has been given and no time has passed, so the fallback comes from the missing key.
    // This matches the "trigger key was cleared" row of the first table.
    IslandOnboardingCardState &dictate = show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(true), KeyCoachStage::waiting()));
    EXPECT_EQ(dictate.fallback(), u"holdToTalk"_s);
}

// Here the try-outs, not the coach, are what changes: each table row pins one of them and reads
// the panel the card derives from it.
TEST_F(IslandOnboardingCardTest, ThePanelFollowsEachTryOutPhase)
{
    // At most one of the three phases is set per row. The rows with none set give the panel before
    // the try-out starts: the sentence to say, or the prompt for a note. Live bars carry no text,
    // so their rows expect an empty one.
    const struct
    {
        OnboardingBeat beat;
        std::optional<QString> dictationPhase;
        std::optional<QString> notePhase;
        std::optional<QString> audio;
        QString panel;
        QString text;
    } cases[] = {
        {OnboardingBeat::dictate, std::nullopt, std::nullopt, std::nullopt, u"say"_s,
         u"Reply to Petra that Thursday at three works, umm no, actually four, and remind me to send her the deck."_s},
        {OnboardingBeat::dictate, u"listening"_s, std::nullopt, std::nullopt, u"bars"_s, {}},
        {OnboardingBeat::dictate, u"transcribing"_s, std::nullopt, std::nullopt, u"spinner"_s, u"Transcribing…"_s},
        {OnboardingBeat::dictate, u"inserted"_s, std::nullopt, std::nullopt, u"text"_s, DictationTrial::sampleSentence},
        {OnboardingBeat::quickNote, std::nullopt, std::nullopt, std::nullopt, u"prompt"_s,
         u"Twenty seconds is plenty. Who you need to talk to, what you keep forgetting, what's on your plate."_s},
        {OnboardingBeat::quickNote, std::nullopt, u"recording"_s, std::nullopt, u"bars"_s, {}},
        {OnboardingBeat::quickNote, std::nullopt, u"saving"_s, std::nullopt, u"spinner"_s, u"Saving…"_s},
        {OnboardingBeat::quickNote, std::nullopt, u"processing"_s, std::nullopt, u"result"_s, u"Processing voice note"_s},
        {OnboardingBeat::meeting, std::nullopt, std::nullopt, u"notYet"_s, u"meeting"_s, {}},
    };
    for (const auto &c : cases) {
        // Rebuilding the try-outs also drops the card, so each row starts with a fresh one.
        makeTrials(c.dictationPhase, c.notePhase, c.audio);
        IslandOnboardingCardState &state = show(c.beat);
        EXPECT_EQ(state.panel(), c.panel) << rawValue(c.beat).toStdString() << " " << c.panel.toStdString();
        EXPECT_EQ(state.panelText(), c.text) << c.panel.toStdString();
    }
    // The card is still the one from the last row, pinned at "notYet".
    EXPECT_EQ(card->systemAudioName(), u"notYet"_s);

    makeTrials(std::nullopt, u"processing"_s, std::nullopt);
    // `show` has to run before `card` is used: `makeTrials` has just reset it, and this call
    // creates it again.
    EXPECT_TRUE(show(OnboardingBeat::quickNote).panelProcessing());
    EXPECT_EQ(card->panelDetail(), u"Tuvo is writing the title and summary and pulling out the tasks. Usually under a minute."_s);
    EXPECT_TRUE(card->barsRed());
    makeTrials(std::nullopt, u"transcribed"_s, std::nullopt);
    // A transcribed note shows the transcript while the title is still being written; the result
    // panel comes back in the "ready" phase below.
    EXPECT_EQ(show(OnboardingBeat::quickNote).panel(), u"transcript"_s);
    EXPECT_EQ(card->panelDetail(), u"Writing the title, summary and tasks…"_s);
    makeTrials(std::nullopt, u"ready"_s, std::nullopt);
    EXPECT_EQ(show(OnboardingBeat::quickNote).panel(), u"result"_s);
    // "processing" and "ready" share the result panel; this flag is what tells them apart.
    EXPECT_FALSE(card->panelProcessing());
    // Compared with the try-out's own result, so the demonstrated note can be reworded without
    // touching this test.
    EXPECT_EQ(card->panelText(), noteTrial->phase().result().title);
    EXPECT_EQ(card->panelTasks(), noteTrial->phase().result().tasks);

    // The island shows nothing under its caption until it is delivered, then the three ways.
    IslandOnboardingCardState &island = show(OnboardingBeat::island, coachState(KeyCoachBeat::island(), KeyCoachStage::waiting()));
    // The note try-out is still pinned at "ready", yet the panel is empty: on the island beat the
    // try-out's phase does not count.
    EXPECT_EQ(island.panel(), QString());
    // The dash is the label for a command without a combination. It is set on an existing card,
    // and the second way below must turn it into words instead of printing the dash.
    labels.quickNote = u"—"_s;
    // Pins the coach without another `show`, so the panel has to follow the coach while the card
    // stays on its beat.
    coach->setDemonstratedState(coachState(KeyCoachBeat::island(), KeyCoachStage::delivered()), false);
    EXPECT_EQ(island.panel(), u"ways"_s);
    const QVariantList ways = island.ways();
    ASSERT_EQ(ways.size(), 3);
    EXPECT_EQ(ways.at(1).toMap().value(u"detail"_s), u"No shortcut yet"_s);
    EXPECT_FALSE(ways.at(0).toMap().value(u"red"_s).toBool());
    EXPECT_TRUE(ways.at(2).toMap().value(u"red"_s).toBool());

    // Seconds are cut, not rounded: 5.9 gives 0:05. 65 is one minute and 5 seconds, 1:05. Minutes
    // run past the hour, so 3601 gives 60:01 with no hour field, and a negative time counts as
    // zero.
    const struct
    {
        double seconds;
        const char *text;
    } clocks[] = {{0, "0:00"}, {5.9, "0:05"}, {7, "0:07"}, {65, "1:05"}, {3600 + 1, "60:01"}, {-2, "0:00"}};
    for (const auto &c : clocks)
        EXPECT_EQ(IslandOnboardingCardState::elapsedText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

// The first half runs the live coach and real key events; after that the states are pinned by
// hand. `glyphPressed` holds positions in `glyphParts`, not key names.
TEST_F(IslandOnboardingCardTest, TheCapsSinkAsTheCoachSeesTheKeys)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    // Started before the card is shown, and `show` is then called without a state, which would
    // otherwise replace what the coach sees live.
    coach->start(OnboardingBeat::quickNote, trials, true);
    IslandOnboardingCardState &state = show(OnboardingBeat::quickNote);
    EXPECT_EQ(state.glyphKind(), u"caps"_s);
    EXPECT_EQ(state.glyphParts(), (QStringList{u"Super"_s, u"Ctrl"_s}));
    EXPECT_EQ(state.glyphPressed(), QVariantList());
    // Ctrl is pressed first although its cap is second. The expected index 1 is its place in
    // {Super, Ctrl}, so the order of pressing does not matter to the caps.
    key(QEvent::KeyPress, Qt::Key_Control, 0xffe3, Qt::NoModifier);
    EXPECT_EQ(state.glyphPressed(), QVariantList{1}) << "only the Ctrl cap";
    key(QEvent::KeyPress, Qt::Key_Super_L, 0xffeb, Qt::ControlModifier);
    // The positions come in cap order, 0 then 1, although Ctrl went down before Super.
    EXPECT_EQ(state.glyphPressed(), (QVariantList{0, 1}));
    key(QEvent::KeyRelease, Qt::Key_Super_L, 0xffeb, Qt::ControlModifier | Qt::MetaModifier);
    key(QEvent::KeyRelease, Qt::Key_Control, 0xffe3, Qt::ControlModifier);
    EXPECT_EQ(state.glyphPressed(), QVariantList());

    // A shortcut's own key sinks while the coach has it down.
    labels.quickNote = u"Ctrl+Shift+N"_s;
    KeyCoachState down = coachState(KeyCoachBeat::quickNote(), KeyCoachStage::pressed());
    down.keyIsDown = true;
    // The state says the key is down while the second argument is false. N, at position 2, sinks
    // from the state alone; Ctrl and Shift stay up because no modifier is reported as held.
    coach->setDemonstratedState(down, false);
    EXPECT_EQ(state.glyphParts(), (QStringList{u"Ctrl"_s, u"Shift"_s, u"N"_s}));
    EXPECT_EQ(state.glyphPressed(), QVariantList{2});

    // Hold-to-talk: one cap, down while the trigger key is.
    coach->stop();
    IslandOnboardingCardState &dictate = show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(true), KeyCoachStage::pressed()));
    EXPECT_EQ(dictate.glyphKind(), u"cap"_s);
    EXPECT_EQ(dictate.glyphParts(), QStringList{u"Right Super"_s});
    // Same state, but now with the second argument true: that is the flag the single hold-to-talk
    // cap follows, in contrast to the shortcut above.
    coach->setDemonstratedState(coach->state(), true);
    EXPECT_EQ(dictate.glyphPressed(), QVariantList{0});
    // Press-to-talk shows the start-dictation shortcut's caps.
    coach->setDemonstratedState(coachState(KeyCoachBeat::dictate(false), KeyCoachStage::waiting()), false);
    EXPECT_EQ(dictate.glyphParts(), (QStringList{u"Ctrl"_s, u"Shift"_s, u"D"_s}));
    // The coach is still pinned on dictation here, so the meeting caps come from the beat given to
    // `show`.
    EXPECT_EQ(show(OnboardingBeat::meeting).glyphParts(), (QStringList{u"Super"_s, u"Shift"_s, u"M"_s}));

    // The key field takes the keys once and gives them back once; a new beat gives them back too.
    IslandOnboardingCardState &field = show(OnboardingBeat::dictate);
    EXPECT_TRUE(field.showsKeyField());
    field.takeKeys(true);
    // The second request must add nothing to `keyFocus`: the card already has the keys.
    field.takeKeys(true);
    // Moving on without `takeKeys(false)`. The card gives the keys back itself, which is the
    // single false in the list.
    show(OnboardingBeat::quickNote);
    EXPECT_EQ(keyFocus, (QList<bool>{true, false}));
    EXPECT_FALSE(show(OnboardingBeat::meeting).showsKeyField());
}

// Where the card's window cannot take the keyboard (it bypasses weston's X window manager), it offers no field
// to click and press the keys in.
TEST_F(IslandOnboardingCardTest, ACardThatTakesNoKeyboardOffersNoKeyField)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    // A card of its own, since the one from `show` sets no `takesKeyboard`. This local name hides
    // the fixture's member inside the test.
    IslandOnboardingCardState card(IslandOnboardingCardState::Services{
        .coach = *coach,
        .labels = [this] { return labels; },
        .placement = [this] { return placement; },
        .takesKeyboard = [] { return false; },
    });
    // Dictation shows the field on the ordinary card, as the test above checks, so on that beat
    // the callback is what removes it.
    for (OnboardingBeat beat : {OnboardingBeat::dictate, OnboardingBeat::quickNote}) {
        card.show(beat, trials);
        EXPECT_FALSE(card.showsKeyField()) << rawValue(beat).toStdString();
    }
}

// The wizard's island step and the card under the island are on screen together: each beat's sentence
// and its key caps name the same keys in the same order, the logo key Super in both. The labels come from
// the registry's own defaults as the app builds them; the quick note falls back to the key chord.
TEST_F(IslandOnboardingCardTest, TheIslandStepsSentencesAndTheCardsCapsNameEachKeyAlike)
{
    InMemoryShortcutRegistry registry(preferences);
    // An unbound command has an empty display text; it becomes the dash that the card and the step
    // treat as "no shortcut".
    const auto shortcutLabel = [&registry](GlobalShortcutName name) {
        const QString text = ShortcutText::displayText(registry.shortcut(name));
        return text.isEmpty() ? u"—"_s : text;
    };
    // The arguments pin the island as available, so the result does not depend on the machine. The
    // services own the try-out through a unique pointer, which is why they are moved into the
    // state.
    FirstRunState::Services services{.clock = clock, .preferences = preferences, .arguments = {u"tuvo"_s, u"--wizard-island"_s, u"available"_s}};
    services.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
    FirstRunState available(std::move(services));

    // The two ways to dictate: "none" leaves the start-dictation shortcut, and "rightCommand" is a
    // single key to hold. The sentence and the caps both change between them.
    for (const char *trigger : {"none", "rightCommand"}) {
        // Written before the labels are built, since the helpers below read the trigger from these
        // preferences.
        preferences.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), QString::fromLatin1(trigger));
        labels.dictation = dictationTriggerLabel(preferences, registry);
        labels.holdToTalk = dictationUsesSingleKeyTrigger(preferences);
        // The test treats the stored key as watched, so having a key is the same as holding one to
        // talk.
        labels.hasTriggerKey = labels.holdToTalk;
        labels.startDictation = shortcutLabel(GlobalShortcutName::startDictation);
        labels.quickNote = shortcutLabel(GlobalShortcutName::startRecording);
        ASSERT_EQ(labels.quickNote, u"—"_s) << "no quick-note combination by default";
        // Checked to be the dash just before, then replaced by the chord's own text, which is what
        // the user would press without a combination.
        labels.quickNote = QString::fromUtf16(QuickNoteChordTrigger::chordText);
        labels.meeting = shortcutLabel(GlobalShortcutName::startMeetingRecording);

        // `row` is the beat's place in the step's checklist, counted from 0 with the island first.
        // `keys` is the literal both sides must show: for dictation "Super+Shift+D" with no
        // trigger key and "Right Super" with one.
        const struct
        {
            OnboardingBeat beat;
            int row;
            std::optional<KeyCoachState> coach;
            QString keys;
        } beats[] = {
            {OnboardingBeat::dictate, 1, KeyCoachState(KeyCoachBeat::dictate(labels.holdToTalk)),
             labels.holdToTalk ? u"Right Super"_s : u"Super+Shift+D"_s},
            {OnboardingBeat::quickNote, 2, KeyCoachState(KeyCoachBeat::quickNote()), u"Super+Ctrl"_s},
            {OnboardingBeat::meeting, 3, KeyCoachState(KeyCoachBeat::meeting()), u"Super+Shift+M"_s},
        };
        for (const auto &b : beats) {
            // Built per beat from the same labels callback as the card, so a difference between
            // the two comes from how each words the labels.
            const IslandBeatStepState step(IslandBeatStepState::Services{
                .state = available, .beat = b.beat, .labels = [this] { return labels; }, .placement = [this] { return placement; }});
            const QString sentence = step.checklist().at(b.row).toMap().value(u"text"_s).toString();
            const QStringList caps = show(b.beat, b.coach).glyphParts();
            const std::string where = std::string(trigger) + " " + rawValue(b.beat).toStdString() + ": " + sentence.toStdString();
            // Joining the caps restores the shortcut text: {Super, Ctrl} gives "Super+Ctrl".
            // "Right Super" is one cap and comes through unchanged, so a key name split at its
            // space would fail.
            EXPECT_EQ(caps.join(u'+'), b.keys) << where;
            EXPECT_TRUE(sentence.contains(b.keys)) << where;
            // Qt's own name for this modifier is Meta; the text shown to the user must have it
            // translated to Super.
            EXPECT_FALSE(sentence.contains(u"Meta"_s)) << where;
        }
    }
}

// The step's two outcomes: a prompt pointing at the island when there is one, and a named fallback
// in the window when there is not. It also covers the checklist ticks and the wording for the
// island's place.
TEST_F(IslandOnboardingCardTest, TheIslandStepPointsUpOrFallsBackToTheWindow)
{
    FirstRunState::Services services{.clock = clock, .preferences = preferences, .arguments = {u"tuvo"_s, u"--wizard-island"_s, u"available"_s}};
    services.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
    FirstRunState available(std::move(services));
    // The step keeps a reference to the state it is given, so that state has to outlive the step
    // returned here.
    const auto stepOf = [this](FirstRunState &state, OnboardingBeat beat) {
        return std::make_unique<IslandBeatStepState>(IslandBeatStepState::Services{
            .state = state, .beat = beat, .labels = [this] { return labels; }, .placement = [this] { return placement; }});
    };
    for (OnboardingBeat beat : allOnboardingBeats()) {
        auto step = stepOf(available, beat);
        EXPECT_TRUE(step->showsPrompt()) << rawValue(beat).toStdString();
        EXPECT_EQ(step->fallback(), QString());
    }
    auto quickNote = stepOf(available, OnboardingBeat::quickNote);
    // Quick note is the third beat, which gives one list with the three kinds of row: 0 and 1
    // done, 2 current, 3 still to come. Nothing was actually performed; the ticks follow from the
    // position.
    const QVariantList rows = quickNote->checklist();
    ASSERT_EQ(rows.size(), 4);
    const auto row = [&](int at) { return rows.at(at).toMap(); };
    EXPECT_EQ(row(0).value(u"text"_s), u"Hover the island"_s);
    EXPECT_TRUE(row(0).value(u"done"_s).toBool()) << "earlier beats count as done";
    EXPECT_TRUE(row(1).value(u"done"_s).toBool());
    EXPECT_EQ(row(1).value(u"text"_s), u"Hold Right Super to dictate"_s);
    EXPECT_FALSE(row(2).value(u"done"_s).toBool());
    EXPECT_TRUE(row(2).value(u"current"_s).toBool());
    EXPECT_EQ(row(2).value(u"text"_s), u"Tap Super+Ctrl for a quick note"_s);
    EXPECT_FALSE(row(3).value(u"done"_s).toBool());
    EXPECT_FALSE(row(3).value(u"current"_s).toBool());

    const struct
    {
        IslandPlacement placement;
        const char *begins;
    } pointers[] = {{IslandPlacement::notch, "It's the strip under your camera."},
                    {IslandPlacement::shelf, "It's the strip at the top of your screen."},
                    {IslandPlacement::floating, "It's the pill at the top of your screen."}};
    // The same step is asked after each change, so the pointer text has to be derived from the
    // placement at the time of the call.
    for (const auto &p : pointers) {
        placement = p.placement;
        // Compares the beginning alone, which leaves the rest of the sentence free to change.
        EXPECT_TRUE(quickNote->pointer().startsWith(QString::fromLatin1(p.begins))) << quickNote->pointer().toStdString();
    }
    EXPECT_EQ(IslandOnboardingCardState::currentPlacement(nullptr), IslandPlacement::floating) << "no island panel yet";

    FirstRunState::Services without{.clock = clock, .preferences = preferences, .arguments = {u"tuvo"_s, u"--wizard-island"_s, u"unavailable"_s}};
    without.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
    FirstRunState unavailable(std::move(without));
    // Without an island three beats fall back, each to a try-out with the beat's name, while the
    // island beat keeps its prompt.
    EXPECT_TRUE(stepOf(unavailable, OnboardingBeat::island)->showsPrompt()) << "the island beat keeps its prompt";
    EXPECT_EQ(stepOf(unavailable, OnboardingBeat::dictate)->fallback(), u"dictate"_s);
    EXPECT_EQ(stepOf(unavailable, OnboardingBeat::quickNote)->fallback(), u"quickNote"_s);
    EXPECT_EQ(stepOf(unavailable, OnboardingBeat::meeting)->fallback(), u"meeting"_s);
}

// Pictures of the card per beat and of the island step, saved under the test output folder.
class IslandOnboardingPicturesTest : public IslandOnboardingCardTest
{
protected:
    // Opens QML in a new harness, replacing the previous one and its window. The card and the step
    // reach QML as plain pointers, so both must stay alive as long as the harness does; one that
    // has not been made is passed as null.
    QQuickWindow *load(const QByteArray &qml)
    {
        harness = std::make_unique<QmlHarness>();
        harness->engine().addImportPath(u"qrc:/"_s);
        // Set before the QML is loaded, so its bindings find both names on their first evaluation.
        harness->engine().rootContext()->setContextProperty(u"testCard"_s, card.get());
        harness->engine().rootContext()->setContextProperty(u"testStep"_s, step.get());
        QQuickWindow *window = harness->loadInline(qml);
        // `loadInline` may return before there is a window. In that case this waits up to 5000 ms
        // for a root object and hands it to the harness; if none comes, the caller gets null.
        if (!window && waitUntil([&] { return !harness->engine().rootObjects().isEmpty(); }, 5000))
            window = harness->adopt(qobject_cast<QQuickWindow *>(harness->engine().rootObjects().constLast()));
        return window;
    }

    // Over a window of the colour `ground`.
    bool grabCard(const QString &name, const QByteArray &ground = "#6b7380")
    {
        // The width is 20 + 392 + 20 = 432, so the window's colour shows on both sides of the
        // card. That lets a test compare the card with a ground of its choice.
        if (!load(R"(
import TuvoCortivane
import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
Window {
    width: 432; height: 420; visible: true; color: ")" + ground + R"("
    IslandOnboardingCard { objectName: "card"; x: 20; y: 20; width: 392; cardState: testCard }
}
)"))
            return false;
        QCoreApplication::processEvents();
        // Renders once and empties the event queue before the picture is saved, so work started by
        // the first frame is finished in the saved one.
        harness->grab();
        QCoreApplication::processEvents();
        return !harness->saveGrab(name).isEmpty();
    }

    void TearDown() override
    {
        // The harness goes first because its QML refers to the step and the card; the card itself
        // is released by the base class afterwards.
        harness.reset();
        step.reset();
        IslandOnboardingCardTest::TearDown();
    }

    std::unique_ptr<QmlHarness> harness;
    // Empty in the tests that draw the card alone. As the later member it would be destroyed
    // before the harness, so `TearDown` and the tests reset the two by hand in the right order.
    std::unique_ptr<IslandBeatStepState> step;
};

TEST_F(IslandOnboardingPicturesTest, TheCardPerBeatAndTheIslandStep)
{
    makeTrials(u"listening"_s, std::nullopt, std::nullopt);
    show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(true), KeyCoachStage::reacting(4)));
    // Sets the key-down flag on top of the state just shown, so the picture has the hold-to-talk
    // cap sunk.
    coach->setDemonstratedState(coach->state(), true);
    ASSERT_TRUE(grabCard(u"island-card-dictate-listening"_s));
    QQuickItem *cardItem = harness->findItem(u"card"_s);
    ASSERT_NE(cardItem, nullptr);
    // A card that loaded but laid out nothing would still give a picture; its height tells the
    // difference.
    EXPECT_GT(cardItem->implicitHeight(), 150);

    makeTrials(std::nullopt, u"saving"_s, std::nullopt);
    KeyCoachState saving = coachState(KeyCoachBeat::quickNote(), KeyCoachStage::working());
    // Set on the state, from which `show` passes it on as the second argument too, so the
    // shortcut's key is drawn down while the note is saving.
    saving.keyIsDown = true;
    show(OnboardingBeat::quickNote, saving);
    ASSERT_TRUE(grabCard(u"island-card-quicknote-saving"_s));

    makeTrials(std::nullopt, u"ready"_s, std::nullopt);
    show(OnboardingBeat::quickNote, coachState(KeyCoachBeat::quickNote(), KeyCoachStage::delivered()));
    ASSERT_TRUE(grabCard(u"island-card-quicknote-ready"_s));

    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(true), KeyCoachStage::waiting(), KeyCoachHint::nothingHappened));
    ASSERT_TRUE(grabCard(u"island-card-dictate-hold-stuck"_s));
    // The object has to be in the scene as well: the picture alone would not fail if the button
    // were missing.
    EXPECT_NE(harness->findItem(u"cardHoldToTalk"_s), nullptr);

    makeTrials(std::nullopt, std::nullopt, u"asking"_s);
    show(OnboardingBeat::meeting, KeyCoachState(KeyCoachBeat::meeting()));
    ASSERT_TRUE(grabCard(u"island-card-meeting-asking"_s));

    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    // Stays in force for the pictures after this one, the step's included, since nothing sets it
    // back.
    placement = IslandPlacement::notch;
    show(OnboardingBeat::island, coachState(KeyCoachBeat::island(), KeyCoachStage::delivered()));
    ASSERT_TRUE(grabCard(u"island-card-island-delivered"_s));

    show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(false), KeyCoachStage::waiting(), KeyCoachHint::nothingHappened));
    ASSERT_TRUE(grabCard(u"island-card-dictate-stuck"_s));

    const QByteArray stepWindow = R"(
import TuvoCortivane
import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
Window {
    width: 720; height: 520; visible: true; color: Palette.window
    IslandBeatStep { anchors.fill: parent; stepState: testStep }
}
)";
    // The same beat twice: once with the prompt towards the island, once with the try-out in the
    // window.
    for (const char *island : {"available", "unavailable"}) {
        FirstRunState::Services services{
            .clock = clock, .preferences = preferences, .arguments = {u"tuvo"_s, u"--wizard-island"_s, QString::fromLatin1(island)}};
        services.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
        FirstRunState state(std::move(services));
        step = std::make_unique<IslandBeatStepState>(IslandBeatStepState::Services{
            .state = state, .beat = OnboardingBeat::quickNote, .labels = [this] { return labels; }, .placement = [this] { return placement; }});
        ASSERT_TRUE(load(stepWindow));
        QCoreApplication::processEvents();
        harness->grab();
        EXPECT_FALSE(harness->saveGrab(u"island-step-quicknote-"_s + QString::fromLatin1(island)).isEmpty());
        // `state` lives for one pass of the loop. The window and then the step that refers to it
        // have to be gone before it is destroyed.
        harness.reset();
        step.reset();
    }
}

// Left on the island beat, neither the coach card under the island nor the wizard's island step keeps drawing; a
// suite of its own, since it waits out the arrow's bobbing.
class IslandOnboardingIdleTest : public IslandOnboardingPicturesTest
{
};

TEST_F(IslandOnboardingIdleTest, TheCardAndTheIslandStepLeftAloneDrawNoFrame)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    show(OnboardingBeat::island, coachState(KeyCoachBeat::island(), KeyCoachStage::waiting()));
    ASSERT_TRUE(grabCard(u"island-card-island-waiting"_s));
    // Measures the card's window after it has come to rest. `settled` is checked first, since a
    // count of zero frames means little if the window did not settle.
    IdleFrames idle = framesWhileIdle(harness->window());
    EXPECT_TRUE(idle.settled);
    // The message lists what was still running, which names the animation to look at when this
    // fails.
    EXPECT_EQ(idle.drawn, 0) << "the coach card: " << idle.running.join(u", ").toStdString();
    EXPECT_LT(idle.processorShare, 0.1) << "the coach card keeps the processor busy (a ceiling against a busy timer: "
                                           "idle, it takes under 1 % of a core)";

    FirstRunState::Services services{
        .clock = clock, .preferences = preferences, .arguments = {u"tuvo"_s, u"--wizard-island"_s, u"available"_s}};
    services.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
    FirstRunState state(std::move(services));
    step = std::make_unique<IslandBeatStepState>(IslandBeatStepState::Services{
        .state = state, .beat = OnboardingBeat::island, .labels = [this] { return labels; }, .placement = [this] { return placement; }});
    QQuickWindow *window = load(R"(
import TuvoCortivane
import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
Window {
    width: 720; height: 520; visible: true; color: Palette.window
    IslandBeatStep { anchors.fill: parent; stepState: testStep }
}
)");
    ASSERT_TRUE(window);
    // The arrow moves for an active window, so activation is requested and waited for before its
    // position is read.
    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
    QQuickItem *arrow = harness->findVisualItem(u"islandStepArrow"_s);
    ASSERT_TRUE(arrow);
    // The arrow bobs for the user who looks at the window, then rests where reduce motion keeps it.
    ASSERT_TRUE(waitUntil([&] { return arrow->y() > 0; })) << "the arrow bobs";
    // The wait inside covers the rest of the bobbing, so the frames counted are those after the
    // arrow has stopped.
    idle = framesWhileIdle(window);
    EXPECT_TRUE(idle.settled);
    EXPECT_EQ(idle.drawn, 0) << "the island step: " << idle.running.join(u", ").toStdString();
    EXPECT_LT(idle.processorShare, 0.1) << "the island step keeps the processor busy (a ceiling against a busy timer: "
                                           "idle, it takes under 1 % of a core)";
    // The resting place is above zero on the screen, hence negative. A later y greater than 0 can
    // therefore only mean that the arrow is moving again.
    EXPECT_EQ(arrow->y(), -6);

    // It bobs again when the user comes back to the window.
    QWindow elsewhere;
    // A second window takes the activation away, since the bobbing restarts on becoming active and
    // not on a request to a window that is active already.
    elsewhere.resize(40, 40);
    elsewhere.show();
    elsewhere.requestActivate();
    ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
    EXPECT_TRUE(waitUntil([&] { return arrow->y() > 0; })) << "the arrow bobs again";
    // The step refers to the local `state`, so the window and the step are released before the
    // test returns.
    harness.reset();
    step.reset();
}

// The card's "Skip" is a link on the dark card: after Tab it keeps the card's colours and its own text, and a ring
// in the brand colour shows the focus.
TEST_F(IslandOnboardingPicturesTest, AFocusedSkipKeepsTheCardsColoursAndShowsItsRing)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(true), KeyCoachStage::waiting()));
    ASSERT_TRUE(grabCard(u"island-card-dictate-waiting"_s));
    QQuickItem *skip = harness->findVisualItem(u"cardSkip"_s);
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(skip->isVisible());
    // Taken before the window is activated and Tab is pressed, as the unfocused picture to compare
    // with.
    const QImage before = harness->grabOf(skip);
    QQuickWindow *window = harness->window();
    window->requestActivate();
    // Presses Tab until the link has the focus, with a limit of 20 so that a broken tab order
    // fails the test instead of hanging it.
    for (int press = 0; press < 20 && !skip->hasActiveFocus(); ++press)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(skip->hasActiveFocus()) << "Tab reaches Skip";
    QCoreApplication::processEvents();
    const QImage after = harness->grabOf(skip);
    EXPECT_FALSE(harness->saveGrab(u"island-card-skip-focused"_s).isEmpty());
    const FocusChange change = focusChange(before, after);
    // Guards the next line: with next to nothing compared inside the link, zero changes would
    // prove nothing.
    EXPECT_GT(change.inside, 50);
    EXPECT_EQ(change.changedInside, 0) << "the focused link keeps its colours";
    // The ring colour is read from the item's own palette and then checked against the literal, so
    // the edge is compared with the colour the item really uses.
    const QColor ring = skip->property("palette").value<QObject *>()->property("highlight").value<QColor>();
    EXPECT_EQ(ring, QColor(0xe5, 0x11, 0x95)) << "the brand colour";
    // The same distance of 60 is used from both sides: the top edge must be nearer than that to
    // the ring colour with the focus and farther without it.
    EXPECT_LT(colourDistance(change.topEdgeAfter, ring), 60) << change.topEdgeAfter.name().toStdString();
    EXPECT_GT(colourDistance(change.topEdgeBefore, ring), 60) << "no ring before the focus";
}

// The card is dark in both appearances: its placement line, caption, hint, the key field's placeholder and the
// white words on its brand buttons ("Continue", "Allow system audio") read in Light and in Dark, from the pixels.
TEST_F(IslandOnboardingPicturesTest, TheCardsWordsReadOnItsDarkFaceInBothAppearances)
{
    // The appearance is shared by the whole process, so the value found here is put back at the
    // end for the tests that follow.
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    // Draws the current card in both appearances and checks text and symbols separately. The
    // ASSERT lines leave this lambda alone, not the test that calls it.
    const auto measure = [&](const QString &name) {
        for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
            // Forced before `grabCard`, which builds a new window, so the card is created under
            // this appearance.
            AppAppearance::shared().setForced(look);
            const QString shot = name + (look == ColorAppearance::dark ? u"-dark"_s : u"-light"_s);
            ASSERT_TRUE(grabCard(shot));
            QQuickItem *cardItem = harness->findItem(u"card"_s);
            ASSERT_NE(cardItem, nullptr);
            const QImage picture = harness->grab();
            // The lists name what falls short, so an empty one is the pass and a failure prints
            // the offenders.
            EXPECT_EQ(WindowReadability::belowTextContrast(cardItem, picture), QStringList()) << shot.toStdString();
            EXPECT_EQ(WindowReadability::faintSymbols(cardItem, picture), QStringList()) << shot.toStdString();
        }
    };
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(true), KeyCoachStage::waiting()));
    measure(u"island-card-read-waiting"_s);
    QQuickItem *field = harness->findVisualItem(u"cardKeyField"_s);
    // Checked on the window left by the last measurement. Without it the contrast check could pass
    // because there was no placeholder to measure.
    ASSERT_TRUE(field && field->isVisible()) << "the key field, with its placeholder, is measured";

    makeTrials(std::nullopt, std::nullopt, u"asking"_s);
    // The second pass is for the words on the brand buttons, which the waiting dictation card does
    // not have.
    show(OnboardingBeat::meeting, KeyCoachState(KeyCoachBeat::meeting()));
    measure(u"island-card-read-meeting"_s);
    AppAppearance::shared().setForced(before);
}

// The card is opaque: on a compositing desktop nothing of the window under it (the main window's title) shows
// through its heading. Over pure red, its ground keeps its own grey.
TEST_F(IslandOnboardingPicturesTest, NothingUnderTheCardShowsThroughIt)
{
    makeTrials(std::nullopt, std::nullopt, std::nullopt);
    show(OnboardingBeat::dictate, coachState(KeyCoachBeat::dictate(true), KeyCoachStage::waiting()));
    ASSERT_TRUE(grabCard(u"island-card-over-red"_s, "#ff0000"));
    QQuickItem *cardItem = harness->findItem(u"card"_s);
    ASSERT_NE(cardItem, nullptr);
    const QImage picture = harness->grab();
    // Positions in the scene are in logical units and the picture is in device pixels. The point
    // near the top is (196 + 20, 6 + 20) = (216, 26), which at a ratio of 2 is the pixel (432,
    // 52).
    const qreal ratio = picture.devicePixelRatio();
    // Just inside the top edge, between the rounded corners, where the card draws only its ground.
    for (const QPointF at : {QPointF(cardItem->width() / 2, 6), QPointF(8, cardItem->height() / 2)}) {
        const QColor colour = picture.pixelColor((cardItem->mapToScene(at) * ratio).toPoint());
        // Pure red under the card would raise red alone: a tenth of it showing through adds about
        // 25 to red and nothing to green, well over the 2 allowed for a slightly tinted grey.
        EXPECT_LE(std::abs(colour.red() - colour.green()), 2) << colour.name().toStdString() << " at " << at.x() << "," << at.y();
        // Equal channels would also describe a light grey, so the level is limited as well.
        EXPECT_LE(colour.red(), 40) << "the card stays dark: " << colour.name().toStdString();
    }
}

} // namespace
} // namespace quorvel::test
