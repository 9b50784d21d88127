// The island's first-run coach offscreen over a real island panel (fake screen, in-memory preferences,
// virtual time): the card under the island as it is shown, hidden and shown again, a new beat on the same
// card, the meeting beat keeping the island open, the demonstrated card and the trace.
#include "capture/island/IslandHangingPanel.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/island/QuickActionsPanelController.h"
#include "capture/island/QuickActionsWidgetState.h"
#include "dictation/DictationCoordinator.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/wizard/FirstRunState.h"
#include "onboarding/island/IslandOnboardingCoordinator.h"
#include "onboarding/trials/QuickNoteTrial.h"
#include "onboarding/steps/SystemAudioProbe.h"
#include "preferences/InMemoryPreferences.h"

#include "ChildIslandCoach.h"
#include "EventWait.h"
#include "ManualClock.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The free area starts 32 below the top edge and is 868 high (32 + 868 = 900), so a window kept
// inside it cannot cover the strip along the top.
const IslandGeometry::IslandScreen screen{QRectF(0, 0, 1440, 900), QRectF(0, 32, 1440, 868)};

// The island and the coach refer to each other: the coach holds the island's raw pointer, and the
// island's callbacks reach the coach through this fixture. Tests build the pair with make(), which
// can be called again with other program arguments.
class IslandOnboardingCoordinatorTest : public ::testing::Test
{
protected:
    IslandOnboardingCoordinatorTest() { engine.addImportPath(u"qrc:/"_s); }
    // Runs in the destructor's body, while the engine, clock and preferences that the pair refers
    // to are still alive. Leaving it to member destruction would skip the island's hide() and the
    // flush of deferred deletions.
    ~IslandOnboardingCoordinatorTest() override { tearDownIsland(); }

    // The island ends the coach's beat as it goes; the coach goes before the island it follows.
    void tearDownIsland()
    {
        // There is no island before the first make(), nor in a test that never calls it. The coach
        // must still exist here, because hiding can call back into coach->end().
        if (island)
            island->hide();
        coach.reset();
        island.reset();
        // The island's window and face go later: before the engine they were made in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds the island first, then the coach with a pointer to it, and last the island's
    // services, whose callbacks need both. The arguments are placed after a program name, as in a
    // real command line.
    void make(QStringList arguments = {})
    {
        // The old pair has to go before the assignments below: replacing the island first would
        // destroy it while the old coach still points to it. Preferences, trace and demoStates are
        // not cleared, so they carry over from one make() to the next.
        tearDownIsland();
        island = std::make_unique<QuickActionsCoordinator>(nullptr);
        coach = std::make_unique<IslandOnboardingCoordinator>(IslandOnboardingCoordinator::Services{
            .arguments = QStringList{u"tuvo"_s} + arguments,
            .preferences = preferences,
            .island = island.get(),
            .coach = KeyCoach::Services{clock, preferences, nullptr, [] { return true; }, island.get()},
            .engine = &engine,
            .screens = [] { return QList{screen}; },
            .labels = [] { return IslandOnboardingCardState::Labels{}; },
            .makeDemoTrials =
                [this](std::optional<QString> state) {
                    // Records the state asked for, so a test can check both what a demonstrated
                    // card requested and how many bundles were made. The trials are handed over by
                    // ownership and borrow the fixture's dictation, clock and preferences.
                    demoStates.append(state);
                    IslandOnboardingCoordinator::DemoTrials trials;
                    trials.dictation = std::make_unique<DictationTrial>(dictation, clock, state);
                    trials.systemAudio = std::make_unique<SystemAudioProbe>(SystemAudioProbe::Services{
                        .makeEngine = {}, .captureBusy = {}, .preferences = preferences, .clock = clock});
                    return trials;
                },
            .setKeyFocus = [this](QWindow *, bool focus) { keyFocus.append(focus); },
            .traceSink = [this](QString line) { trace.append(line); },
        });
        // The factory reads coach.get() when it runs, not when it is stored, so the coach must be
        // in place before the island is first shown. The start and end callbacks also look up the
        // fixture's current coach on each call.
        island->setServices({.makeController =
                                [this] {
                                    IslandServices services;
                                    services.onboarding = coach.get();
                                    return std::make_unique<QuickActionsPanelController>(QuickActionsPanelController::Setup{
                                        .engine = &engine,
                                        .preferences = &preferences,
                                        .clock = &clock,
                                        .screens = [] { return QList{screen}; },
                                        .services = services,
                                        .endOnboarding = [this] { coach->end(); },
                                    });
                                },
                            .setWidgetHandling = {},
                            .startOnboarding = [this] { coach->start(); }});
    }

    // Dereferences the island, so make() must have run. The result may still be null, which is why
    // hangsUnderIsland() tests it first.
    QuickActionsPanelController *controller() const { return island->panelController(); }
    // Two steps can be empty: the coach may have no hanging panel yet, and the panel may have no
    // window yet. Both give null here.
    QQuickWindow *card() const { return coach->panel() ? coach->panel()->panel() : nullptr; }
    bool cardShown() const { return card() && card()->isVisible(); }
    // The card's top centre on the island's anchor, kept below the top of the screen's free area.
    bool hangsUnderIsland() const
    {
        // Without a controller the anchor is empty, and the check below returns before the anchor
        // or the card is dereferenced. This makes the method usable as a polling condition from
        // before the island exists.
        const std::optional<QPointF> anchor = controller() ? controller()->anchorBelowIsland() : std::nullopt;
        if (!cardShown() || !anchor)
            return false;
        // The expected frame is computed from the card's present size, so the check still holds
        // when a new beat resizes the card. toRect() rounds it to whole pixels, because a window's
        // geometry is stored in integers.
        return card()->geometry() == IslandHangingPanel::frameFor(*anchor, card()->size(), true, {screen}).toRect();
    }
    // The island window shown or hidden without tearing the island down: only its display changes.
    void setIslandWindowShown(bool shown)
    {
        // Acts on the controller's window directly, since island->hide() would end the beat as
        // well. A controller must already exist.
        if (shown)
            controller()->panel()->show();
        else
            controller()->panel()->hide();
        // The second pass gives work queued during the first one a turn before the caller looks at
        // the result.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The bundle borrows the fixture's own trial and probe, which outlive the coach because
    // tearDownIsland() runs before any member is destroyed. The middle slot stays null: these
    // tests give the quick note beat no trial.
    FirstRunTrials trials() { return FirstRunTrials{&trial, nullptr, &probe}; }

    // Declaration order matters: the engine comes first and so is destroyed last, and preferences,
    // clock and dictation precede the trial and probe that keep using them.
    QQmlEngine engine;
    InMemoryPreferences preferences;
    ManualClock clock;
    DictationCoordinator dictation;
    DictationTrial trial{dictation, clock};
    SystemAudioProbe probe{SystemAudioProbe::Services{.makeEngine = {}, .captureBusy = {}, .preferences = preferences, .clock = clock},
                           u"granted"_s};
    std::unique_ptr<QuickActionsCoordinator> island;
    std::unique_ptr<IslandOnboardingCoordinator> coach;
    QStringList trace;
    QList<bool> keyFocus;
    QList<std::optional<QString>> demoStates;
};

TEST_F(IslandOnboardingCoordinatorTest, TheCardFollowsTheIslandOffAndOnAndEndsWithItsTearDown)
{
    make();
    EXPECT_FALSE(coach->isAvailable());
    int finished = 0;
    // The beat is begun before any island exists. It becomes active at once but has nowhere to
    // hang, so the card appears later without a second begin().
    coach->begin(OnboardingBeat::dictate, trials(), [&] { ++finished; }, {});
    EXPECT_EQ(coach->activeBeat(), OnboardingBeat::dictate);
    EXPECT_FALSE(cardShown()) << "no island yet";

    island->show();
    ASSERT_TRUE(waitUntil([&] { return coach->isAvailable(); }));
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland(); })) << "the card comes with the island";
    EXPECT_EQ(card()->objectName(), u"onboarding-card"_s);
    EXPECT_EQ(card()->width(), 392);
    EXPECT_TRUE(card()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // Only the window goes away here, so the beat and its callbacks must survive. The finish()
    // further down proves it by still reaching the counter passed to begin().
    setIslandWindowShown(false);
    ASSERT_TRUE(waitUntil([&] { return !coach->isAvailable(); }));
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(coach->activeBeat(), OnboardingBeat::dictate) << "the beat waits for the island";

    setIslandWindowShown(true);
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland(); })) << "shown again, the card is presented again";
    coach->card()->finish();
    EXPECT_EQ(finished, 1);

    // Tearing the island down ends the beat.
    island->hide();
    // The hide gets here through the endOnboarding callback that make() gave the controller. The
    // coach object itself lives on, so its card can still be asked to finish below, with finished
    // staying at 1.
    EXPECT_EQ(coach->activeBeat(), std::nullopt);
    EXPECT_FALSE(cardShown());
    coach->card()->finish();
    EXPECT_EQ(finished, 1) << "the callbacks were reset";
    coach->end();
    EXPECT_EQ(coach->activeBeat(), std::nullopt) << "ending an idle coach changes nothing";
}

// The child programs' island and coach end cleanly with a beat's card on screen: the island's window reports to the
// coach as it goes, so it goes first.
TEST(ChildIslandCoachTest, EndsWithTheIslandShownAndACardHanging)
{
    // Held by pointer so that the destructor can be run at a chosen moment, with the card's window
    // already made.
    auto shown = std::make_unique<ChildIslandCoach>();
    shown->island.show();
    ASSERT_TRUE(waitUntil([&] { return shown->coach->isAvailable(); }));
    shown->coach->begin(OnboardingBeat::island, FirstRunTrials{&shown->trial, nullptr, &shown->probe}, {}, {});
    ASSERT_TRUE(waitUntil([&] { return shown->coach->panel() && shown->coach->panel()->panel(); }));
    // The destruction is the test: a wrong order would show up as a crash in here, and afterwards
    // no object is left to inspect.
    shown.reset();
    SUCCEED();
}

TEST_F(IslandOnboardingCoordinatorTest, ANewBeatReplacesTheCardInPlaceAndTheMeetingKeepsTheIslandOpen)
{
    make();
    island->show();
    ASSERT_TRUE(waitUntil([&] { return coach->isAvailable(); }));
    coach->begin(OnboardingBeat::dictate, trials(), {}, {});
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland(); }));
    // The window and its resting position are kept to show later that the beats reuse one window
    // and that it returns to exactly the same height.
    QQuickWindow *window = card();
    const int restingTop = window->y();
    EXPECT_FALSE(controller()->widget()->isExpanded());

    // The same beat again: the callbacks change, the coach does not restart.
    coach->coach().setDemonstratedState(KeyCoachState(KeyCoachBeat::dictate(false)), true);
    int skipped = 0;
    // The demonstrated state set above has the trigger key down and serves as a marker: a restart
    // would lose it. The new skip callback must nevertheless replace the empty one from the first
    // begin().
    coach->begin(OnboardingBeat::dictate, trials(), {}, [&] { ++skipped; });
    EXPECT_TRUE(coach->coach().triggerKeyIsDown()) << "not restarted";
    coach->card()->skip();
    EXPECT_EQ(skipped, 1);

    coach->begin(OnboardingBeat::meeting, trials(), {}, {});
    EXPECT_TRUE(coach->pinsIslandOpen());
    EXPECT_EQ(coach->highlightedControl(), IslandControl::meeting);
    EXPECT_EQ(coach->card()->beatName(), u"meeting"_s);
    // The island expands within begin(), so this needs no wait. The card follows its new bottom
    // edge later, hence the polling below.
    EXPECT_TRUE(controller()->widget()->isExpanded()) << "the island stays open for the meeting";
    // The island grew: the same window hangs lower, under its new bottom.
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland() && window->y() > restingTop; }))
        << window->y() << " was " << restingTop;
    EXPECT_EQ(card(), window);

    // Moving to a beat that does not pin the island lets it close again. Waiting for the old top,
    // not merely a higher one, ensures the move has finished.
    coach->begin(OnboardingBeat::quickNote, trials(), {}, {});
    EXPECT_FALSE(coach->pinsIslandOpen());
    EXPECT_EQ(coach->highlightedControl(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland() && window->y() == restingTop; }));
}

TEST_F(IslandOnboardingCoordinatorTest, TheIslandBeatDeliveredByAHoverPinsTheIslandOpen)
{
    make();
    island->show();
    coach->begin(OnboardingBeat::island, trials(), {}, {});
    EXPECT_FALSE(coach->pinsIslandOpen());
    // The hover is fed to the island, not to the coach. It reaches the key coach because make()
    // passes the island among that coach's services.
    island->setIslandHovered(true);
    EXPECT_TRUE(coach->coach().state().isDelivered());
    ASSERT_TRUE(waitUntil([&] { return coach->pinsIslandOpen(); })) << "delivered on the next turn";

    coach->end();
    coach->begin(OnboardingBeat::dictate, trials(), {}, {});
    coach->coach().setDemonstratedState([] {
        KeyCoachState delivered(KeyCoachBeat::dictate(false));
        delivered.stage = KeyCoachStage::delivered();
        return delivered;
    }(), false);
    // The pin follows a delivery one event loop turn later, so without this turn the check below
    // would pass before a wrong pin could appear.
    QCoreApplication::processEvents();
    EXPECT_FALSE(coach->pinsIslandOpen()) << "only the island beat pins it";
}

TEST_F(IslandOnboardingCoordinatorTest, TheDemonstratedCardIsAvailableFrozenAndLeftToTheWizardWhenForced)
{
    make({u"--demo-island-card"_s, u"dictate:reacting"_s});
    EXPECT_TRUE(coach->isAvailable()) << "forced from the start";
    ASSERT_TRUE(coach->demoCard());
    island->show();
    ASSERT_EQ(coach->activeBeat(), OnboardingBeat::dictate);
    // One switch value sets three things: "dictate:reacting" builds the trial in the "listening"
    // state, freezes the coach at reacting(4) and puts the "bars" panel on the card.
    EXPECT_EQ(demoStates, (QList<std::optional<QString>>{u"listening"_s}));
    EXPECT_TRUE(coach->coach().isFrozen());
    EXPECT_EQ(coach->coach().state().stage, KeyCoachStage::reacting(4));
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland(); }));
    EXPECT_EQ(coach->card()->panel(), u"bars"_s) << "the try-out shows the phase the card stands for";

    setIslandWindowShown(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(coach->isAvailable()) << "the island's display is ignored";
    EXPECT_TRUE(cardShown());

    // A beat other than the demonstrated one runs live.
    coach->end();
    // The switch is still in force, but it applies to the dictate beat alone, so this quick note
    // beat is neither frozen nor given a demo bundle.
    coach->begin(OnboardingBeat::quickNote, trials(), {}, {});
    EXPECT_FALSE(coach->coach().isFrozen());
    coach->end();
    coach->start();
    EXPECT_EQ(coach->activeBeat(), OnboardingBeat::dictate) << "each show starts the card again";
    coach->start();
    // The first bundle came from island->show() and the second from the start() after end(). The
    // start() just above found a beat running and added none.
    EXPECT_EQ(demoStates.size(), 2) << "not while a beat runs";

    make({u"--demo-island-card"_s, u"dictate:reacting"_s, u"--force-first-run"_s});
    coach->start();
    EXPECT_EQ(coach->activeBeat(), std::nullopt) << "the wizard shows it instead";

    // From here on no island is shown, so the answers come from the arguments alone.
    make({u"--wizard-island"_s, u"available"_s});
    EXPECT_TRUE(coach->isAvailable());
    make({u"--wizard-island"_s, u"unavailable"_s});
    EXPECT_FALSE(coach->isAvailable());
    // This value yields no card to demonstrate, yet the switch being present is enough to force
    // availability.
    make({u"--demo-island-card"_s, u"meeting:delivered"_s});
    EXPECT_TRUE(coach->isAvailable());
    EXPECT_FALSE(coach->demoCard());
}

TEST_F(IslandOnboardingCoordinatorTest, TraceLinesOnlyWithTheirSwitch)
{
    make();
    coach->begin(OnboardingBeat::dictate, trials(), {}, {});
    island->show();
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland(); }));
    coach->end();
    // The sink is installed in both halves of the test, so the missing switch is what keeps the
    // trace empty. The exact list below also relies on it, since make() does not clear the trace.
    EXPECT_TRUE(trace.isEmpty()) << trace.join(u'\n').toStdString();

    make({u"--debug-island-trace"_s});
    coach->begin(OnboardingBeat::dictate, trials(), {}, {});
    island->show();
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland(); }));
    coach->begin(OnboardingBeat::quickNote, trials(), {}, {});
    // One anchor serves both expected lines, because neither dictate nor quickNote expands the
    // island and its bottom edge stays put.
    const std::optional<QPointF> anchor = controller()->anchorBelowIsland();
    ASSERT_TRUE(anchor);
    // QString::number() drops a trailing fraction of zero, so 720.0 is written as 720; the trace
    // has to format its numbers the same way.
    const QString at = u"{"_s + QString::number(anchor->x()) + u", "_s + QString::number(anchor->y()) + u"}"_s;
    const QString prefix = u"🏝️ [IslandOnboarding] "_s;
    EXPECT_EQ(trace, (QStringList{
                         prefix + u"begin dictate (active=none)"_s,
                         prefix + u"present available=false beat=dictate trials=true anchor=none"_s,
                         prefix + u"availability false → true, beat=dictate"_s,
                         prefix + u"present available=true beat=dictate trials=true anchor="_s + at,
                         prefix + u"begin quickNote (active=dictate)"_s,
                         prefix + u"present available=true beat=quickNote trials=true anchor="_s + at,
                     }));
}

TEST_F(IslandOnboardingCoordinatorTest, TheWizardStateFollowsTheIslandAndHandsItItsBeats)
{
    make();
    FirstRunState::Services services{.clock = clock, .preferences = preferences, .arguments = {u"tuvo"_s}};
    services.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
    // Must come before the services are moved into the state, because it hooks the coach into them
    // and they are left moved-from on the next line.
    coach->connectFirstRun(services);
    FirstRunState state(std::move(services));
    EXPECT_FALSE(state.islandAvailable());
    state.setIndex(1);
    EXPECT_EQ(coach->activeBeat(), std::nullopt) << "no island, no coached beat";

    island->show();
    ASSERT_TRUE(waitUntil([&] { return state.islandAvailable(); })) << "the wizard hears the island appear";
    // No further setIndex() is needed: step 1 was already current, and the island's appearance
    // alone starts its beat.
    EXPECT_EQ(coach->activeBeat(), OnboardingBeat::dictate);
    ASSERT_TRUE(waitUntil([&] { return hangsUnderIsland(); }));
    coach->card()->skip();
    EXPECT_EQ(state.index(), 2) << "the card's Skip moves the wizard on";
    EXPECT_EQ(coach->activeBeat(), OnboardingBeat::quickNote);
    state.stopTrials();
    EXPECT_EQ(coach->activeBeat(), std::nullopt);
    EXPECT_FALSE(cardShown());
}

TEST_F(IslandOnboardingCoordinatorTest, ThePlacementLabelFollowsTheIslandsDock)
{
    // The two side areas take 620 + 620 = 1240 of the 1440 width, leaving a gap of 200 in the
    // middle for the camera housing.
    IslandGeometry::IslandScreen housed = screen;
    housed.auxiliaryTopLeftWidth = 620;
    housed.auxiliaryTopRightWidth = 620;
    housed.safeAreaTop = 32;
    const struct
    {
        const char *what;
        IslandGeometry::IslandScreen screen;
        bool floating;
        IslandPlacement placement;
        QString label;
    } cases[] = {
        {"welded around the camera housing", housed, false, IslandPlacement::notch, u"Under your camera"_s},
        {"docked along the top", screen, false, IslandPlacement::shelf, u"The strip at the top of your screen"_s},
        {"dropped away from the top", screen, true, IslandPlacement::floating, u"The pill at the top of your screen"_s},
    };
    for (const auto &c : cases) {
        // This local controller hides the fixture's method of the same name. make() is not called
        // in this test, so no coach or island takes part.
        QuickActionsPanelController controller(QuickActionsPanelController::Setup{.engine = &engine,
                                                                                  .preferences = &preferences,
                                                                                  .clock = &clock,
                                                                                  .screens = [&c] { return QList{c.screen}; },
                                                                                  .debugFloating = c.floating});
        controller.show();
        EXPECT_EQ(IslandOnboardingCardState::currentPlacement(&controller), c.placement) << c.what;
        EXPECT_EQ(IslandPlacements::label(IslandOnboardingCardState::currentPlacement(&controller)), c.label) << c.what;
        controller.hide();
        // Deletions deferred by hide() are delivered here by name, as processEvents() would leave
        // them pending, so one case's window is gone before the next case builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace quorvel::test
