// Every sentence of the island, its coach card, the try-outs, polish, the link saver, the dictation history, the
// read-aloud hint, the sign-in screen and the Settings pages, as a desktop where no key reaches the app (a Wayland
// desktop without the shortcuts portal, and no portal that types) shows them: each names the bound `--action`
// command to run, or nothing, and never a combination to press, a key to hold, or a copy the desktop does not make.
// Each row builds its texts through what the app itself asks (DesktopOffers over a registry of that desktop). The
// sentence sweep finds its sentences in the sources of the whole app (KeyedSentences.h): each that names a key, a key
// verb or typing into other programs is a combination of the app's own windows, is listed with why it is true
// without keys, or comes from a file a row or a drawn view shows, and none shows; a sentence the code gains is in it.
// And the pages rendered without a tray and without the island promise neither.
#include "CommandsOnlyRegistry.h"
#include "CommandsOnlySettingsPages.h"
#include "CurrentDesktopForTest.h"
#include "KeyedSentences.h"
#include "../settings/InlineWindow.h"
#include "ManualClock.h"
#include "WaylandSessionForTest.h"
#include "QmlHarness.h"

#include "capture/island/face/IslandControlsState.h"
#include "TextInsertionService.h"
#include "TrayPresence.h"
#include "FocusTimerService.h"
#include "MainToolbarState.h"
#include "MainWindowMeetings.h"
#include "dictation/AutoInsertSetupSheetState.h"
#include "dictation/DictationHistoryView.h"
#include "dictation/LinkSaveCoordinator.h"
#include "dictation/PolishCoordinator.h"
#include "dictation/RecentDictationsBubbleState.h"
#include "SignInView.h"
#include "capture/recording/QuickNoteChordTrigger.h"
#include "onboarding/IslandOnboardingCopy.h"
#include "onboarding/island/IslandOnboardingCardState.h"
#include "dashboard/DashboardViewState.h"
#include "dashboard/FourWaysCardViewState.h"
#include "onboarding/ModeUsageTracker.h"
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
#include "readaloud/ReadAloudCoordinator.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Nothing types into other programs on it; keys from other programs reach the app only where `keys`.
struct Desktop
{
    // The two registries are sibling classes, so the conditional has no common type until one side
    // is cast to the base. The default picks the registry where no key arrives; Desktop(true)
    // picks the other.
    explicit Desktop(bool keys = false)
        : shortcuts(keys ? static_cast<GlobalShortcutRegistry &>(keysReach) : commandsOnly)
    {
    }
    // Declared first because both registries are constructed from it, and they share it as one
    // store whichever of them is in use.
    InMemoryPreferences preferences;
    CommandsOnlyRegistry commandsOnly{preferences};
    KeysReachRegistry keysReach{preferences};
    // Has to stay below both registries: it is bound to one of them in the constructor. The rows
    // work through this reference and so never need to know which kind of desktop they are on.
    GlobalShortcutRegistry &shortcuts;
};

struct Row
{
    // Printed in front of a failing text, so it should name the surface as a reader would look for
    // it.
    const char *where;
    // Called with a Desktop made for this one call. A row may therefore change the registry or the
    // preferences, as the read-aloud row does, without touching the rows after it.
    std::function<QStringList(Desktop &)> texts;
    // The source files whose texts the row shows.
    QStringList files = {};
};

// Gathers the steps, the voice ways, the labels themselves, and then each beat's line in each
// stage together with its hints. All of them come from one set of labels, so a combination that
// slips into a label shows up in the sentences built around it too.
QStringList coachCard(Desktop &desktop)
{
    const IslandOnboardingCardState::Labels labels = IslandOnboardingCardState::labelsFor(desktop.preferences, desktop.shortcuts, true);
    QStringList texts = IslandOnboardingCopy::steps(labels.dictation, labels.holdToTalk, labels.quickNote, labels.meeting);
    for (const IslandOnboardingCopy::VoiceWay &way :
         IslandOnboardingCopy::voiceWays(labels.dictation, labels.holdToTalk, labels.quickNote, labels.meeting))
        texts << way.detail;
    texts << labels.dictation << labels.startDictation << labels.quickNote << labels.meeting;
    // Each beat is paired with the label the user acts on in it, because that label decides below
    // whether the sentence speaks of running a command or of pressing a key.
    const QList<std::pair<KeyCoachBeat, QString>> beats{
        {KeyCoachBeat::dictate(labels.holdToTalk), labels.startDictation},
        {KeyCoachBeat::quickNote(), labels.quickNote},
        {KeyCoachBeat::meeting(), labels.meeting},
    };
    // The 2 and the "x" are sample values that let these stages produce a sentence. With three
    // beats and six stages the loop below asks for 18 lines. A stage added to the card is checked
    // only once it is listed here.
    const QList<KeyCoachStage> stages{KeyCoachStage::waiting(), KeyCoachStage::pressed(), KeyCoachStage::reacting(2),
                                      KeyCoachStage::working(), KeyCoachStage::delivered(), KeyCoachStage::failed(u"x"_s)};
    for (const auto &[beat, label] : beats) {
        // As the card asks: the beat's label is a command to run.
        const bool command = ShortcutActions::isSwitchText(label);
        for (const KeyCoachStage &stage : stages)
            texts << IslandOnboardingCopy::line(beat, stage, command, false);
        for (KeyCoachHint hint : {KeyCoachHint::holdLonger, KeyCoachHint::pressAgainToStop, KeyCoachHint::nothingHappened}) {
            // The hint to hold longer makes sense only for a beat that has a key to hold. Asking
            // for it on the other beats would test a sentence about holding that does not belong
            // to them.
            if (hint == KeyCoachHint::holdLonger && !beat.holdKey())
                continue;
            texts << IslandOnboardingCopy::hintText(hint, beat, labels.hasTriggerKey, command);
        }
    }
    return texts;
}

// Asks the texts of IslandControlsState directly, without building the island: a hint and a
// tooltip for each control at rest, then the tooltip of the whole island while dictating and while
// recording a meeting.
QStringList islandControls(Desktop &desktop)
{
    IslandControlsState::TextInputs inputs;
    inputs.typesIntoOtherPrograms = false;
    // As the island's services ask.
    inputs.shortcut = [&desktop](GlobalShortcutName name) {
        // An empty answer means that no combination can reach the app. It is replaced by the
        // noShortcut marker, so the text functions are told about the missing shortcut instead of
        // getting an empty string to put into a sentence.
        const QString text = DesktopOffers::reachableShortcut(desktop.shortcuts, name);
        return text.isEmpty() ? IslandControlsState::noShortcut : text;
    };
    QStringList texts;
    // Default inputs stand for an island at rest; the two copies further down each change just the
    // fields for the state they show.
    const IslandInputs rest;
    for (IslandControl control : IslandControls::all)
        texts << IslandControlsState::hint(control, rest, inputs) << IslandControlsState::tooltip(control, rest, inputs);
    IslandInputs dictating;
    dictating.dictation = DictationCoordinator::Phase::listening;
    texts << IslandControlsState::islandTooltip(dictating, {}, inputs);
    IslandInputs recording;
    // Both fields are needed: the phase says that a recording runs, and isMeeting on the next line
    // makes it a meeting's.
    recording.voice = VoiceCaptureCoordinator::PhaseState::recording;
    recording.isMeeting = true;
    texts << IslandControlsState::islandTooltip(recording, {}, inputs);
    return texts;
}

// An empty calendar, so the toolbar can be built without meetings and its help does not depend on
// the day the test runs.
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
    // The callback returns a finished task at once. The clock, the timer and the meetings are
    // declared before the toolbar state that is built from them, so they are also destroyed after
    // it.
    FocusTimerService focus(clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; });
    NoMeetings meetings;
    MainToolbarState toolbarState(focus, desktop.shortcuts, meetings);
    return {toolbarState.focusHelp()};
}

// Hands the failure straight to messageFor, so no selection is read and no polishing starts. The
// other services stay unset, because this message is the only thing asked of the coordinator.
QStringList polish(Desktop &desktop)
{
    PolishCoordinator coordinator;
    PolishCoordinator::Services services;
    services.shortcutText = [&desktop] { return DesktopOffers::shortcutOrCommand(desktop.shortcuts, GlobalShortcutName::polishSelection); };
    coordinator.configure(std::move(services));
    return {coordinator.messageFor({PolishCoordinator::FailureKind::nothingSelected})};
}

// Returns two messages in a fixed order: first where other programs' clipboard can be read, then
// where it cannot. TheSentencesNameTheCommandToRun takes them by index, so the order of the loop
// must stay.
QStringList linkSaver(Desktop &desktop)
{
    QStringList texts;
    for (bool readable : {true, false}) {
        // A new coordinator for each answer, so that the second message comes from its own
        // services and owes nothing to the first pass.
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

// Asks for the text of an empty bubble, the one that has to tell how to start a dictation. The
// callbacks for picking and hovering stay empty, as nothing is clicked here.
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
    // Must stay above services, which is constructed from it.
    NotificationCenter notifications;
    explicit TryOutServices(Desktop &desktop)
        : services{.preferences = desktop.preferences, .shortcuts = desktop.shortcuts, .notifications = notifications}
    {
        // Set apart from the constructor's list so that a test can replace it afterwards: one
        // clears it to see what an unset answer means.
        services.typesIntoOtherPrograms = [] { return false; };
    }
    OnboardingViewServices services;
};

// Sample values for the try-out's phases: 3 for a recording, fresh ids, and "x" for a transcript
// or an error. quickNoteTryOut sees no other phases, so a new one has to be added here to be
// checked.
QList<QuickNoteTrialPhase> quickNotePhases()
{
    return {QuickNoteTrialPhase::idle(), QuickNoteTrialPhase::recording(3), QuickNoteTrialPhase::saving(),
            QuickNoteTrialPhase::processing(QUuid::createUuid()), QuickNoteTrialPhase::transcribed(QUuid::createUuid(), u"x"_s),
            QuickNoteTrialPhase::failed(u"x"_s),
            QuickNoteTrialPhase::ready(QUuid::createUuid(), {})};
}

// Takes the instruction and the label from a live step, and the rest from static functions that
// are given each phase in turn. That reaches phases such as saving or failed without recording
// anything. Seven phases with one prompt and two pairs of status and button title make 35 calls.
QStringList quickNoteTryOut(Desktop &desktop)
{
    TryOutServices tryOut(desktop);
    QuickNoteStepState step(tryOut.services);
    // The prompts are worded by what the label is: if it is the text of a command line switch,
    // they are asked for their command form.
    const bool command = ShortcutActions::isSwitchText(step.shortcutLabel());
    QStringList texts{step.instruction(), step.shortcutLabel()};
    // As the step asks for each phase.
    for (const QuickNoteTrialPhase &phase : quickNotePhases()) {
        texts << QuickNoteStepState::prompt(phase, command);
        // Both values are tried, because whether the note can be opened changes the status and the
        // button title.
        for (bool offersOpen : {true, false})
            texts << QuickNoteStepState::statusText(phase, step.shortcutLabel(), offersOpen,
                                                    typesIntoOtherPrograms(tryOut.services))
                  << QuickNoteStepState::buttonTitle(phase, offersOpen);
    }
    return texts;
}

// Joins what the live step says now with the status and closing sentence of each phase, asked of
// static functions. The phases are not played through, so no microphone and no dictation are
// needed.
QStringList dictationTryOut(Desktop &desktop)
{
    TryOutServices tryOut(desktop);
    DictationTrialStepState step(tryOut.services);
    // Lead, label and tail are joined before they are checked. A promise can lie across the joint:
    // a lead that ends in "Press" and a label that begins with "the keys" match a pattern
    // together, and neither does alone.
    QStringList texts{step.instructionLead() + step.triggerLabel() + step.instructionTail(), step.promptLead(),
                      step.placeholder(), step.statusText(), step.closingSentence()};
    // If the label were not a command, this would be "Press it", which the pattern for a key to
    // press matches. A label that wrongly names a combination can thus also be caught through the
    // status texts.
    const QString again = ShortcutActions::isSwitchText(step.triggerLabel()) ? u"Run it"_s : u"Press it"_s;
    for (const DictationTrialPhase &phase : {DictationTrialPhase::idle(), DictationTrialPhase::listening(2),
                                             DictationTrialPhase::transcribing(), DictationTrialPhase::inserted(u"x"_s),
                                             DictationTrialPhase::failed(u"x"_s)}) {
        texts << DictationTrialStepState::statusText(phase, again);
        // The closing sentence is asked with and without the typing permission; whether anything
        // types into other programs comes from the services, where it is false.
        for (bool trusted : {true, false})
            texts << DictationTrialStepState::closingSentence(phase, trusted, typesIntoOtherPrograms(tryOut.services));
    }
    return texts;
}

// Takes headline, sentence, button title and caption from each of the four probe states, without
// probing the computer's sound.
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

// Covers three phases, each as a plain recording and as a meeting. That makes six row texts with a
// title and a subtitle each, or 12 strings.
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

// Asks for the notice twice, once with the default of its last argument and once with false, so
// both wordings are checked.
QStringList skipNotice(Desktop &desktop)
{
    return {FirstRunWizard::skipNoticeMessage(desktop.shortcuts), FirstRunWizard::skipNoticeMessage(desktop.shortcuts, false)};
}

QStringList welcomeNote(Desktop &desktop)
{
    // As the wizard seeds it at its end.
    const WelcomeCopy copy = WelcomeCopy::make(welcomePlatform(desktop.shortcuts,
                                                               dictationTriggerLabel(desktop.preferences, desktop.shortcuts),
                                                               quickNoteShortcutLabel(desktop.preferences, desktop.shortcuts),
                                                               false));
    // The order is used elsewhere by index: message at 0, summary at 1, then a title and a
    // description for each task. The second task's title is therefore at 4 and the third's at 6,
    // which is where TheSentencesNameTheCommandToRun looks for the commands.
    QStringList texts{copy.message, copy.summary};
    for (const WelcomeCopy::TaskCopy &task : copy.tasks)
        texts << task.title << task.description;
    return texts;
}

// The desktop is not needed, since the text depends on the portal's answer alone. The parameter is
// there so that the function fits the type of Row::texts.
QStringList otherAppsNatively(Desktop &)
{
    // Natively on Wayland a dictation made with another program in front is not copied.
    QStringList texts;
    for (auto typing : {TextInsertionService::PortalTyping::offered, TextInsertionService::PortalTyping::refused,
                        TextInsertionService::PortalTyping::unavailable})
        texts << TextInsertionService::portalTypingText(typing, false);
    return texts;
}

// The dictation history's own words, over this desktop where nothing types into other programs.
QStringList dictationHistory(Desktop &desktop)
{
    ManualClock clock;
    NotificationCenter notifications;
    // Many collaborators are null or empty because just four texts are read from the view and no
    // history is loaded. Reading more from it here may need real ones.
    DictationHistoryView view(DictationHistoryView::Collaborators{nullptr, nullptr, desktop.shortcuts, notifications, clock,
                                                                  [] { return false; }, {}, {}, {}, nullptr, {}, {},
                                                                  [] { return false; }});
    return {view.introTitle(), view.introLine(), view.emptyInstruction(), view.polishTooltip()};
}

// The read-aloud hint with a combination stored from before, which no key reaches here; the card says "Or press"
// only with the combination the coordinator names.
QStringList readAloudHint(Desktop &desktop)
{
    // Stores a combination on purpose: a hint that repeated it as "Meta+Shift+R" would match the
    // pattern for a combination. This writes to the registry, which is why the rows must not share
    // one Desktop.
    desktop.shortcuts.setShortcut(GlobalShortcutName::readAloud, QKeySequence(u"Meta+Shift+R"_s));
    ReadAloudCoordinator coordinator(&desktop.shortcuts);
    // Both are returned, because the hint alone would not show whether the coordinator still hands
    // the stored combination to the card.
    return {coordinator.hintText(), coordinator.shortcutText()};
}

// Each column of the dashboard's four-ways card, as its rows ask.
QStringList fourWaysCard(Desktop &desktop)
{
    // Asks for the card's content as a desktop sees it that runs commands: the second argument is
    // true where system-wide keys are missing.
    QStringList texts;
    for (FourWaysMode mode : allFourWaysModes()) {
        const FourWaysCardViewState::ModeContent content =
            FourWaysCardViewState::content(mode, !DesktopOffers::systemWideKeys(desktop.shortcuts), false);
        texts << content.title << content.description;
    }
    return texts;
}

// Builds the view for one call and keeps just its subtitle; of the actions, only the answer about
// typing is filled in.
QStringList signIn(Desktop &)
{
    SignInActions actions;
    actions.typesIntoOtherPrograms = [] { return false; };
    return {SignInView(std::move(actions)).subtitle()};
}

// The table behind the sweeps: several tests and shownWhereNoKeyReachesTheApp run through it, so a
// new row is checked by all of them. A row without files still has its texts checked, but accounts
// for no source file. The paths are compared with those of the source scan and must be relative to
// the source tree, as in "Tuvo_Cortivane/account/SignInView.cpp".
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
    {"Settings → Dictation's other apps, natively", otherAppsNatively, {u"Tuvo_Cortivane/desktoptext/TextInsertionService.cpp"_s}},
    {"the dictation history", dictationHistory, {u"Tuvo_Cortivane/dictation/DictationHistoryView.cpp"_s}},
    {"the read-aloud hint", readAloudHint, {u"Tuvo_Cortivane/readaloud/ReadAloudCoordinator.cpp"_s}},
    {"the sign-in screen", signIn, {u"Tuvo_Cortivane/account/SignInView.cpp"_s}},
    {"the dashboard's four-ways card", fourWaysCard,
     {u"Tuvo_Cortivane/dashboard/FourWaysCardViewState.cpp"_s, u"Tuvo_Cortivane/desktoptext/DictationReachText.cpp"_s}},
};

// Checks each text of each row against each pattern. The expectations do not stop the test, so one
// run lists all the sentences that have to change, each with its surface and the kind of promise
// it makes.
TEST(CommandsOnlyTextSweepTest, WhereNoKeyReachesTheAppNoSentenceNamesOne)
{
    for (const Row &row : rows) {
        // Made inside the loop, so a combination one row stores is gone before the next row asks
        // for its texts.
        Desktop desktop;
        for (const QString &text : row.texts(desktop)) {
            for (const auto &[pattern, what] : commandsOnlyKeyPromises())
                EXPECT_FALSE(pattern.match(text).hasMatch()) << row.where << " names " << what << ": " << text.toStdString();
        }
    }
}

// The counterpart of the check before it: a sentence that said nothing at all would pass there,
// while here the wording must name the command. Full sentences are compared, so a change of
// wording in the app has to be made here too.
TEST(CommandsOnlyTextSweepTest, TheSentencesNameTheCommandToRun)
{
    Desktop desktop;
    EXPECT_EQ(polish(desktop), QStringList{u"Select some text first, then run --action polish."_s});
    const QStringList links = linkSaver(desktop);
    // Stops the test here if the size is wrong, because at() must not be called with an index
    // outside the list.
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0), u"Copy a link or chat messages first, then run --action save-link."_s);
    // Where the clipboard of other programs cannot be read, the user may have copied a link
    // already. Telling them to copy one would be wrong, so the second message has to speak of the
    // window in front instead.
    EXPECT_FALSE(links.at(1).contains(u"Copy a link"_s)) << "natively the link may have been copied: " << links.at(1).toStdString();
    EXPECT_TRUE(links.at(1).contains(u"window is in front"_s)) << links.at(1).toStdString();
    const IslandOnboardingCardState::Labels labels = IslandOnboardingCardState::labelsFor(desktop.preferences, desktop.shortcuts, true);
    EXPECT_EQ(labels.startDictation, ShortcutActions::switchText(GlobalShortcutName::startDictation));
    EXPECT_EQ(IslandOnboardingCopy::line(KeyCoachBeat::dictate(false), KeyCoachStage::waiting(), true, false),
              u"Run it and speak. Run it again when you're done."_s);
    const QStringList welcome = welcomeNote(desktop);
    // The highest index read below is 6, so at least seven texts are needed: message, summary, two
    // whole tasks and the title of the third.
    ASSERT_GE(welcome.size(), 7);
    EXPECT_EQ(welcome.at(4), u"Run "_s + ShortcutActions::switchText(GlobalShortcutName::startDictation) + u" and dictate"_s);
    EXPECT_EQ(welcome.at(6), u"Run "_s + ShortcutActions::switchText(GlobalShortcutName::startRecording) + u" and capture a thought"_s);
}

// The shortcut sheet of the first run's last step and of Settings → Help, given the commands a desktop without keys
// binds: its sentences say to run each, never to press or hold it.
TEST(CommandsOnlyTextSweepTest, TheShortcutSheetSaysToRunEachCommand)
{
    // The harness owns the engine and stays alive to the end of the test, because the window's
    // items are read after loading.
    QmlHarness harness;
    QQuickWindow *window = loadInlineWindow(
        harness, "import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Onboarding\n"
                 "Window { width: 700; height: 500; visible: true\n"
                 "CheatSheetView { width: 600; dictationTitle: \"Dictate into Tuvo's windows\";"
                 " dictationKey: \"--action dictate\"; noteShortcut: \"--action quick-note\";"
                 " meetingShortcut: \"--action meeting\" } }");
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    const QStringList texts = shownTexts(window->contentItem());
    // A known sentence must be there first. Without it, a sheet that drew nothing would give an
    // empty list and the loop below would pass without checking anything.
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
    // Changes the flag that the whole process shares, before a page is loaded, so the pages are
    // built as on a desktop without a tray.
    TrayPresence::shared().setTrayAvailable(false);
    // Matches whole words in either case: "Tray" and "the island" are found, while "stray" is not.
    const QRegularExpression promise(u"\\b(tray|island)\\b"_s, QRegularExpression::CaseInsensitiveOption);
    const struct
    {
        const char *page;
        QByteArray qml;
    } pages[] = {
        {"Settings → Startup", "StartupSettingsPage { anchors.fill: parent }"},
        {"Settings → Appearance", "AppearanceSettingsPage { anchors.fill: parent }"},
        {"the shortcut cheat sheet", "CheatSheetView { width: 600; dictationTitle: \"Dictate\"; dictationKey: \"—\"; noteShortcut: \"—\";"
                                     " meetingShortcut: \"—\" }"},
    };
    for (const auto &page : pages) {
        // Each page gets an engine of its own, so nothing one page loaded or set is left for the
        // next.
        QmlHarness harness;
        QQuickWindow *window = loadInlineWindow(harness, "import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Settings\n"
                                                         "import TuvoCortivane.Onboarding\n"
                                                         "Window { width: 700; height: 900; visible: true\n"
                                                         + page.qml + " }");
        // An undrawn page would show no texts and pass the loop below, so the test stops here and
        // names the page.
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window)) << page.page;
        for (const QString &text : shownTexts(window->contentItem()))
            EXPECT_FALSE(promise.match(text).hasMatch()) << page.page << " offers: " << text.toStdString();
    }
    // Puts the shared flag to true for the tests that run after this one.
    TrayPresence::shared().setTrayAvailable(true);
}

// What a first-run view shows over this desktop, and the QML files it is made of.
ViewShown shownView(Desktop &desktop, const QByteArray &view, const QVariantMap &objects = {})
{
    // Lives on this stack frame, while the views reach it through a pointer set for the whole app.
    // The steps below therefore have a strict order: set the pointer, draw, destroy the engine,
    // clear the pointer.
    TryOutServices tryOut(desktop);
    setAppOnboardingViews(&tryOut.services);
    ViewShown shown;
    {
        // This inner block ends the engine, and with it the drawn items, while the services still
        // exist. Without it the harness would outlive the call that clears the pointer, and items
        // could look for services that are no longer set.
        QmlHarness harness;
        // As with the Settings pages, the objects are published before loading and stay the
        // caller's own. Their keys must match the names used in the view string.
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            harness.engine().rootContext()->setContextProperty(it.key(), it.value());
        QQuickWindow *window = loadInlineWindow(harness, "import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Onboarding\n"
                                                         "import TuvoCortivane.Dashboard\nimport TuvoCortivane.Shortcuts\n"
                                                         "import TuvoCortivane.Dictation\n"
                                                         "Window { width: 760; height: 620; visible: true\n"
                                                         + view + " }");
        // If the window does not load or is not exposed, the result stays empty. That is not
        // reported here, so callers check the texts or files before they rely on them.
        if (window && QTest::qWaitForWindowExposed(window)) {
            shown.texts = shownTexts(window->contentItem());
            shown.files = sourceFiles(window->contentItem());
        }
    }
    // Clears the pointer before tryOut goes out of scope, so nothing drawn later can follow it to
    // a destroyed object.
    setAppOnboardingViews(nullptr);
    return shown;
}

// Where a sentence that names a key or typing is true without either, and why. Every other such sentence of the
// folders swept shows only where keys reach the app (and typing into other programs exists).
const QList<std::pair<QString, const char *>> &trueWithoutKeys()
{
    // Reasons that several sentences share are named once here. They are written for the reader:
    // the tests use the sentence of a pair and never its reason, so a sentence counts as settled
    // simply by being in the list.
    static const char *ownWindow = "a control of the app's own window, pressed or held with the mouse or its own keys";
    static const char *typingPermission =
        "the typing-permission step and its requirement show on an X session only, where keys reach the app";
    static const char *singleKeyMenu = "a function key of a recorder's single-key menu, offered only where keys reach the app";
    static const char *keyCapNames = "a modifier's name for key caps; a command where no key reaches the app has none";
    static const char *notShownHere = "the intro tour's and activation texts of the phone and the web: no view of this app "
                                      "shows them";
    static const char *fourWaysHelp = "the help of the four-ways card's Settings and Hide, which names the commands where the "
                                      "card runs commands (FourWaysCardViewState::runsCommands)";
    static const char *fourWaysField = "the dashboard's practice field says to run the command where no key reaches the app "
                                       "and asks this hint only where keys do";
    static const char *ownField = "typing or pasting into a field of the app's own window, which has the keyboard where "
                                  "the user clicked into it";
    static const char *callField = "a control of the app's own window: the call card's Type and its message field (the "
                                   "card takes the keyboard where a window manager manages it), the feedback form's label "
                                   "for the kind of feedback";
    static const char *userPastes = "the paste keys of the program the user pastes into, said once the app copied the words "
                                    "there: the user's keys reach that program";
    static const char *notTyped = "says that nothing is typed into other programs here, and why";
    static const char *clicked = "a button to click (Retry, Done), as the screen names it; not a key";
    static const char *notAScreen = "not a text of a screen: a line for the model, a quote character in code, a task's "
                                    "name in the log, a server's message matched";
    static const char *desktopKeys = "the key the user gives a command in the desktop's keyboard settings: the desktop "
                                     "hears it and runs the command";
    static const char *fromAnyProgram = "what the captures, the call and the link saver do from any program: the commands "
                                        "the desktop's keys run, too";
    static const char *insertion = "the insertion setting's choice: typed where the desktop's portal types";
    static const char *autoInsertSheet = "the sheet that tells how to let dictation type: on a desktop that does not, it "
                                         "says so and promises typing for the X11 session its steps lead to";
    static const char *noKeyHere = "says that this desktop takes no key for the app, and what to do instead";
    // Each sentence has to be written exactly as the sources hold it, down to curly or straight
    // apostrophes, dashes and ellipses, since the comparison is by character. One that matches
    // nothing in the sources makes EachSentenceKeptWithAReasonIsStillInTheSources fail, so an
    // entry is changed along with its sentence.
    static const QList<std::pair<QString, const char *>> reasons{
        {u"This desktop takes no key for Tuvo, not even one alone, and has no settings"_s, noKeyHere},
        {u"This desktop takes no key for Tuvo and has no settings that bind one to a command:"_s, noKeyHere},
        {u"Copy the command to run it from a terminal or a launcher: this desktop has no settings that bind it to a key"_s,
         noKeyHere},
        {u"The command starts, pauses, or resumes the focus timer. This desktop has no settings that give it a key: run it "
         "from a terminal or a launcher."_s,
         noKeyHere},
        {u"This desktop has no settings that give a command a key: run each from a terminal or a launcher."_s, noKeyHere},
        {u"This desktop has no settings that give a command a key: run the command from a terminal or a launcher."_s,
         noKeyHere},
        {u"This desktop has no settings that give a command a key: run each from a terminal or a launcher (Settings, "
         "Dictation lists them). Practice again under Settings, Help."_s,
         noKeyHere},
        {u"On this desktop the chord reaches Tuvo only in its own windows, and the desktop has no settings that give a "
         "command a key: start a quick note from the island or Tuvo's windows."_s,
         noKeyHere},
        {u"Type one above, capture tasks from an entry, or ask Tuvo to add one."_s, ownField},
        {u"Type the language's name, for example Polish or Arabic."_s, ownField},
        {u"No entries yet. Record or type one below."_s, ownField},
        {u"Paste a Google Meet, Zoom, or Teams link. Your Cortivane bot joins the call, records it, and turns the meeting "
         "into a note with summary and action items."_s,
         ownField},
        {u"The desktop app has its own login. For the bridge, open a terminal, run the command below, sign in, and paste "
         "the token it prints."_s,
         ownField},
        {u"Paste the token"_s, ownField},
        {u"Paste text"_s, ownField},
        {u"Paste or type the text to read…"_s, ownField},
        {u"Paste or type the text to read"_s, ownField},
        {u"Read aloud — select an area or paste text"_s, ownField},
        {u"You also typed in this chat on this computer while the reply ran, so the chat split in two. Nothing was lost."_s,
         ownField},
        {u"Type notes — they'll be woven into the summary"_s,
         "the meeting companion's own notes field: the companion is a managed window that takes the keyboard"},
        {u"This desktop doesn't let Tuvo read text selected in another app: copy it and paste it into the card"_s, ownField},
        {u". Tuvo saves it to Notes, fetches the page and summarizes it, just like sharing it from your iPhone. Copied "
         "WhatsApp chat messages are added to that chat's note. To tell Tuvo what to focus on, paste the link into the "
         "Note box on the Dashboard and type it next to the link."_s,
         ownField},
        {u"Type"_s, callField},
        {u"Type instead. Your mic is off while you type."_s, callField},
        {u"Your mic is off while you type"_s, callField},
        {u"Read (Ctrl+Return)"_s, "the read-aloud card's own key in its editor: the card is a managed window that takes the "
                                  "keyboard"},
        {u"Ctrl+"_s, "the note tabs' own keys (Ctrl+1 to Ctrl+9), Shortcuts of the main window"},
        {u"Copy the brief and this note's id, to paste into any AI"_s, userPastes},
        {u"to paste"_s, userPastes},
        {u"Ctrl+V to paste"_s, userPastes},
        {u"Ctrl+Shift+V in a terminal"_s, userPastes},
        {u"Paste"_s, userPastes},
        {u"with the terminal's own keys"_s, userPastes},
        {u"Ctrl+V"_s, userPastes},
        {u"Ctrl+Shift+V"_s, userPastes},
        {u"Shift+Insert"_s, userPastes},
        {u"What is not typed stays in the Dictation history, where you can copy it."_s, notTyped},
        {u"Several lines are not typed: this desktop lets Tuvo copy only while its window is in"_s, notTyped},
        {u"Not typed: you said no when the desktop asked to let Tuvo type; Tuvo asks again the next"_s, notTyped},
        {u"Not typed: this desktop has no portal through which Tuvo could type into other apps."_s, notTyped},
        {u"Asking the desktop whether Tuvo may type into other apps…"_s, notTyped},
        {u"Typed through the desktop's portal, one line at a time (the desktop asks you once)."_s,
         "said only where the desktop's portal types"},
        {u"Processing failed. Tap to retry."_s, clicked},
        {u"times. Your recording is still safe on this device — tap to retry."_s, clicked},
        {u"Couldn’t reach Tuvo to mark this done. Tap Done again."_s, clicked},
        {u"Saved on this computer. Tap Retry to upload."_s, clicked},
        {u"End your final message with exactly this block, each key on its own line:"_s, notAScreen},
        {u"' + key + u'"_s, notAScreen},
        {u"dictation key release"_s, notAScreen},
        {u"duplicate key"_s, notAScreen},
        {u"Auto-insert is off — dictations are copied to the clipboard because this desktop doesn't let apps type into "
         "other windows."_s,
         "the auto-insert banner shows on an X session only (showsBanner), where keys reach the app and it types"},
        {u"Or press"_s, "the read-aloud card's hint, drawn only while the coordinator names a combination, which it does "
                        "only where keys reach the app (the read-aloud row asks it)"},
        {u"Give the command a key in the desktop's keyboard settings: that key starts, pauses, or resumes the focus timer "
         "anywhere."_s,
         desktopKeys},
        {u"Give each command a key in the desktop's keyboard settings; a function key can stand alone there."_s, desktopKeys},
        {u"This desktop takes no key for Tuvo itself: copy the command and give it a key in the desktop's keyboard settings "
         "(a function key alone works there too)."_s,
         desktopKeys},
        {u"Copy the command and give it a key in the desktop's keyboard settings. With text selected in any app that key "
         "reads it straight away; otherwise it offers"_s,
         desktopKeys},
        {u"Copy the command and give it a key in the desktop's keyboard settings. That key offers"_s, desktopKeys},
        {u". While reading, the same key pauses and resumes."_s, desktopKeys},
        {u"(this desktop doesn't let Tuvo read a selection in another app). While reading, the same key pauses and "
         "resumes."_s,
         desktopKeys},
        {u"Its command, bound to a key in the desktop's keyboard settings"_s, desktopKeys},
        {u"All three work from any app. Quick note records your mic and files the note into Notes with a summary and its "
         "tasks. Meeting also captures the other side of the call on this computer, with nothing joining it."_s,
         fromAnyProgram},
        {u"Talk to Tuvo from any app about your notes, meetings and tasks: ask what you decided, what's on your list, or "
         "add a task or a note. With Claude Code connected (Settings → Claude Code) it also catches you up on your chats "
         "and starts and replies to them. The call floats over your work;"_s,
         fromAnyProgram},
        {u"Typed where the desktop allows, else copied"_s, insertion},
        {u"then types it over the selection where the desktop lets Tuvo type, and copies it where not"_s, insertion},
        {u"Select text in any app and"_s, "selecting is the user's, in the program they select in; the polish card says "
                                          "what to do where nothing is selected"},
        {u"Copied — typing isn't available here"_s, notTyped},
        {u"typing unavailable"_s, notTyped},
        {u"Paste blocked here — copied instead"_s, notTyped},
        {u"Let dictation type for you"_s, autoInsertSheet},
        {u"This desktop does not let programs type for you:"_s, autoInsertSheet},
        {u"In an X11 session, dictation puts the text right in the field you were typing in, in any app."_s,
         autoInsertSheet},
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
        {u"F13"_s, singleKeyMenu},
        {u"F14"_s, singleKeyMenu},
        {u"F15"_s, singleKeyMenu},
        {u"F16"_s, singleKeyMenu},
        {u"F17"_s, singleKeyMenu},
        {u"F18"_s, singleKeyMenu},
        {u"Function keys can be a shortcut on their own. Letter keys need a modifier, or they would fire while you type."_s,
         "the single-key menu of a recorder, offered only where keys reach the app"},
        {u"Super"_s, keyCapNames},
        {u"Ctrl"_s, keyCapNames},
        {u"Alt"_s, keyCapNames},
        {u"Shift"_s, keyCapNames},
        {u"Meta"_s, keyCapNames},
        {u"AltGr"_s, keyCapNames},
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

// A sentence the sources write over two lines is listed whole; each of its pieces is listed by it. A sentence the
// sources hold whole lists no other piece: "Or press" is no part of "Or press and hold the button".
bool listedFor(const QString &listed, const QString &piece, const QSet<QString> &pieces)
{
    // Without an exact match three things must hold. The listed sentence is not found whole in the
    // sources, so it must be a split one; the piece has more than one word, so a lone "Press"
    // needs its own entry; and the listed sentence contains it. With "Or press and hold the button
    // while you speak." found whole, "Or press" is not covered by it and is settled by its own
    // entry.
    return listed == piece || (!pieces.contains(listed) && piece.contains(u' ') && listed.contains(piece));
}

// A set, because listedFor looks in it for many pairs of entry and sentence, and because a text
// that stands in several files needs to be there once.
QSet<QString> piecesOf(const QList<KeyedSentence> &sentences)
{
    QSet<QString> pieces;
    for (const KeyedSentence &sentence : sentences)
        pieces << sentence.text;
    return pieces;
}

// The rows of this sweep come from the sources: every text of the app's QML and C++ that names a key, a key verb or
// typing into other programs. Each either is true where no key reaches the app (a combination of the app's own
// windows, or a sentence with its reason above) or comes from a file some surface of the sweep shows over that
// desktop, and no surface shows it.
TEST(CommandsOnlyTextSweepTest, EverySentenceThatNamesAKeyShowsOnlyWhereKeysReachTheApp)
{
    // The source tree's path is compiled in, so the test reads the sources themselves and needs
    // them at that place when it runs.
    const QList<KeyedSentence> sentences = appKeyedSentences(QStringLiteral(TUVO_SOURCE_DIR));
    // A scan of a wrong or empty folder would find no sentences, and the loop over them would pass
    // with nothing checked. The lower bound turns that into a failure.
    ASSERT_GT(sentences.size(), 200) << "the scan found almost nothing: is the source tree at " TUVO_SOURCE_DIR "?";
    const QSet<QString> pieces = piecesOf(sentences);
    const QStringList windowKeys = appWindowKeys(QStringLiteral(TUVO_SOURCE_DIR));
    // Two keys that the main window is known to have show that the second scan worked. If the list
    // came back empty, sentences about the app's own keys would be reported as promises.
    ASSERT_TRUE(windowKeys.contains(u"Ctrl+K"_s) && windowKeys.contains(u"Ctrl+N"_s)) << windowKeys.join(u' ').toStdString();

    // Collects what every surface shows, from the rows and from the drawn views, so that each
    // sentence of the sources can be looked for in all of it.
    QStringList shown;
    // Holds two kinds of names: paths relative to the source tree for C++ files, and bare file
    // names for QML, as sourceFiles gives them. The lookup further down has to try both.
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
    // This title belongs to the step itself, so finding it shows that the step was really drawn
    // and not just an empty window.
    ASSERT_TRUE(ready.texts.contains(u"You're set"_s)) << ready.texts.join(u" | "_s).toStdString();
    const ViewShown quickNote = shownView(desktop, "QuickNoteStep { width: 612 }");
    ASSERT_FALSE(quickNote.texts.isEmpty());
    // The dashboard's recent notes with none yet, naming what the page asks.
    ManualClock clock;
    LiveCaptureState live(nullptr, clock);
    // The names in the map are those that the view string binds. The key text comes from the same
    // function the dashboard uses, asked over this desktop's registry and preferences.
    const ViewShown recent = shownView(
        desktop, "RecentCard { width: 600; liveCapture: live; emptyKeyText: keyText }",
        {{u"live"_s, QVariant::fromValue(&live)},
         {u"keyText"_s, DashboardViewState::recentEmptyKeyText(desktop.shortcuts, desktop.preferences)}});
    ASSERT_FALSE(recent.texts.isEmpty());
    // A shortcut's row in Settings: the command to bind in place of the keys to press.
    ShortcutRecorderState recorderState(desktop.shortcuts);
    const ViewShown recorder = shownView(desktop, "ShortcutRecorder { name: \"startDictation\"; recorder: recorderState }",
                                         {{u"recorderState"_s, QVariant::fromValue(&recorderState)}});
    // Asks for files and not for texts: what matters at this point is that the recorder's QML was
    // loaded and can account for its sentences.
    ASSERT_FALSE(recorder.files.isEmpty());
    // The auto-insert sheet the main window offers while nothing types for dictation.
    AutoInsertSetupSheetState sheetState(AutoInsertSetupSheetState::Collaborators{[] { return false; }, desktop.preferences,
                                                                                  clock, desktop.shortcuts});
    // Held in an optional so that the simulated session can be ended in the middle of the test. It
    // covers the drawing of the sheet alone; the Settings pages below begin a session of their
    // own.
    std::optional<WaylandSessionForTest> wayland(std::in_place);
    const ViewShown sheet = shownView(desktop, "AutoInsertSetupSheet { sheetState: sheet; Component.onCompleted: open() }",
                                      {{u"sheet"_s, QVariant::fromValue(&sheetState)}});
    wayland.reset();
    ASSERT_TRUE(sheet.texts.contains(u"Let dictation type for you"_s)) << sheet.texts.join(u" | "_s).toStdString();
    // The state classes behind the views drawn above. The walk of the items cannot find them,
    // because their texts reach QML as property values, so they are named by hand.
    files << u"Tuvo_Cortivane/onboarding/steps/ReadyStepState.cpp"_s << u"Tuvo_Cortivane/dashboard/DashboardViewState.cpp"_s
          << u"Tuvo_Cortivane/dictation/AutoInsertSetupSheetState.cpp"_s;
    // Holds pointers to the local views and, below, to entries of pages. Both stay unchanged until
    // the test ends, so the pointers remain valid through the loops that follow.
    QList<const ViewShown *> views{&ready, &quickNote, &recent, &recorder, &sheet};
    // Settings, page by page.
    const QList<PageShown> pages = commandsOnlySettingsPages();
    for (const PageShown &page : pages) {
        // Does not stop the test: the other pages are still checked, and a page that was not drawn
        // is reported by name.
        EXPECT_FALSE(page.shown.texts.isEmpty()) << page.page << " was not drawn";
        views << &page.shown;
    }
    // The const view of the list keeps the range loop from detaching Qt's shared container.
    for (const ViewShown *view : std::as_const(views)) {
        shown << view->texts;
        for (const QString &file : view->files)
            files << file;
    }

    // Each sentence goes through up to three steps. One that has a reason, or that names nothing
    // but keys of the app's own windows, is settled. Any other must come from a file that some
    // surface shows, or nothing here would have had a chance to display it, and then it must not
    // appear in what was shown.
    for (const KeyedSentence &sentence : sentences) {
        // Stops at the first entry that covers the sentence, so it does not matter which one does
        // when several fit.
        const auto reason = std::find_if(trueWithoutKeys().cbegin(), trueWithoutKeys().cend(),
                                         [&](const auto &entry) { return listedFor(entry.first, sentence.text, pieces); });
        if (reason != trueWithoutKeys().cend() || namesOnlyWindowKeys(sentence.text, windowKeys))
            continue;
        const QString where = sentence.file + u':' + QString::number(sentence.line);
        // The full path finds C++ files, the bare name finds QML files. For a new view the remedy
        // is to draw it in this test or to give it a row; a list entry is for a sentence that is
        // true without keys.
        EXPECT_TRUE(files.contains(sentence.file) || files.contains(QFileInfo(sentence.file).fileName()))
            << where.toStdString() << " \"" << sentence.text.toStdString()
            << "\" names a key, and no surface of the sweep shows its file where no key reaches the app";
        for (const QString &text : std::as_const(shown))
            EXPECT_FALSE(showsPiece(text, sentence.text))
                << where.toStdString() << " \"" << sentence.text.toStdString() << "\" shows where no key reaches the app: "
                << text.toStdString();
    }
    // The keys of the app's own windows reach it here too: on this desktop the quick-note chord as well, which the
    // Recording page says reaches it only there.
    QStringList ownKeys = windowKeys;
    // Added for this last check alone. The scan of the sentences above used windowKeys without the
    // chord, so a sentence that names the chord still had to be accounted for there.
    ownKeys << QString::fromUtf16(QuickNoteChordTrigger::chordText);
    for (const ViewShown *view : std::as_const(views)) {
        for (const QString &text : view->texts) {
            // Works on a copy from which the app's own keys are cut before matching. "Ctrl+N makes
            // a note" becomes " makes a note" and passes, while "Super+N makes a note" would keep
            // its combination and fail, unless that were a window key too. The failure message
            // prints the text as shown, not the shortened copy.
            QString rest = text;
            for (const QString &key : std::as_const(ownKeys))
                rest.remove(key);
            for (const auto &[pattern, what] : commandsOnlyKeyPromises())
                EXPECT_FALSE(pattern.match(rest).hasMatch()) << "the view names " << what << ": " << text.toStdString();
        }
    }
}

// What the rows, the ready step, a shortcut's row and the Settings pages show where no key reaches the app.
QStringList shownWhereNoKeyReachesTheApp()
{
    // Built anew on each call, because the caller changes the simulated desktop between two calls
    // and the texts depend on it. A stored result would give the second desktop the first one's
    // sentences.
    QStringList shown;
    for (const Row &row : rows) {
        Desktop desktop;
        shown << row.texts(desktop);
    }
    Desktop desktop;
    shown << shownView(desktop, "ReadyStep { width: 720 }").texts;
    ShortcutRecorderState recorderState(desktop.shortcuts);
    // The tip for copying the command is asked of the recorder state itself, so it is part of the
    // result whether or not the drawn row shows it at that moment.
    shown << shownView(desktop, "ShortcutRecorder { name: \"startDictation\"; recorder: recorderState }",
                       {{u"recorderState"_s, QVariant::fromValue(&recorderState)}})
                 .texts
          << recorderState.copyCommandTip();
    for (const PageShown &page : commandsOnlySettingsPages())
        shown << page.shown.texts;
    return shown;
}

// A sentence sends the user to the desktop's keyboard settings only where the desktop has them: found in the
// sources, each such sentence's file asks the desktop, and on a desktop without them (weston) none shows.
TEST(CommandsOnlyTextSweepTest, OnlyADesktopWithKeyboardSettingsIsSentThere)
{
    // The names by which code or QML asks whether the desktop has such settings. The search runs
    // over the whole file as text, so one of these names anywhere in a file answers for all its
    // sentences. Code that asks under a new name needs that name here.
    const QRegularExpression asks(u"\\b(hasKeyboardShortcutSettings|keyboardShortcutSettings|keyboardSettings)\\b"_s);
    // Counts the sentences that were really examined, for the bound after the loop: a scan that
    // found none would otherwise pass.
    int found = 0;
    for (const KeyedSentence &sentence : appKeyedSentences(QStringLiteral(TUVO_SOURCE_DIR))) {
        if (!sentence.text.contains(u"keyboard settings"_s))
            continue;
        ++found;
        // The scan gives paths relative to the source tree, so the root is put in front before the
        // file is opened.
        QFile file(QStringLiteral(TUVO_SOURCE_DIR "/") + sentence.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sentence.file.toStdString();
        EXPECT_TRUE(asks.match(QString::fromUtf8(file.readAll())).hasMatch())
            << sentence.file.toStdString() << ':' << sentence.line << " \"" << sentence.text.toStdString()
            << "\" sends the user to keyboard settings without asking whether this desktop has them";
    }
    EXPECT_GT(found, 5) << "the scan found no sentence that names the keyboard settings";

    {
        // Lives in its own block, so this simulated desktop has ended before the next one begins.
        const CurrentDesktopForTest weston({});
        for (const QString &text : shownWhereNoKeyReachesTheApp())
            EXPECT_FALSE(text.contains(u"keyboard settings"_s)) << "shown on a desktop without them: " << text.toStdString();
    }
    const CurrentDesktopForTest gnome("ubuntu:GNOME");
    const QStringList shown = shownWhereNoKeyReachesTheApp();
    // The other half of the proof. If no surface ever spoke of keyboard settings, the check
    // without them would pass for the wrong reason; more than three such texts on a desktop that
    // has them show that the sentences do come and go with it.
    EXPECT_GT(std::count_if(shown.cbegin(), shown.cend(), [](const QString &text) { return text.contains(u"keyboard settings"_s); }),
              3)
        << "a desktop with keyboard settings is sent there";
}

// A reason kept for a sentence that is gone would hide the next one written like it.
TEST(CommandsOnlyTextSweepTest, EachSentenceKeptWithAReasonIsStillInTheSources)
{
    // Looks from the list to the sources, where the sweep looks from the sources to the list.
    // Together they keep the two in step: a new sentence needs an entry or a surface, and a
    // removed one must leave the list.
    const QList<KeyedSentence> sentences = appKeyedSentences(QStringLiteral(TUVO_SOURCE_DIR));
    const QSet<QString> pieces = piecesOf(sentences);
    for (const auto &reason : trueWithoutKeys()) {
        const QString &text = reason.first;
        // One remaining piece is enough to keep an entry, because a sentence written over several
        // lines is found in parts.
        EXPECT_TRUE(std::any_of(sentences.cbegin(), sentences.cend(),
                                [&](const KeyedSentence &s) { return listedFor(text, s.text, pieces); }))
            << text.toStdString();
    }
}

// With no portal to type, the try-outs say what is true: no "every app", no "Dictation typed it".
TEST(CommandsOnlyTextSweepTest, WithoutTypingIntoOtherProgramsTheTryOutsPromiseNone)
{
    Desktop desktop;
    // The two try-outs are checked by their static phase texts as well, so the claim that
    // dictation typed something is looked for also in phases no live step has reached here.
    for (const QString &text : dictationTryOut(desktop) + quickNoteTryOut(desktop)) {
        EXPECT_FALSE(text.contains(u"every app"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"Dictation typed it"_s)) << text.toStdString();
    }
    TryOutServices tryOut(desktop);
    // An empty function stands for "not asked". It must count as true, since on an X display
    // nothing sets it and the typing permission decides instead.
    tryOut.services.typesIntoOtherPrograms = {};
    EXPECT_TRUE(typesIntoOtherPrograms(tryOut.services)) << "none: as on an X display, where the permission decides";
}

// Where nothing types into other programs (a Wayland desktop without a portal that types, or one the user said no
// to), with keys from other programs or without: no sentence promises dictation into any app or at the cursor of
// the app in front, and none a read of another program's selection. Every surface the sweeps draw, each row as the
// app asks it.
TEST(CommandsOnlyTextSweepTest, WhereNothingTypesIntoOtherProgramsNoSentencePromisesIt)
{
    // Stays in force for the whole test, over both passes and over each view drawn in them.
    const WaylandSessionForTest wayland;
    // Two passes, because the presence of keys must not change the answer about typing: a desktop
    // can deliver combinations and still have no way to type into other programs.
    for (const bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "keys reach the app" : "no key reaches the app");
        QStringList shown;
        for (const Row &row : rows) {
            // Follows the pass, so the same rows run once over the registry without keys and once
            // over the one with them.
            Desktop desktop(keys);
            for (const QString &text : row.texts(desktop))
                EXPECT_FALSE(typingPromise().match(text).hasMatch()) << row.where << " promises typing: " << text.toStdString();
        }
        Desktop desktop(keys);
        // These two steps are drawn as well, because their QML can hold sentences that no row
        // function returns.
        for (const QByteArray &view : {QByteArray("ReadyStep { width: 720 }"), QByteArray("QuickNoteStep { width: 612 }")}) {
            const ViewShown drawn = shownView(desktop, view);
            EXPECT_FALSE(drawn.texts.isEmpty()) << view.constData() << " was not drawn";
            for (const QString &text : drawn.texts)
                EXPECT_FALSE(typingPromise().match(text).hasMatch()) << view.constData() << " promises typing: " << text.toStdString();
        }
        // The Settings pages build their own desktop, always with the registry that takes no keys.
        // Drawing them in the second pass would repeat the first one's check, so they are left
        // out.
        if (keys)
            continue;
        for (const PageShown &page : commandsOnlySettingsPages())
            for (const QString &text : page.shown.texts)
                EXPECT_FALSE(typingPromise().match(text).hasMatch()) << page.page << " promises typing: " << text.toStdString();
    }
}

// The checks above catch what they are for, and leave the sentences that only look alike.
TEST(CommandsOnlyTextSweepTest, ThePromisePatternsCatchWhatTheyAreFor)
{
    // The three flags are independent. "Dictate into any app" promises typing but no key, while
    // "the words land at your cursor" is wrong on both counts, because both pattern sets hold that
    // phrase. The sentence that begins "Not typed:" is found by the scan, yet breaks neither
    // promise, as it says that typing does not happen.
    const struct
    {
        const char *text;
        bool namesAKey;    // found by the scan of the sources
        bool keyPromise;   // wrong where no key reaches the app
        bool typing;       // wrong where nothing types into other programs
    } cases[] = {
        {"Hit F9 to pin this card.", true, true, false},
        {"Smash Esc to close it.", true, true, false},
        {"Then hold Super and talk.", true, true, false},
        {"Press the Tab key twice.", true, true, false},
        {"F12 starts a dictation.", true, true, false},
        {"Dictate into any app", true, false, true},
        {"Dictate into the app you're using", true, false, true},
        {"the words land at your cursor", true, true, true},
        {"It lands wherever your cursor is.", true, true, true},
        {"With text selected in any app, it reads", true, false, true},
        {"Enter the email on your Tuvo account.", false, false, false},
        {"Return to a clear note.", false, false, false},
        {"Model F150 notes", false, false, false},
        {"Not typed: this desktop has no portal through which Tuvo could type into other apps.", true, false, false},
        {"Talk to Tuvo from any app about your notes", true, false, false},
    };
    // The look-alikes show where the patterns stop. "Enter the email" and "Return to a clear note"
    // pass because the pattern for key names needs a word in front of the key, and here the key
    // name comes first. In "F150" a digit follows "F15", so the word boundary after the number is
    // missing.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Becomes true as soon as one pattern matches; which of them did is not told apart, so a
        // case may match more than one.
        bool keyPromise = false;
        for (const auto &[pattern, what] : commandsOnlyKeyPromises())
            keyPromise = keyPromise || pattern.match(text).hasMatch();
        // Checks the scan's own rule next to the patterns. A sentence the scan does not recognise
        // would never reach the sweep of the sources, however well the patterns work on it.
        EXPECT_EQ(namesAKeyOrTyping(text), c.namesAKey) << c.text;
        EXPECT_EQ(keyPromise, c.keyPromise) << c.text;
        EXPECT_EQ(typingPromise().match(text).hasMatch(), c.typing) << c.text;
    }
}

} // namespace
} // namespace quorvel::test
