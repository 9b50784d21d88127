// What the island's face does when pressed, over a real focus timer in virtual time and recorded
// callbacks: the timer control starts, pauses and resumes the countdown, the note control opens and
// closes the composer with the island's key focus, a disabled control does nothing, and a tap on the
// surface opens the main window only when nothing runs.
#include "capture/island/face/IslandControlsState.h"
#include "capture/island/face/IslandQuickNoteComposerState.h"
#include "capture/island/QuickActionsWidgetState.h"

#include "ManualClock.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Each test gets a fresh face built over the fixture's own timer and clock, and drives it through
// activate() or islandTapped(). Effects are read back from the timer, from the counters the
// callbacks fill, and from the face. Input states that no real service produces here come in
// through set().
class QuickActionsWidgetActionsTest : public ::testing::Test
{
protected:
    QuickActionsWidgetActionsTest()
    {
        IslandServices services;
        services.focus = &timer;
        services.clock = &clock;
        services.openMainWindow = [this] { ++mainWindowOpens; };
        services.setIslandKeyFocus = [this](bool focus) { keyFocus.append(focus); };
        // The face is made in the constructor's body, when the members its callbacks capture
        // already exist. The adjustInputs callback looks up patch when it is called, so set() can
        // swap it without building a new face.
        face = std::make_unique<QuickActionsWidgetState>(QuickActionsWidgetState::Setup{
            .services = services,
            .dock = [] { return IslandGeometry::DockState{}; },
            .onSurfaceFrameChange = {},
            .startExpanded = true,
            .adjustInputs = [this](IslandInputs &in) { patch(in); },
        });
    }

    void set(std::function<void(IslandInputs &)> change)
    {
        // The patch has to be in place before refresh() reads the inputs. It replaces the former
        // one rather than adding to it, and stays until the next set().
        patch = std::move(change);
        face->refresh();
    }

    ManualClock clock;
    // Declared after the clock because it is built from it. The callback is a coroutine that
    // finishes at once, so nothing is stored.
    FocusTimerService timer{clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; }};
    int mainWindowOpens = 0;
    QList<bool> keyFocus;
    std::function<void(IslandInputs &)> patch = [](IslandInputs &) {};
    // Declared last and so destroyed first, while the timer and the clock it points to still
    // exist.
    std::unique_ptr<QuickActionsWidgetState> face;
};

TEST_F(QuickActionsWidgetActionsTest, TheTimerControlDrivesTheFocusTimer)
{
    IslandControlsState &controls = *face->controls();
    EXPECT_TRUE(face->isExpanded()) << "started expanded";
    EXPECT_TRUE(controls.showsControls());
    controls.activate(u"timer"_s);
    EXPECT_EQ(timer.state(), FocusTimerService::State::running);
    EXPECT_TRUE(controls.timerRunning());
    EXPECT_EQ(face->rightEarWidth(), 162) << "expanded with a session";
    EXPECT_EQ(controls.faces().value(u"timer"_s).toMap().value(u"symbol"_s), u"pause.fill"_s);
    // Virtual time moves a minute without waiting. Progress need just be above zero, so the length
    // of a session does not matter.
    clock.advance(60s);
    EXPECT_GT(controls.progress(), 0);

    controls.activate(u"timer"_s);
    EXPECT_EQ(timer.state(), FocusTimerService::State::paused);
    EXPECT_EQ(controls.faces().value(u"timer"_s).toMap().value(u"symbol"_s), u"play.fill"_s);
    EXPECT_EQ(controls.faces().value(u"timer"_s).toMap().value(u"tooltip"_s), u"Resume focus"_s);
    controls.activate(u"timer"_s);
    EXPECT_EQ(timer.state(), FocusTimerService::State::running) << "a paused timer resumes";
    timer.stop();
}

TEST_F(QuickActionsWidgetActionsTest, TheNoteControlOpensTheComposerAndADisabledControlDoesNothing)
{
    IslandControlsState &controls = *face->controls();
    controls.activate(u"note"_s);
    // Lets work queued by the opening press run. The closing press below gets no such turn, so it
    // has to take effect at once.
    QCoreApplication::processEvents();
    EXPECT_TRUE(face->noteMode());
    EXPECT_EQ(face->trayName(), u"composer"_s);
    EXPECT_EQ(keyFocus, QList<bool>{true});
    EXPECT_EQ(controls.faces().value(u"note"_s).toMap().value(u"tooltip"_s), u"Close note (⎋)"_s);
    controls.activate(u"note"_s);
    EXPECT_FALSE(face->noteMode());
    // Comparing the whole list also catches a repeated call. The extra parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(keyFocus, (QList<bool>{true, false}));

    // A dictation disables the memo; pressing it anyway reaches nothing (no coordinator is asked).
    set([](IslandInputs &in) { in.dictation = DictationCoordinator::Phase::listening; });
    EXPECT_FALSE(controls.faces().value(u"memo"_s).toMap().value(u"enabled"_s).toBool());
    controls.activate(u"memo"_s);
    // No control has this name. Both presses pass by returning without harm.
    controls.activate(u"unknown"_s);
}

TEST_F(QuickActionsWidgetActionsTest, ATapOpensTheMainWindowOnlyWhenNothingRuns)
{
    face->islandTapped();
    EXPECT_EQ(mainWindowOpens, 1);
    set([](IslandInputs &in) { in.voice = VoiceCaptureCoordinator::PhaseState::error; });
    face->islandTapped();
    EXPECT_EQ(mainWindowOpens, 2) << "after a failed capture too";
    // The element type is spelled out because each lambda has its own type, which a bare braced
    // list could not unite.
    for (const auto &busy : std::initializer_list<std::function<void(IslandInputs &)>>{
             [](IslandInputs &in) { in.voice = VoiceCaptureCoordinator::PhaseState::uploading; },
             [](IslandInputs &in) { in.dictation = DictationCoordinator::Phase::transcribing; },
             [](IslandInputs &in) { in.dictation = DictationCoordinator::Phase::inserting; },
         }) {
        set(busy);
        face->islandTapped();
    }
    // Checked once for the three taps: if any of them opened the window, the count would be past
    // 2.
    EXPECT_EQ(mainWindowOpens, 2) << "a tap while words or a recording are on their way does nothing";
}

} // namespace
} // namespace quorvel::test
