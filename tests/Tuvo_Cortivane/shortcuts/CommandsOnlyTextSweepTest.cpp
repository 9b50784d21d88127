// Every sentence of the island, its coach card, the try-outs, polish, the link saver and Settings → Dictation, as a
// desktop where no key reaches the app (a Wayland desktop without the shortcuts portal) shows them: each names the
// bound `--action` command to run, or nothing, and never a combination to press, a key to hold, or a copy the
// desktop does not make. Each row builds its texts through what the app itself asks (DesktopOffers over a registry
// of that desktop); a new screen that names a key adds a row. And the pages rendered without a tray and without
// the island promise neither.
#include "CommandsOnlyRegistry.h"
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
#include "onboarding/trials/QuickNoteStepState.h"
#include "onboarding/trials/OnboardingTrials.h"
#include "onboarding/wizard/OnboardingViewServices.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/DesktopOffers.h"
#include "shortcuts/ShortcutActions.h"

#include <QtCore/QRegularExpression>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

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

QStringList quickNoteTryOut(Desktop &desktop)
{
    const bool command = ShortcutActions::isSwitchText(quickNoteShortcutLabel(desktop.preferences, desktop.shortcuts));
    return {QuickNoteStepState::instruction(command), QuickNoteStepState::prompt(QuickNoteTrialPhase::recording(3), command)};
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
    {"the island's coach card", coachCard},
    {"the island's controls", islandControls},
    {"the main toolbar's help", toolbar},
    {"the polish HUD", polish},
    {"the link saver's HUD", linkSaver},
    {"the recent-dictations bubble", recentDictations},
    {"the quick-note try-out", quickNoteTryOut},
    {"the welcome note", welcomeNote},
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

} // namespace
} // namespace quorvel::test
