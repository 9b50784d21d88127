// Every sentence of the island, its coach card, the try-outs, polish, the link saver and Settings → Dictation, as a
// desktop where no key reaches the app (a Wayland desktop without the shortcuts portal) shows them: each names the
// bound `--action` command to run, or nothing, and never a combination to press, a key to hold, or a copy the
// desktop does not make. Each row builds its texts through what the app itself asks (DesktopOffers over a registry
// of that desktop). The sentence sweep finds its sentences in the sources (KeyedSentences.h): each that names a key,
// a key verb or typing into other programs is either listed with why it is true without keys, or comes from a file
// a row or a drawn view shows, and none shows; a sentence the code gains is in it. And the pages rendered without a
// tray and without the island promise neither.
#include "CommandsOnlyRegistry.h"
#include "KeyedSentences.h"
#include "../settings/InlineWindow.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include "capture/island/face/IslandControlsState.h"
#include "TextInsertionService.h"
#include "TrayPresence.h"
#include "FocusTimerService.h"
#include "MainToolbarState.h"
#include "MainWindowMeetings.h"
#include "dictation/LinkSaveCoordinator.h"
#include "dictation/PolishCoordinator.h"
#include "dictation/RecentDictationsBubbleState.h"
#include "onboarding/IslandOnboardingCopy.h"
#include "onboarding/island/IslandOnboardingCardState.h"
#include "dashboard/DashboardViewState.h"
#include "shortcuts/ShortcutRecorderState.h"
#include "dashboard/LiveCaptureState.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/trials/DictationTrialStepState.h"
#include "onboarding/wizard/FirstRunState.h"
#include "onboarding/trials/QuickNoteStepState.h"
#include "onboarding/steps/MeetingsStepState.h"
#include "onboarding/wizard/FirstRunWizard.h"
#include "support/NotificationCenter.h"
#include "onboarding/trials/OnboardingTrials.h"
#include "onboarding/wizard/OnboardingViewServices.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/DesktopOffers.h"
#include "shortcuts/ShortcutActions.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

struct Desktop
{
    InMemoryPreferences preferences;
    CommandsOnlyRegistry shortcuts{preferences};
};

struct Row
{
    const char *where;
    std::function<QStringList(Desktop &)> texts;
    // The source files whose texts the row shows.
    QStringList files = {};
};

QStringList coachCard(Desktop &desktop)
{
    const IslandOnboardingCardState::Labels labels = IslandOnboardingCardState::labelsFor(desktop.preferences, desktop.shortcuts);
    QStringList texts = IslandOnboardingCopy::steps(labels.dictation, labels.holdToTalk, labels.quickNote, labels.meeting);
    for (const IslandOnboardingCopy::VoiceWay &way :
         IslandOnboardingCopy::voiceWays(labels.dictation, labels.holdToTalk, labels.quickNote, labels.meeting))
        texts << way.detail;
    texts << labels.dictation << labels.startDictation << labels.quickNote << labels.meeting;
    const QList<std::pair<KeyCoachBeat, QString>> beats{
        {KeyCoachBeat::dictate(labels.holdToTalk), labels.startDictation},
        {KeyCoachBeat::quickNote(), labels.quickNote},
        {KeyCoachBeat::meeting(), labels.meeting},
    };
    const QList<KeyCoachStage> stages{KeyCoachStage::waiting(), KeyCoachStage::pressed(), KeyCoachStage::reacting(2),
                                      KeyCoachStage::working(), KeyCoachStage::delivered(), KeyCoachStage::failed(u"x"_s)};
    for (const auto &[beat, label] : beats) {
        // As the card asks: the beat's label is a command to run.
        const bool command = ShortcutActions::isSwitchText(label);
        for (const KeyCoachStage &stage : stages)
            texts << IslandOnboardingCopy::line(beat, stage, command);
        for (KeyCoachHint hint : {KeyCoachHint::holdLonger, KeyCoachHint::pressAgainToStop, KeyCoachHint::nothingHappened}) {
            if (hint == KeyCoachHint::holdLonger && !beat.holdKey())
                continue;
            texts << IslandOnboardingCopy::hintText(hint, beat, labels.hasTriggerKey, command);
        }
    }
    return texts;
}

QStringList islandControls(Desktop &desktop)
{
    IslandControlsState::TextInputs inputs;
    // As the island's services ask.
    inputs.shortcut = [&desktop](GlobalShortcutName name) {
        const QString text = DesktopOffers::reachableShortcut(desktop.shortcuts, name);
        return text.isEmpty() ? IslandControlsState::noShortcut : text;
    };
    QStringList texts;
    const IslandInputs rest;
    for (IslandControl control : IslandControls::all)
        texts << IslandControlsState::hint(control, rest, inputs) << IslandControlsState::tooltip(control, rest, inputs);
    IslandInputs dictating;
    dictating.dictation = DictationCoordinator::Phase::listening;
    texts << IslandControlsState::islandTooltip(dictating, {}, inputs);
    IslandInputs recording;
    recording.voice = VoiceCaptureCoordinator::PhaseState::recording;
    recording.isMeeting = true;
    texts << IslandControlsState::islandTooltip(recording, {}, inputs);
    return texts;
}

class NoMeetings final : public MainWindowMeetings
{
public:
    std::optional<CalendarMeetingPreview> imminent() const override { return std::nullopt; }
    QList<CalendarMeetingPreview> upcomingMeetings() const override { return {}; }
    QString timingLabel(const CalendarMeetingPreview &) const override { return {}; }
};

QStringList toolbar(Desktop &desktop)
{
    ManualClock clock;
    FocusTimerService focus(clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; });
    NoMeetings meetings;
    MainToolbarState toolbarState(focus, desktop.shortcuts, meetings);
    return {toolbarState.focusHelp()};
}

QStringList polish(Desktop &desktop)
{
    PolishCoordinator coordinator;
    PolishCoordinator::Services services;
    services.shortcutText = [&desktop] { return DesktopOffers::shortcutOrCommand(desktop.shortcuts, GlobalShortcutName::polishSelection); };
    coordinator.configure(std::move(services));
    return {coordinator.messageFor({PolishCoordinator::FailureKind::nothingSelected})};
}

QStringList linkSaver(Desktop &desktop)
{
    QStringList texts;
    for (bool readable : {true, false}) {
        LinkSaveCoordinator coordinator;
        LinkSaveCoordinator::Services services;
        services.shortcutText = [&desktop] {
            return DesktopOffers::shortcutOrCommand(desktop.shortcuts, GlobalShortcutName::saveCopiedLink);
        };
        services.readsOtherProgramsClipboard = [readable] { return readable; };
        coordinator.configure(std::move(services));
        texts << coordinator.messageFor({LinkSaveCoordinator::FailureKind::noLink, {}});
    }
    return texts;
}

QStringList recentDictations(Desktop &desktop)
{
    RecentDictationsBubbleState bubble({.now = {},
                                        .shortcutText =
                                            [&desktop] {
                                                return DesktopOffers::shortcutOrCommand(desktop.shortcuts,
                                                                                        GlobalShortcutName::startDictation);
                                            },
                                        .onPick = {},
                                        .onHoverChange = {}});
    return {bubble.emptyText()};
}

// The try-outs' views over this desktop: no key reaches the app, and no portal types into other programs.
struct TryOutServices
{
    NotificationCenter notifications;
    explicit TryOutServices(Desktop &desktop)
        : services{.preferences = desktop.preferences, .shortcuts = desktop.shortcuts, .notifications = notifications}
    {
        services.typesIntoOtherPrograms = [] { return false; };
    }
    OnboardingViewServices services;
};

QList<QuickNoteTrialPhase> quickNotePhases()
{
    return {QuickNoteTrialPhase::idle(), QuickNoteTrialPhase::recording(3), QuickNoteTrialPhase::saving(),
            QuickNoteTrialPhase::processing(QUuid::createUuid()), QuickNoteTrialPhase::transcribed(QUuid::createUuid(), u"x"_s),
            QuickNoteTrialPhase::failed(u"x"_s),
            QuickNoteTrialPhase::ready(QUuid::createUuid(), {})};
}

QStringList quickNoteTryOut(Desktop &desktop)
{
    TryOutServices tryOut(desktop);
    QuickNoteStepState step(tryOut.services);
    const bool command = ShortcutActions::isSwitchText(step.shortcutLabel());
    QStringList texts{step.instruction(), step.shortcutLabel()};
    // As the step asks for each phase.
    for (const QuickNoteTrialPhase &phase : quickNotePhases()) {
        texts << QuickNoteStepState::prompt(phase, command);
        for (bool offersOpen : {true, false})
            texts << QuickNoteStepState::statusText(phase, step.shortcutLabel(), offersOpen,
                                                    typesIntoOtherPrograms(tryOut.services))
                  << QuickNoteStepState::buttonTitle(phase, offersOpen);
    }
    return texts;
}

QStringList dictationTryOut(Desktop &desktop)
{
    TryOutServices tryOut(desktop);
    DictationTrialStepState step(tryOut.services);
    QStringList texts{step.instructionLead() + step.triggerLabel() + step.instructionTail(), step.promptLead(),
                      step.placeholder(), step.statusText(), step.closingSentence()};
    const QString again = ShortcutActions::isSwitchText(step.triggerLabel()) ? u"Run it"_s : u"Press it"_s;
    for (const DictationTrialPhase &phase : {DictationTrialPhase::idle(), DictationTrialPhase::listening(2),
                                             DictationTrialPhase::transcribing(), DictationTrialPhase::inserted(u"x"_s),
                                             DictationTrialPhase::failed(u"x"_s)}) {
        texts << DictationTrialStepState::statusText(phase, again);
        for (bool trusted : {true, false})
            texts << DictationTrialStepState::closingSentence(phase, trusted, typesIntoOtherPrograms(tryOut.services));
    }
    return texts;
}

QStringList meetingsStep(Desktop &desktop)
{
    QStringList texts;
    for (auto state : {SystemAudioProbe::State::unknown, SystemAudioProbe::State::asking, SystemAudioProbe::State::notYet,
                       SystemAudioProbe::State::granted}) {
        const OneActionContent content = MeetingsStepState::content(state, meetingShortcutLabel(desktop.shortcuts));
        texts << content.headline << content.sentence << content.buttonTitle << content.caption;
    }
    return texts;
}

QStringList dashboardLiveCapture(Desktop &desktop)
{
    QStringList texts;
    for (auto phase : {LiveCaptureState::Phase::idle, LiveCaptureState::Phase::recording, LiveCaptureState::Phase::uploading})
        for (bool meeting : {false, true}) {
            // As the row asks.
            const LiveCaptureState::RowText text = LiveCaptureState::rowText(phase, meeting, !DesktopOffers::systemWideKeys(desktop.shortcuts));
            texts << text.title << text.subtitle;
        }
    return texts;
}

QStringList skipNotice(Desktop &desktop)
{
    return {FirstRunWizard::skipNoticeMessage(desktop.shortcuts)};
}

QStringList welcomeNote(Desktop &desktop)
{
    // As the wizard seeds it at its end.
    const WelcomeCopy copy = WelcomeCopy::make(welcomePlatform(desktop.shortcuts,
                                                               dictationTriggerLabel(desktop.preferences, desktop.shortcuts),
                                                               quickNoteShortcutLabel(desktop.preferences, desktop.shortcuts)));
    QStringList texts{copy.message, copy.summary};
    for (const WelcomeCopy::TaskCopy &task : copy.tasks)
        texts << task.title << task.description;
    return texts;
}

QStringList otherAppsNatively(Desktop &)
{
    // Natively on Wayland a dictation made with another program in front is not copied.
    QStringList texts;
    for (auto typing : {TextInsertionService::PortalTyping::offered, TextInsertionService::PortalTyping::refused,
                        TextInsertionService::PortalTyping::unavailable})
        texts << TextInsertionService::portalTypingText(typing, false);
    return texts;
}

const Row rows[] = {
    {"the island's coach card", coachCard,
     {u"QuorvelCore/onboarding/IslandOnboardingCopy.cpp"_s, u"Tuvo_Cortivane/onboarding/island/IslandOnboardingCardState.cpp"_s}},
    {"the island's controls", islandControls, {u"Tuvo_Cortivane/capture/island/face/IslandControlsState.cpp"_s}},
    {"the main toolbar's help", toolbar},
    {"the polish HUD", polish},
    {"the link saver's HUD", linkSaver},
    {"the recent-dictations bubble", recentDictations},
    {"the quick-note try-out", quickNoteTryOut,
     {u"Tuvo_Cortivane/onboarding/trials/QuickNoteStepState.cpp"_s, u"Tuvo_Cortivane/capture/recording/QuickNoteChordTrigger.h"_s}},
    {"the dictation try-out", dictationTryOut, {u"Tuvo_Cortivane/onboarding/trials/DictationTrialStepState.cpp"_s}},
    {"the meetings step", meetingsStep, {u"Tuvo_Cortivane/onboarding/steps/MeetingsStepState.cpp"_s}},
    {"the first run's skip notice", skipNotice, {u"Tuvo_Cortivane/onboarding/wizard/FirstRunWizard.cpp"_s}},
    {"the dashboard's live capture row", dashboardLiveCapture, {u"Tuvo_Cortivane/dashboard/LiveCaptureState.cpp"_s}},
    {"the welcome note", welcomeNote,
     {u"QuorvelCore/onboarding/WelcomeCopy.cpp"_s, u"Tuvo_Cortivane/onboarding/wizard/OnboardingViewServices.cpp"_s}},
    {"Settings → Dictation's other apps, natively", otherAppsNatively},
};

TEST(CommandsOnlyTextSweepTest, WhereNoKeyReachesTheAppNoSentenceNamesOne)
{
    for (const Row &row : rows) {
        Desktop desktop;
        for (const QString &text : row.texts(desktop)) {
            for (const auto &[pattern, what] : commandsOnlyKeyPromises())
                EXPECT_FALSE(pattern.match(text).hasMatch()) << row.where << " names " << what << ": " << text.toStdString();
        }
    }
}

TEST(CommandsOnlyTextSweepTest, TheSentencesNameTheCommandToRun)
{
    Desktop desktop;
    EXPECT_EQ(polish(desktop), QStringList{u"Select some text first, then run --action polish."_s});
    const QStringList links = linkSaver(desktop);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0), u"Copy a link or chat messages first, then run --action save-link."_s);
    EXPECT_FALSE(links.at(1).contains(u"Copy a link"_s)) << "natively the link may have been copied: " << links.at(1).toStdString();
    EXPECT_TRUE(links.at(1).contains(u"window is in front"_s)) << links.at(1).toStdString();
    const IslandOnboardingCardState::Labels labels = IslandOnboardingCardState::labelsFor(desktop.preferences, desktop.shortcuts);
    EXPECT_EQ(labels.startDictation, ShortcutActions::switchText(GlobalShortcutName::startDictation));
    EXPECT_EQ(IslandOnboardingCopy::line(KeyCoachBeat::dictate(false), KeyCoachStage::waiting(), true),
              u"Run it and speak. Run it again when you're done."_s);
    const QStringList welcome = welcomeNote(desktop);
    ASSERT_GE(welcome.size(), 7);
    EXPECT_EQ(welcome.at(4), u"Run "_s + ShortcutActions::switchText(GlobalShortcutName::startDictation) + u" and dictate"_s);
    EXPECT_EQ(welcome.at(6), u"Run "_s + ShortcutActions::switchText(GlobalShortcutName::startRecording) + u" and capture a thought"_s);
}

// Every text an item of the window shows.
QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

// The shortcut sheet of the first run's last step and of Settings → Help, given the commands a desktop without keys
// binds: its sentences say to run each, never to press or hold it.
TEST(CommandsOnlyTextSweepTest, TheShortcutSheetSaysToRunEachCommand)
{
    QmlHarness harness;
    QQuickWindow *window = loadInlineWindow(
        harness, "import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Onboarding\n"
                 "Window { width: 700; height: 500; visible: true\n"
                 "CheatSheetView { width: 600; dictationKey: \"--action dictate\"; noteShortcut: \"--action quick-note\";"
                 " meetingShortcut: \"--action meeting\" } }");
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    const QStringList texts = shownTexts(window->contentItem());
    EXPECT_TRUE(texts.contains(u"Run it, talk, run it again."_s)) << texts.join(u" | "_s).toStdString();
    for (const QString &text : texts) {
        for (const auto &[pattern, what] : commandsOnlyKeyPromises())
            EXPECT_FALSE(pattern.match(text).hasMatch()) << "the sheet names " << what << ": " << text.toStdString();
    }
}

TEST(CommandsOnlyTextSweepTest, WithoutATrayOrAnIslandNoPageOffersThem)
{
    // Offscreen the island cannot show, as on a native Wayland desktop.
    ASSERT_FALSE(DesktopOffers::island());
    TrayPresence::shared().setTrayAvailable(false);
    const QRegularExpression promise(u"\\b(tray|island)\\b"_s, QRegularExpression::CaseInsensitiveOption);
    const struct
    {
        const char *page;
        QByteArray qml;
    } pages[] = {
        {"Settings → Startup", "StartupSettingsPage { anchors.fill: parent }"},
        {"Settings → Appearance", "AppearanceSettingsPage { anchors.fill: parent }"},
        {"the shortcut cheat sheet", "CheatSheetView { width: 600; dictationKey: \"—\"; noteShortcut: \"—\"; meetingShortcut: \"—\" }"},
    };
    for (const auto &page : pages) {
        QmlHarness harness;
        QQuickWindow *window = loadInlineWindow(harness, "import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Settings\n"
                                                         "import TuvoCortivane.Onboarding\n"
                                                         "Window { width: 700; height: 900; visible: true\n"
                                                         + page.qml + " }");
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window)) << page.page;
        for (const QString &text : shownTexts(window->contentItem()))
            EXPECT_FALSE(promise.match(text).hasMatch()) << page.page << " offers: " << text.toStdString();
    }
    TrayPresence::shared().setTrayAvailable(true);
}

// The QML files an item tree's items come from, by file name.
QStringList sourceFiles(QQuickItem *item)
{
    QStringList files;
    if (!item || !item->isVisible())
        return files;
    if (const QQmlContext *context = qmlContext(item))
        files << context->baseUrl().fileName();
    for (QQuickItem *child : item->childItems())
        files << sourceFiles(child);
    return files;
}

// What a first-run view shows over this desktop, and the QML files it is made of.
struct ViewShown
{
    QStringList texts;
    QStringList files;
};

ViewShown shownView(Desktop &desktop, const QByteArray &view, const QVariantMap &objects = {})
{
    TryOutServices tryOut(desktop);
    setAppOnboardingViews(&tryOut.services);
    ViewShown shown;
    {
        QmlHarness harness;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            harness.engine().rootContext()->setContextProperty(it.key(), it.value());
        QQuickWindow *window = loadInlineWindow(harness, "import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Onboarding\n"
                                                         "import TuvoCortivane.Dashboard\nimport TuvoCortivane.Shortcuts\n"
                                                         "Window { width: 760; height: 620; visible: true\n"
                                                         + view + " }");
        if (window && QTest::qWaitForWindowExposed(window)) {
            shown.texts = shownTexts(window->contentItem());
            shown.files = sourceFiles(window->contentItem());
        }
    }
    setAppOnboardingViews(nullptr);
    return shown;
}

// Where a sentence that names a key or typing is true without either, and why. Every other such sentence of the
// folders swept shows only where keys reach the app (and typing into other programs exists).
const QList<std::pair<QString, const char *>> &trueWithoutKeys()
{
    static const char *ownWindow = "a control of the app's own window, pressed or held with the mouse or its own keys";
    static const char *typingPermission =
        "the typing-permission step and its requirement show on an X session only, where keys reach the app";
    static const char *keyCapNames = "a modifier's name for key caps; a command where no key reaches the app has none";
    static const char *notShownHere = "the intro tour's and activation texts of the phone and the web: no view of this app "
                                      "shows them";
    static const char *fourWaysCard = "the dashboard's four-ways card puts the command to run in place of each row's keys "
                                      "(FourWaysCardTest draws it over a desktop where no key reaches the app)";
    static const char *fourWaysHelp = "the help of the four-ways card's Settings and Hide, which names the commands where the "
                                      "card runs commands (FourWaysCardViewState::runsCommands)";
    static const char *fourWaysField = "the dashboard's practice field says to run the command where no key reaches the app "
                                       "and asks this hint only where keys do";
    static const QList<std::pair<QString, const char *>> reasons{
        {u"Hold to talk"_s, ownWindow},
        {u"Or press and hold the button while you speak."_s, ownWindow},
        {u"Press the keys now"_s, "the coach card's key field, offered only where the card's window takes the keyboard"},
        {u"Click here, then press the keys"_s, "the coach card's key field, offered only where the card's window takes the keyboard"},
        {u"Nothing is recorded until you press a key."_s,
         "where no key reaches the app, the user gives each command a key in the desktop's keyboard settings (the ready "
         "step says so): a key still starts a recording"},
        {u"The shortcuts only answer while Tuvo is open."_s, "a bound command too reaches only a running copy"},
        {u"Dictation can't watch your key or type into other apps."_s, typingPermission},
        {u"Tuvo can type for you"_s, typingPermission},
        {u"Let Tuvo type for you"_s, typingPermission},
        {u"This desktop does not let programs type for you. The sheet shows what to do, then come back."_s, typingPermission},
        {u"The sheet is open. Once Tuvo Cortivane can type here, this screen moves on by itself."_s, typingPermission},
        {u"Needed to notice your dictation key and to type the words where your cursor is."_s, typingPermission},
        {u"Dictation can't type for you yet — one permission left"_s, typingPermission},
        {u"Hold the key, talk, let go. Words land at your cursor."_s, fourWaysCard},
        {u"Tap, talk, tap again. Filed with a summary and its tasks."_s, fourWaysCard},
        {u"Tuvo offers when a call starts. Or press the shortcut."_s, fourWaysCard},
        {u"Change the shortcuts for all four"_s, fourWaysHelp},
        {u"Hide this card. Every shortcut stays under Settings, Help."_s, fourWaysHelp},
        {u"Type a quick note"_s, "typing into the island's own composer, not into another program"},
        {u"Ctrl+↩ to save · ⎋ to cancel"_s, "keys of the composer's own window"},
        {u"after the paste: chip="_s, "a launch probe's printed report, not a screen"},
        {u"after typing a link: chip="_s, "a launch probe's printed report, not a screen"},
        {u"Dictate while held, or tap twice for hands-free"_s,
         "the description the desktop's shortcuts portal shows for the dictation key, asked only where the portal binds keys"},
        {u"Copy the command, then bind it to a key in the desktop's keyboard settings"_s, "says where a command gets its key"},
        {u"no shortcut set"_s, "the spoken name of an unset combination, which the Settings pages read out; not swept here"},
        {u"Single key ▾"_s, "the single-key menu of a recorder, offered only where keys reach the app"},
        {u"Function keys can be a shortcut on their own. Letter keys need a modifier, or they would fire while you type."_s,
         "the single-key menu of a recorder, offered only where keys reach the app"},
        {u"Super"_s, keyCapNames},
        {u"Ctrl"_s, keyCapNames},
        {u"Alt"_s, keyCapNames},
        {u"Shift"_s, keyCapNames},
        {u"Talk on your iPhone or Apple Watch. No typing, no folders."_s, notShownHere},
        {u"Return to a clear note instead of searching every app."_s, notShownHere},
        {u"Dictate into any app, save a Quick Note, or record a call or meeting. Use the island controls or your configured "
         "shortcuts."_s,
         notShownHere},
        {u"to dictate into any app,"_s, notShownHere},
        {u"or use your shortcuts."_s, notShownHere},
        {u"Hold"_s, fourWaysField},
        {u"Press"_s, fourWaysField},
        {u"talk, press again. Your words land here."_s, fourWaysField},
        {u"Dictate into any app"_s,
         "a title of what dictation does: words reach other programs wherever the desktop's portal types, and the "
         "try-outs say where they wait where it does not"},
        {u"Give each command a key in the desktop's keyboard settings (Settings, Dictation lists them). Practice again "
         "under Settings, Help."_s,
         "says where the commands get their keys"},
        {u"That's dictation, and nothing was saved to your notes. This desktop lets Tuvo type only into its own windows: "
         "dictated with another app in front, the words wait in the Dictation history."_s,
         "says what is true without typing into other programs"},
        {u"Tap below to create your Cortivane."_s, notShownHere},
        {u"Tap the pink record button at the bottom right of your iPhone screen."_s, notShownHere},
        {u"Speak freely, then tap Save. Tuvo turns your thought into a clear note."_s, notShownHere},
        {u"Tap the pink button at the bottom right."_s, notShownHere},
        {u"then tap Save."_s, notShownHere},
        {u"Open Tuvo on your Apple Watch and tap the pink microphone to record."_s, notShownHere},
    };
    return reasons;
}

// The first run, the coach card's copy and the dashboard.
const QStringList sweptFolders{u"Tuvo_Cortivane/onboarding"_s, u"QuorvelCore/onboarding"_s, u"Tuvo_Cortivane/dashboard"_s,
                               u"Tuvo_Cortivane/capture"_s, u"Tuvo_Cortivane/shortcuts"_s};

// A sentence the sources write over two lines is listed whole; each of its pieces is listed by it.
bool listedFor(const QString &listed, const QString &piece)
{
    return listed == piece || (piece.contains(u' ') && listed.contains(piece));
}

// The rows of this sweep come from the sources: every sentence of the first run, the coach card and the capture
// copy that names a key, a key verb or typing into other programs. Each either is true where no key reaches the
// app (with its reason above) or comes from a file some surface of the sweep shows, and no surface shows it.
TEST(CommandsOnlyTextSweepTest, EverySentenceThatNamesAKeyShowsOnlyWhereKeysReachTheApp)
{
    const QList<KeyedSentence> sentences = keyedSentences(
        QStringLiteral(TUVO_SOURCE_DIR), sweptFolders);
    ASSERT_GT(sentences.size(), 40) << "the scan found almost nothing: is the source tree at " TUVO_SOURCE_DIR "?";

    QStringList shown;
    QSet<QString> files;
    for (const Row &row : rows) {
        Desktop desktop;
        shown << row.texts(desktop);
        for (const QString &file : row.files)
            files << file;
    }
    // The first run's ready step ("You're set") and the quick-note try-out as drawn.
    Desktop desktop;
    const ViewShown ready = shownView(desktop, "ReadyStep { width: 720 }");
    ASSERT_TRUE(ready.texts.contains(u"You're set"_s)) << ready.texts.join(u" | "_s).toStdString();
    const ViewShown quickNote = shownView(desktop, "QuickNoteStep { width: 612 }");
    ASSERT_FALSE(quickNote.texts.isEmpty());
    // The dashboard's recent notes with none yet, naming what the page asks.
    ManualClock clock;
    LiveCaptureState live(nullptr, clock);
    const ViewShown recent = shownView(
        desktop, "RecentCard { width: 600; liveCapture: live; emptyKeyText: keyText }",
        {{u"live"_s, QVariant::fromValue(&live)},
         {u"keyText"_s, DashboardViewState::recentEmptyKeyText(desktop.shortcuts, desktop.preferences)}});
    ASSERT_FALSE(recent.texts.isEmpty());
    // A shortcut's row in Settings: the command to bind in place of the keys to press.
    ShortcutRecorderState recorderState(desktop.shortcuts);
    const ViewShown recorder = shownView(desktop, "ShortcutRecorder { name: \"startDictation\"; recorder: recorderState }",
                                         {{u"recorderState"_s, QVariant::fromValue(&recorderState)}});
    ASSERT_FALSE(recorder.files.isEmpty());
    files << u"Tuvo_Cortivane/onboarding/steps/ReadyStepState.cpp"_s << u"Tuvo_Cortivane/dashboard/DashboardViewState.cpp"_s;
    for (const ViewShown *view : {&ready, &quickNote, &recent, &recorder}) {
        shown << view->texts;
        for (const QString &file : view->files)
            files << file;
    }

    for (const KeyedSentence &sentence : sentences) {
        const auto reason = std::find_if(trueWithoutKeys().cbegin(), trueWithoutKeys().cend(),
                                         [&](const auto &entry) { return listedFor(entry.first, sentence.text); });
        if (reason != trueWithoutKeys().cend())
            continue;
        const QString where = sentence.file + u':' + QString::number(sentence.line);
        EXPECT_TRUE(files.contains(sentence.file) || files.contains(QFileInfo(sentence.file).fileName()))
            << where.toStdString() << " \"" << sentence.text.toStdString()
            << "\" names a key, and no surface of the sweep shows its file where no key reaches the app";
        for (const QString &text : std::as_const(shown))
            EXPECT_FALSE(showsPiece(text, sentence.text))
                << where.toStdString() << " \"" << sentence.text.toStdString() << "\" shows where no key reaches the app: "
                << text.toStdString();
    }
    for (const QString &text : ready.texts + quickNote.texts + recent.texts + recorder.texts) {
        for (const auto &[pattern, what] : commandsOnlyKeyPromises())
            EXPECT_FALSE(pattern.match(text).hasMatch()) << "the view names " << what << ": " << text.toStdString();
    }
}

// A reason kept for a sentence that is gone would hide the next one written like it.
TEST(CommandsOnlyTextSweepTest, EachSentenceKeptWithAReasonIsStillInTheSources)
{
    const QList<KeyedSentence> sentences = keyedSentences(
        QStringLiteral(TUVO_SOURCE_DIR), sweptFolders);
    for (const auto &reason : trueWithoutKeys()) {
        const QString &text = reason.first;
        EXPECT_TRUE(std::any_of(sentences.cbegin(), sentences.cend(),
                                [&](const KeyedSentence &s) { return listedFor(text, s.text); }))
            << text.toStdString();
    }
}

// With no portal to type, the try-outs say what is true: no "every app", no "Dictation typed it".
TEST(CommandsOnlyTextSweepTest, WithoutTypingIntoOtherProgramsTheTryOutsPromiseNone)
{
    Desktop desktop;
    for (const QString &text : dictationTryOut(desktop) + quickNoteTryOut(desktop)) {
        EXPECT_FALSE(text.contains(u"every app"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"Dictation typed it"_s)) << text.toStdString();
    }
    TryOutServices tryOut(desktop);
    tryOut.services.typesIntoOtherPrograms = {};
    EXPECT_TRUE(typesIntoOtherPrograms(tryOut.services)) << "none: as on an X display, where the permission decides";
}

} // namespace
} // namespace quorvel::test
