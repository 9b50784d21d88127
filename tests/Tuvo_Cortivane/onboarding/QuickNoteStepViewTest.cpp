/*
 * Drives the quick-note onboarding step as loaded QML over a QuickNoteTrial, checking what each
 * phase draws and what a click on the button does. Each test builds a trial on the fixture's
 * capture coordinator, passes it to the scene under the name testState, then looks items up by
 * object name and clicks through the harness window. The first test pins the trial to demo phases,
 * while the other two leave it unpinned so that the coordinator's recording moves it.
 */
#include "../recorder/VoiceCaptureCoordinatorFixture.h"
#include "StepViewsFixture.h"

#include "notes/JournalEntry.h"
#include "onboarding/trials/QuickNoteStepState.h"
#include "onboarding/trials/QuickNoteTrial.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The variant carries a plain QObject pointer, so the scene reads the trial without owning it; the
// test's unique_ptr decides how long it lives.
QVariantMap trialObject(QObject *trial)
{
    return {{u"testState"_s, QVariant::fromValue(trial)}};
}

// The quick-note step over the app's capture coordinator with try-outs pinned to each phase.
class QuickNoteStepViewTest : public VoiceCaptureCoordinatorTest
{
protected:
    // A demo string names the phase the trial is pinned to, and nullopt gives one that follows the
    // coordinator. The fetch finds no note and nobody is signed in, so a note recorded in these
    // tests gets no transcript from it.
    std::unique_ptr<QuickNoteTrial> makeTrial(std::optional<QString> demo)
    {
        return std::make_unique<QuickNoteTrial>(
            QuickNoteTrial::Services{.voice = *coordinator,
                                     .fetchEntry = [](QUuid) -> QCoro::Task<std::optional<JournalEntry>> { co_return std::nullopt; },
                                     .currentUserId = [] { return std::optional<QUuid>(); },
                                     .preferences = views.preferences,
                                     .clock = clock},
            std::move(demo));
    }
    StepViews views;
};

TEST_F(QuickNoteStepViewTest, EachPhaseDrawsItsBandsAndOpenHandsTheNoteOver)
{
    // Idle goes in as nullopt, because a trial that has seen no recording is already idle; the
    // other five names are handed over as demo states.
    for (const char *phase : {"idle", "recording", "saving", "processing", "transcribed", "ready"}) {
        std::unique_ptr<QuickNoteTrial> trial = makeTrial(qstrcmp(phase, "idle") == 0 ? std::nullopt : std::optional(QString::fromLatin1(phase)));
        // A scene per phase keeps one phase's items out of the next check. It is declared after
        // the trial and so is torn down before it.
        StepViews step;
        // The opened list collects every id the step emits, so the click below can be checked for
        // how often it fired as well as for what it passed.
        ASSERT_TRUE(step.load(R"(
property var opened: []
QuickNoteStep { objectName: "step"; x: 24; y: 24; width: 612; trial: testState; offersOpen: true
                onOpenEntry: (id) => opened.push(id) }
)",
                              660, 560, trialObject(trial.get())));
        const QString name = QString::fromLatin1(phase);
        // The expected texts come from the same functions that word the step, so these two lines
        // check that the scene shows them, not how they read.
        EXPECT_EQ(step.text(u"quickNotePrompt"_s), QuickNoteStepState::prompt(trial->phase(), false)) << phase;
        EXPECT_EQ(step.text(u"quickNoteStatus"_s), QuickNoteStepState::statusText(trial->phase(), u"Super+Ctrl"_s, true)) << phase;
        EXPECT_EQ(step.shows(u"quickNoteProcessingCard"_s), name == u"processing"_s);
        EXPECT_EQ(step.shows(u"quickNoteReadyCard"_s), name == u"ready"_s);
        step.grabBoth(u"quick-note-step-"_s + name);
        if (name == u"ready"_s) {
            QQuickItem *button = step.item(u"quickNoteButton"_s);
            EXPECT_EQ(button->property("text").toString(), u"Open in Notes"_s);
            // The click is sent to the window, so the button's centre is mapped out of its own
            // coordinates first; the step itself already sits 24 pixels in from both edges.
            QTest::mouseClick(step.harness.window(), Qt::LeftButton, {},
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            const QVariantList opened = step.harness.window()->property("opened").toList();
            // Stops the test on an empty list, because first() below needs an element.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first().toString(), trial->phase().entryId().toString(QUuid::WithoutBraces));
        }
    }
}

TEST_F(QuickNoteStepViewTest, StartRecordingTogglesAVoiceNoteAndLeavingStopsTheWatch)
{
    std::unique_ptr<QuickNoteTrial> trial = makeTrial(std::nullopt);
    ASSERT_TRUE(views.load("QuickNoteStep { objectName: \"step\"; x: 24; y: 24; width: 612; trial: testState }", 660, 520,
                           trialObject(trial.get())));
    EXPECT_EQ(views.item(u"quickNoteShortcutCaps"_s)->property("parts").toStringList(), (QStringList{u"Super"_s, u"Ctrl"_s}))
        << "no shortcut: the chord";
    QQuickItem *button = views.item(u"quickNoteButton"_s);
    EXPECT_EQ(button->property("text").toString(), u"Start recording"_s);
    QTest::mouseClick(views.harness.window(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // The engine starts some time after the click, so time is counted from when it is live. The
    // 1200 ms that follow take the clock past one second but well short of ten, which is why the
    // status can be matched on its start, "0:0".
    ASSERT_TRUE(runUntil([this] { return coordinator->engineLive(); }));
    runFor(1200ms);
    EXPECT_TRUE(trial->isRecordingVoiceNote());
    views.settle();
    EXPECT_EQ(button->property("text").toString(), u"Stop"_s);
    EXPECT_TRUE(views.text(u"quickNoteStatus"_s).startsWith(u"Recording · 0:0"_s));
    views.grabBoth(u"quick-note-step-recording-live"_s);
    QTest::mouseClick(views.harness.window(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    ASSERT_TRUE(runUntil([this] { return phase() == VoiceCaptureCoordinator::PhaseState::idle; }));
    EXPECT_FALSE(trial->isRecordingVoiceNote());
    // Deleting the item stands for leaving the page. The trial outlives it here, so it can still
    // be asked whether it polls.
    delete views.item(u"step"_s);
    EXPECT_FALSE(trial->isPolling()) << "gone: the note is no longer watched";
}

TEST_F(QuickNoteStepViewTest, AFailedStartShowsTheMessageAndRecordAgainStartsANewNote)
{
    std::unique_ptr<QuickNoteTrial> trial = makeTrial(std::nullopt);
    ASSERT_TRUE(views.load("QuickNoteStep { x: 24; y: 24; width: 612; trial: testState }", 660, 520, trialObject(trial.get())));
    QQuickItem *button = views.item(u"quickNoteButton"_s);
    const auto press = [&] {
        QTest::mouseClick(views.harness.window(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    };
    // Switched off before the press, so it is the start that fails and not a take already running.
    microphone.available = false;
    press();
    ASSERT_TRUE(runUntil([&] { return trial->phase().kind() == QuickNoteTrialPhase::Kind::failed; }));
    views.settle();
    EXPECT_EQ(views.text(u"quickNotePrompt"_s), u"Something went wrong."_s);
    EXPECT_EQ(views.text(u"quickNoteFailure"_s), trial->phase().text()) << "the message as the try-out wrote it";
    EXPECT_FALSE(trial->phase().text().isEmpty());
    EXPECT_EQ(views.text(u"quickNoteStatus"_s), u"Try once more."_s);
    EXPECT_EQ(button->property("text").toString(), u"Record again"_s);
    views.grabBoth(u"quick-note-step-failed"_s);

    // The same button has to lead out of the failed phase: with the microphone back, a second
    // press starts a real take. It is stopped at the end so that nothing records on into the
    // teardown.
    microphone.available = true;
    press();
    ASSERT_TRUE(runUntil([this] { return coordinator->engineLive(); }));
    EXPECT_TRUE(trial->isRecordingVoiceNote());
    stopAndSettle();
}

} // namespace
} // namespace quorvel::test
