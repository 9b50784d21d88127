// The island face's rules over plain inputs: every size by placement, phase and flag, what the tray
// holds, the audio warning and the rim, and the controls' enabled rules, tooltips and hints.
#include "capture/island/IslandConditions.h"
#include "capture/island/face/IslandControlsState.h"
#include "capture/island/face/IslandLiveStatesState.h"
#include "capture/island/face/IslandQuickNoteComposerState.h"
#include "capture/island/face/IslandSizeRules.h"
#include "capture/island/face/IslandStatusRowsState.h"
#include "support/RecordingDiskNotice.h"

#include <QtCore/QMetaEnum>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using DictationPhase = DictationCoordinator::Phase;
using VoicePhase = VoiceCaptureCoordinator::PhaseState;
using FocusState = FocusTimerService::State;

// Docked on a housing: the weld geometry marks this placement, and the second member stays false.
// With the default width of 200 the resting island is 36 + 200 + 36 = 272 wide. Leaving the
// clearance out gives the ears their full 36.
IslandGeometry::DockState welded(std::optional<double> clearance = std::nullopt, double housingWidth = 200)
{
    return {IslandGeometry::WeldGeometry{housingWidth, 32, 24, clearance}, false};
}
// On a shelf there is no weld geometry and only the flag is set; floating() leaves both at their
// defaults. This pair is all that differs between the three placements.
IslandGeometry::DockState shelf() { return {std::nullopt, true}; }
IslandGeometry::DockState floating() { return {}; }

// Starts from default inputs, sets the dock, then lets change alter what the case is about, so a
// row names only what differs from an idle island. change runs last and could replace the dock as
// well. An empty function is skipped, since calling one would throw std::bad_function_call.
IslandInputs make(IslandGeometry::DockState dock, const std::function<void(IslandInputs &)> &change = {})
{
    IslandInputs in;
    in.dock = std::move(dock);
    if (change)
        change(in);
    return in;
}

struct SizeCase
{
    const char *name;
    IslandInputs inputs;
    double left, right, bar;
    IslandTray tray;
    // In these rows the width is the larger of left ear + housing + right ear and the tray, with
    // no housing unless welded. A silent meeting has 36 + 136 = 172 in its row but a 300 tray, so
    // 300; the open call has 36 + 84 = 120 over a 372 tray, so 372.
    double islandWidth;
};

TEST(IslandFaceRulesTest, SizesFollowPlacementPhaseAndFlags)
{
    const auto hover = [](IslandInputs &in) { in.isHovering = true; };
    // A running focus session widens the right ear only: under the pointer it goes from 124 to
    // 162, so 124 + 200 + 162 = 486. The dictation error leaves both ear fields at 36 and puts the
    // missing 300 - 272 = 28 into islandWidth alone. A call needs its session as well as
    // callInIsland; with callInIsland alone the result is the plain pill, 48 + 48 = 96.
    const SizeCase cases[] = {
        {"welded, resting", make(welded()), 36, 36, 32, IslandTray::none, 272},
        {"welded, pointer on it", make(welded(), hover), 124, 124, 54, IslandTray::none, 448},
        {"welded, pointer on it, focus running", make(welded(), [](IslandInputs &in) { in.isHovering = true; in.focus = FocusState::running; }),
         124, 162, 54, IslandTray::none, 486},
        {"floating pill", make(floating()), 48, 48, 14, IslandTray::none, 96},
        {"floating, pointer on it", make(floating(), hover), 124, 124, 38, IslandTray::none, 248},
        {"floating, pointer on dictate: the hint takes the tray but no width",
         make(floating(), [](IslandInputs &in) { in.isHovering = true; in.hoveredControl = IslandControl::dictate; }), 124, 124, 38,
         IslandTray::floatingHint, 248},
        {"welded hint stays under the housing", make(welded(), [](IslandInputs &in) { in.isHovering = true; in.hoveredControl = IslandControl::memo; }),
         124, 124, 54, IslandTray::none, 448},
        {"listening", make(welded(), [](IslandInputs &in) { in.dictation = DictationPhase::listening; }), 36, 112, 40, IslandTray::none, 348},
        {"transcribing", make(floating(), [](IslandInputs &in) { in.dictation = DictationPhase::transcribing; }), 36, 150, 32, IslandTray::none, 186},
        {"dictation success", make(floating(), [](IslandInputs &in) { in.dictation = DictationPhase::success; }), 36, 176, 32, IslandTray::none, 212},
        {"dictation error: a 300 tray over a 272 row grows each ear by 14",
         make(welded(), [](IslandInputs &in) { in.dictation = DictationPhase::error; }), 36, 36, 40, IslandTray::dictationError, 300},
        {"voice note", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; }), 36, 112, 32, IslandTray::none, 148},
        {"meeting", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.isMeeting = true; }), 36, 136, 32,
         IslandTray::none, 172},
        {"silent meeting: the warning row", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.isMeeting = true; in.isSilent = true; }),
         36, 136, 32, IslandTray::warning, 300},
        {"uploading", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::uploading; }), 36, 130, 32, IslandTray::none, 166},
        {"recording hides the stop note and the badge",
         make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.lastStopNote = u"Saved to Notes"_s; in.waitingUploadCount = 2; }), 36, 112, 32,
         IslandTray::none, 148},
        {"capture error before the stop note and the badge",
         make(shelf(), [](IslandInputs &in) { in.voice = VoicePhase::error; in.lastStopNote = u"Saved to Notes"_s; in.waitingUploadCount = 2; }), 48, 48, 14,
         IslandTray::captureError, 300},
        {"stop note before the badge", make(floating(), [](IslandInputs &in) { in.lastStopNote = u"Saved to Notes"_s; in.waitingUploadCount = 1; }), 48, 48, 14,
         IslandTray::stopNote, 300},
        {"badge", make(floating(), [](IslandInputs &in) { in.waitingUploadCount = 1; }), 48, 48, 14, IslandTray::uploadBadge, 300},
        {"call compact", make(welded(), [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; in.isCallCompact = true; }), 36, 84, 40,
         IslandTray::none, 320},
        {"call in the island without a session is no call", make(floating(), [](IslandInputs &in) { in.callInIsland = true; }), 48, 48, 14,
         IslandTray::none, 96},
        {"call open, note mode too: the call takes the tray",
         make(floating(), [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; in.noteMode = true; }), 36, 84, 32,
         IslandTray::callBody, 372},
        {"note mode", make(floating(), [](IslandInputs &in) { in.noteMode = true; }), 124, 124, 38, IslandTray::composer, 396},
        {"focus session, collapsed", make(floating(), [](IslandInputs &in) { in.focus = FocusState::paused; }), 36, 84, 32, IslandTray::none, 120},
        {"completed focus is no session", make(floating(), [](IslandInputs &in) { in.focus = FocusState::completed; }), 48, 48, 14, IslandTray::none, 96},
        {"onboarding pins it open", make(floating(), [](IslandInputs &in) { in.pinsIslandOpen = true; }), 124, 124, 38, IslandTray::none, 248},
        {"a housing of width 0: the ears meet", make(welded(std::nullopt, 0)), 36, 36, 32, IslandTray::none, 72},
    };
    for (const SizeCase &c : cases) {
        // The conditions are worked out first and handed to the sizes, so the tray and the width
        // of a row come from the same reading of the inputs.
        const IslandConditions conditions = IslandConditions::of(c.inputs);
        const IslandSizes sizes = IslandSizes::of(c.inputs, conditions);
        EXPECT_EQ(sizes.leftEarWidth, c.left) << c.name;
        EXPECT_EQ(sizes.rightEarWidth, c.right) << c.name;
        EXPECT_EQ(sizes.barHeight, c.bar) << c.name;
        EXPECT_EQ(conditions.tray, c.tray) << c.name;
        EXPECT_EQ(sizes.islandWidth, c.islandWidth) << c.name;
        // The housing stays on the widget's centre.
        EXPECT_EQ(sizes.leftPadding + sizes.leftEarWidth, sizes.rightPadding + sizes.rightEarWidth) << c.name;
    }
}

TEST(IslandFaceRulesTest, EarSizeShapeOpacityAndPaddingByPlacement)
{
    // In these cases the ear follows the clearance but stays between 24 and 36. A clearance of 20
    // still gives 24, 100 stops at 36, and 30.6 falls between them as 28, a whole number below the
    // clearance. Without a clearance, or without a weld, the ear is the full 36.
    EXPECT_EQ(IslandSizes::earSizeFor(welded(20.0)), 24);
    EXPECT_EQ(IslandSizes::earSizeFor(welded(30.6)), 28);
    EXPECT_EQ(IslandSizes::earSizeFor(welded(100.0)), 36);
    EXPECT_EQ(IslandSizes::earSizeFor(welded()), 36);
    EXPECT_EQ(IslandSizes::earSizeFor(floating()), 36);

    const auto sizesOf = [](const IslandInputs &in) { return IslandSizes::of(in, IslandConditions::of(in)); };
    const IslandSizes weld = sizesOf(make(welded(20.0)));
    EXPECT_EQ(weld.leftEarWidth, 24);
    EXPECT_EQ(weld.shape, (NotchIslandShape{8, 12, 12}));
    EXPECT_EQ(weld.fillOpacity, 1);
    EXPECT_EQ(weld.topPadding, 0);

    const IslandSizes onShelf = sizesOf(make(shelf()));
    EXPECT_EQ(onShelf.shape, (NotchIslandShape{0, 0, 7})) << "flat top, pill radius";
    EXPECT_EQ(onShelf.fillOpacity, 1);
    EXPECT_EQ(onShelf.housingWidth, 0);
    EXPECT_TRUE(IslandConditions::of(make(shelf())).isPill) << "the shelf keeps the grip line";

    // Floating differs from the shelf in shape, fill and padding: the top is rounded too, with 7
    // being half the pill's bar height of 14, the fill is slightly see-through, and there is a
    // padding of 4 above it.
    const IslandSizes pill = sizesOf(make(floating()));
    EXPECT_EQ(pill.shape, (NotchIslandShape{0, 7, 7}));
    EXPECT_EQ(pill.fillOpacity, 0.92);
    EXPECT_EQ(pill.topPadding, 4);

    const IslandSizes open = sizesOf(make(floating(), [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; }));
    EXPECT_EQ(open.shape, (NotchIslandShape{0, 12, 26}));
    // The right ear is 84 and the left 36, so 48 on the left gives 48 + 36 = 84 on both sides and
    // keeps the centre in place; that leaves nothing to pad on the right.
    EXPECT_EQ(open.leftPadding, 84 - 36) << "the wider right ear pads the left";
}

TEST(IslandFaceRulesTest, AudioWarningAndRim)
{
    struct Case
    {
        const char *name;
        IslandInputs inputs;
        std::optional<QString> warning;
        IslandRim rim;
    };
    // isSilent is one flag without a duration, so isMeeting picks between the 30 s and the 2 min
    // sentence. Silence counts only while recording, and reconnecting only in a meeting. The rim
    // is decided separately: recording and uploading are red with or without a warning, and a
    // dictation in error still turns it brand beside a recording.
    const Case cases[] = {
        {"idle", make(floating()), std::nullopt, IslandRim::none},
        {"silent voice note", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.isSilent = true; }),
         u"No audio for 30 s — check your mic"_s, IslandRim::red},
        {"silent meeting", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.isMeeting = true; in.isSilent = true; }),
         u"No audio for 2 min — check your mic"_s, IslandRim::red},
        {"reconnecting before silence",
         make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.isMeeting = true; in.isSilent = true; in.isReconnecting = true; }),
         u"Reconnecting audio…"_s, IslandRim::red},
        {"a voice note does not reconnect", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.isReconnecting = true; }),
         std::nullopt, IslandRim::red},
        {"silence while uploading is no warning", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::uploading; in.isSilent = true; }),
         std::nullopt, IslandRim::red},
        {"dictation before the recording's red", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; in.dictation = DictationPhase::error; }),
         std::nullopt, IslandRim::brand},
        {"capture error has no rim", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::error; }), std::nullopt, IslandRim::none},
        {"call", make(floating(), [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; in.isCallCompact = true; }), std::nullopt,
         IslandRim::brand},
    };
    for (const Case &c : cases) {
        const IslandConditions conditions = IslandConditions::of(c.inputs);
        EXPECT_EQ(conditions.audioWarning, c.warning) << c.name;
        EXPECT_EQ(conditions.rim, c.rim) << c.name;
    }
}

// Every dictation phase beside every capture phase, each with and without a full disk: the recording
// that runs says what the disk does to it, whatever the other one left behind; with no running recording
// on a full disk the tray keeps its own order. The phases come from the enumerations themselves.
TEST(IslandFaceRulesTest, TheRunningRecordingsFullDiskGoesAheadOfTheOthersError)
{
    const QString held = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::dictationHeld);
    const QString cut = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::audioCut);
    // A voice note stopped on a full disk carries this sentence as its error too.
    const QString stopped = cut;
    // fromType reads the enumerators at run time, so a phase added to either enumeration joins the
    // grid without a change here. The loops go by index and value() turns it into the enumerator,
    // which holds even if the values are not consecutive.
    const QMetaEnum dictationPhases = QMetaEnum::fromType<DictationPhase>();
    const QMetaEnum voicePhases = QMetaEnum::fromType<VoicePhase>();
    int combinations = 0;
    for (int d = 0; d < dictationPhases.keyCount(); ++d) {
        for (int v = 0; v < voicePhases.keyCount(); ++v) {
            // Two bits make the four disk states: bit 0 gives the dictation its notice and bit 1
            // the capture. So 0 is no full disk, 1 only the dictation's, 2 only the capture's and
            // 3 both.
            for (int disk = 0; disk < 4; ++disk) {
                const auto dictation = static_cast<DictationPhase>(dictationPhases.value(d));
                const auto voice = static_cast<VoicePhase>(voicePhases.value(v));
                // The disk notices are set whatever the phases are, so some combinations carry one
                // for a recording that is not running, and the rules have to pass over it. The
                // error messages are set only in their own error phase.
                const IslandInputs in = make(floating(), [&](IslandInputs &in) {
                    in.dictation = dictation;
                    in.voice = voice;
                    if (voice == VoicePhase::error)
                        in.captureErrorMessage = stopped;
                    if (dictation == DictationPhase::error)
                        in.dictationFailureMessage = u"Couldn't send the dictation."_s;
                    in.dictationDiskFull = (disk & 1) ? held : QString();
                    in.captureDiskFull = (disk & 2) ? cut : QString();
                });
                // Running is worked out here on its own, not asked of IslandConditions, so the
                // rules are checked against an independent answer. Success and error do not count:
                // a dictation that has ended cannot claim the warning row.
                const bool dictationRuns = dictation == DictationPhase::listening || dictation == DictationPhase::transcribing
                                        || dictation == DictationPhase::inserting;
                const bool captureRuns = voice == VoicePhase::recording || voice == VoicePhase::uploading;
                std::optional<QString> running;
                // The dictation is asked first, so it wins when both run on a full disk: listening
                // beside recording with disk 3 expects held. With disk 2 the dictation has no
                // notice, and cut is expected although the dictation runs as well.
                if (dictationRuns && !in.dictationDiskFull.isEmpty())
                    running = held;
                else if (captureRuns && !in.captureDiskFull.isEmpty())
                    running = cut;
                const std::string name = std::string(dictationPhases.key(d)) + " beside " + voicePhases.key(v)
                                       + (in.dictationDiskFull.isEmpty() ? "" : ", dictation held")
                                       + (in.captureDiskFull.isEmpty() ? "" : ", capture cut");
                const IslandConditions conditions = IslandConditions::of(in);
                // Only a notice for a running recording takes the tray as a warning. A dictation
                // in error beside a recording with disk 1 has held set, but the dictation no
                // longer runs, so the tray is dictationError. When both are in error the
                // dictation's comes first; captureError needs the dictation to be in another
                // phase.
                if (running) {
                    EXPECT_EQ(conditions.tray, IslandTray::warning) << name;
                    EXPECT_EQ(conditions.audioWarning, running) << name;
                } else if (dictation == DictationPhase::error) {
                    EXPECT_EQ(conditions.tray, IslandTray::dictationError) << name;
                } else if (voice == VoicePhase::error) {
                    EXPECT_EQ(conditions.tray, IslandTray::captureError) << name;
                }
                // The finished recording's sentence waits: the same inputs with the running one gone show it.
                if (running && (dictation == DictationPhase::error || voice == VoicePhase::error)) {
                    // One of the two is in error here, so the other must be the one that runs and
                    // owns the notice. Setting that one to idle and leaving the rest, disk notices
                    // included, shows that the warning only covered the error: listening beside a
                    // capture error goes from warning back to captureError.
                    IslandInputs ended = in;
                    if (dictationRuns)
                        ended.dictation = DictationPhase::idle;
                    else
                        ended.voice = VoicePhase::idle;
                    const IslandTray back = IslandConditions::of(ended).tray;
                    EXPECT_TRUE(back == IslandTray::dictationError || back == IslandTray::captureError) << name << ", ended";
                }
                ++combinations;
            }
        }
    }
    EXPECT_EQ(combinations, dictationPhases.keyCount() * voicePhases.keyCount() * 4);

    // The row a user met: a dictation started after a voice note stopped on a full disk.
    const IslandInputs afterStoppedNote = make(floating(), [&](IslandInputs &in) {
        in.voice = VoicePhase::error;
        in.captureErrorMessage = stopped;
        in.captureDiskFull = cut;
        in.dictation = DictationPhase::listening;
        in.dictationDiskFull = held;
    });
    // Goes one step further than the grid, to the state that names the row and its text. update()
    // takes the conditions together with the inputs they were computed from. The message has to be
    // held, although cut is in the inputs twice, as the note's error and as the capture's notice.
    IslandStatusRowsState rows(IslandServices{});
    rows.update(IslandConditions::of(afterStoppedNote), afterStoppedNote);
    EXPECT_EQ(rows.row(), u"warning"_s);
    EXPECT_EQ(rows.message(), held);
}

TEST(IslandFaceRulesTest, ControlsAreEnabledByWhatRuns)
{
    using C = IslandControl;
    struct Case
    {
        const char *name;
        IslandInputs inputs;
        QList<C> disabled;
    };
    // The two errors are not alike: a capture error blocks nothing, while a dictation error still
    // holds back memo, meeting and call just as listening does. What belongs to the running
    // recording stays enabled: dictate while dictating, memo and meeting while recording.
    const Case cases[] = {
        {"idle", make(floating()), {}},
        {"recording", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; }), {C::dictate, C::call}},
        {"uploading", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::uploading; }), {C::dictate, C::call}},
        {"capture error", make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::error; }), {}},
        {"dictating", make(floating(), [](IslandInputs &in) { in.dictation = DictationPhase::listening; }), {C::memo, C::meeting, C::call}},
        {"dictation error", make(floating(), [](IslandInputs &in) { in.dictation = DictationPhase::error; }), {C::memo, C::meeting, C::call}},
    };
    for (const Case &c : cases) {
        const IslandConditions conditions = IslandConditions::of(c.inputs);
        // Walks the whole control list, so a control that is disabled without being listed fails
        // just like one that is listed but enabled.
        for (C control : IslandControls::all)
            EXPECT_EQ(IslandControlsState::isEnabled(control, c.inputs, conditions), !c.disabled.contains(control))
                << c.name << " " << IslandControls::toString(control).toStdString();
    }
}

TEST(IslandFaceRulesTest, TooltipsAndHintsCarryTheRegistryTextOrTheChord)
{
    // none has no shortcuts, given as a dash, and no chord; some adds shortcuts for dictation and
    // the focus timer; chord only switches the chord on. The last two are copies of none with one
    // field changed, so a difference in the text can come only from that field.
    IslandControlsState::TextInputs none;
    none.shortcut = [](GlobalShortcutName) { return u"—"_s; };
    none.chordAvailable = false;
    none.selectedMinutes = 25;
    IslandControlsState::TextInputs some = none;
    some.shortcut = [](GlobalShortcutName name) {
        return name == GlobalShortcutName::startDictation ? u"Meta+Shift+D"_s
             : name == GlobalShortcutName::toggleFocusTimer ? u"Meta+Shift+F"_s
                                                             : u"—"_s;
    };
    IslandControlsState::TextInputs chord = none;
    chord.chordAvailable = true;
    const IslandInputs idle = make(floating());

    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::dictate, idle, none), u"Dictate into the app you're using"_s);
    EXPECT_EQ(IslandControlsState::hint(IslandControl::dictate, idle, none), u"Dictate into any app"_s);
    // The same shortcut is joined in two ways: a hint puts it after a middle dot, a tooltip in
    // brackets. A dash from the lookup is not printed; the whole addition drops out, as the hint
    // with none above shows.
    EXPECT_EQ(IslandControlsState::hint(IslandControl::dictate, idle, some), u"Dictate into any app  ·  Meta+Shift+D"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::memo, idle, chord),
              u"Capture a quick note — transcribed, summarized and filed into Notes (Super+Ctrl)"_s);
    EXPECT_EQ(IslandControlsState::hint(IslandControl::memo, idle, chord), u"Capture a quick note  ·  Super+Ctrl"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::memo, idle, none),
              u"Capture a quick note — transcribed, summarized and filed into Notes"_s)
        << "the chord off reads as no shortcut";
    EXPECT_EQ(IslandControlsState::hint(IslandControl::memo, idle, none), u"Capture a quick note"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::meeting, idle, none),
              u"Record a meeting — mic + system audio, with notes and attachments"_s);
    EXPECT_EQ(IslandControlsState::hint(IslandControl::meeting, idle, none), u"Record meeting"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::call, idle, none), u"Talk to Tuvo"_s);
    EXPECT_EQ(IslandControlsState::hint(IslandControl::call, idle, none), u"Call Tuvo"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::note, idle, none), u"Quick text note"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::note, make(floating(), [](IslandInputs &in) { in.noteMode = true; }), none),
              u"Close note (⎋)"_s);
    EXPECT_EQ(IslandControlsState::hint(IslandControl::note, idle, some), u"Type a quick note"_s);

    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::timer, idle, none), u"Start 25-min focus"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::timer, idle, some), u"Start 25-min focus (Meta+Shift+F)"_s);
    EXPECT_EQ(IslandControlsState::hint(IslandControl::timer, idle, some), u"Start a 25-min focus  ·  Meta+Shift+F"_s);
    const IslandInputs running = make(floating(), [](IslandInputs &in) { in.focus = FocusState::running; });
    const IslandInputs paused = make(floating(), [](IslandInputs &in) { in.focus = FocusState::paused; });
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::timer, running, some), u"Pause focus (Meta+Shift+F)"_s);
    EXPECT_EQ(IslandControlsState::tooltip(IslandControl::timer, paused, none), u"Resume focus"_s);
    // The tooltip keeps the shortcut while a session runs or is paused, but the hint drops it.
    // Both hints are asked with some, because with none the difference would not show.
    EXPECT_EQ(IslandControlsState::hint(IslandControl::timer, running, some), u"Pause the focus timer"_s);
    EXPECT_EQ(IslandControlsState::hint(IslandControl::timer, paused, some), u"Resume the focus timer"_s);

    // The whole surface's tooltip; the chord never stands in here.
    const auto surface = [&](const IslandInputs &in) { return IslandControlsState::islandTooltip(in, IslandConditions::of(in), chord); };
    EXPECT_EQ(surface(idle), u"Open Tuvo"_s);
    EXPECT_EQ(surface(make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::recording; })), u"Stop recording"_s);
    EXPECT_EQ(surface(make(floating(), [](IslandInputs &in) { in.dictation = DictationPhase::inserting; })), u"Stop dictating"_s);
    EXPECT_EQ(surface(make(floating(), [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; in.isCallCompact = true; })),
              u"Open the call with Tuvo"_s);
    EXPECT_EQ(surface(make(floating(), [](IslandInputs &in) { in.callInIsland = true; in.hasCallSession = true; })), u"Call with Tuvo"_s);
    EXPECT_EQ(surface(make(floating(), [](IslandInputs &in) { in.voice = VoicePhase::error; })), u"Open Tuvo"_s);
}

TEST(IslandFaceRulesTest, HintPrecedenceBadgeElapsedAndTitleTexts)
{
    // The hovered control, else dictate while the bubble shows, else the first-run highlight.
    EXPECT_EQ(IslandConditions::of(make(floating(), [](IslandInputs &in) { in.highlightedControl = IslandControl::timer; })).activeHintControl,
              IslandControl::timer);
    // Each pair sets the weaker source as well: here the bubble's dictate beats the highlighted
    // timer, and below the hovered note beats the bubble.
    EXPECT_EQ(IslandConditions::of(make(floating(), [](IslandInputs &in) { in.highlightedControl = IslandControl::timer; in.showBubble = true; }))
                  .activeHintControl,
              IslandControl::dictate);
    EXPECT_EQ(IslandConditions::of(make(floating(), [](IslandInputs &in) { in.showBubble = true; in.hoveredControl = IslandControl::note; }))
                  .activeHintControl,
              IslandControl::note);

    EXPECT_EQ(IslandStatusRowsState::badgeText(1), u"⬆ 1 recording waiting"_s);
    EXPECT_EQ(IslandStatusRowsState::badgeText(2), u"⬆ 2 recordings waiting"_s);

    // Seconds are cut, not rounded, so 59.9 stays 0:59 and does not show 1:00 early. Minutes run
    // on past the hour: 3725 is 62 * 60 + 5, so 62:05.
    EXPECT_EQ(IslandLiveStatesState::elapsedTextFor(59.9), u"0:59"_s);
    EXPECT_EQ(IslandLiveStatesState::elapsedTextFor(60), u"1:00"_s);
    EXPECT_EQ(IslandLiveStatesState::elapsedTextFor(61), u"1:01"_s);
    EXPECT_EQ(IslandLiveStatesState::elapsedTextFor(3725), u"62:05"_s);

    EXPECT_EQ(IslandQuickNoteComposerState::titleFor(u"Buy milk\nand eggs"_s), u"Buy milk"_s);
    EXPECT_EQ(IslandQuickNoteComposerState::titleFor(QString(100, u'x')), QString(80, u'x'));
    // Eighty user-perceived characters: a flag is one of them.
    const QString flags = QString(79, u'a') + u"🇩🇪🇩🇪"_s;
    // Each flag is two code points and four UTF-16 units, so the text is 79 + 8 = 87 units but 81
    // characters as a reader counts them. The title keeps 79 letters and one whole flag, 83 units.
    // Cutting at 80 units instead would stop one unit into the first flag and leave half a
    // surrogate pair.
    EXPECT_EQ(IslandQuickNoteComposerState::titleFor(flags), QString(79, u'a') + u"🇩🇪"_s);
}

} // namespace
} // namespace quorvel
