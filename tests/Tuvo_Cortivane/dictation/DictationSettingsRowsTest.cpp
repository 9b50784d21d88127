/*
 * Checks that a choice made in the dictation settings is stored, takes effect in a real trigger
 * service and shows in the QML rows. The tests change DictationSettingsState directly, then look
 * at the preferences, the service's armed key and the items in the window. Key presses come from a
 * scripted watch and hold times from a manual clock. The state must be made before show(), which
 * hands its address to the QML.
 */
#include "ManualClock.h"
#include "QmlHarness.h"
#include "SceneAtRest.h"
#include "ScriptedKeyboardWatch.h"

#include "DictationSettingsState.h"
#include "dictation/DictationTriggerService.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class DictationSettingsRowsTest : public ::testing::Test
{
protected:
    DictationSettingsRowsTest()
    {
        auto owned = std::make_unique<ScriptedKeyboardWatch>();
        // Kept so the tests can press keys and switch availability after the service has taken the
        // watch over.
        watch = owned.get();
        DictationTriggerService::Setup setup;
        setup.preferences = &preferences;
        setup.clock = &clock;
        setup.watch = std::move(owned);
        // The phase never leaves idle, so the service sees no dictation running, even after a
        // toggle has been counted.
        setup.phase = [] { return DictationCoordinator::Phase::idle; };
        setup.toggle = [this](std::optional<QString>) { ++toggles; };
        service.configure(std::move(setup));
    }

    QQuickWindow *show()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        // Set before loading, since the inline QML binds to testSettings by name. The optional
        // must already hold a state here.
        harness.engine().rootContext()->setContextProperty(u"testSettings"_s, &*stateHolder);
        QQuickWindow *window = harness.loadInline(R"(
            import QtQuick
            import QtQuick.Controls
            import TuvoCortivane
            import TuvoCortivane.Dictation
            ApplicationWindow {
                width: 560
                height: 300
                visible: true
                DictationSettingsRows {
                    x: 16
                    y: 16
                    width: parent.width - 32
                    settings: testSettings
                }
            })");
        // The module's types may finish loading a turn later.
        if (!window && test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        // Null stands for both a failed load and a window that never got exposed, so callers need
        // only one check.
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }
    bool shown(const char *name) const
    {
        QQuickItem *item = harness.findItem(QString::fromLatin1(name));
        // False for a hidden item and also for a name that is not found.
        return item && item->isVisible();
    }

    ManualClock clock;
    InMemoryPreferences preferences;
    ScriptedKeyboardWatch *watch = nullptr;
    DictationTriggerService service;
    // Made by each test once the stored key is set; outlives the window that shows it.
    std::optional<DictationSettingsState> stateHolder;
    QmlHarness harness;
    int toggles = 0;
};

TEST_F(DictationSettingsRowsTest, APickedKeyIsStoredAndWorksAtOnce)
{
    preferences.setString(u"dictation.triggerKey"_s, u"globe"_s); // stored elsewhere: never armed here
    service.start();
    DictationSettingsState &state = stateHolder.emplace(preferences, service);
    // The position in this list is the index the setters take: 1 is Right Super and 5 is Right
    // Ctrl, as used below.
    EXPECT_EQ(state.triggerKeyLabels(), (QStringList{u"Off"_s, u"Right Super"_s, u"Left Super"_s, u"Right Alt"_s,
                                                      u"Left Alt"_s, u"Right Ctrl"_s, u"Left Ctrl"_s}));
    EXPECT_EQ(state.triggerKeyIndex(), 0) << "Fn reads as Off";
    ASSERT_TRUE(show());

    state.setTriggerKeyIndex(1);
    // The stored name is rightCommand although the label says Right Super; the watch reports the
    // same key as rightSuper.
    EXPECT_EQ(preferences.stringValue(u"dictation.triggerKey"_s), u"rightCommand"_s);
    EXPECT_EQ(service.armedKey(), DictationTriggerKey::rightCommand);
    EXPECT_FALSE(shown("triggerKeyUnavailable"));
    watch->press(WatchedKey::rightSuper);
    // The hold passes on the manual clock, and the toggle is due while the key is still down.
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(toggles, 1) << "the new key works without a restart";
    watch->release(WatchedKey::rightSuper);

    EXPECT_EQ(state.insertionModeLabels(), (QStringList{u"Automatically (Ctrl+V)"_s, u"Copy to clipboard only"_s}));
    state.setInsertionModeIndex(1);
    EXPECT_EQ(preferences.stringValue(u"dictation.insertionMode"_s), u"clipboardOnly"_s);
    EXPECT_TRUE(state.smartFormatting()) << "on when never set";
    state.setSmartFormatting(false);
    EXPECT_EQ(preferences.boolValue(u"dictationSmartFormatting"_s), false);
    // Puts both settings back to their starting values, so the saved picture shows the rows as
    // they first appear, once the scene has stopped moving.
    state.setInsertionModeIndex(0);
    state.setSmartFormatting(true);
    ASSERT_TRUE(test::waitUntilAtRest(harness.window()));
    harness.saveGrab(u"dictation-settings-rows"_s);
}

TEST_F(DictationSettingsRowsTest, AKeyThisSessionCannotWatchSaysSo)
{
    // Set before the state is made. This alone shows no notice; it appears only after a key is
    // picked.
    watch->available = false; // Wayland
    DictationSettingsState &state = stateHolder.emplace(preferences, service);
    ASSERT_TRUE(show());
    EXPECT_FALSE(shown("triggerKeyUnavailable"));
    state.setTriggerKeyIndex(5);
    // The choice is stored even though this session cannot watch the key.
    EXPECT_EQ(preferences.stringValue(u"dictation.triggerKey"_s), u"rightControl"_s);
    EXPECT_TRUE(state.keyUnavailable());
    // The state's flag is checked at once, but the item gets up to two seconds to follow it.
    EXPECT_TRUE(test::waitUntil([&] { return shown("triggerKeyUnavailable"); }, 2000));
    harness.saveGrab(u"dictation-settings-rows-unavailable"_s);
    // Off needs no watching, so the flag clears although the watch is still unavailable.
    state.setTriggerKeyIndex(0);
    EXPECT_FALSE(state.keyUnavailable());
}

} // namespace
} // namespace quorvel::test
