/*
 * Exercises the read-aloud settings page's state object against in-memory preferences, shortcuts
 * and speech voices, partly by calling it directly and partly through the page loaded in a QML
 * harness. The fixture owns the collaborators and hands the page references to them, plus
 * callbacks that read the fixture's plain fields, so a test steers what the page sees by changing
 * a field. Since the page reads voices and permissions when it is built, a test sets those up
 * first, or changes them later and checks what the page does and does not pick up. Tests of the
 * visible page build the state, then a harness, then show it and look up items by object name. The
 * reader makes its system engine through a factory that also leaves the fixture a pointer to that
 * recording engine.
 */
#include "CurrentDesktopForTest.h"
#include "ReadAloudSettingsPageWindow.h"
#include "../shortcuts/CommandsOnlyRegistry.h"
#include "QmlHarness.h"

#include "InMemoryShortcutRegistry.h"
#include "ReadAloudSettingsPageState.h"
#include "ShortcutRecorderState.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "preferences/InMemoryPreferences.h"
#include "speech/InMemorySpeechSynthesizer.h"

#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <time.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Records the test sentences it is asked to speak instead of speaking them.
class SampleSystemEngine final : public SystemSpeechEngine
{
public:
    // Preparing and playing do nothing, so only stop and speakSample leave a trace for a test to
    // read.
    void prepare(const QStringList &, std::optional<QString>) override {}
    void play(int, double) override {}
    void stop() override { ++stops; }
    void speakSample(const QString &text, const QString &voice, double speed) override
    {
        // One string holds the whole call, so a single comparison checks text, voice and speed
        // together: speed 1.5 with voice "english" is recorded as the sentence followed by
        // "|english|1.5".
        samples << text + u'|' + voice + u'|' + QString::number(speed);
    }

    QStringList samples;
    int stops = 0;
};

// The third member is left empty for each voice made here, so the labels and the compact or
// enhanced verdicts in these tests rest on name and language alone.
SynthesisVoice voice(const QString &name, const QString &language)
{
    return SynthesisVoice{name, language, QString()};
}

TEST(ReadAloudSpeedLabel, WholeFactorsAreWholeNumbersAndOthersHaveTwoDigits)
{
    // 1.25 and 1.75 are exact in binary and lie halfway between two tenths, so these rows pin down
    // how ties round: to the even digit, giving 1.2 and 1.8. Rounding halves up would turn the
    // first into 1.3.
    const QList<std::pair<double, QString>> cases{{0.8, u"0.8×"_s}, {1.0, u"1×"_s},   {1.25, u"1.2×"_s},
                                                  {1.5, u"1.5×"_s}, {1.75, u"1.8×"_s}, {2.0, u"2×"_s}};
    for (const auto &[speed, label] : cases)
        EXPECT_EQ(ReadAloudSettingsPageState::speedLabel(speed), label) << speed;
}

TEST(ReadAloudSystemVoices, SortByLanguageCodeThenNameAndLabelWithLanguageAndQuality)
{
    // The input is out of order on purpose. Sorting goes by the code and not by the language name
    // shown: "de" comes before "en-GB", though German would follow English by name.
    const QList<SynthesisVoice> sorted = ReadAloudSettingsPageState::sortedVoices(
        {voice(u"zira"_s, u"en-US"_s), voice(u"mb-en1"_s, u"en-GB"_s), voice(u"alba"_s, u"en-US"_s),
         voice(u"Bruno"_s, u"de"_s), voice(u"amy"_s, u"en-GB"_s), voice(u"odd"_s, u"qq"_s)});
    QStringList labels;
    for (const SynthesisVoice &v : sorted)
        labels << ReadAloudSettingsPageState::voiceLabel(v);
    // Plain string order: "mb-en1" sorts after "amy"; a code the locale data has no name for stays a code.
    EXPECT_EQ(labels, (QStringList{u"Bruno — German"_s, u"amy — English (United Kingdom)"_s,
                                   u"mb-en1 — English (United Kingdom) · Enhanced"_s, u"alba — English (United States)"_s,
                                   u"zira — English (United States)"_s, u"odd — qq"_s}));
}

class ReadAloudSettingsPageTest : public ::testing::Test
{
protected:
    // Only the address of preferences is taken here, and preferences is already constructed. The
    // factory has to run later than this constructor: system is declared after reader, so its
    // nullptr initializer would wipe a pointer stored while reader was being built.
    ReadAloudSettingsPageTest()
        : reader(SpeechReader::Setup{.preferences = &preferences, .makeSystem = [this] {
                                         auto engine = std::make_unique<SampleSystemEngine>();
                                         // The raw pointer is taken before ownership leaves with
                                         // the return value. It does not keep the engine alive, so
                                         // it is usable only as long as the engine's new owner
                                         // holds on to it.
                                         system = engine.get();
                                         return engine;
                                     }})
    {
    }

    ReadAloudSettingsPageState::Collaborators collaborators()
    {
        // The values are matched by position, and several callbacks return bool, so two swapped
        // ones would still compile. Each lambda reads its field when called, not when this list is
        // made, so a later change to trusted or windowProbe reaches a page that asks again. They
        // capture the fixture, which therefore has to outlive the page.
        return {reader,
                preferences,
                shortcuts,
                synthesizer,
                [this] { return trusted; },
                [this] { ++accessibilityPrompts; },
                [this] { return canCapture; },
                [this] { return windowProbe; },
                [this] { return offered; }};
    }

    // Goes with the fixture's own recorder. A test that needs another recorder calls
    // showReadAloudSettingsPage itself.
    QQuickWindow *show(QmlHarness &harness, ReadAloudSettingsPageState &page)
    {
        return showReadAloudSettingsPage(harness, &page, &recorder);
    }
    static bool shown(QmlHarness &harness, const QString &name)
    {
        // An item that is not found counts as not shown, so a false result covers both a hidden
        // item and one that was never created. isVisible also takes the parents into account: an
        // item inside a hidden group is not shown.
        QQuickItem *item = harness.findItem(name);
        return item && item->isVisible();
    }

    // The order of these members matters: shortcuts is built from preferences, recorder from
    // shortcuts, and reader holds a pointer to preferences. Destruction runs the other way, so
    // each goes before what it relies on.
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    ShortcutRecorderState recorder{shortcuts};
    SpeechReader reader;
    SampleSystemEngine *system = nullptr;
    // Neither of these voices counts as enhanced, so a test that changes nothing gets the compact
    // warning and a picker of three rows: the automatic choice and these two.
    std::shared_ptr<InMemorySpeechSynthesizer> synthesizer = [] {
        auto made = std::make_shared<InMemorySpeechSynthesizer>();
        made->installed = {voice(u"english-us"_s, u"en-US"_s), voice(u"english"_s, u"en-GB"_s)};
        return made;
    }();
    bool trusted = false;
    bool canCapture = false;
    // Has three states. While offered is true, a probe of true makes screen capture available even
    // if canCapture is false, and an empty one leaves the answer to canCapture.
    std::optional<bool> windowProbe;
    bool offered = true;
    int accessibilityPrompts = 0;
};

TEST_F(ReadAloudSettingsPageTest, AFreshInstallShowsTheDefaultsAndChoicesAreStoredAtOnce)
{
    ReadAloudSettingsPageState page(collaborators());
    EXPECT_EQ(page.engine(), u"natural"_s);
    EXPECT_EQ(page.naturalVoice(), u"nova"_s);
    EXPECT_EQ(page.speedIndex(), 1);
    EXPECT_EQ(page.mode(), u"asIs"_s);
    EXPECT_EQ(page.systemVoiceIdentifier(), QString());
    EXPECT_EQ(synthesizer->asks, 0) << "speech-dispatcher is not asked before the system voice is wanted";

    page.setEngine(u"system"_s);
    page.setNaturalVoice(u"sage"_s);
    page.setSystemVoiceIdentifier(u"english"_s);
    // The index counts from zero and 1× sits at 1, so 2 stands for the 1.25 checked below.
    page.setSpeedIndex(2);
    page.setMode(u"summary"_s);
    // The reader is checked as well as the preferences: a choice has to reach the running reader
    // at once, with no separate save step.
    EXPECT_EQ(reader.preferredEngine(), ReadAloudVoiceEngine::system);
    EXPECT_EQ(reader.speed(), 1.25);
    EXPECT_EQ(preferences.stringValue(u"readAloud.engine"_s), u"system"_s);
    EXPECT_EQ(preferences.stringValue(u"readAloud.naturalVoice"_s), u"sage"_s);
    EXPECT_EQ(preferences.stringValue(u"readAloud.voiceIdentifier"_s), u"english"_s);
    EXPECT_EQ(preferences.stringValue(u"readAloud.mode"_s), u"summary"_s);

    // A stored voice that matches nothing installed stays as stored.
    preferences.setString(u"readAloud.voiceIdentifier"_s, u"removed-voice"_s);
    // This page shares the preferences and the reader with the first one, so whatever it shows was
    // kept outside the page object.
    ReadAloudSettingsPageState again(collaborators());
    EXPECT_EQ(again.systemVoiceIdentifier(), u"removed-voice"_s);
    EXPECT_EQ(again.engine(), u"system"_s);
    EXPECT_EQ(again.speedIndex(), 2);
    EXPECT_EQ(again.mode(), u"summary"_s);
    // Read once more after the second page was built, because creating a page must not replace a
    // stored voice it cannot match.
    EXPECT_EQ(preferences.stringValue(u"readAloud.voiceIdentifier"_s), u"removed-voice"_s);
}

TEST_F(ReadAloudSettingsPageTest, SuggestionsAndSingleKeysReplaceTheShortcutInTheDesktopsWording)
{
    ReadAloudSettingsPageState page(collaborators());
    EXPECT_EQ(page.suggestedLabels(),
              (QStringList{u"Shift + Super + R"_s, u"Shift + Super + L"_s, u"Alt + Shift + R"_s, u"Ctrl + Shift + Y"_s}));
    // The shortcut in force before anything is picked is also the first suggestion.
    EXPECT_EQ(page.shortcutText(), u"Shift + Super + R"_s);

    int changes = 0;
    QObject::connect(&page, &ReadAloudSettingsPageState::shortcutTextChanged, [&] { ++changes; });
    // Each pick differs from the shortcut held just before it, starting from Shift + Super + R, so
    // each assignment is a real change and should be signalled.
    const QList<std::pair<QString, QString>> picks{{u"Ctrl + Shift + Y"_s, u"Ctrl+Shift+Y"_s},
                                                   {u"Alt + Shift + R"_s, u"Alt+Shift+R"_s}};
    for (const auto &[label, sequence] : picks) {
        page.assignSuggested(label);
        EXPECT_EQ(shortcuts.shortcut(GlobalShortcutName::readAloud), QKeySequence(sequence)) << label.toStdString();
        EXPECT_EQ(page.shortcutText(), label);
    }
    page.assignSingleKey(u"F8"_s);
    EXPECT_EQ(shortcuts.shortcut(GlobalShortcutName::readAloud), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(page.shortcutText(), u"F8"_s);
    // Two suggestions and one single key make three signals. The count is checked before the
    // refused labels below are tried.
    EXPECT_EQ(changes, 3);

    // Labels the menus do not offer change nothing.
    page.assignSuggested(u"Ctrl + Q"_s);
    page.assignSingleKey(u"F2"_s);
    EXPECT_EQ(shortcuts.shortcut(GlobalShortcutName::readAloud), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(page.singleKeyLabels().size(), 8);

    // The shortcut is cleared in the registry and not through the page, so the page's text has to
    // follow changes made elsewhere.
    shortcuts.setShortcut(GlobalShortcutName::readAloud, std::nullopt);
    EXPECT_EQ(page.shortcutText(), u"no shortcut set"_s);
}

// A Wayland desktop without the shortcuts portal: no suggested combinations or single keys, no "Currently" of a
// combination no key reaches, and the caption speaks of the key the user gives the command.
TEST_F(ReadAloudSettingsPageTest, OnADesktopThatBindsNothingOnlyTheCommandIsOffered)
{
    // Only the recorder is built on this registry. The page state still gets the fixture's
    // shortcuts, so the two are set up differently here.
    CommandsOnlyRegistry desktop(preferences);
    ShortcutRecorderState onlyCommand(desktop);
    ReadAloudSettingsPageState page(collaborators());
    // A desktop with keyboard settings is sent there; weston, which has none, is not.
    for (const QByteArray &names : {QByteArray("ubuntu:GNOME"), QByteArray()}) {
        // Has to be in place before the harness loads the page, as the caption depends on the
        // desktop's names. It lasts for one pass of the loop and is destroyed after the harness.
        const CurrentDesktopForTest current(names);
        QmlHarness harness;
        ASSERT_NE(showReadAloudSettingsPage(harness, &page, &onlyCommand), nullptr);
        EXPECT_TRUE(shown(harness, u"shortcutRecorderCommand"_s));
        EXPECT_FALSE(shown(harness, u"suggestedShortcuts"_s));
        EXPECT_FALSE(shown(harness, u"readAloudShortcutText"_s));
        const QString caption = harness.find(u"readAloudShortcutCaption"_s)->property("text").toString();
        EXPECT_TRUE(caption.startsWith(names.isEmpty()
                                           ? u"This desktop has no settings that give a command a key: run the command "
                                             "from a terminal or a launcher."_s
                                           : u"Copy the command and give it a key in the desktop's keyboard settings."_s))
            << caption.toStdString();
        EXPECT_FALSE(caption.contains(u"Suggested"_s));
        // The picture has one fixed name, so only one of the two passes saves it.
        if (!names.isEmpty())
            EXPECT_FALSE(harness.saveGrab(u"read-aloud-settings-page-commands-only"_s).isEmpty());
    }
}

// The voices are read once the synthesizer answers and kept with what is told of them until it changes.
TEST_F(ReadAloudSettingsPageTest, TheVoicesAndTheCompactWarningComeFromTheVoicesReadOnce)
{
    // Having no voices at all also counts as only compact ones, and a single enhanced voice, here
    // "mb-de2", is enough to lift the verdict.
    const QList<std::pair<QList<SynthesisVoice>, bool>> cases{
        {{}, true},
        {{voice(u"english"_s, u"en-GB"_s)}, true},
        {{voice(u"english"_s, u"en-GB"_s), voice(u"mb-de2"_s, u"de"_s)}, false},
    };
    for (const auto &[voices, compact] : cases) {
        auto answering = std::make_shared<InMemorySpeechSynthesizer>();
        answering->installed = voices;
        synthesizer = answering;
        // Set before the page is built: with the system engine preferred, the page asks for the
        // voices as it is created, while with the natural engine it would not ask.
        reader.setPreferredEngine(ReadAloudVoiceEngine::system);
        ReadAloudSettingsPageState page(collaborators());
        EXPECT_EQ(page.onlyCompactVoices(), compact) << voices.size();
        EXPECT_EQ(page.systemVoicesNote(), QString());
        // The extra entry is the automatic choice, which is there even when no voice is installed.
        EXPECT_EQ(page.systemVoices().size(), voices.size() + 1);
    }

    const QList<SynthesisVoice> first{voice(u"english-us"_s, u"en-US"_s), voice(u"english"_s, u"en-GB"_s)};
    // This is the synthesizer left over from the last pass of the loop, given a new list. The
    // reader still prefers the system engine, so the new page reads these voices at once.
    synthesizer->installed = first;
    ReadAloudSettingsPageState page(collaborators());
    const QVariantList listed = page.systemVoices();
    // The list grows here without any change of availability being announced, so the page gets no
    // cue to read it again.
    synthesizer->installed.append(voice(u"late"_s, u"fr"_s));
    EXPECT_EQ(page.systemVoices(), listed) << "a voice installed while the app runs shows after the next launch";
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed.at(0).toMap().value(u"label"_s), u"Automatic (best for the text's language)"_s);
    // An empty value stands for the automatic choice, the same value a fresh install reports as
    // its voice identifier.
    EXPECT_EQ(listed.at(0).toMap().value(u"value"_s), QString());
    // "english" was given second but is listed first among the voices, because "en-GB" sorts
    // before "en-US".
    EXPECT_EQ(listed.at(1).toMap().value(u"value"_s), u"english"_s);
}

// While speech-dispatcher has not answered the page says so, in place of the voices' captions, and lists what it
// has; the voices come when it answers.
TEST_F(ReadAloudSettingsPageTest, UntilTheServiceAnswersThePageSaysWhy)
{
    // Held back before the page exists, so that the ask set off by the click below stays
    // unanswered until the steps change the availability.
    synthesizer->holdsAnswer = true;
    ReadAloudSettingsPageState page(collaborators());
    QSignalSpy changes(&page, &ReadAloudSettingsPageState::systemVoicesChanged);
    QmlHarness harness;
    ASSERT_NE(show(harness, page), nullptr);
    // Emits the button's clicked signal directly, which runs its handler without a mouse event.
    // Choosing the system engine is what makes the page ask for the voices.
    QMetaObject::invokeMethod(harness.find(u"systemEngine"_s), "clicked");
    EXPECT_EQ(synthesizer->asks, 1);
    // Gives an empty string while the note is hidden, so one comparison checks both that the note
    // is visible and what it says.
    const auto noteShown = [&] {
        return shown(harness, u"systemVoicesNote"_s)
                   ? harness.find(u"systemVoicesNote"_s)->property("text").toString()
                   : QString();
    };
    // The steps run in order on one page, so each also tests the move from the state before. The
    // option count includes the automatic row: 1 means no voices are listed, 3 means both of the
    // fixture's voices are, and the last step has to take them away again.
    const struct
    {
        const char *state;
        SynthesizerAvailability availability;
        QString note;
        int options;
    } steps[] = {
        {"asked", SynthesizerAvailability::checking, u"Checking voices…"_s, 1},
        {"not answering", SynthesizerAvailability::notAnswering,
         u"The system voice service isn't answering. Read aloud will use it once it starts."_s, 1},
        {"answered", SynthesizerAvailability::ready, QString(), 3},
        {"gone", SynthesizerAvailability::unavailable,
         u"No system voice on this computer: speech-dispatcher isn't available."_s, 1},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.state);
        // The first step sets the state the page is already in, which is why four steps give only
        // three change signals.
        synthesizer->setAvailability(step.availability);
        EXPECT_EQ(page.systemVoicesNote(), step.note);
        EXPECT_EQ(noteShown(), step.note);
        const bool captioned = step.note.isEmpty();
        EXPECT_EQ(shown(harness, u"compactVoicesWarning"_s), captioned);
        // Stays hidden even once the voices have arrived, because both of the fixture's voices are
        // compact.
        EXPECT_FALSE(shown(harness, u"freeVoicesCaption"_s));
        EXPECT_EQ(harness.find(u"systemVoicePicker"_s)->property("count"), step.options);
    }
    // It said it was checking from the start.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_FALSE(harness.saveGrab(u"read-aloud-settings-system-unavailable"_s).isEmpty());
    // Another ask after a failure tries again; the page shown again asks again.
    ReadAloudSettingsPageState again(collaborators());
    // One ask came from the click and one from building the second page, which finds the system
    // engine still preferred in the shared reader.
    EXPECT_EQ(synthesizer->asks, 2);
}

TEST_F(ReadAloudSettingsPageTest, TheTestVoiceSpeaksTheFixedSentenceAndLeavingStopsTheReader)
{
    ReadAloudSettingsPageState page(collaborators());
    page.setEngine(u"system"_s);
    page.setSystemVoiceIdentifier(u"english"_s);
    page.setSpeedIndex(3);
    page.testVoice();
    // An assertion that ends the test, since the lines below go through this pointer. It is set
    // only once the reader has made its engine.
    ASSERT_NE(system, nullptr);
    // Speed index 3 arrives as 1.5. Comparing the whole list also shows that the sentence was
    // spoken exactly once.
    EXPECT_EQ(system->samples, QStringList{SpeechReader::sampleSentence + u"|english|1.5"_s});

    // Stops made up to here are taken as the baseline, so only one caused by leaving can satisfy
    // the check below.
    const int stopsBefore = system->stops;
    page.leave();
    EXPECT_GT(system->stops, stopsBefore);
}

TEST_F(ReadAloudSettingsPageTest, PermissionsAreReadAtCreationAndOnRefreshOnly)
{
    ReadAloudSettingsPageState page(collaborators());
    EXPECT_FALSE(page.accessibilityTrusted());
    EXPECT_FALSE(page.screenCaptureAvailable());

    trusted = true;
    windowProbe = true; // no tool, but other programs' windows can be seen
    // Still false although the callback would now say true: the page holds the answers it got at
    // creation until it is told to refresh.
    EXPECT_FALSE(page.accessibilityTrusted());
    page.refreshPermissions();
    EXPECT_TRUE(page.accessibilityTrusted());
    EXPECT_TRUE(page.screenCaptureAvailable());

    // The probe is emptied so that canCapture alone has to make capture available this time.
    windowProbe = std::nullopt;
    canCapture = true;
    page.refreshPermissions();
    EXPECT_TRUE(page.screenCaptureAvailable());

    // Access already counts as granted at this point, and the prompt is raised all the same.
    page.turnOnAccessibility();
    EXPECT_EQ(accessibilityPrompts, 1);
}

// The screen capture row in words: a desktop with no way to take a screen area (a Wayland session without the
// screenshot portal, where the capture itself would still claim the portal) never says "On".
TEST_F(ReadAloudSettingsPageTest, TheScreenCaptureRowSaysWhatThisDesktopOffers)
{
    // The window probe stays empty in all three cases, so the result rests on canCapture and
    // offered. The third case has canCapture true and still expects no capture, which shows that
    // offered has the last word.
    const struct
    {
        const char *desktop;
        bool canCapture;
        bool offered;
        QString row;
        QString caption;
    } cases[] = {
        {"X11 with a screenshot tool", true, true, u"On"_s,
         u"Needed for \"Select area\" — the text is recognized on this computer and never leaves it."_s},
        {"X11 without a tool", false, true, u"Off"_s,
         u"Needed for \"Select area\": install maim, gnome-screenshot or spectacle. The text is recognized on this computer and never leaves it."_s},
        {"Wayland without a screenshot portal", true, false, u"Not available on this desktop"_s,
         u"Reading a screen area isn't available on this desktop: it offers no screenshot portal."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desktop);
        canCapture = c.canCapture;
        offered = c.offered;
        // Built after both fields are set, because the page reads its permissions when it is
        // created. A page shared between the cases would keep the first answers.
        ReadAloudSettingsPageState page(collaborators());
        EXPECT_EQ(page.screenCaptureAvailable(), c.row == u"On"_s);
        QmlHarness harness;
        ASSERT_NE(show(harness, page), nullptr);
        EXPECT_EQ(harness.find(u"screenCapturePermissionText"_s)->property("text").toString(), c.row);
        EXPECT_EQ(harness.find(u"screenCaptureCaption"_s)->property("text").toString(), c.caption);
        // The shortcut offers a screen area only where one can be taken.
        EXPECT_EQ(harness.find(u"readAloudShortcutCaption"_s)->property("text").toString().contains(u"a screen area or pasted text"_s),
                  c.offered);
    }
}

TEST_F(ReadAloudSettingsPageTest, ThePageFollowsTheEngineAndShowsWhatIsMissing)
{
    ReadAloudSettingsPageState page(collaborators());
    QmlHarness harness;
    ASSERT_NE(show(harness, page), nullptr);
    EXPECT_TRUE(shown(harness, u"naturalVoicePicker"_s));
    EXPECT_TRUE(shown(harness, u"naturalVoicesCaption"_s));
    EXPECT_FALSE(shown(harness, u"systemVoicePicker"_s));
    EXPECT_EQ(harness.find(u"naturalVoicePicker"_s)->property("currentValue"), u"nova"_s);
    EXPECT_EQ(harness.find(u"speedPicker"_s)->property("currentText"), u"1×"_s);
    EXPECT_EQ(harness.find(u"readAloudShortcutText"_s)->property("text"), u"Shift + Super + R"_s);
    // Showing the whole page must not ask for the system voices either while the natural engine is
    // chosen.
    EXPECT_EQ(synthesizer->asks, 0);
    EXPECT_FALSE(harness.saveGrab(u"read-aloud-settings-natural"_s).isEmpty());

    // Only compact voices, nothing allowed.
    QMetaObject::invokeMethod(harness.find(u"systemEngine"_s), "clicked");
    // The click changes the reader as well as the page. The synthesizer is not holding its answer
    // here, so the voices can be checked right away, without waiting.
    EXPECT_EQ(reader.preferredEngine(), ReadAloudVoiceEngine::system);
    EXPECT_TRUE(shown(harness, u"systemVoicePicker"_s));
    EXPECT_FALSE(shown(harness, u"naturalVoicePicker"_s));
    EXPECT_TRUE(shown(harness, u"compactVoicesWarning"_s));
    EXPECT_FALSE(shown(harness, u"freeVoicesCaption"_s));
    EXPECT_EQ(harness.find(u"systemVoicePicker"_s)->property("count"), 3);
    EXPECT_FALSE(harness.saveGrab(u"read-aloud-settings-system"_s).isEmpty());
}

TEST_F(ReadAloudSettingsPageTest, WithAnEnhancedVoiceAndPermissionsTheRowsTurnOn)
{
    // Joins the two compact voices and does not replace them: one enhanced voice among them is
    // enough to swap the warning for the other caption.
    synthesizer->installed.append(voice(u"mb-en1"_s, u"en-GB"_s));
    trusted = true;
    canCapture = true;
    reader.setPreferredEngine(ReadAloudVoiceEngine::system);
    ReadAloudSettingsPageState page(collaborators());
    QmlHarness harness;
    ASSERT_NE(show(harness, page), nullptr);
    EXPECT_TRUE(shown(harness, u"freeVoicesCaption"_s));
    EXPECT_FALSE(shown(harness, u"compactVoicesWarning"_s));
    // No voice has been stored, so the picker stands on the automatic row.
    EXPECT_EQ(harness.find(u"systemVoicePicker"_s)->property("displayText"), u"Automatic (best for the text's language)"_s);
    EXPECT_FALSE(harness.saveGrab(u"read-aloud-settings-system-enhanced"_s).isEmpty());
}


// espeak-ng lists some 13,000 voices. Opening the picker over them costs little more than opening it over a hundred:
// each voice is read as a row when it is drawn, not the whole list turned into script objects at each read of it
// (about 200 ms of the debug build's processor for 13,000 voices, 17 ms now).
TEST_F(ReadAloudSettingsPageTest, OpeningTheVoicePickerCostsTheSameOverThirteenThousandVoices)
{
    reader.setPreferredEngine(ReadAloudVoiceEngine::system);
    // Builds a fresh synthesizer, page and harness for the given number of voices and returns the
    // processor time spent opening the picker's popup, and nothing else.
    const auto openingCost = [&](int voices) {
        auto answering = std::make_shared<InMemorySpeechSynthesizer>();
        // Names are padded to five digits, so that plain string order is also number order:
        // voice-00009 comes before voice-00010. Even numbers are German and odd ones British
        // English.
        for (int made = 0; made < voices; ++made)
            answering->installed.append(voice(u"voice-%1"_s.arg(made, 5, 10, QChar(u'0')), made % 2 ? u"en-GB"_s : u"de"_s));
        synthesizer = answering;
        ReadAloudSettingsPageState page(collaborators());
        QmlHarness harness;
        // ASSERT_NE returns nothing, so it cannot be used in a lambda that returns a duration.
        if (!show(harness, page))
            return std::chrono::nanoseconds::max();
        QObject *picker = harness.find(u"systemVoicePicker"_s);
        // Waits until all the rows are there, the automatic one included, so that filling the
        // picker does not fall into the time measured below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker->property("count").toInt() == voices + 1; }, 20000));
        // The chosen voice is found among them all, and the picker opens on it.
        const SynthesisVoice &chosen = answering->installed.at(voices - 2);
        // The index voices - 2 is even, so this is the last German voice. With 130 voices it is
        // voice-00128, in row 65 after the automatic row and 64 other German ones, so the popup
        // has to open halfway down the list and not at its top.
        page.setSystemVoiceIdentifier(chosen.name);
        EXPECT_EQ(picker->property("currentText"), ReadAloudSettingsPageState::voiceLabel(chosen));
        auto *popup = picker->property("popup").value<QObject *>();
        // The thread's own processor time, which a loaded machine does not stretch.
        const auto spent = [] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
        };
        // Measuring starts only now, which leaves building the page, sorting the voices and
        // finding the chosen one out of the cost.
        const auto before = spent();
        QMetaObject::invokeMethod(popup, "open");
        // Waiting runs the event loop on this same thread, so the work of opening is counted,
        // while time spent asleep adds nothing to a processor clock.
        EXPECT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 20000));
        const auto cost = spent() - before;
        EXPECT_EQ(picker->property("highlightedIndex"), picker->property("currentIndex"));
        // Saved after the cost has been taken, so drawing the picture is not measured. The number
        // in the name keeps the two runs' pictures apart.
        EXPECT_FALSE(harness.saveGrab(u"read-aloud-settings-system-voices-%1-open"_s.arg(voices)).isEmpty());
        return cost;
    };
    // The small run is the yardstick: it carries what opening a popup costs on this machine
    // anyway, so the limit applies only to what the extra voices add.
    const auto few = openingCost(130);
    const auto many = openingCost(13000);
    // The 80 ms allowance leaves room for noise but lies well below the roughly 200 ms that
    // converting the whole list took, so a return to that would fail here.
    EXPECT_LT(many, few + std::chrono::milliseconds(80))
        << "130 voices: " << few.count() / 1000 << " µs, 13,000: " << many.count() / 1000 << " µs";
}

} // namespace
} // namespace quorvel::test
