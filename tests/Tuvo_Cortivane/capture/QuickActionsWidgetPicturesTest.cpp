// The island's face offscreen over made-up inputs: collapsed and expanded in each placement, the hints,
// what runs in the right ear, every status row and the composer empty, saving and failed. Each state is
// checked through its items and saved as a PNG under test-output/.
#include "capture/island/face/IslandQuickNoteComposerState.h"
#include "capture/island/face/IslandLiveStatesState.h"
#include "capture/island/face/IslandStatusRowsState.h"
#include "capture/island/QuickActionsWidgetState.h"
#include "dictation/FallbackReasonTexts.h"

#include "EventWait.h"
#include "IslandFaceHost.h"
#include "Gate.h"
#include "WaylandSessionForTest.h"
#include "ManualClock.h"
#include "IdleFrames.h"
#include "QmlHarness.h"
#include "SceneAtRest.h"

#include "support/RecordingDiskNotice.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QJSValue>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using DictationPhase = DictationCoordinator::Phase;
using VoicePhase = VoiceCaptureCoordinator::PhaseState;

// The fixture shows the face in a window loaded from inline QML and feeds it through two members,
// dock and patch, which the state's callbacks read. A test calls show() to set both, refresh and
// wait for the scene to rest, then looks items up by object name, compares the last reported frame
// and saves a picture. SetUp() has to have loaded the window before any of this works.
class QuickActionsWidgetPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        // Connected before the load, so that the assertion on the window below can print why the
        // QML failed.
        QObject::connect(&harness.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                loadErrors.append(error.toString());
        });
        IslandServices services;
        services.clock = &clock;
        // Just the dictation shortcut has keys; the other names give an empty text.
        services.shortcutText = [](GlobalShortcutName name) {
            return name == GlobalShortcutName::startDictation ? u"Meta+Shift+D"_s : QString();
        };
        services.chordAvailable = [] { return true; };
        // The note's save hangs on saveGate until a test releases it, which holds the composer in
        // its saving state long enough to check.
        services.createNote = [this](QString, QString) { return heldSave(); };
        services.setIslandKeyFocus = [](bool) {};
        // The callbacks capture this and read dock and patch at the time of the call, so show()
        // changes both without a new state.
        state = std::make_unique<QuickActionsWidgetState>(QuickActionsWidgetState::Setup{
            .services = services,
            .dock = [this] { return dock; },
            .onSurfaceFrameChange = [this](QRectF frame) { reported = frame; },
            .startExpanded = false,
            .adjustInputs = [this](IslandInputs &in) { patch(in); },
        });
        // A null result is not yet a failure: the fallback below waits up to five seconds for a
        // root object and adopts the last one.
        window = harness.loadInline(islandFaceHost);
        // The module's types may load on a later turn.
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        // A fatal failure here ends SetUp() before the null window is used, and the test body is
        // then skipped.
        ASSERT_NE(window, nullptr) << loadErrors.join(u'\n').toStdString();
        // The view gets its state after loading, so the face has to settle once more before a test
        // looks at it.
        window->setProperty("widgetState", QVariant::fromValue(state.get()));
        settle();
    }

    void TearDown() override
    {
        // The view goes before the state it shows.
        delete window;
        // Handles what the deletion left in the event queue while the state is still alive.
        QCoreApplication::processEvents();
    }

    // Stands in for the note service. It waits on a copy of the gate, so a release() on saveGate
    // has to reach that copy too.
    QCoro::Task<> heldSave()
    {
        Gate gate = saveGate;
        co_await gate;
        // Read after the gate opens, so a test can choose the outcome while the save is already
        // under way. The exception is what the composer sees as a failed save.
        if (saveFails)
            throw std::runtime_error("offline");
    }

    // Leaving out the placement gives an empty DockState, the floating island, and not the shelf
    // that dock starts with. Both members are set before refresh() so that one refresh takes in
    // the new placement and inputs together. The patch replaces the former one, so inputs set by
    // an earlier show() have to be named again if they are still wanted.
    void show(std::function<void(IslandInputs &)> change, IslandGeometry::DockState placement = {})
    {
        dock = std::move(placement);
        patch = std::move(change);
        state->refresh();
        settle();
    }

    // The refreshed face and its fades have come in.
    void settle() { ASSERT_TRUE(test::waitUntilAtRest(window)); }

    QQuickItem *item(const QString &name) const { return harness.findItem(name); }
    // A missing item counts as not shown, so a false result does not tell a hidden item from a
    // misspelled name. isVisible() also takes in hidden parents, while opacity() is the item's
    // own; the latter catches items that are faded out but still visible to Qt.
    bool shows(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible() && found->opacity() > 0;
    }
    // A missing item reads as an empty string, so a match with a non-empty text also proves that
    // the item exists.
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    // The two parts of a DockState make three placements: no weld with true is the shelf, a weld
    // with false is welded, and neither, as in a default DockState, is floating.
    static IslandGeometry::DockState shelf() { return {std::nullopt, true}; }
    static IslandGeometry::DockState welded() { return {IslandGeometry::WeldGeometry{180, 24, 24, std::nullopt}, false}; }

    ManualClock clock;
    QmlHarness harness;
    // Owned by the fixture and deleted by hand in TearDown(), since it must go before state.
    QQuickWindow *window = nullptr;
    // Declared after the clock, whose address it holds, so it is destroyed before it.
    std::unique_ptr<QuickActionsWidgetState> state;
    IslandGeometry::DockState dock = shelf();
    std::function<void(IslandInputs &)> patch = [](IslandInputs &) {};
    // The last frame the state passed to onSurfaceFrameChange. It keeps its value until the next
    // report.
    QRectF reported;
    QStringList loadErrors;
    Gate saveGate;
    bool saveFails = false;
};

TEST_F(QuickActionsWidgetPicturesTest, CollapsedAndExpandedInEachPlacement)
{
    show([](IslandInputs &) {}, shelf());
    EXPECT_EQ(reported, QRectF(212, 0, 96, 14)) << "the resting pill, reported to the panel";
    EXPECT_TRUE(shows(u"quickActionsGripLine"_s));
    EXPECT_FALSE(shows(u"quickActionsLogo"_s)) << "nothing running and not welded: no logo";
    harness.saveGrab(u"island-collapsed-shelf"_s);

    show([](IslandInputs &) {}, welded());
    // The island grows from its middle: 134 + 252 / 2 is 260, the same centre as the resting
    // pill's 212 + 96 / 2.
    EXPECT_EQ(reported, QRectF(134, 0, 252, 24));
    EXPECT_TRUE(shows(u"quickActionsLogo"_s));
    EXPECT_TRUE(shows(u"quickActionsAccentBar"_s));
    harness.saveGrab(u"island-collapsed-welded"_s);

    // This state starts collapsed, so it is the hover that expands the row; the hovered control
    // picks the hint.
    show([](IslandInputs &in) { in.isHovering = true; in.hoveredControl = IslandControl::dictate; }, welded());
    EXPECT_TRUE(shows(u"quickActionsCaptureGroup"_s));
    EXPECT_TRUE(shows(u"quickActionsHousingHint"_s));
    EXPECT_EQ(text(u"quickActionsHousingHint"_s), u"Dictate into any app  ·  Meta+Shift+D"_s);
    harness.saveGrab(u"island-expanded-welded-hint"_s);

    show([](IslandInputs &in) { in.isHovering = true; in.hoveredControl = IslandControl::memo; }, {});
    EXPECT_EQ(reported.height(), 38 + 20) << "the floating hint under the row";
    // Floating, the surface stands 4 below the panel's top edge, where the shelf and welded frames
    // above start at 0.
    EXPECT_EQ(reported.y(), 4);
    EXPECT_TRUE(shows(u"quickActionsFloatingHint"_s));
    harness.saveGrab(u"island-expanded-floating-hint"_s);

    // There is no timer service in this fixture, so the running session is just an input.
    show([](IslandInputs &in) { in.focus = FocusTimerService::State::running; }, {});
    EXPECT_TRUE(shows(u"quickActionsFocusIndicator"_s));
    harness.saveGrab(u"island-collapsed-focus"_s);
}

TEST_F(QuickActionsWidgetPicturesTest, TheIslandAtRestDrawsNoFrame)
{
    // As the app shows it: every change animated.
    QQuickItem *widget = item(u"quickActionsWidget"_s);
    ASSERT_TRUE(widget);
    widget->setProperty("animated", true);
    for (const auto &[name, placement] : {std::pair{"shelf", shelf()}, std::pair{"welded", welded()}, std::pair{"floating", IslandGeometry::DockState{}}}) {
        // Hovering and leaving sets off the animations both ways, so the check below covers a face
        // that has moved and come back, not one that never did.
        show([](IslandInputs &in) { in.isHovering = true; }, placement);
        show([](IslandInputs &) {}, placement);
        // A frame drawn now means something still animates, and idle.running names it in the
        // message. A count of zero is meaningful just when the scene has settled, hence the two
        // checks.
        const IdleFrames idle = framesWhileIdle(window);
        EXPECT_TRUE(idle.settled) << name;
        EXPECT_EQ(idle.drawn, 0) << name << ": " << idle.running.join(u", ").toStdString();
    }
}

TEST_F(QuickActionsWidgetPicturesTest, WhatRunsInTheRightEar)
{
    show([](IslandInputs &in) { in.dictation = DictationPhase::listening; }, welded());
    EXPECT_TRUE(shows(u"islandLiveDictation"_s));
    // The manual clock never moves in this test, so the elapsed time stays at zero and the picture
    // is the same on each run.
    EXPECT_EQ(text(u"islandLiveDictationElapsed"_s), u"0:00"_s);
    harness.saveGrab(u"island-dictation-listening"_s);

    show([](IslandInputs &in) { in.dictation = DictationPhase::transcribing; }, welded());
    EXPECT_EQ(text(u"islandLiveBusyText"_s), u"Transcribing…"_s);
    EXPECT_TRUE(shows(u"islandLiveEsc"_s));
    harness.saveGrab(u"island-dictation-transcribing"_s);

    show([](IslandInputs &in) { in.dictation = DictationPhase::success; in.dictationPreview = u"See you at the station at nine"_s; }, welded());
    EXPECT_EQ(text(u"islandLiveSuccessText"_s), u"See you at the station at nine"_s);
    harness.saveGrab(u"island-dictation-success"_s);

    show([](IslandInputs &in) { in.voice = VoicePhase::recording; in.isMeeting = true; }, welded());
    EXPECT_TRUE(shows(u"islandLiveRecording"_s));
    EXPECT_TRUE(shows(u"islandLiveMeetingNotes"_s));
    harness.saveGrab(u"island-recording-meeting"_s);

    // The patch of the meeting case is gone, so isMeeting is back to its default here.
    show([](IslandInputs &in) { in.voice = VoicePhase::recording; }, {});
    EXPECT_FALSE(shows(u"islandLiveMeetingNotes"_s)) << "a voice note has no notes button";
    harness.saveGrab(u"island-recording-voice-note"_s);

    show([](IslandInputs &in) { in.voice = VoicePhase::uploading; }, {});
    EXPECT_EQ(text(u"islandLiveSavingText"_s), u"Saving quick note…"_s);
    harness.saveGrab(u"island-uploading"_s);
}

// Words only copied: the right ear says why, as the HUD would, and names the keys that paste in the window
// the words were for (Shift+Insert in an xterm, none for a terminal whose keys are not known). Both lines
// stand whole inside the ear and the panel, on the shelf and floating (this desktop has no housing to weld to).
TEST_F(QuickActionsWidgetPicturesTest, TheCopiedRowSaysWhyAndWhichKeysPaste)
{
    using Reason = DictationFallbackReason;
    // Each row pairs a reason and a chord with the two lines the ear must show. The same reason
    // can read differently by session: noAccessibility says that typing isn't available under
    // Wayland, but that auto-insert needs permission otherwise.
    const struct
    {
        const char *picture;
        Reason reason;
        // Without a chord the hint depends on the session: both key pairs under Wayland, the
        // terminal's own keys elsewhere.
        std::optional<PasteChord> chord;
        QString headline;
        QString hint;
        // A Wayland session: the front program is never known, so the keys of both kinds of program.
        bool wayland = false;
    } cases[] = {
        {"wayland-no-typing", Reason::noAccessibility, std::nullopt, u"Copied — typing isn't available here"_s,
         u"Ctrl+V to paste, Ctrl+Shift+V in a terminal"_s, true},
        {"wayland-several-lines", Reason::severalLines, std::nullopt, u"Several lines — copied instead"_s,
         u"Ctrl+V to paste, Ctrl+Shift+V in a terminal"_s, true},
        {"xterm-several-lines", Reason::severalLines, PasteChord::shiftInsert, u"Several lines — copied instead"_s,
         u"Press Shift+Insert to paste"_s},
        {"gnome-terminal-several-lines", Reason::severalLines, PasteChord::ctrlShiftV, u"Several lines — copied instead"_s,
         u"Press Ctrl+Shift+V to paste"_s},
        {"unknown-terminal", Reason::unknownTerminal, std::nullopt, u"Unknown terminal — copied instead"_s,
         u"Paste with the terminal's own keys"_s},
        {"by-preference", Reason::byPreference, PasteChord::ctrlV, u"Copied to clipboard"_s, u"Press Ctrl+V to paste"_s},
        {"no-accessibility", Reason::noAccessibility, PasteChord::ctrlV, u"Copied — auto-insert needs permission"_s,
         u"Press Ctrl+V to paste"_s},
        {"secure-field", Reason::secureField, PasteChord::ctrlV, u"Paste blocked here — copied instead"_s, u"Press Ctrl+V to paste"_s},
        {"app-changed", Reason::appChanged, PasteChord::ctrlShiftV, u"App changed — copied instead"_s,
         u"Press Ctrl+Shift+V to paste"_s},
        {"selection-changed", Reason::selectionChanged, PasteChord::ctrlV, u"Selection changed — copied instead"_s,
         u"Press Ctrl+V to paste"_s},
        {"clipboard-busy", Reason::clipboardUnavailable, PasteChord::ctrlV, u"Clipboard busy — copied instead"_s,
         u"Press Ctrl+V to paste"_s},
    };
    for (const auto &c : cases) {
        // Lives for one turn of the loop, so a Wayland row does not colour the rows after it. It
        // has to start before the headline is asked for, as that text depends on the session.
        std::optional<WaylandSessionForTest> session;
        if (c.wayland)
            session.emplace();
        EXPECT_EQ(FallbackReasonTexts::of(c.reason).headline, c.headline) << c.picture << ": the HUD's own line";
        for (const bool docked : {true, false}) {
            const std::string where = std::string(c.picture) + (docked ? " shelf" : " floating");
            // The reference is to a row of cases, which stays alive through the refreshes made in
            // this test.
            show([&c](IslandInputs &in) {
                in.dictation = DictationPhase::copiedFallback;
                in.dictationFallbackReason = c.reason;
                in.copiedPasteChord = c.chord;
            }, docked ? shelf() : IslandGeometry::DockState{});
            // Renders the face before the texts are measured.
            harness.grab();
            ASSERT_TRUE(shows(u"islandLiveCopied"_s)) << where;
            EXPECT_EQ(text(u"islandLiveCopiedText"_s), c.headline) << where;
            EXPECT_EQ(text(u"islandLiveCopiedHint"_s), c.hint) << where;
            QQuickItem *ear = item(u"quickActionsRightEar"_s);
            QQuickItem *surface = item(u"quickActionsIslandSurface"_s);
            // Ear, surface and text are all mapped to scene coordinates, as rectangles from
            // different items could not be compared otherwise.
            const QRectF earRect = ear->mapRectToScene(QRectF(0, 0, ear->width(), ear->height()));
            const QRectF surfaceRect = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
            for (const QString &line : {u"islandLiveCopiedText"_s, u"islandLiveCopiedHint"_s}) {
                QQuickItem *shown = item(line);
                // Measures the text as laid out, not the item's box, which may be wider. The
                // rectangle starts at the item's origin.
                const QRectF drawn = shown->mapRectToScene(QRectF(0, 0, shown->property("contentWidth").toReal(),
                                                                  shown->property("contentHeight").toReal()));
                // Keeps at least 8 free between the text and the ear's right edge.
                EXPECT_LE(drawn.right(), earRect.right() - 8) << where << " " << line.toStdString() << " " << drawn.width();
                EXPECT_TRUE(surfaceRect.contains(drawn)) << where << " " << line.toStdString();
                // Half a pixel is allowed for fractional text widths.
                EXPECT_LE(drawn.width(), shown->width() + 0.5) << where << " " << line.toStdString();
                // fontInfo gives the size really used after any shrinking to fit, while font holds
                // the size asked for.
                const int drawnSize = shown->property("fontInfo").value<QJSValue>().property(u"pixelSize"_s).toInt();
                // Multiplying both sides keeps the 80 % check in whole numbers. For a requested
                // size of 13 the limit is 104, so 11 drawn (110) passes and 10 (100) fails.
                EXPECT_GE(drawnSize * 10, shown->property("font").value<QFont>().pixelSize() * 8)
                    << where << " shrinks no more than to 80 %: " << drawnSize;
                // Shrinking is accepted within that limit, cutting the text off is not.
                EXPECT_FALSE(shown->property("truncated").toBool()) << where;
            }
            EXPECT_LE(surfaceRect.right(), window->width()) << where << ": inside the panel";
            harness.saveGrab(u"island-copied-"_s + QString::fromLatin1(c.picture) + (docked ? u"-shelf"_s : u"-floating"_s));
        }
    }
}

// The island reads the reason and the keys from the services, as the insertion that held the words back
// left them: an xterm's Shift+Insert, a VTE terminal's Ctrl+Shift+V, none for a terminal whose keys are not
// known.
TEST(IslandCopiedRowTest, NamesTheKeysOfTheWindowTheWordsWereFor)
{
    // Runs without a window or patched inputs: the phase comes from a real coordinator and the
    // keys from a callback, so this covers the path that the picture tests bypass with
    // adjustInputs.
    ManualClock clock;
    DictationCoordinator dictation;
    std::optional<PasteChord> chord;
    IslandServices services;
    services.clock = &clock;
    services.dictation = &dictation;
    // Captured by reference, so the loop below changes the answer without building a new state.
    services.copiedPasteChord = [&chord] { return chord; };
    QuickActionsWidgetState state(QuickActionsWidgetState::Setup{.services = services});
    const struct
    {
        std::optional<PasteChord> chord;
        QString hint;
    } windows[] = {{PasteChord::shiftInsert, u"Press Shift+Insert to paste"_s},
                   {PasteChord::ctrlShiftV, u"Press Ctrl+Shift+V to paste"_s},
                   {std::nullopt, u"Paste with the terminal's own keys"_s}};
    for (const auto &w : windows) {
        // The chord is set before the phase changes, so it is already there when the copied row
        // first appears.
        chord = w.chord;
        dictation.setPhase(DictationPhase::copiedFallback);
        state.refresh();
        EXPECT_EQ(state.liveStates()->dictationRow(), u"copied"_s);
        EXPECT_EQ(state.liveStates()->copiedHint(), w.hint);
        // Back to idle, so that the next window's row is a new move into copiedFallback and not a
        // phase set twice.
        dictation.setPhase(DictationPhase::idle);
        state.refresh();
    }
}

TEST_F(QuickActionsWidgetPicturesTest, EachStatusRow)
{
    struct Row
    {
        const char *picture;
        std::function<void(IslandInputs &)> change;
        // Names the item that must carry the text, since notes, errors and the upload badge are
        // shown by different ones.
        QString objectName;
        QString text;
    };
    // The order matters: the checks after the loop use rows[2] and rows[3] by index and count on
    // the last row still being shown.
    const Row rows[] = {
        {"island-status-warning",
         [](IslandInputs &in) { in.voice = VoicePhase::recording; in.isSilent = true; }, u"islandStatusText"_s,
         u"No audio for 30 s — check your mic"_s},
        {"island-status-stop-note", [](IslandInputs &in) { in.lastStopNote = u"Saved — transcribing in the background"_s; },
         u"islandStatusText"_s, u"Saved — transcribing in the background"_s},
        {"island-status-capture-error",
         [](IslandInputs &in) {
             in.voice = VoicePhase::error;
             in.captureErrorMessage = u"The microphone stopped sending sound, so the recording was saved and queued."_s;
         },
         u"islandStatusErrorText"_s, u"The microphone stopped sending sound, so the recording was saved and queued."_s},
        {"island-status-dictation-error",
         [](IslandInputs &in) {
             in.dictation = DictationPhase::error;
             in.dictationFailureMessage = u"Couldn't reach the server. Your last dictation is saved."_s;
             // Brings up the retry button that is checked after the loop.
             in.dictationOffersRetry = true;
         },
         u"islandStatusErrorText"_s, u"Couldn't reach the server. Your last dictation is saved."_s},
        {"island-status-upload-badge-one", [](IslandInputs &in) { in.waitingUploadCount = 1; }, u"islandStatusBadgeText"_s,
         u"⬆ 1 recording waiting"_s},
        {"island-status-upload-badge-three", [](IslandInputs &in) { in.waitingUploadCount = 3; }, u"islandStatusBadgeText"_s,
         u"⬆ 3 recordings waiting"_s},
    };
    for (const Row &row : rows) {
        show(row.change, {});
        // The status row gives the surface the same width whatever its text, so a long error must
        // not widen it.
        EXPECT_EQ(reported.width(), 300) << row.picture;
        EXPECT_EQ(text(row.objectName), row.text) << row.picture;
        harness.saveGrab(QString::fromLatin1(row.picture));
    }
    // The face still shows the loop's last row, three waiting recordings, and the button belongs
    // to that badge.
    EXPECT_TRUE(shows(u"islandStatusRetryAll"_s));
    // The dictation error offers a retry and no cancel.
    show(rows[3].change, {});
    EXPECT_TRUE(shows(u"islandStatusDictationRetry"_s));
    EXPECT_FALSE(shows(u"islandStatusCancel"_s));
    // The capture error is the one with a cancel button, which shows that its absence above is not
    // a wrong object name.
    show(rows[2].change, {});
    EXPECT_TRUE(shows(u"islandStatusCancel"_s));
}

// A dictation or a recording the disk refuses: the row under the island says so whole, over more than one line,
// and the right ear marks the running recording, while the bars and the time go on.
TEST_F(QuickActionsWidgetPicturesTest, AFullDiskIsSaidWholeUnderTheIslandBesideTheRunningRecording)
{
    struct Row
    {
        const char *picture;
        std::function<void(IslandInputs &)> change;
        QString sentence;
        // The item in the right ear that marks the refusal; dictation and recording have different
        // ones.
        QString mark;
    };
    // Taken from RecordingDiskNotice rather than written out, so the test checks that the sentence
    // arrives whole and not how it is worded. The lambdas below hold their own copies.
    const QString held = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::dictationHeld);
    const QString meeting = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::meetingHeld);
    const Row rows[] = {
        {"island-disk-full-dictation",
         [held](IslandInputs &in) {
             in.dictation = DictationPhase::listening;
             in.dictationDiskFull = held;
         },
         held, u"islandLiveDictationDiskFull"_s},
        {"island-disk-full-meeting",
         [meeting](IslandInputs &in) {
             in.voice = VoicePhase::recording;
             in.isMeeting = true;
             in.captureDiskFull = meeting;
         },
         meeting, u"islandLiveRecordingDiskFull"_s},
    };
    for (const Row &row : rows) {
        show(row.change, {});
        EXPECT_EQ(text(u"islandStatusText"_s), row.sentence) << row.picture;
        QQuickItem *line = item(u"islandStatusText"_s);
        // Stops here on a missing item, as the next line would use a null pointer.
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->property("truncated").toBool()) << row.picture << ": read whole";
        EXPECT_TRUE(shows(row.mark)) << row.picture;
        harness.saveGrab(QString::fromLatin1(row.picture));
    }
    // The list has been filling since SetUp(), so a QML warning from loading or from either row
    // fails the test.
    EXPECT_TRUE(loadErrors.isEmpty()) << loadErrors.join(u'\n').toStdString();
}

TEST_F(QuickActionsWidgetPicturesTest, ComposerEmptySavingAndFailed)
{
    show([](IslandInputs &) {}, {});
    IslandQuickNoteComposerState &composer = *state->composer();
    // The composer is opened on the state itself and not through an input, so settle() is called
    // by hand instead of through show().
    composer.open();
    settle();
    EXPECT_EQ(reported.width(), 396);
    EXPECT_TRUE(shows(u"islandQuickNotePlaceholder"_s));
    EXPECT_EQ(text(u"islandQuickNoteFooter"_s), u"Ctrl+↩ to save · ⎋ to cancel"_s);
    // There is nothing to save yet.
    EXPECT_FALSE(item(u"islandQuickNoteSave"_s)->isEnabled());
    harness.saveGrab(u"island-composer-empty"_s);

    composer.setNoteText(u"Call the plumber about the kitchen tap\nbefore Friday"_s);
    // Calls createNote, which stops at the closed gate, so the scene can come to rest with the
    // save still pending.
    composer.save();
    settle();
    // Disabled for another reason than before: there is text now, but a save is already running.
    EXPECT_FALSE(item(u"islandQuickNoteSave"_s)->isEnabled());
    EXPECT_FALSE(shows(u"islandQuickNotePlaceholder"_s));
    harness.saveGrab(u"island-composer-saving"_s);

    // Has to be set before the release, because heldSave() reads it as soon as the gate lets it
    // through.
    saveFails = true;
    saveGate.release();
    settle();
    EXPECT_EQ(text(u"islandQuickNoteFooter"_s), u"Couldn't save note."_s);
    // Enabled again once the save has failed, so the user can try once more.
    EXPECT_TRUE(item(u"islandQuickNoteSave"_s)->isEnabled());
    harness.saveGrab(u"island-composer-error"_s);
}

} // namespace
} // namespace quorvel::test
