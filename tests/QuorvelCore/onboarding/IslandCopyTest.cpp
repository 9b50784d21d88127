// The island's first-run texts: placements, the checklist and the three ways, the coach card's line and
// hint per beat and stage, and the demonstrated card's launch value.
#include "onboarding/IslandCardDemo.h"
#include "onboarding/IslandOnboardingCopy.h"
#include "onboarding/IslandPlacement.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Stage = KeyCoachStage;

// Both texts are checked for each placement because they must describe the same spot: notch is
// under the camera, shelf is a strip and floating is a pill at the top of the screen.
TEST(IslandCopyTest, PlacementLabelsAndPointers)
{
    const struct
    {
        IslandPlacement placement;
        QString label;
        QString pointer;
    } cases[] = {
        {IslandPlacement::notch, u"Under your camera"_s,
         u"It's the strip under your camera. Do the four steps there, then come back here."_s},
        {IslandPlacement::shelf, u"The strip at the top of your screen"_s,
         u"It's the strip at the top of your screen. Do the four steps there, then come back here."_s},
        {IslandPlacement::floating, u"The pill at the top of your screen"_s,
         u"It's the pill at the top of your screen. Do the four steps there, then come back here."_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IslandPlacements::label(c.placement), c.label);
        EXPECT_EQ(IslandOnboardingCopy::pointer(c.placement), c.pointer);
    }
}

TEST(IslandCopyTest, StepsAndWaysNameTheShortcutsOrSayThereIsNone)
{
    // The flag picks the verb of the dictation step: true gives Hold Right Super, false gives
    // Press Ctrl+D or, for a bound command, Run.
    EXPECT_EQ(IslandOnboardingCopy::steps(u"Right Super"_s, true, u"Super+Shift+N"_s, u"Super+Shift+M"_s),
              (QStringList{u"Hover the island"_s, u"Hold Right Super to dictate"_s, u"Tap Super+Shift+N for a quick note"_s,
                           u"Super+Shift+M records a meeting"_s}));
    // A lone dash stands for an unbound shortcut. It must not end up inside a sentence, so steps()
    // puts the words "the shortcut" in its place.
    EXPECT_EQ(IslandOnboardingCopy::steps(u"Ctrl+D"_s, false, u"—"_s, u"—"_s),
              (QStringList{u"Hover the island"_s, u"Press Ctrl+D to dictate"_s, u"Tap the shortcut for a quick note"_s,
                           u"the shortcut records a meeting"_s}));
    // Where no key reaches the app, each step runs its bound command.
    EXPECT_EQ(IslandOnboardingCopy::steps(u"--action dictate"_s, false, u"--action quick-note"_s, u"--action meeting"_s),
              (QStringList{u"Hover the island"_s, u"Run --action dictate to dictate"_s,
                           u"Run --action quick-note for a quick note"_s, u"Run --action meeting to record a meeting"_s}));

    using Way = IslandOnboardingCopy::VoiceWay;
    // voiceWays() turns the same dash into "No shortcut yet", because its detail stands alone
    // rather than inside a sentence.
    EXPECT_EQ(IslandOnboardingCopy::voiceWays(u"Right Super"_s, true, u"—"_s, u"Super+M"_s),
              (QList<Way>{{u"Dictate"_s, u"Hold Right Super"_s, u"text.cursor"_s},
                          {u"Quick note"_s, u"No shortcut yet"_s, u"mic.fill"_s},
                          {u"Meeting"_s, u"Super+M"_s, u"record.circle"_s}}));
    // With the flag false the dictation detail is the bare key, without the verb Press that
    // steps() adds.
    EXPECT_EQ(IslandOnboardingCopy::voiceWays(u"Ctrl+D"_s, false, u"Super+Ctrl"_s, u"—"_s).at(0).detail, u"Ctrl+D"_s);
    EXPECT_EQ(IslandOnboardingCopy::voiceWays(u"Ctrl+D"_s, false, u"Super+Ctrl"_s, u"—"_s).at(2).detail, u"No shortcut yet"_s);
}

// The beat and stage pick the line, and dictate splits further by hold or press, since letting go
// ends one and a second press ends the other. The table keeps both trailing flags fixed, as for a
// key press whose words are typed into the program in front; the delivered line is checked with
// other values after the loop.
TEST(IslandCopyTest, CardLinePerBeatAndStage)
{
    const KeyCoachBeat hold = KeyCoachBeat::dictate(true);
    const KeyCoachBeat press = KeyCoachBeat::dictate(false);
    const struct
    {
        KeyCoachBeat beat;
        // The number inside reacting does not reach the text: reacting(3) on the quick note reads
        // "Recording…" with no 3 in it.
        Stage stage;
        QString line;
    } cases[] = {
        {KeyCoachBeat::island(), Stage::delivered(), u"That's your island. Three ways to talk to Tuvo, always one hover away."_s},
        {KeyCoachBeat::island(), Stage::pressed(), u"Move your mouse to the top of your screen."_s},
        {KeyCoachBeat::meeting(), Stage::delivered(), u"Tuvo can hear both sides of a call."_s},
        // A stage the reducer never gives this beat still reads as the explanation.
        {KeyCoachBeat::meeting(), Stage::pressed(),
         u"Starts a meeting recording: your mic and the other side of the call. A card also appears by itself when a call starts."_s},
        {KeyCoachBeat::quickNote(), Stage::waiting(), u"Press them together and say what you're working on this week."_s},
        {KeyCoachBeat::quickNote(), Stage::pressed(), u"Starting…"_s},
        {KeyCoachBeat::quickNote(), Stage::reacting(3), u"Recording…"_s},
        {KeyCoachBeat::quickNote(), Stage::working(), u"Saving…"_s},
        {KeyCoachBeat::quickNote(), Stage::delivered(), u"Saved. Tuvo is writing the title and pulling out the tasks."_s},
        {KeyCoachBeat::quickNote(), Stage::failed(u"offline"_s), u"Try once more."_s},
        {hold, Stage::waiting(), u"Hold it and speak. Let go when you're done."_s},
        {press, Stage::waiting(), u"Press it and speak. Press again when you're done."_s},
        {hold, Stage::pressed(), u"Keep holding, and speak."_s},
        {press, Stage::pressed(), u"Starting…"_s},
        {hold, Stage::reacting(2), u"Listening. Let go when you're done."_s},
        {press, Stage::reacting(2), u"Listening. Press again when you're done."_s},
        {hold, Stage::working(), u"Transcribing…"_s},
        {press, Stage::delivered(), u"That's dictation. It lands wherever your cursor is. Nothing was saved."_s},
        {hold, Stage::failed(u"No microphone"_s), u"Try once more."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IslandOnboardingCopy::line(c.beat, c.stage, false, true), c.line) << c.line.toStdString();
    // back() reads the last character, so a line that ended in three full stops would give a full
    // stop here and fail, a difference that is easy to miss by eye.
    EXPECT_EQ(IslandOnboardingCopy::line(press, Stage::working(), false, true).back(), QChar(0x2026)) << "one ellipsis character";
    // Where the words are not typed into the program in front, whether a key or a command started it, their place
    // is not promised.
    for (const bool command : {false, true})
        EXPECT_EQ(IslandOnboardingCopy::line(press, Stage::delivered(), command, false), u"That's dictation. Nothing was saved."_s);
}

// The hint decides the text, except that nothingHappened also looks at the beat and the trigger
// key. Without a trigger key the hold beat is sent straight to the button, while press dictation
// and the quick note still suggest another try.
TEST(IslandCopyTest, HintTextPerHintBeatAndTriggerKey)
{
    const QString tryAgain = u"Nothing happened? Try once more, or use the button below."_s;
    const struct
    {
        KeyCoachHint hint;
        KeyCoachBeat beat;
        bool hasTriggerKey;
        QString text;
    } cases[] = {
        {KeyCoachHint::holdLonger, KeyCoachBeat::dictate(true), true, u"Hold it a little longer."_s},
        {KeyCoachHint::pressAgainToStop, KeyCoachBeat::quickNote(), true, u"Press them again to stop."_s},
        {KeyCoachHint::nothingHappened, KeyCoachBeat::dictate(true), false, u"Nothing happened? Use the button below."_s},
        {KeyCoachHint::nothingHappened, KeyCoachBeat::dictate(true), true, tryAgain},
        {KeyCoachHint::nothingHappened, KeyCoachBeat::dictate(false), false, tryAgain},
        {KeyCoachHint::nothingHappened, KeyCoachBeat::quickNote(), false, tryAgain},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IslandOnboardingCopy::hintText(c.hint, c.beat, c.hasTriggerKey, false), c.text) << c.text.toStdString();
}

// parse() reads an argument of the form beat:stage and builds the coach state the card would hold
// at that point. The expected states follow the reducer's bookkeeping: one attempt once a key was
// pressed, none for the island and meeting beats.
TEST(IslandCopyTest, DemoCardParsesEachBeatAndStateItCanReach)
{
    // Starts from a fresh state and overwrites its fields. Key up and no hint are the defaults, so
    // a row names them just where they differ.
    const auto state = [](KeyCoachBeat beat, Stage stage, int attempts, bool down = false,
                          std::optional<KeyCoachHint> hint = std::nullopt) {
        KeyCoachState s(beat);
        s.stage = stage;
        s.attempts = attempts;
        s.keyIsDown = down;
        s.hint = hint;
        return s;
    };
    const KeyCoachBeat hold = KeyCoachBeat::dictate(true);
    const struct
    {
        // The word stuck is not a stage: it becomes waiting with one attempt and the
        // nothingHappened hint. The word reacting gets a fixed count of 4 and, for the quick note,
        // also the hint to press again, which the reducer sets on an engaged signal.
        QString argument;
        // Decides which dictate beat parse() builds: dictate:waiting with false gives
        // dictate(false). The quick note beat has no such variant, so it comes out the same for
        // either value.
        bool holdKey;
        std::optional<IslandCardDemo> demo;
        // The name of the trial phase behind the card, present from reacting onwards for dictate
        // and quickNote. Waiting, pressed and stuck give none, and so does the island beat even
        // when delivered. For an argument that fails to parse, this value is not compared.
        std::optional<QString> phase;
    } cases[] = {
        {u"island:waiting"_s, true, IslandCardDemo{OnboardingBeat::island, KeyCoachState(KeyCoachBeat::island())}, {}},
        {u"island:delivered"_s, true, IslandCardDemo{OnboardingBeat::island, state(KeyCoachBeat::island(), Stage::delivered(), 0)}, {}},
        {u"meeting:waiting"_s, true, IslandCardDemo{OnboardingBeat::meeting, KeyCoachState(KeyCoachBeat::meeting())}, {}},
        {u"dictate:waiting"_s, false, IslandCardDemo{OnboardingBeat::dictate, KeyCoachState(KeyCoachBeat::dictate(false))}, {}},
        {u"dictate:pressed"_s, true, IslandCardDemo{OnboardingBeat::dictate, state(hold, Stage::pressed(), 1, true)}, {}},
        {u"dictate:reacting"_s, true, IslandCardDemo{OnboardingBeat::dictate, state(hold, Stage::reacting(4), 1)}, u"listening"_s},
        {u"dictate:working"_s, true, IslandCardDemo{OnboardingBeat::dictate, state(hold, Stage::working(), 1)}, u"transcribing"_s},
        {u"dictate:delivered"_s, true, IslandCardDemo{OnboardingBeat::dictate, state(hold, Stage::delivered(), 1)}, u"inserted"_s},
        {u"dictate:stuck"_s, true,
         IslandCardDemo{OnboardingBeat::dictate, state(hold, Stage::waiting(), 1, false, KeyCoachHint::nothingHappened)}, {}},
        {u"quickNote:reacting"_s, true,
         IslandCardDemo{OnboardingBeat::quickNote,
                        state(KeyCoachBeat::quickNote(), Stage::reacting(4), 1, false, KeyCoachHint::pressAgainToStop)},
         u"recording"_s},
        {u"quickNote:working"_s, false, IslandCardDemo{OnboardingBeat::quickNote, state(KeyCoachBeat::quickNote(), Stage::working(), 1)},
         u"saving"_s},
        {u"quickNote:delivered"_s, false,
         IslandCardDemo{OnboardingBeat::quickNote, state(KeyCoachBeat::quickNote(), Stage::delivered(), 1)}, u"ready"_s},
        // Not reachable for the beat, or not a coach state at all.
        {u"meeting:delivered"_s, true, std::nullopt, {}},
        {u"island:pressed"_s, true, std::nullopt, {}},
        {u"meeting:stuck"_s, true, std::nullopt, {}},
        {u"dictate:listening"_s, true, std::nullopt, {}},
        {u"dictate"_s, true, std::nullopt, {}},
        {u"dictate:"_s, true, std::nullopt, {}},
        {u":waiting"_s, true, std::nullopt, {}},
        {u"dictate:reacting:more"_s, true, std::nullopt, {}},
        {u"call:waiting"_s, true, std::nullopt, {}},
        {u""_s, true, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        const std::optional<IslandCardDemo> demo = IslandCardDemo::parse(c.argument, c.holdKey);
        // Comparing the optionals covers the failures too: a missing beat or stage, a third part,
        // an unknown word and a stage the beat can't reach must each give nullopt rather than some
        // default card.
        EXPECT_EQ(demo, c.demo) << c.argument.toStdString();
        // trialPhaseName() takes the demo itself, so the optional may be dereferenced just when
        // parse() gave one.
        if (demo)
            EXPECT_EQ(IslandCardDemo::trialPhaseName(*demo), c.phase) << c.argument.toStdString();
    }
}

} // namespace
} // namespace quorvel::test
