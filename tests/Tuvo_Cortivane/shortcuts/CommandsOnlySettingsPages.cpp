/*
 * Draws Settings pages one after another in a real window over one simulated desktop, and returns
 * the texts and source files behind each. commandsOnlySettingsPages builds the services once, lays
 * a page state over them and hands it to drawnSettingsPage, which publishes it to QML under the
 * name the page string binds. Once the window is exposed, its item tree is walked twice, for texts
 * and for QML file names. Each drawing has its own harness, which is gone before the next page is
 * built, while the page states live until the whole walk ends. A page that fails to load comes
 * back with no texts instead of failing here, so the caller has to check for that.
 */
#include "CommandsOnlySettingsPages.h"

#include "CommandsOnlyRegistry.h"
#include "../settings/InlineWindow.h"
#include "QmlHarness.h"
#include "ScriptedKeyboardWatch.h"
#include "WaylandSessionForTest.h"
#include "gateway/BackendServiceFixture.h"

#include "DictationSettingsPageState.h"
#include "DictationSettingsState.h"
#include "ReadAloudSettingsPageState.h"
#include "RecordingSettingsPageState.h"
#include "ShortcutRecorderState.h"
#include "SingleKeyMenuState.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "speech/InMemorySpeechSynthesizer.h"
#include "TextInsertionService.h"
#include "TrayPresence.h"
#include "capture/recording/QuickNoteChordTrigger.h"
#include "dictation/DictationTriggerService.h"
#include "links/SafeLinkOpener.h"
#include "settings/help/FeedbackFormState.h"
#include "settings/help/HelpSettingsPageState.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {

// Walks depth first, an item before its children, so the order follows the item tree and not the
// place on screen. A hidden item ends the walk for its whole branch, and a null item gives an
// empty list.
QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    // An item without a text property gives an invalid QVariant, whose type is not QString, so
    // plain layout items fall out here without a list of item types. Opacity is not looked at: a
    // fully transparent item still counts as shown.
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

// The same walk as shownTexts, with the same rule for hidden branches, so a file is named only if
// one of its items is visible. A file comes back once for each of its visible items; the sweep
// puts the names in a set.
QStringList sourceFiles(QQuickItem *item)
{
    QStringList files;
    if (!item || !item->isVisible())
        return files;
    // An item that has no QML context, such as one made in C++, adds no name, but its children are
    // still visited. Just the last part of the URL is kept: a base URL that ends in
    // Settings/HelpSettingsPage.qml gives HelpSettingsPage.qml.
    if (const QQmlContext *context = qmlContext(item))
        files << context->baseUrl().fileName();
    for (QQuickItem *child : item->childItems())
        files << sourceFiles(child);
    return files;
}

namespace {

// Speaks nothing: the page only lists voices.
class CommandsOnlySilentEngine final : public SystemSpeechEngine
{
public:
    void prepare(const QStringList &, std::optional<QString>) override {}
    void play(int, double) override {}
    void stop() override {}
    void speakSample(const QString &, const QString &, double) override {}
};

// Finishes without awaiting anything, so the Recording page never waits for real hardware.
QCoro::Task<MicrophoneProbeResult> commandsOnlyMicrophone()
{
    co_return MicrophoneProbeResult::available;
}

QCoro::Task<bool> commandsOnlyFeedbackSent(FeedbackService::Kind, QString, QString)
{
    co_return true;
}

// One desktop, its services and the page objects, for the whole walk.
struct CommandsOnlyDesktop
{
    // The order of these members matters: the Wayland session begins before the services are built
    // and, as members are destroyed in reverse, ends after them.
    WaylandSessionForTest wayland;
    BackendServiceRig rig{u"anon-key-commands"_s};
    // An alias into the rig and not a second store, so it must stay below rig and above shortcuts,
    // which is constructed from it.
    InMemoryPreferences &preferences = rig.standard;
    CommandsOnlyRegistry shortcuts{preferences};
};

// The keys of objects must be spelled as in the page string, because the QML finds the objects by
// these names. The engine does not take ownership of context properties, so the caller keeps each
// object alive until this returns.
ViewShown drawnSettingsPage(const QVariantMap &objects, const QByteArray &page, QStringList stateFiles = {})
{
    QmlHarness harness;
    // Set before the window is loaded, so the page's bindings find their objects when they are
    // first evaluated.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        harness.engine().rootContext()->setContextProperty(it.key(), it.value());
    QQuickWindow *window = loadInlineWindow(harness, "import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Settings\n"
                                                     "Window { width: 700; height: 2400; visible: true\n"
                                                     + page + " }");
    // stateFiles goes in first and stays even if the window never appears; a page that was not
    // drawn is therefore told by its empty texts, not by its files.
    ViewShown shown{{}, std::move(stateFiles)};
    if (window && QTest::qWaitForWindowExposed(window)) {
        shown.texts = shownTexts(window->contentItem());
        shown.files << sourceFiles(window->contentItem());
    }
    return shown;
}

// QVariant::fromValue takes its type from the argument. Passing through here makes each variant
// hold a plain QObject pointer, whatever the class of the page state, and the compiler refuses
// anything that is not a QObject.
QObject *asObject(QObject *o)
{
    return o;
}

} // namespace

// The result holds strings and literals only, so it outlives the desktop and the page states,
// which are destroyed on return.
QList<PageShown> commandsOnlySettingsPages()
{
    CommandsOnlyDesktop desktop;
    QList<PageShown> pages;

    ShortcutRecorderState focusRecorder(desktop.shortcuts);
    pages.append({"Settings → Focus Timer",
                  drawnSettingsPage({{u"testRecorder"_s, QVariant::fromValue(asObject(&focusRecorder))}},
                        "FocusTimerSettingsPage { anchors.fill: parent; recorder: testRecorder }")});

    // With a tray: the sentence that speaks of starting in it.
    const bool tray = TrayPresence::shared().trayAvailable();
    // The tray flag is shared by the whole process. It is saved above and put back right after the
    // drawing, so tests that run later find it as it was.
    TrayPresence::shared().setTrayAvailable(true);
    pages.append({"Settings → Startup", drawnSettingsPage({}, "StartupSettingsPage { anchors.fill: parent }")});
    TrayPresence::shared().setTrayAvailable(tray);

    // Both callbacks report success without opening anything, so drawing the page cannot start a
    // browser.
    SafeLinkOpener links([](const QUrl &) { return true; }, [](const QString &) { return true; });
    HelpSettingsPageState help(HelpSettingsPageState::Services{
        desktop.rig.service, desktop.preferences, desktop.shortcuts, links, [](QString) {},
        new FeedbackFormState(desktop.rig.service, commandsOnlyFeedbackSent), nullptr, {}, {}, [] { return false; },
        [] { return false; }});
    // The last argument names the C++ file behind the page by hand, since the walk of the items
    // finds QML files only. If a page's sentences move to another class, its file belongs in this
    // list, or the sweep reports that no surface shows it.
    pages.append({"Settings → Help", drawnSettingsPage({{u"testPage"_s, QVariant::fromValue(asObject(&help))}},
                                          "HelpSettingsPage { anchors.fill: parent; pageState: testPage }",
                                          {u"Tuvo_Cortivane/settings/help/HelpSettingsPageState.cpp"_s})});

    SpeechReader reader(SpeechReader::Setup{.preferences = &desktop.preferences,
                                            .makeSystem = [] { return std::make_unique<CommandsOnlySilentEngine>(); }});
    ReadAloudSettingsPageState readAloud(ReadAloudSettingsPageState::Collaborators{
        reader, desktop.preferences, desktop.shortcuts, std::make_shared<InMemorySpeechSynthesizer>(), [] { return false; }, [] {},
        [] { return true; }, [] { return std::optional<bool>(); }});
    ShortcutRecorderState readAloudRecorder(desktop.shortcuts);
    pages.append({"Settings → Read Aloud",
                  drawnSettingsPage({{u"testPage"_s, QVariant::fromValue(asObject(&readAloud))},
                         {u"testRecorder"_s, QVariant::fromValue(asObject(&readAloudRecorder))}},
                        "ReadAloudSettingsPage { anchors.fill: parent; pageState: testPage; recorder: testRecorder }",
                        {u"Tuvo_Cortivane/settings/readaloud/ReadAloudSettingsPageState.cpp"_s})});

    DictationTriggerService trigger;
    DictationTriggerService::Setup triggerSetup;
    triggerSetup.preferences = &desktop.preferences;
    triggerSetup.clock = &desktop.rig.clock;
    // The watch is a unique_ptr, which is why the setup is moved into configure and not used
    // again. The service is configured before it is started.
    triggerSetup.watch = std::make_unique<ScriptedKeyboardWatch>();
    triggerSetup.phase = [] { return DictationCoordinator::Phase::idle; };
    triggerSetup.toggle = [](std::optional<QString>) {};
    trigger.configure(std::move(triggerSetup));
    trigger.start();
    // The typing text is asked for a desktop whose portal cannot type, which is the state this
    // whole walk stands for.
    DictationSettingsPageState dictationPage(DictationSettingsPageState::Collaborators{
        desktop.rig.service, desktop.shortcuts, desktop.rig.clock, [] { return false; }, [] {}, [] {},
        [] { return TextInsertionService::portalTypingText(TextInsertionService::PortalTyping::unavailable, false); }, [] {}});
    DictationSettingsState dictationSettings(desktop.preferences, trigger, desktop.shortcuts);
    ShortcutRecorderState dictationRecorder(desktop.shortcuts);
    ShortcutRecorderState polishRecorder(desktop.shortcuts);
    SingleKeyMenuState dictationKey(desktop.shortcuts);
    pages.append({"Settings → Dictation",
                  drawnSettingsPage({{u"testPage"_s, QVariant::fromValue(asObject(&dictationPage))},
                         {u"testSettings"_s, QVariant::fromValue(asObject(&dictationSettings))},
                         {u"testDictationRecorder"_s, QVariant::fromValue(asObject(&dictationRecorder))},
                         {u"testPolishRecorder"_s, QVariant::fromValue(asObject(&polishRecorder))},
                         {u"testMenu"_s, QVariant::fromValue(asObject(&dictationKey))}},
                        "DictationSettingsPage { anchors.fill: parent; pageState: testPage; settings: testSettings;"
                        " testControls: null; dictationRecorder: testDictationRecorder; polishRecorder: testPolishRecorder;"
                        " singleKeyMenu: testMenu }",
                        {u"Tuvo_Cortivane/settings/dictation/DictationSettingsPageState.cpp"_s,
                         u"Tuvo_Cortivane/dictation/DictationSettingsState.cpp"_s,
                         u"QuorvelCore/dictation/DictationTriggerKey.cpp"_s})});

    QuickNoteChordTrigger chord(desktop.preferences);
    chord.configure(std::make_unique<ScriptedKeyboardWatch>(), desktop.rig.clock, [] {});
    chord.start();
    RecordingSettingsPageState recording(RecordingSettingsPageState::Collaborators{
        desktop.rig.service, desktop.preferences, desktop.shortcuts, chord, desktop.rig.clock, commandsOnlyMicrophone,
        SoundSettingsLauncher({u"/nonexistent"_s}, QList<SoundSettingsProgram>{}), [] {}, [] {},
        // Natively on Wayland: what another program copied reaches only the window in front.
        [] { return false; }});
    ShortcutRecorderState quickNote(desktop.shortcuts);
    ShortcutRecorderState meeting(desktop.shortcuts);
    ShortcutRecorderState call(desktop.shortcuts);
    ShortcutRecorderState link(desktop.shortcuts);
    SingleKeyMenuState quickNoteKey(desktop.shortcuts);
    SingleKeyMenuState meetingKey(desktop.shortcuts);
    pages.append({"Settings → Recording",
                  drawnSettingsPage({{u"testPage"_s, QVariant::fromValue(asObject(&recording))},
                         {u"testQuickNote"_s, QVariant::fromValue(asObject(&quickNote))},
                         {u"testMeeting"_s, QVariant::fromValue(asObject(&meeting))},
                         {u"testCall"_s, QVariant::fromValue(asObject(&call))},
                         {u"testLink"_s, QVariant::fromValue(asObject(&link))},
                         {u"testQuickNoteKey"_s, QVariant::fromValue(asObject(&quickNoteKey))},
                         {u"testMeetingKey"_s, QVariant::fromValue(asObject(&meetingKey))}},
                        "RecordingSettingsPage { anchors.fill: parent; pageState: testPage; testControls: null;"
                        " quickNoteRecorder: testQuickNote; meetingRecorder: testMeeting; callRecorder: testCall;"
                        " linkRecorder: testLink; quickNoteSingleKey: testQuickNoteKey; meetingSingleKey: testMeetingKey }",
                        {u"Tuvo_Cortivane/settings/recording/RecordingSettingsPageState.cpp"_s,
                         u"Tuvo_Cortivane/capture/recording/QuickNoteChordTrigger.h"_s})});
    return pages;
}

} // namespace quorvel::test
