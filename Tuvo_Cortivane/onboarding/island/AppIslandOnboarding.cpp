// The app's one island coach, over the shared island, key coach, shortcuts and capture coordinators.
#include "IslandOnboardingCoordinator.h"
#include "DesktopOffers.h"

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
#include "TextInsertionService.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Turns every failure into an empty result, so the trial sees a failed fetch just as it sees a
// note that is not there.
QCoro::Task<std::optional<JournalEntry>> fetchNote(QUuid id)
{
    try {
        NoteRowGateway notes(SupabaseService::shared());
        // Awaited inside the try block so that an exception from the request is caught here;
        // returning the task unawaited would let it escape. The gateway object lives in the
        // coroutine frame until the answer arrives.
        co_return co_await notes.fetchEntryIfPresent(id);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Builds a fresh set of trials on each call and hands ownership to the caller. The dictation and
// quick-note trials share trialState, while the system-audio probe takes its preset from a launch
// argument of its own.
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
                    // The host is created when the first engine is requested and then reused. It
                    // is never released, so each engine can hold a reference to it for as long as
                    // it lives.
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

// The initialiser reaches several other shared objects, and none of them may call this function
// while it runs: re-entering the initialisation of a local static is undefined behaviour. The
// engine is left null here and supplied later by installQuickActions through setEngine.
IslandOnboardingCoordinator &IslandOnboardingCoordinator::shared()
{
    // Lives for the whole run: the island and the wizard reach it until the process ends.
    static IslandOnboardingCoordinator *instance = [] {
        Preferences &preferences = SettingsPreferences::standard();
        QuickActionsCoordinator &island = QuickActionsCoordinator::shared();
        // Designated initialisers must follow the declaration order of the struct, so a new
        // service has to be added at its declared place. The island and its coach receive the same
        // coordinator pointer, and the armed trigger key is queried through a function because it
        // can change after this point.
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
            .labels =
                [] {
                    // Computed on every call, so the card's labels follow later changes to
                    // preferences, shortcuts or the armed key instead of freezing their start-up
                    // values.
                    return IslandOnboardingCardState::labelsFor(SettingsPreferences::standard(), GlobalShortcutRegistry::shared(),
                                                                DictationTriggerService::shared().armedKey() != DictationTriggerKey::none);
                },
            .dictationRecorder = dictationVoiceRecorder(),
            .voiceRecorder = VoiceCaptureCoordinator::shared().recorder(),
            .makeDemoTrials = makeAppTrials,
            .setKeyFocus = [](QWindow *card, bool focus) { QuickActionsPanelController::setIslandKeyFocus(focus, card); },
            .traceSink = {},
            .typesIntoOtherPrograms = [] { return TextInsertionService::shared().typesIntoOtherPrograms(); },
        });
    }();
    return *instance;
}

} // namespace quorvel
