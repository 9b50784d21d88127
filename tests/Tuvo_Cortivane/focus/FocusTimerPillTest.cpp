// The focus pill's state over a timer in virtual time and scripted loops, and the pill rendered offscreen in
// each state with both menus open (pictures under test-output/).
#include "FocusAudioService.h"
#include "FocusTimerPillState.h"
#include "FocusTimerService.h"
#include "InMemoryShortcutRegistry.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "../notes/NoteViewHost.h"

#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

// A pill state with all it depends on, in virtual time. The members stand in order of use:
// shortcuts needs preferences, audio needs players, timer needs clock and audio, and pill needs
// the three above it. Moving one up would hand it something not yet built.
struct PillRig
{
    test::ManualClock clock;
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    ScriptedAudioPlayerFactory players;
    FocusAudioService audio{players, [](const QString &name) { return std::optional(u"/loops/"_s + name + u".wav"_s); }};
    // The session logger finishes at once and the last callback is empty, so a completed session
    // leaves no trace outside the rig.
    FocusTimerService timer{clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; }, &audio, {}};
    FocusTimerPillState pill{timer, audio, shortcuts};

    // Collects the modes of all checked music rows in menu order. It returns a list and not one
    // value so that two rows checked at once would show in a comparison.
    QStringList checkedMusic() const
    {
        QStringList checked;
        for (const QVariant &row : pill.musicRows()) {
            if (row.toMap().value(u"checked"_s).toBool())
                checked.append(row.toMap().value(u"mode"_s).toString());
        }
        return checked;
    }
    // The same reading for the length menu, by minutes.
    QList<int> checkedMinutes() const
    {
        QList<int> checked;
        for (const QVariant &row : pill.durationRows()) {
            if (row.toMap().value(u"checked"_s).toBool())
                checked.append(row.toMap().value(u"minutes"_s).toInt());
        }
        return checked;
    }
};

TEST(FocusTimerPillStateTest, EachStateShowsItsIconTitleStatusAndButtons)
{
    PillRig r;
    struct Row
    {
        const char *state;
        std::function<void()> reach;
        QString icon, title, status, primary, tooltip;
        bool arc, stop;
        double disc;
    };
    // The rows form one story on a single rig, so their order matters. 25:00 less 60 s gives
    // 24:00; stopping the loop takes its name out of the status but leaves the timer running;
    // pausing keeps 24:00; and 25 more minutes are enough to complete the session.
    const QList<Row> rows{
        {"idle", [] {}, u"timer"_s, u"Start focus"_s, u"25m · Super+Shift+T"_s, u"play.fill"_s,
         u"Start 25-min focus (Super+Shift+T)"_s, false, false, 0.12},
        // The balanced loop started with the session.
        {"running", [&] { r.timer.start(); r.clock.advance(60s); }, u"waveform"_s, u"Focus running"_s,
         u"24:00 · Balanced (16Hz)"_s, u"pause.fill"_s, u"Pause focus (Super+Shift+T)"_s, true, true, 0.18},
        {"running without a loop", [&] { r.audio.stop(); }, u"waveform"_s, u"Focus running"_s, u"24:00"_s,
         u"pause.fill"_s, u"Pause focus (Super+Shift+T)"_s, true, true, 0.18},
        {"paused", [&] { r.timer.pause(); }, u"pause.fill"_s, u"Paused"_s, u"24:00"_s, u"play.fill"_s,
         u"Continue focus (Super+Shift+T)"_s, true, true, 0.12},
        {"completed", [&] { r.timer.start(); r.clock.advance(25min); }, u"timer"_s, u"Focus done"_s,
         u"Start again with Play"_s, u"play.fill"_s, u"Start 25-min focus (Super+Shift+T)"_s, false, false, 0.12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        // Moves on from the state the row before left behind, so a row cannot be checked alone.
        row.reach();
        EXPECT_EQ(r.pill.iconName(), row.icon);
        EXPECT_EQ(r.pill.title(), row.title);
        EXPECT_EQ(r.pill.status(), row.status);
        EXPECT_EQ(r.pill.primarySymbol(), row.primary);
        EXPECT_EQ(r.pill.primaryTooltip(), row.tooltip);
        EXPECT_EQ(r.pill.showsArc(), row.arc);
        EXPECT_EQ(r.pill.showsStop(), row.stop);
        EXPECT_DOUBLE_EQ(r.pill.discOpacity(), row.disc);
    }

    // The help texts follow the registry's combination, and leave it out when there is none.
    r.shortcuts.setShortcut(GlobalShortcutName::toggleFocusTimer, std::nullopt);
    // Goes from completed back to idle, where the status normally shows the length and the
    // combination. With no combination set, "25m" stands alone, without the separator.
    r.timer.stop();
    EXPECT_EQ(r.pill.primaryTooltip(), u"Start 25-min focus"_s);
    EXPECT_EQ(r.pill.status(), u"25m"_s);
}

TEST(FocusTimerPillStateTest, TheMenusCheckTheSelectionAndThePlayingLoop)
{
    PillRig r;
    EXPECT_EQ(r.checkedMinutes(), QList<int>{25});
    EXPECT_TRUE(r.checkedMusic().isEmpty()); // "Off" is never checked

    r.pill.chooseMusic(u"Deep"_s);
    EXPECT_EQ(r.checkedMusic(), QStringList{u"Deep"_s});
    r.pill.chooseMusic(u"Deep"_s); // the checked row stops the sound
    EXPECT_TRUE(r.checkedMusic().isEmpty());
    EXPECT_EQ(r.audio.currentMode(), FocusMusicMode::off);

    r.timer.start();
    for (const QVariant &row : r.pill.durationRows())
        EXPECT_FALSE(row.toMap().value(u"enabled"_s).toBool()) << "lengths are fixed while running";
    // A choice made while the timer runs is ignored, so disabling the rows is not the sole guard.
    r.pill.chooseDuration(5);
    EXPECT_EQ(r.timer.selectedDurationMinutes(), 25);

    r.clock.advance(10s);
    r.pill.pressPrimary(); // pause: the music pauses too, so no row is checked
    EXPECT_TRUE(r.checkedMusic().isEmpty());
    // A paused timer does accept a new length, but just as the selection: the session in progress
    // keeps its own time, 25:00 less 10 s.
    r.pill.chooseDuration(45);
    EXPECT_EQ(r.checkedMinutes(), QList<int>{45});
    EXPECT_EQ(r.timer.remainingText(), u"24:50"_s);

    // The count is compared as a difference, because the steps above have already created players.
    const int before = r.players.createdCount();
    r.pill.chooseMusic(u"Balanced"_s); // the paused loop starts again from its file; the timer stays paused
    EXPECT_EQ(r.players.createdCount(), before + 1);
    EXPECT_EQ(r.checkedMusic(), QStringList{u"Balanced"_s});
    EXPECT_EQ(r.timer.state(), FocusTimerService::State::paused);

    // Ends the paused session and also silences the loop that was chosen during the pause.
    r.pill.pressStop();
    EXPECT_EQ(r.timer.state(), FocusTimerService::State::idle);
    EXPECT_FALSE(r.audio.isPlaying());
}

const QByteArray pillHostQml = R"(
import QtQuick
import TuvoCortivane
import TuvoCortivane.Focus

Window {
    required property FocusTimerPillState pillState
    width: 340
    height: 300
    visible: true
    color: "#d8d8dc"
    FocusTimerPill {
        objectName: "pillUnderTest"
        x: 10
        y: 10
        width: 320
        pill: pillState
    }
}
)";

// The pill in a real QML window over a PillRig. The rig is declared first and so destroyed last,
// which keeps the pill state alive until the engine that shows it is gone.
struct RenderedPill
{
    PillRig rig;
    QTemporaryDir folder;
    test::QmlHarness harness;
    QQuickWindow *window = nullptr;

    RenderedPill()
    {
        // The host declares pillState as a required property, so it has to be set before loading.
        // The cast makes the variant hold a plain QObject pointer.
        harness.engine().setInitialProperties({{u"pillState"_s, QVariant::fromValue(static_cast<QObject *>(&rig.pill))}});
        window = test::loadNoteViewHost(harness, folder, pillHostQml);
    }
    QQuickItem *item(const char *name) const { return test::findVisualItem(window, QString::fromUtf8(name)); }
    QString text(const char *name) const
    {
        // A missing item yields a marker text, so a comparison fails with a readable message and
        // no null pointer is followed.
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : u"<missing>"_s;
    }
    // Compares the ring's progress with the state's, lets pending events run and then grabs the
    // window. The arc item must exist even in states where it is hidden, since its property is
    // read in all of them.
    void save(const char *name)
    {
        QQuickItem *arc = item("focusRingArc");
        EXPECT_NEAR(arc->property("progress").toDouble(), rig.pill.progress(), 1e-6);
        QCoreApplication::processEvents();
        EXPECT_FALSE(harness.saveGrab(u"focus-pill-"_s + QString::fromUtf8(name)).isEmpty());
    }
};

// Walks one window through idle, running, paused, done and running again, taking a picture at each
// stop. Later steps build on the time and the state left by earlier ones.
TEST(FocusTimerPillViewTest, RendersEveryStateAndBothMenus)
{
    RenderedPill r;
    ASSERT_NE(r.window, nullptr);
    EXPECT_EQ(r.text("focusPillTitle"), u"Start focus"_s);
    EXPECT_EQ(r.text("focusPillStatus"), u"25m · Super+Shift+T"_s);
    // The stop button and the arc exist while idle and are merely hidden, so visibility is what
    // gets checked.
    EXPECT_FALSE(r.item("focusStopButton")->isVisible());
    EXPECT_FALSE(r.item("focusRingArc")->isVisible());
    r.save("idle");

    // Emits the button's signal directly, so no pointer position is involved. The same button
    // starts here and pauses further down.
    QMetaObject::invokeMethod(r.item("focusPrimaryButton"), "clicked");
    r.rig.clock.advance(6min);
    EXPECT_EQ(r.text("focusPillTitle"), u"Focus running"_s);
    // 25 minutes less the 6 advanced leaves 19:00, and the loop named is the one that started with
    // the session.
    EXPECT_EQ(r.text("focusPillStatus"), u"19:00 · Balanced (16Hz)"_s);
    EXPECT_TRUE(r.item("focusStopButton")->isVisible());
    EXPECT_TRUE(r.item("focusRingArc")->isVisible());
    r.save("running");

    QMetaObject::invokeMethod(r.item("focusPrimaryButton"), "clicked");
    EXPECT_EQ(r.text("focusPillTitle"), u"Paused"_s);
    r.save("paused");

    QObject *menu = r.harness.find(u"focusMenu"_s);
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    QCoreApplication::processEvents();
    // The menu may need some time to open, so its focus is checked only after it reports opened.
    EXPECT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }, 10000));
    EXPECT_TRUE(menu->property("activeFocus").toBool()) << "the open menu holds the keyboard";
    // Makes the window taller than the 300 it was loaded with; the later pictures keep this
    // height.
    r.window->setHeight(560);
    r.save("menu-paused");
    QMetaObject::invokeMethod(menu, "close");

    // Starting a paused session continues it: 19:00 were left, so 19 minutes finish it exactly. A
    // fresh session of 25 minutes would still have 6:00 to go.
    r.rig.timer.start();
    r.rig.clock.advance(19min);
    EXPECT_EQ(r.text("focusPillTitle"), u"Focus done"_s);
    EXPECT_EQ(r.text("focusPillStatus"), u"Start again with Play"_s);
    r.save("done");

    // A loop is already playing when this session starts, and the menu is then opened over the
    // running state, where the lengths are disabled.
    r.rig.audio.play(FocusMusicMode::calmCoding);
    r.rig.timer.start();
    QMetaObject::invokeMethod(menu, "open");
    QCoreApplication::processEvents();
    r.save("menu-running");
}

} // namespace
} // namespace quorvel
