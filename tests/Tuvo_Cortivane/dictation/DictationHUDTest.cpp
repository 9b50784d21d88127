/*
 * Drives a real dictation coordinator with a scripted recorder, reply and insertion, and checks
 * the HUD's rows, words, place and window flags. The coordinator calls presentHUD and hideHUD as
 * its phase changes, the controller makes or drops its panel, and the tests look up items by name
 * in that window. Fields such as `failure`, `outcome` and `copiedChord` are read when the
 * callbacks run, so they are set before the dictation that should meet them. Phases that would
 * pass at once are kept in view by holding the fake call behind them.
 */
#include "ManualClock.h"
#include "QmlHarness.h"
#include "WaylandSessionForTest.h"

#include "DictationDiskRefusal.h"
#include "DictationHUDController.h"
#include "support/RecordingDiskNotice.h"
#include "MacVoiceRecorder.h"
#include "TaskRunner.h"
#include "audio/InMemoryAudioInput.h"
#include "FallbackReasonTexts.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationError.h"
#include "shell/FloatingPanel.h"
#include "EventWait.h"
#include "Gate.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = DictationCoordinator::Phase;
using Reason = DictationFallbackReason;

// Records nothing: start and stop finish at once, and a stop hands over whatever path `file`
// holds, which is empty by default. With no file there is no recording to keep after a failure, so
// the Retry test writes one.
class HudRecorder final : public DictationRecorder
{
public:
    QCoro::Task<> startRecording() override { co_return; }
    QCoro::Task<QString> stopRecording() override { co_return file; }
    void cancelRecording() override {}
    // The HUD doesn't read this value, as the fixture gives its controller no recorder; its clock
    // therefore stays at 0:00.
    double recordingDuration() const override { return 12; }
    QString currentFile() const override { return {}; }
    bool isPermissionDenied(std::exception_ptr) const override { return false; }
    // What a stop hands over; none unless a test writes one.
    QString file;
};

// A fake call that waits while the test holds it.
struct Hold
{
    // While this is false pass() goes straight through, so a test that holds nothing runs to its
    // final phase unaided.
    bool on = false;
    Gate gate;

    void hold()
    {
        on = true;
        // Each hold gets a new gate, so the release of an earlier one has no bearing on it.
        gate = Gate();
    }
    void release()
    {
        // The flag goes down before the gate opens, so a call that starts as the waiting one
        // resumes isn't held in its turn.
        on = false;
        gate.release();
    }
    QCoro::Task<> pass()
    {
        if (on) {
            // The wait is on a copy, so a later hold() may replace the member while this call is
            // still suspended. The copy shares its state with the member, which is how release()
            // reaches it.
            Gate held = gate;
            co_await held;
        }
    }
};

// Drives a real coordinator into each phase over scripted parts and shows its HUD offscreen.
class DictationHUDTest : public ::testing::Test
{
protected:
    // The callbacks capture the fixture and read its fields at each call, so one coordinator
    // serves several differently scripted dictations in a test.
    DictationHUDTest()
    {
        DictationCoordinator::Services services;
        services.recorder = &recorder;
        services.clock = &clock;
        services.isAuthenticated = [this] { return signedIn; };
        services.transcribe = [this](DictationService::Upload) -> QCoro::Task<DictationResult> {
            // The hold comes before the failure is looked at, so what counts is the value of
            // `failure` at the release, not at the start of the upload.
            co_await replyHold.pass();
            if (failure)
                throw *failure;
            DictationResult result;
            result.rawText = result.text = text;
            result.contentLossSuspected = partial;
            co_return result;
        };
        // The text and target are ignored; `outcome` alone decides whether the dictation ends as a
        // success or as a copied fallback.
        services.insert = [this](QString, std::optional<qint32>, bool) -> QCoro::Task<DictationInsertOutcome> {
            co_await insertHold.pass();
            co_return outcome;
        };
        services.currentUserId = [] { return std::optional<QUuid>(QUuid::fromString(u"11111111-2222-4333-8444-555555555555")); };
        // True by default, so a notAuthenticated failure is met as a session that is really gone.
        services.sessionIsMissing = [this]() -> QCoro::Task<bool> { co_return sessionMissing; };
        services.presentHUD = [this] { hud.show(); };
        services.hideHUD = [this] { hud.hide(); };
        coordinator.configure(std::move(services));
    }

    // Runs a dictation up to the phase the scripted parts let it reach.
    void dictate(Phase until)
    {
        // Going to idle first ends whatever the previous dictation left, a result card or a
        // running recording, so the toggle below starts a new one.
        coordinator.setPhase(Phase::idle);
        coordinator.toggle();
        // A failed assertion leaves only this helper and the test goes on, which is one reason the
        // tests check panel() right after it.
        ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000)) << int(coordinator.phase());
        if (until == Phase::listening)
            return;
        coordinator.toggle();
        // `until` must be a phase that lasts. Transcribing and inserting do so only while their
        // hold is on; otherwise the wait can miss them.
        ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == until; }, 5000)) << int(coordinator.phase());
    }

    // Adopting the window is what makes shown() and textOf() look inside it. Call this again after
    // each dictate(), because passing through idle drops the panel and the next card is a new
    // window. Null means that no card is up.
    QQuickWindow *panel()
    {
        QQuickWindow *window = hud.panel();
        if (window && QTest::qWaitForWindowExposed(window))
            harness.adopt(window);
        return window;
    }
    bool shown(const char *name) const
    {
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found && found->isVisible();
    }
    // A missing item gives an empty string, so a comparison with QString() holds for an absent
    // item as well as for an empty one.
    QString textOf(const char *name) const
    {
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found ? found->property("text").toString() : QString();
    }

    ManualClock clock;
    HudRecorder recorder;
    QmlHarness harness;
    DictationCoordinator coordinator;
    // Stands below the engine and the coordinator it points to, so it is built after them and
    // destroyed before them. The callbacks also read fields declared further down, which have
    // their values only once the whole fixture is built.
    DictationHUDController hud{DictationHUDController::Setup{
        .engine = &harness.engine(),
        .coordinator = &coordinator,
        .shortcutText = [] { return u"Meta+Shift+D"_s; },
        .systemWideKeys = [this] { return systemWideKeys; },
        .islandVisible = [] { return false; },
        .openAccessibilitySettings = [this] { ++enableClicks; },
        .copiedPasteChord = [this] { return copiedChord; },
        .mappingTakesKeyboard = [this] { return mappingTakesKeyboard; },
        .notify = [this](const QString &title, const QString &body) { notices.append(title + u" | "_s + body); },
        .withdrawNotice = [this] { ++withdrawn; },
    }};
    bool mappingTakesKeyboard = false;
    // One entry for each notice, as "title | body"; an empty body leaves the separator at the end.
    QStringList notices;
    int withdrawn = 0;
    bool systemWideKeys = true;
    bool signedIn = true, partial = false, sessionMissing = true;
    Hold replyHold, insertHold;
    std::optional<DictationError> failure;
    QString text = u"Meet me at the station at nine, and bring the printed tickets for everyone in the group."_s;
    DictationInsertOutcome outcome = DictationInsertOutcome::paste();
    int enableClicks = 0;
    // The keys said to paste in the target program; nullopt means they aren't known, and the hint
    // is then worded without one chord.
    std::optional<PasteChord> copiedChord = PasteChord::ctrlV;
};

TEST(FloatingPanelTest, PanelsArePlacedOverTheAvailableArea)
{
    const QRect area(0, 27, 1920, 1053); // a top bar of 27 px
    // Centred across, (1920 - 360) / 2 = 780; down, the usable bottom 1080 less the 32 px gap and
    // the 76 px card gives 972.
    EXPECT_EQ(FloatingPanel::bottomCentre(area, QSize(360, 76), 32), QPoint(780, 27 + 1053 - 32 - 76));
    // A second screen to the right keeps its own origin: 1920 + (1280 - 360) / 2 = 2380.
    EXPECT_EQ(FloatingPanel::bottomCentre(QRect(1920, 0, 1280, 1024), QSize(360, 76), 116), QPoint(2380, 1024 - 116 - 76));
    EXPECT_EQ(FloatingPanel::topRight(area, QSize(360, 180), 16), QPoint(1920 - 16 - 360, 27 + 16));
}

TEST(DictationHUDTextTest, ClockAndHeadlines)
{
    // Seconds are cut, not rounded: 59.99 stays 0:59 and 75.9 becomes 1:15. Minutes have no
    // leading zero.
    EXPECT_EQ(DictationHUDController::clockFor(59.99), u"0:59"_s);
    EXPECT_EQ(DictationHUDController::clockFor(75.9), u"1:15"_s);
    EXPECT_EQ(DictationHUDController::clockFor(600), u"10:00"_s);
    EXPECT_EQ(DictationHUDController::headlineFor(Reason::secureField), u"Paste blocked here — copied instead"_s);
}

TEST_F(DictationHUDTest, EveryPhaseHasItsRowAndPicture)
{
    dictate(Phase::listening);
    ASSERT_TRUE(panel());
    EXPECT_TRUE(shown("listeningRow"));
    EXPECT_EQ(textOf("clock"), u"0:00"_s) << "no recorder bound: the clock stands";
    EXPECT_EQ(textOf("hint"), u"Meta+Shift+D insert · esc cancel"_s);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // 32 px is the lowest place for the card; it applies because the fixture says the island isn't
    // visible.
    EXPECT_EQ(hud.panel()->position(), FloatingPanel::bottomCentre(area, QSize(360, 76), 32));
    harness.saveGrab(u"dictation-hud-listening"_s);

    // Held before the dictation starts, or the reply would come at once and transcribing would be
    // over before it could be seen.
    replyHold.hold();
    dictate(Phase::transcribing);
    ASSERT_TRUE(panel());
    EXPECT_TRUE(shown("workingRow"));
    harness.saveGrab(u"dictation-hud-transcribing"_s);
    insertHold.hold(); // before the reply, which goes on to the insert as it is let through
    replyHold.release();
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::inserting; }, 5000));
    harness.saveGrab(u"dictation-hud-inserting"_s);
    insertHold.release();
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::success; }, 5000));
    EXPECT_TRUE(shown("successRow"));
    // The sample text is longer than 60 characters, so this shows the cut: the preview ends in
    // "ticket", one letter short of the word.
    EXPECT_EQ(textOf("preview"), text.left(60));
    harness.saveGrab(u"dictation-hud-success"_s);

    partial = true;
    dictate(Phase::success);
    ASSERT_TRUE(panel());
    harness.saveGrab(u"dictation-hud-success-partial"_s);
    partial = false;

    failure = DictationError::network();
    dictate(Phase::error);
    ASSERT_TRUE(panel());
    EXPECT_TRUE(shown("errorRow"));
    EXPECT_EQ(textOf("failureMessage"), u"Couldn't reach the transcription service."_s);
    harness.saveGrab(u"dictation-hud-error"_s);
    // Cleared because the field outlives the dictation and would make the next reply throw as
    // well.
    failure.reset();

    // The coordinator runs on the same virtual clock, so the error card's time runs out without a
    // real wait.
    clock.advance(10s);
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_FALSE(hud.panel()) << "idle drops the panel";
}

TEST_F(DictationHUDTest, EachFallbackReasonHasItsHeadlineAndOnlyAMissingPermissionAButton)
{
    const struct
    {
        Reason reason;
        const char *file;
        std::optional<PasteChord> chord;
        const char16_t *headline;
        const char16_t *hint;
    } cases[] = {
        {Reason::byPreference, "byPreference", PasteChord::ctrlV, u"Copied to clipboard", u"Press Ctrl+V to paste"},
        {Reason::noAccessibility, "noAccessibility", PasteChord::ctrlV, u"Copied — auto-insert needs permission", u"Press Ctrl+V to paste"},
        {Reason::secureField, "secureField", PasteChord::ctrlV, u"Paste blocked here — copied instead", u"Press Ctrl+V to paste"},
        {Reason::appChanged, "appChanged", PasteChord::ctrlV, u"App changed — copied instead", u"Press Ctrl+V to paste"},
        {Reason::selectionChanged, "selectionChanged", PasteChord::ctrlV, u"Selection changed — copied instead", u"Press Ctrl+V to paste"},
        // Into a terminal: its own keys are the hint.
        {Reason::severalLines, "severalLines", PasteChord::ctrlShiftV, u"Several lines — copied instead", u"Press Ctrl+Shift+V to paste"},
        {Reason::unknownTerminal, "unknownTerminal", std::nullopt, u"Unknown terminal — copied instead", u"Paste with the terminal's own keys"},
        {Reason::clipboardUnavailable, "clipboardUnavailable", PasteChord::shiftInsert, u"Clipboard busy — copied instead", u"Press Shift+Insert to paste"},
    };
    // Each round goes through idle inside dictate(), so the row is read from a card made for this
    // reason and not from the one before.
    for (const auto &c : cases) {
        outcome = DictationInsertOutcome::copyOnly(c.reason);
        copiedChord = c.chord;
        dictate(Phase::copiedFallback);
        ASSERT_TRUE(panel());
        EXPECT_TRUE(shown("copiedRow"));
        EXPECT_EQ(textOf("headline"), QString::fromUtf16(c.headline));
        EXPECT_EQ(textOf("pasteHint"), QString::fromUtf16(c.hint)) << c.file;
        // Comparing the two truths checks both sides: the button is there for the missing
        // permission and absent for the other reasons.
        EXPECT_EQ(shown("enableAutoInsert"), c.reason == Reason::noAccessibility) << c.file;
        harness.saveGrab(u"dictation-hud-copied-"_s + QString::fromLatin1(c.file));
    }
    outcome = DictationInsertOutcome::copyOnly(Reason::noAccessibility);
    dictate(Phase::copiedFallback);
    ASSERT_TRUE(panel());
    // Calls the controller's method directly, without a click. The count of 1 also shows that none
    // of the cards above asked for the settings by itself.
    QMetaObject::invokeMethod(&hud, "enableAutoInsert");
    EXPECT_EQ(enableClicks, 1);
}

// On a Wayland session the program in front is never known and the desktop's portal types or does not: the HUD
// says the words were copied and the keys that paste them in an app and in a terminal, and offers no button
// (the auto-insert sheet is about an X display; there is nothing to grant here).
TEST_F(DictationHUDTest, OnWaylandACopiedDictationNamesBothPasteKeysAndNoButton)
{
    // Held in a named local so that it lasts to the end of the test, including the text lookups
    // after the last card.
    const WaylandSessionForTest wayland;
    const struct
    {
        Reason reason;
        const char *file;
        const char16_t *headline;
    } cases[] = {
        {Reason::noAccessibility, "noAccessibility", u"Copied — typing isn't available here"},
        {Reason::severalLines, "severalLines", u"Several lines — copied instead"},
        {Reason::byPreference, "byPreference", u"Copied to clipboard"},
    };
    for (const auto &c : cases) {
        outcome = DictationInsertOutcome::copyOnly(c.reason);
        copiedChord = std::nullopt; // what the insertion says on Wayland
        dictate(Phase::copiedFallback);
        ASSERT_TRUE(panel());
        // The missing permission has another headline here than in the test above, as there is
        // nothing to enable; the other two reasons keep theirs.
        EXPECT_EQ(textOf("headline"), QString::fromUtf16(c.headline)) << c.file;
        EXPECT_EQ(textOf("pasteHint"), u"Ctrl+V to paste, Ctrl+Shift+V in a terminal"_s) << c.file;
        EXPECT_FALSE(shown("enableAutoInsert")) << c.file;
        harness.saveGrab(u"dictation-hud-copied-wayland-"_s + QString::fromLatin1(c.file));
    }
    // Words the clipboard did not take: no paste keys, the history named instead.
    outcome = DictationInsertOutcome::copyOnly(Reason::notCopied);
    dictate(Phase::copiedFallback);
    ASSERT_TRUE(panel());
    EXPECT_EQ(textOf("headline"), u"Couldn't copy — open Dictation history to copy it"_s);
    EXPECT_EQ(textOf("pasteHint"), QString());
    EXPECT_FALSE(shown("enableAutoInsert"));
    harness.saveGrab(u"dictation-hud-not-copied-wayland"_s);
    EXPECT_EQ(FallbackReasonTexts::of(Reason::noAccessibility).pickLabel, u"typing unavailable"_s);
    // The second argument goes in right after the first "to paste", and brings its own leading
    // space.
    EXPECT_EQ(FallbackReasonTexts::pasteHint(std::nullopt, u" the polished text"_s),
              u"Ctrl+V to paste the polished text, Ctrl+Shift+V in a terminal"_s);
}

// Where no key pressed in another program reaches the app, the listening HUD names the commands that do.
TEST_F(DictationHUDTest, WhereOnlyTheBoundCommandsReachTheAppTheListeningHintNamesThem)
{
    systemWideKeys = false;
    dictate(Phase::listening);
    ASSERT_TRUE(panel());
    EXPECT_EQ(textOf("hint"), u"dictate inserts · cancel-dictation cancels"_s);
    harness.saveGrab(u"dictation-hud-listening-commands-only"_s);
}

// The disk refuses the dictation's audio: the listening hint says so at the recorder's next tick, and a
// new recording starts with the usual hint.
TEST_F(DictationHUDTest, AFullDiskIsSaidWhileListening)
{
    // This test needs a recorder that ticks and can be refused by the disk, so it builds its own
    // and a second controller bound to it. The fixture's recorder takes no part.
    InMemoryAudioInput microphone;
    QTemporaryDir work;
    MacVoiceRecorder voice(u"dictations"_s, 48000, microphone, clock, work.path());
    voice.holdAudioWhenDiskRefuses();
    // The card reads the one notice of what the disk refused, which follows the dictation and its recorder.
    RecordingDiskNotice notice;
    followDictationDiskRefusal(coordinator, voice, notice);
    DictationHUDController bound{DictationHUDController::Setup{
        .engine = &harness.engine(), .coordinator = &coordinator, .recorder = &voice,
        .shortcutText = [] { return u"Meta+Shift+D"_s; }, .diskNotice = &notice}};
    QSignalSpy hintChanges(&bound, &DictationHUDController::hintChanged);
    // The phase is set by hand because toggle() would start the fixture's recorder; the real one
    // is started separately on the next line.
    coordinator.setPhase(Phase::listening);
    runTask(voice.startRecording());
    clock.advance(1s);
    EXPECT_EQ(bound.hint(), u"Meta+Shift+D insert · esc cancel"_s);
    // Setting the flag changes nothing yet: the refusal is noticed at a tick, which the 100 ms
    // below bring about.
    microphone.recorders.last()->diskRefused = true;
    clock.advance(100ms);
    EXPECT_EQ(bound.hint(), DictationHUDController::diskFullHint);
    // At least one signal, since the hint may be announced more than once on the way; what matters
    // is that the QML is told to read it again.
    EXPECT_GE(hintChanges.count(), 1);
    EXPECT_TRUE(voice.isRecording()) << "the dictation goes on";
    voice.cancelRecording();
    runTask(voice.startRecording());
    EXPECT_EQ(bound.hint(), u"Meta+Shift+D insert · esc cancel"_s);
    voice.cancelRecording();
    coordinator.setPhase(Phase::idle);
    // The take is removed on a worker, before its folder goes.
    runTask(voice.fileWorkSettled());
}

// The HUD never asks for the keyboard, in each of its states: keys typed during a recording stay with the program
// in front (X11 honours the window's hint; a Wayland compositor decides for itself).
TEST_F(DictationHUDTest, TheHUDNeverAsksForTheKeyboard)
{
    for (const Phase phase : {Phase::listening, Phase::copiedFallback}) {
        outcome = DictationInsertOutcome::copyOnly(Reason::notCopied);
        dictate(phase);
        ASSERT_TRUE(panel());
        // `outcome` matters only for the fallback round; the listening round ends before any
        // insertion.
        EXPECT_TRUE(hud.panel()->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) << int(phase);
        // The whole window type is compared, because Qt builds Tool and ToolTip from the Popup
        // bits and testFlag(Qt::Popup) would be true for them too.
        EXPECT_NE(hud.panel()->flags() & Qt::WindowType_Mask, Qt::Popup) << "a popup would grab the keyboard";
    }
}

// Where a new window would take the keyboard from the program in front, no card is made: each state is said as a
// notice in the card's words, and the listening one is taken back once the dictation is over.
TEST_F(DictationHUDTest, WhereACardWouldTakeTheKeyboardItsWordsGoToANoticeInstead)
{
    systemWideKeys = false;
    mappingTakesKeyboard = true;
    copiedChord = std::nullopt;
    // `said` lists the notices of one dictation in order. A fallback adds a second notice and
    // withdraws nothing; typed text has no notice of its own, so the listening one is taken back,
    // once.
    const struct
    {
        const char *what;
        DictationInsertOutcome outcome;
        Phase until;
        QStringList said;
        int withdrawnAtTheEnd;
    } cases[] = {
        {"not copied", DictationInsertOutcome::copyOnly(Reason::notCopied), Phase::copiedFallback,
         {u"Listening | dictate inserts · cancel-dictation cancels"_s,
          u"Couldn't copy — open Dictation history to copy it | "_s},
         0},
        {"copied", DictationInsertOutcome::copyOnly(Reason::severalLines), Phase::copiedFallback,
         {u"Listening | dictate inserts · cancel-dictation cancels"_s,
          FallbackReasonTexts::of(Reason::severalLines).headline + u" | "_s
              + DictationHUDController::pasteHintFor(std::nullopt, {})},
         0},
        {"typed", DictationInsertOutcome::paste(), Phase::success, {u"Listening | dictate inserts · cancel-dictation cancels"_s}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        withdrawn = 0;
        outcome = c.outcome;
        dictate(c.until);
        // Reads the controller directly: here the absence of a window is the expected result.
        EXPECT_EQ(hud.panel(), nullptr);
        EXPECT_EQ(notices, c.said);
        // The count is read only after idle, so a withdrawal made at the very end of the dictation
        // is included.
        coordinator.setPhase(Phase::idle);
        EXPECT_EQ(withdrawn, c.withdrawnAtTheEnd);
    }
    // A card already up is only redrawn, and says nothing more.
    mappingTakesKeyboard = false;
    notices.clear();
    dictate(Phase::listening);
    ASSERT_TRUE(panel());
    // Turned on only once the card is up, so the change to the fallback meets an existing window
    // and needs no new one.
    mappingTakesKeyboard = true;
    outcome = DictationInsertOutcome::copyOnly(Reason::notCopied);
    // Toggled here and not through dictate(), which would pass through idle and drop the card this
    // part is about.
    coordinator.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::copiedFallback; }, 5000));
    EXPECT_TRUE(hud.panel() && hud.panel()->isVisible());
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

TEST_F(DictationHUDTest, RetryIsOfferedOnlyForAKeptRecordingThatNeedsNoSignIn)
{
    QTemporaryDir folder;
    // Writes a real file for the next stop to hand over. It is called before each failing
    // dictation, so the second doesn't depend on what became of the first one's file.
    const auto record = [&] {
        recorder.file = folder.filePath(u"recording.m4a"_s);
        QFile out(recorder.file);
        out.open(QIODevice::WriteOnly);
        out.write("audio");
    };

    record();
    failure = DictationError::notAuthenticated(); // and the session is gone
    dictate(Phase::error);
    ASSERT_TRUE(panel());
    EXPECT_TRUE(shown("errorRow"));
    // The recording is kept in this case too; only the button is withheld, since a retry without a
    // session would fail again.
    EXPECT_TRUE(coordinator.retainedFailure());
    EXPECT_FALSE(shown("retry")) << "kept until the owner signs in again: no Retry";
    harness.saveGrab(u"dictation-hud-error-awaiting-sign-in"_s);

    record();
    failure = DictationError::network();
    dictate(Phase::error);
    ASSERT_TRUE(panel());
    EXPECT_TRUE(test::waitUntil([&] { return shown("retry"); }, 2000));
    EXPECT_EQ(textOf("failureMessage"), u"Couldn't reach the transcription service."_s);
    harness.saveGrab(u"dictation-hud-error-retry"_s);

    // Cleared before the retry, because the fake reply looks at `failure` anew and would otherwise
    // throw the same error.
    failure.reset();
    replyHold.hold();
    QMetaObject::invokeMethod(&hud, "retry");
    // Checked without waiting: the retry moves to transcribing before the call returns, and the
    // hold keeps it there.
    EXPECT_EQ(coordinator.phase(), Phase::transcribing);
    replyHold.release();
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::success; }, 5000));
    // Success lets go of the kept recording, so there is nothing left to retry.
    EXPECT_FALSE(coordinator.retainedFailure());
}

} // namespace
} // namespace quorvel::test
