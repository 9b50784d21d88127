/*
 * Checks the dictation settings page from both ends: as bare state objects moved by a manual
 * clock, and as real QML loaded into an inline window and read through named items. The fixture
 * signs in, scripts the profile reply, starts a trigger service over a scripted keyboard watch and
 * hands the page state callbacks that read a fake trust or count calls. Its recorders and
 * single-key menu share one in-memory registry. Polling moves when a test advances the clock,
 * while window exposure and the profile reply are waited for.
 */
#include "EventWait.h"
#include "ManualClock.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "ScriptedKeyboardWatch.h"
#include "SignedInGatewayFixture.h"
#include "WaylandSessionForTest.h"
#include "../shortcuts/CommandsOnlyRegistry.h"

#include "DictationSettingsPageState.h"
#include "DictationSettingsState.h"
#include "InMemoryShortcutRegistry.h"
#include "ShortcutRecorderState.h"
#include "SingleKeyMenuState.h"
#include "ShortcutActions.h"
#include "TextInsertionService.h"
#include "accessibility/AccessibilityTrust.h"
#include "dictation/DictationTriggerService.h"
#include "preferences/InMemoryPreferences.h"

#include <QtQml/QQmlContext>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

TEST(DictationSummary, CountsWordsAndReplacementsWithTheirPlurals)
{
    // A null count leaves the field as constructed, which keeps an absent list apart from an empty
    // one. The lists repeat one entry, so the summary must count entries, not distinct ones:
    // profile(2, 0) holds "Cortivane" twice and still reads as 2 words.
    const auto profile = [](std::optional<qsizetype> words, std::optional<qsizetype> replacements) {
        UserProfile p;
        if (words)
            p.customVocabulary = QStringList(*words, u"Cortivane"_s);
        if (replacements)
            p.vocabularyReplacements = QList<VocabularyReplacement>(*replacements, VocabularyReplacement{u"cortex vane"_s, u"Cortivane"_s});
        return std::optional<UserProfile>(p);
    };
    // A missing profile and a profile without lists both read as zeros. The count 1 takes the
    // singular, 0 and 12 the plural, and each half of the line chooses for itself.
    const QList<std::pair<std::optional<UserProfile>, QString>> cases = {
        {std::nullopt, u"0 words · 0 replacements"_s},
        {profile(std::nullopt, std::nullopt), u"0 words · 0 replacements"_s},
        {profile(1, 1), u"1 word · 1 replacement"_s},
        {profile(2, 0), u"2 words · 0 replacements"_s},
        {profile(0, 12), u"0 words · 12 replacements"_s},
    };
    for (const auto &[given, summary] : cases)
        EXPECT_EQ(DictationSettingsPageState::dictationSummary(given), summary);
}

class DictationSettingsPageTest : public SignedInGatewayTest
{
protected:
    DictationSettingsPageTest()
    {
        DictationTriggerService::Setup setup;
        setup.preferences = &standard;
        setup.clock = &clock;
        setup.watch = std::make_unique<ScriptedKeyboardWatch>();
        // The phase stays idle and the toggle does nothing, so changing the trigger key in a test
        // starts no dictation.
        setup.phase = [] { return DictationCoordinator::Phase::idle; };
        setup.toggle = [](std::optional<QString>) {};
        trigger.configure(std::move(setup));
        trigger.start();
        signIn();
        // Two words and one replacement, the counts the page test waits for as "2 words · 1
        // replacement". The reply is in place before a test can open a page that asks for it.
        backend.on("GET", "/rest/v1/profiles",
                   ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Cortivane", "Ada"}},
                                                        {"vocabulary_replacements", {{{"from", "cortex vane"}, {"to", "Cortivane"}}}}})));
    }

    // Positional, so the order must match the struct: service, shortcuts, clock, trust reader,
    // opener of the accessibility settings, opener of the dictionary. The two callbacks about
    // other programs are left out here; the Wayland test sets them. The lambdas capture the
    // fixture and read `trust` when called, so a test can flip it under a living page.
    DictationSettingsPageState::Collaborators collaborators()
    {
        return {service, shortcuts, clock, [this] { return trust.isProcessTrusted(); },
                [this] { ++accessibilityPrompts; }, [this] { ++dictionaryOpens; }};
    }

    // The context properties must be set before the load, because the bindings look the names up
    // while the QML is created. The context takes no ownership: callers declare page and settings
    // before the harness, so the engine is destroyed first. Returns null if loading fails or the
    // window is not exposed in time.
    QQuickWindow *show(QmlHarness &harness, DictationSettingsPageState &page, DictationSettingsState &settings)
    {
        QQmlContext *context = harness.engine().rootContext();
        context->setContextProperty(u"testPage"_s, &page);
        context->setContextProperty(u"testSettings"_s, &settings);
        context->setContextProperty(u"testDictationRecorder"_s, &dictationRecorder);
        context->setContextProperty(u"testPolishRecorder"_s, &polishRecorder);
        context->setContextProperty(u"testMenu"_s, &menu);
        QQuickWindow *window = loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: 640; height: 900; visible: true
                DictationSettingsPage {
                    anchors.fill: parent
                    pageState: testPage
                    settings: testSettings
                    testControls: null
                    dictationRecorder: testDictationRecorder
                    polishRecorder: testPolishRecorder
                    singleKeyMenu: testMenu
                }
            })");
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }
    // isVisible() is the effective visibility, so an item under a hidden parent counts as not
    // shown. A name that finds no item gives false too.
    static bool shown(QmlHarness &harness, const QString &name)
    {
        QQuickItem *item = harness.findItem(name);
        return item && item->isVisible();
    }

    DictationTriggerService trigger;
    // Must stay above the recorders and the menu: members are built in declaration order, and
    // those three take this registry in their constructors.
    InMemoryShortcutRegistry shortcuts{standard};
    InMemoryAccessibilityTrust trust;
    ShortcutRecorderState dictationRecorder{shortcuts};
    ShortcutRecorderState polishRecorder{shortcuts};
    SingleKeyMenuState menu{shortcuts};
    int accessibilityPrompts = 0;
    int dictionaryOpens = 0;
};

TEST_F(DictationSettingsPageTest, TrustIsPolledEverySecondOnlyWhileThePageShows)
{
    DictationSettingsPageState page(collaborators());
    page.appear();
    EXPECT_FALSE(page.axTrusted());
    // Taken after appear(), so reads made while opening do not count as polls.
    const int asked = trust.queries;
    trust.trusted = true;
    // Setting the flag does not push the new trust to the page: at 999 ms the old answer still
    // stands, and one more millisecond completes the interval.
    clock.advance(999ms);
    EXPECT_FALSE(page.axTrusted());
    clock.advance(1ms);
    EXPECT_TRUE(page.axTrusted()) << "granted while open: shown within a second";
    // One more query although axTrusted() was called twice since the baseline: the getter returns
    // the last polled answer and does not ask by itself.
    EXPECT_EQ(trust.queries, asked + 1);

    page.disappear();
    clock.advance(5s);
    EXPECT_EQ(trust.queries, asked + 1);
}

// The settings window only hides when it is closed, so the page lives on behind it: the poll follows the
// window, not the page's life.
TEST_F(DictationSettingsPageTest, ThePollStopsWhenTheWindowClosesAndStartsAgainWhenItReopens)
{
    DictationSettingsPageState page(collaborators());
    DictationSettingsState settings(standard, trigger);
    QmlHarness harness;
    QQuickWindow *window = show(harness, page, settings);
    ASSERT_TRUE(window);
    const int shownAsks = trust.queries;
    clock.advance(2s);
    EXPECT_EQ(trust.queries, shownAsks + 2) << "every second while shown";

    window->hide(); // what closing the settings window does
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    // Read once the window is really hidden, so that a poll made before then is not taken for one
    // made behind it.
    const int closedAsks = trust.queries;
    clock.advance(10s);
    EXPECT_EQ(trust.queries, closedAsks) << "nothing is asked while the window is closed";
    ASSERT_NE(harness.find(u"dictationSettingsPage"_s), nullptr) << "the page itself lives on";

    trust.trusted = true;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The clock does not move between show() and this check, so the extra query comes from the
    // page appearing, not from the timer.
    EXPECT_EQ(trust.queries, closedAsks + 1) << "read again the moment it shows";
    EXPECT_EQ(harness.find(u"accessibilityState"_s)->property("text"), u"Granted"_s);
    clock.advance(1s);
    EXPECT_EQ(trust.queries, closedAsks + 2) << "and polled again";
}

TEST_F(DictationSettingsPageTest, TheRowsFollowTheKeyAndTheTrustAndTheButtonsReachTheirPlaces)
{
    DictationSettingsPageState page(collaborators());
    DictationSettingsState settings(standard, trigger);
    QmlHarness harness;
    ASSERT_TRUE(show(harness, page, settings));
    ASSERT_TRUE(waitUntil([&] { return harness.find(u"dictionarySummary"_s)->property("text") == u"2 words · 1 replacement"_s; }))
        << "the profile is reloaded when the page appears";
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/profiles").size(), 1);

    // Key Off, no trust: no warning under the key, but the Accessibility row says so.
    EXPECT_FALSE(shown(harness, u"triggerKeyNeedsAccessibility"_s));
    EXPECT_EQ(harness.find(u"accessibilityState"_s)->property("text"), u"Not granted"_s);
    EXPECT_TRUE(shown(harness, u"accessibilityEnable"_s));
    // Index 1 is the right Command key, as the armed key below shows. With a key chosen the
    // missing trust matters, so the warning appears now and not while the key was off.
    settings.setTriggerKeyIndex(1);
    EXPECT_TRUE(shown(harness, u"triggerKeyNeedsAccessibility"_s));
    EXPECT_EQ(trigger.armedKey(), DictationTriggerKey::rightCommand) << "re-armed at once";
    EXPECT_FALSE(harness.saveGrab(u"dictation-settings-page-accessibility-missing"_s).isEmpty());

    // Emits the button's signal directly, so this checks the wiring to the collaborator, not mouse
    // handling or layout.
    QMetaObject::invokeMethod(harness.find(u"accessibilityEnable"_s), "clicked");
    EXPECT_EQ(accessibilityPrompts, 1);
    QMetaObject::invokeMethod(harness.find(u"openDictionary"_s), "clicked");
    EXPECT_EQ(dictionaryOpens, 1);

    trust.trusted = true;
    clock.advance(1s);
    EXPECT_FALSE(shown(harness, u"triggerKeyNeedsAccessibility"_s));
    EXPECT_EQ(harness.find(u"accessibilityState"_s)->property("text"), u"Granted"_s);
    EXPECT_FALSE(shown(harness, u"accessibilityEnable"_s));

    // The single-key menu and the recorder beside it work on the dictation shortcut.
    menu.assign(u"F8"_s);
    // The menu wrote F8 to the registry they share, and the recorder's text follows from there.
    EXPECT_EQ(dictationRecorder.text(), u"F8"_s);
    shortcuts.setShortcut(GlobalShortcutName::polishSelection, QKeySequence(u"Ctrl+Alt+P"_s));
    EXPECT_EQ(harness.find(u"polishShortcutText"_s)->property("text"), u"Ctrl + Alt + P"_s);
    EXPECT_FALSE(harness.saveGrab(u"dictation-settings-page"_s).isEmpty());
}

// A Wayland desktop without the shortcuts portal or the typing portal (weston, for one): the page names only what
// works there. The shortcut is a command to bind, no single-key menu or "Currently" follows it, the dictation
// key (which no desktop binds here) gives way to the command, the insertion picker does not promise Ctrl+V and
// the permission row gives way to how words reach other programs here, with the reason they are only copied.
TEST_F(DictationSettingsPageTest, OnAWaylandDesktopThatBindsNothingThePageNamesOnlyWhatWorks)
{
    // Declared first, so it is in place for what is built below and is destroyed after it.
    const WaylandSessionForTest wayland;
    CommandsOnlyRegistry desktop(standard);
    // This path comes back in the command that the GNOME text below tells the user to bind.
    ShortcutActions::setProgram(u"/usr/bin/tuvo-cortivane"_s);
    // The fixture's recorders sit on the in-memory registry, which accepts keys. These two sit on
    // the commands-only one, and show() cannot serve here because it hands the QML the fixture's
    // pair.
    ShortcutRecorderState onlyCommand{desktop};
    ShortcutRecorderState polishCommand{desktop};
    DictationSettingsPageState::Collaborators wiring = collaborators();
    trust.trusted = true; // XWayland answers for XTEST, though it reaches no Wayland program
    int asked = 0;
    wiring.otherProgramsText = [] {
        return TextInsertionService::portalTypingText(TextInsertionService::PortalTyping::unavailable, true);
    };
    wiring.checkOtherPrograms = [&asked] { ++asked; };
    // Repeats the fixture's wiring member by member, with `desktop` in place of its registry.
    DictationSettingsPageState page(DictationSettingsPageState::Collaborators{
        wiring.service, desktop, wiring.clock, wiring.isTrusted, wiring.openAccessibilitySettings, wiring.openDictionary,
        wiring.otherProgramsText, wiring.checkOtherPrograms});
    DictationSettingsState settings(standard, trigger, desktop);
    QmlHarness harness;
    QQmlContext *context = harness.engine().rootContext();
    context->setContextProperty(u"testPage"_s, &page);
    context->setContextProperty(u"testSettings"_s, &settings);
    context->setContextProperty(u"testDictationRecorder"_s, &onlyCommand);
    context->setContextProperty(u"testPolishRecorder"_s, &polishCommand);
    context->setContextProperty(u"testMenu"_s, &menu);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 640; height: 1000; visible: true
            DictationSettingsPage {
                anchors.fill: parent
                pageState: testPage
                settings: testSettings
                testControls: null
                dictationRecorder: testDictationRecorder
                polishRecorder: testPolishRecorder
                singleKeyMenu: testMenu
            }
        })");
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(asked, 1) << "the portal is asked as the page shows";

    // Searched below the dictation recorder, so a command shown by the polish recorder alone would
    // not satisfy it.
    EXPECT_TRUE(harness.findItem(u"shortcutRecorder_startDictation"_s)->findChild<QQuickItem *>(u"shortcutRecorderCommand"_s)->isVisible());
    EXPECT_FALSE(shown(harness, u"singleKeyMenu"_s));
    // weston has no keyboard settings: nothing sends the user there, and the caption and the note agree.
    EXPECT_EQ(harness.find(u"dictationShortcutCaption"_s)->property("text").toString(),
              u"This desktop takes no key for Tuvo and has no settings that bind one to a command: start a dictation "
              "from the island."_s);
    EXPECT_FALSE(shown(harness, u"polishShortcutText"_s)) << "no combination of ours reaches a key here";
    EXPECT_TRUE(harness.find(u"polishCaption"_s)->property("text").toString().startsWith(
        u"This desktop doesn't let Tuvo read text selected in another app, so Polish works only in an X11 session: "
        "there, select text in an app and run its command. Tuvo fixes"_s))
        << "a selection in another app is never read here";

    EXPECT_FALSE(shown(harness, u"triggerKeyRow"_s));
    EXPECT_FALSE(shown(harness, u"triggerKeyCaption"_s));
    ASSERT_TRUE(shown(harness, u"triggerKeyUnavailable"_s));
    EXPECT_EQ(settings.keyUnavailableText(),
              u"This desktop takes no key for Tuvo, not even one alone, and has no settings that bind one to a command: "
              "start a dictation from the island."_s);
    {
        // A desktop with keyboard settings is sent there, in the same words about what it takes.
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        // The text is worked out from the environment at each call: the same settings object gave
        // the other wording a moment ago and now points to the keyboard settings.
        EXPECT_EQ(settings.keyUnavailableText(),
                  u"This desktop takes no key for Tuvo, not even one alone: bind \u201c/usr/bin/tuvo-cortivane --action "
                  "dictate\u201d to a key in the desktop's keyboard settings to dictate."_s);
        EXPECT_TRUE(DictationSettingsState::commandsCaption().startsWith(u"This desktop takes no key for Tuvo itself: "_s));
        // The variable belongs to the whole process, so it is removed before the checks that
        // follow. The checks above are EXPECTs, which do not leave the test on failure, so this
        // line is still reached.
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    EXPECT_EQ(settings.insertionModeLabels().constFirst(), u"Typed where the desktop allows, else copied"_s);

    // Trust was set to true above, so the row is hidden because of the session, not for want of a
    // grant.
    EXPECT_FALSE(shown(harness, u"accessibilityRow"_s)) << "no \"Accessibility: Granted\" on Wayland";
    EXPECT_FALSE(shown(harness, u"triggerKeyNeedsAccessibility"_s));
    ASSERT_TRUE(shown(harness, u"otherProgramsRow"_s));
    EXPECT_EQ(harness.find(u"otherProgramsState"_s)->property("text").toString(),
              u"Copied only: this desktop has no portal through which Tuvo could type into other apps. Paste with Ctrl+V, "
              "or Ctrl+Shift+V in a terminal."_s);
    EXPECT_FALSE(harness.saveGrab(u"dictation-settings-page-wayland"_s).isEmpty());
}

// An X server that cannot report single keys (no XInput 2.1): the key's note says what this X server lacks, and
// names no Wayland the user is not on.
TEST(DictationKeyOnX11, AKeyTheXServerCannotReportSaysWhatItLacks)
{
    // The wording under test is the one for X11, so the test stops here if the environment names a
    // Wayland display.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    InMemoryPreferences preferences;
    ManualClock clock;
    DictationTriggerService trigger;
    DictationTriggerService::Setup setup;
    setup.preferences = &preferences;
    setup.clock = &clock;
    auto watch = std::make_unique<ScriptedKeyboardWatch>();
    // Set before the move below, which leaves `watch` null. This is what makes keyUnavailable()
    // true once a key is chosen.
    watch->available = false;
    setup.watch = std::move(watch);
    setup.phase = [] { return DictationCoordinator::Phase::idle; };
    setup.toggle = [](std::optional<QString>) {};
    trigger.configure(std::move(setup));
    trigger.start();
    DictationSettingsState settings(preferences, trigger);
    settings.setTriggerKeyIndex(1);
    ASSERT_TRUE(settings.keyUnavailable());
    EXPECT_FALSE(settings.keyUnavailableText().contains(u"Wayland"_s)) << settings.keyUnavailableText().toStdString();
    EXPECT_TRUE(settings.keyUnavailableText().contains(u"XInput 2.1"_s)) << settings.keyUnavailableText().toStdString();
}

} // namespace
} // namespace quorvel::test
