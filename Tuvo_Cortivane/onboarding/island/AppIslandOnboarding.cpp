// The app's one island coach, over the shared island, key coach, shortcuts and capture coordinators.
#include "IslandOnboardingCoordinator.h"
#include "DesktopOffers.h"
#include "ShortcutActions.h"

#include "audio/PulseCaptureGraphHost.h"
#include "MeetingCaptureEngine.h"
#include "QuickActionsCoordinator.h"
#include "QuickActionsPanelController.h"
#include "QuickNoteChordTrigger.h"
#include "VoiceCaptureCoordinator.h"
#include "AppDictation.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationTriggerService.h"
#include "gateway/SupabaseService.h"
#include "notes/JournalEntry.h"
#include "notes/NoteRowGateway.h"
#include "DictationTrial.h"
#include "OnboardingTrials.h"
#include "QuickNoteTrial.h"
#include "SystemAudioProbe.h"
#include "preferences/SettingsPreferences.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString shortcutLabel(GlobalShortcutName name)
{
    const QString text = ShortcutText::displayText(GlobalShortcutRegistry::shared().shortcut(name));
    return text.isEmpty() ? u"—"_s : text;
}

IslandOnboardingCardState::Labels appLabels()
{
    Preferences &preferences = SettingsPreferences::standard();
    IslandOnboardingCardState::Labels labels;
    labels.dictation = dictationTriggerLabel(preferences, GlobalShortcutRegistry::shared());
    labels.holdToTalk = dictationUsesSingleKeyTrigger(preferences);
    labels.hasTriggerKey = labels.holdToTalk;
    labels.startDictation = shortcutLabel(GlobalShortcutName::startDictation);
    labels.quickNote = shortcutLabel(GlobalShortcutName::startRecording);
    // Without a combination the quick note's key chord stands in, when it is on.
    if (labels.quickNote == u"—" && QuickNoteChordTrigger::isEnabled(preferences))
        labels.quickNote = QString::fromUtf16(QuickNoteChordTrigger::chordText);
    labels.meeting = shortcutLabel(GlobalShortcutName::startMeetingRecording);
    // No key pressed in another program reaches the app here: the steps name the bound commands.
    if (!DesktopOffers::systemWideKeys()) {
        labels.quickNote = ShortcutActions::switchText(GlobalShortcutName::startRecording);
        labels.meeting = ShortcutActions::switchText(GlobalShortcutName::startMeetingRecording);
    }
    return labels;
}

QCoro::Task<std::optional<JournalEntry>> fetchNote(QUuid id)
{
    try {
        NoteRowGateway notes(SupabaseService::shared());
        co_return co_await notes.fetchEntryIfPresent(id);
    } catch (...) {
        co_return std::nullopt;
    }
}

IslandOnboardingCoordinator::DemoTrials makeAppTrials(std::optional<QString> trialState)
{
    Preferences &preferences = SettingsPreferences::standard();
    VoiceCaptureCoordinator &voice = VoiceCaptureCoordinator::shared();
    IslandOnboardingCoordinator::DemoTrials trials;
    trials.dictation = std::make_unique<DictationTrial>(DictationCoordinator::shared(), Clock::system(), trialState);
    trials.quickNote = std::make_unique<QuickNoteTrial>(
        QuickNoteTrial::Services{
            .voice = voice,
            .fetchEntry = fetchNote,
            .currentUserId = [] { return SupabaseService::shared().currentUserId(); },
            .preferences = preferences,
            .clock = Clock::system(),
        },
        trialState);
    trials.systemAudio = std::make_unique<SystemAudioProbe>(
        SystemAudioProbe::Services{
            .makeEngine =
                [](const QString &folder) {
                    // The probe's own sound-system connection, never the capture coordinator's.
                    static PulseCaptureGraphHost *host = new PulseCaptureGraphHost;
                    return std::make_unique<MeetingCaptureEngine>(*host, Clock::system(), folder);
                },
            .captureBusy = [&voice] { return voice.phaseState() != VoiceCaptureCoordinator::PhaseState::idle; },
            .preferences = preferences,
            .clock = Clock::system(),
        },
        OnboardingTrials::launchArgumentValue(u"--demo-system-audio"_s));
    return trials;
}

} // namespace

IslandOnboardingCoordinator &IslandOnboardingCoordinator::shared()
{
    // Lives for the whole run: the island and the wizard reach it until the process ends.
    static IslandOnboardingCoordinator *instance = [] {
        Preferences &preferences = SettingsPreferences::standard();
        QuickActionsCoordinator &island = QuickActionsCoordinator::shared();
        return new IslandOnboardingCoordinator(Services{
            .arguments = QCoreApplication::arguments(),
            .preferences = preferences,
            .island = &island,
            .coach =
                KeyCoach::Services{
                    .clock = Clock::system(),
                    .preferences = preferences,
                    .shortcuts = &GlobalShortcutRegistry::shared(),
                    .triggerServiceArmed = [] { return DictationTriggerService::shared().armedKey() != DictationTriggerKey::none; },
                    .island = &island,
                },
            .engine = nullptr,
            .screens = {},
            .labels = appLabels,
            .dictationRecorder = dictationVoiceRecorder(),
            .voiceRecorder = VoiceCaptureCoordinator::shared().recorder(),
            .makeDemoTrials = makeAppTrials,
            .setKeyFocus = [](QWindow *card, bool focus) { QuickActionsPanelController::setIslandKeyFocus(focus, card); },
            .traceSink = {},
        });
    }();
    return *instance;
}

} // namespace quorvel
