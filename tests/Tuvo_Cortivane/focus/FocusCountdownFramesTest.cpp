// A running focus session changes what the island and the focus pill show once a second, for as long as it runs
// (25 minutes by default): each second's step of the time left and of the ring is one frame of each window showing
// it, not the two a Canvas's repaint takes nor the dozen of an eased step.
#include "FocusAudioService.h"
#include "FocusTimerPillState.h"
#include "FocusTimerService.h"
#include "InMemoryShortcutRegistry.h"
#include "capture/island/QuickActionsWidgetState.h"

#include "../capture/IslandFaceHost.h"
#include "../notes/NoteViewHost.h"
#include "EventWait.h"
#include "IdleFrames.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

struct FocusRig
{
    ManualClock clock;
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    ScriptedAudioPlayerFactory players;
    FocusAudioService audio{players, [](const QString &name) { return std::optional(u"/loops/"_s + name + u".wav"_s); }};
    FocusTimerService timer{clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; }, &audio, {}};
};

const QByteArray pillHost = R"(
import QtQuick
import TuvoCortivane
import TuvoCortivane.Focus
Window {
    required property FocusTimerPillState pillState
    width: 340
    height: 80
    visible: true
    FocusTimerPill { x: 10; y: 10; width: 320; pill: pillState }
}
)";

// Each second of the running session, over a few seconds: one frame apiece, and the time left shown moves on.
void expectOneFramePerSecond(const std::string &what, QQuickWindow *window, FocusRig &rig, const QString &timeShown)
{
    ASSERT_NE(window, nullptr) << what;
    QQuickItem *time = findVisualItem(window, timeShown);
    ASSERT_NE(time, nullptr) << what;
    for (int second = 0; second < 4; ++second) {
        const QString before = time->property("text").toString();
        const int frames = framesForOneChange(window, [&] { rig.clock.advance(1s); });
        EXPECT_EQ(frames, 1) << what << ": second " << second << " drew " << frames << " frames";
        EXPECT_NE(time->property("text").toString(), before) << what << ": the time left moved on";
    }
}

TEST(FocusCountdownFramesTest, EachSecondOfASessionIsOneFrameOfEachWindowShowingIt)
{
    FocusRig rig;
    rig.timer.start();
    ASSERT_EQ(rig.timer.state(), FocusTimerService::State::running);

    // The island as the app shows it (its changes animated), collapsed to its focus ring and expanded to its
    // controls, the timer's among them.
    for (const bool expanded : {false, true}) {
        IslandServices services;
        services.clock = &rig.clock;
        services.focus = &rig.timer;
        services.shortcutText = [](GlobalShortcutName) { return QString(); };
        services.chordAvailable = [] { return true; };
        services.createNote = [](QString, QString) -> QCoro::Task<> { co_return; };
        services.setIslandKeyFocus = [](bool) {};
        QuickActionsWidgetState state(QuickActionsWidgetState::Setup{
            .services = services,
            .dock = [] { return IslandGeometry::DockState{std::nullopt, true}; },
            .onSurfaceFrameChange = [](QRectF) {},
            .startExpanded = false,
            .adjustInputs = [expanded](IslandInputs &in) { in.isHovering = expanded; },
        });
        QmlHarness harness;
        harness.engine().addImportPath(u"qrc:/"_s);
        QQuickWindow *window = harness.loadInline(islandFaceHost);
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        ASSERT_NE(window, nullptr);
        window->setProperty("widgetState", QVariant::fromValue(&state));
        QCoreApplication::processEvents();
        QQuickItem *widget = findVisualItem(window, u"quickActionsWidget"_s);
        ASSERT_NE(widget, nullptr);
        widget->setProperty("animated", true);
        state.refresh();
        QQuickItem *face = findVisualItem(window, expanded ? u"islandControl_timer"_s : u"quickActionsFocusIndicator"_s);
        ASSERT_NE(face, nullptr);
        ASSERT_TRUE(waitUntil([&] { return face->isVisible() && face->opacity() == 1; }, 10000))
            << (expanded ? "the timer's control shows" : "the focus ring shows");
        expectOneFramePerSecond(expanded ? "the expanded island" : "the collapsed island", window, rig, u"islandTimerRemaining"_s);
        delete window;
        QCoreApplication::processEvents();
    }

    // The focus pill.
    FocusTimerPillState pill(rig.timer, rig.audio, rig.shortcuts);
    QmlHarness harness;
    QTemporaryDir folder;
    harness.engine().setInitialProperties({{u"pillState"_s, QVariant::fromValue(static_cast<QObject *>(&pill))}});
    QQuickWindow *window = loadNoteViewHost(harness, folder, pillHost);
    expectOneFramePerSecond("the focus pill", window, rig, u"focusPillStatus"_s);
}

} // namespace
} // namespace quorvel::test
