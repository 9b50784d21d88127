// The first-run wizard's state over the app's shared services.
#include "FirstRunWizardState.h"
#include "DesktopOffers.h"

#include "account/ProfileGateway.h"
#include "analytics/ConsentAnalyticsService.h"
#include "audio/PulseCaptureGraphHost.h"
#include "MeetingCaptureEngine.h"
#include "VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationTriggerKey.h"
#include "dictation/DictationTriggerService.h"
#include "TextInsertionService.h"
#include "gateway/SupabaseService.h"
#include "meetings/UpcomingMeetingService.h"
#include "notes/NoteRowGateway.h"
#include "DictationTrial.h"
#include "IslandOnboardingCoordinator.h"
#include "onboarding/OnboardingContentService.h"
#include "OnboardingTrials.h"
#include "OnboardingViewServices.h"
#include "QuickNoteTrial.h"
#include "SetupPermissionsStatus.h"
#include "SystemAudioProbe.h"
#include "preferences/SettingsPreferences.h"
#include "GlobalShortcutRegistry.h"
#include "LoginItemService.h"
#include "support/FireAndForget.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// The gateway is held by the write itself.
QCoro::Task<> saveAdditionalLanguages(std::shared_ptr<ProfileGateway> profiles, ListEdit<QString> edit)
{
    QCoro::Task<QStringList> save = profiles->saveAdditionalRecordingLanguages(std::move(edit));
    // The shared pointer is a by-value parameter, so the coroutine frame keeps the gateway alive
    // across this suspension, even if the wizard is gone by then. The list the save yields is
    // dropped: a caller learns only that the save ended or threw.
    co_await std::move(save);
}

QCoro::Task<std::optional<JournalEntry>> fetchTriedNote(QUuid id)
{
    // The gateway is a local of the coroutine and so lives in its frame until the awaited read is
    // over.
    NoteRowGateway notes(SupabaseService::shared());
    QCoro::Task<std::optional<JournalEntry>> fetch = notes.fetchEntryIfPresent(id);
    try {
        // An exception thrown while the read is awaited surfaces here and ends as none, so to the
        // practice a failed read looks the same as a note that does not exist yet.
        co_return co_await std::move(fetch);
    } catch (...) {
        co_return std::nullopt;
    }
}

std::unique_ptr<FirstRunState> makeAppFirstRunState(const QStringList &arguments)
{
    Preferences &preferences = SettingsPreferences::standard();
    Clock &clock = Clock::system();
    VoiceCaptureCoordinator &voice = VoiceCaptureCoordinator::shared();
    SetupPermissionsStatus &setup = SetupPermissionsStatus::shared();
    // Read before the FirstRunState constructor may store a starting trigger key, so the second
    // argument reflects the preferences as they stand before that. Both trials get the same value.
    const std::optional<QString> demoTrial =
        OnboardingTrials::demoTrialState(arguments, DictationTriggerKeys::current(preferences) != DictationTriggerKey::none);
    // The gateway is held by each write, so the wizard gone meanwhile does not take it away.
    auto profiles = std::make_shared<ProfileGateway>(SupabaseService::shared());

    FirstRunState::Services services{.clock = clock, .preferences = preferences, .arguments = arguments};
    services.dictationTrial = std::make_unique<DictationTrial>(DictationCoordinator::shared(), clock, demoTrial);
    // The user is looked up on each call, not once here, so a sign-in or sign-out while the wizard
    // is open is seen.
    services.quickNoteTrial = std::make_unique<QuickNoteTrial>(
        QuickNoteTrial::Services{.voice = voice,
                                 .fetchEntry = fetchTriedNote,
                                 .currentUserId = [] { return SupabaseService::shared().currentUserId(); },
                                 .preferences = preferences,
                                 .clock = clock},
        demoTrial);
    // `voice` is itself a reference, so capturing it by reference reaches the shared coordinator
    // and not a local that ends with this function. Any capture state other than idle counts as
    // busy.
    services.systemAudio = std::make_unique<SystemAudioProbe>(
        SystemAudioProbe::Services{
            .makeEngine =
                [](const QString &folder) {
                    // The probe's own sound-system connection, never the capture coordinator's.
                    static PulseCaptureGraphHost *host = new PulseCaptureGraphHost;
                    // The static pointer is set on the first call and its host is not deleted
                    // here, so each engine made by this function works on the same connection.
                    return std::make_unique<MeetingCaptureEngine>(*host, Clock::system(), folder);
                },
            .captureBusy = [&voice] { return voice.phaseState() != VoiceCaptureCoordinator::PhaseState::idle; },
            .preferences = preferences,
            .clock = clock},
        OnboardingTrials::launchArgumentValue(arguments, u"--demo-system-audio"_s));
    // Like the callbacks below, this asks at the moment of the call. FirstRunState compares the
    // new answer with its last one to notice a permission granted while the wizard is open.
    services.accessibilityTrusted = [] { return TextInsertionService::shared().isProcessTrusted(); };
    services.islandPossible = [] { return DesktopOffers::island(); };
    services.microphoneGranted = [&setup] { return !setup.missing().contains(SetupRequirement::microphone); };
    services.setupStatus = &setup;
    services.calendar = &UpcomingMeetingService::shared();
    // The state's constructor calls this right after storing a starting trigger key, so that the
    // running trigger service takes up the new key.
    services.rearmTrigger = [] { DictationTriggerService::shared().refreshArming(); };
    services.report = [](const QString &event, const QVariantMap &properties) {
        ConsentAnalyticsService::shared().track(event, properties);
    };
    // FirstRunState copies this function into the running sync, and the captured shared pointer
    // with it. That copy is what holds the gateway until the merge ends.
    services.mergeAnswers = [profiles](FirstRunState::Answers answers) { return profiles->mergeOnboardingAnswers(std::move(answers)); };
    services.savePrimaryLanguage = [profiles](std::optional<QString> code) {
        return profiles->savePrimaryRecordingLanguage(std::move(code));
    };
    services.saveAdditionalLanguages = [profiles](ListEdit<QString> edit) { return saveAdditionalLanguages(profiles, std::move(edit)); };
    // A profile not loaded yet and a profile without a language both give none; the state then
    // keeps the language it already shows.
    services.profilePrimaryLanguage = []() -> std::optional<QString> {
        const std::optional<UserProfile> &profile = SupabaseService::shared().userProfile();
        return profile ? profile->primaryRecordingLanguage : std::nullopt;
    };
    services.profileAdditionalLanguages = [profiles] { return profiles->additionalRecordingLanguages(); };
    // The island: whether it can host the beats (and its changes), and beginning and ending them.
    IslandOnboardingCoordinator::shared().connectFirstRun(services);
    // The island's callbacks must be in place before this move: the constructor already asks
    // whether the island is available and subscribes to its changes, and a callback still empty
    // then counts as no island.
    return std::make_unique<FirstRunState>(std::move(services));
}

} // namespace

FirstRunWizardState::Services FirstRunWizardState::Services::forApp()
{
    const QStringList arguments = QCoreApplication::arguments();
    auto profiles = std::make_shared<ProfileGateway>(SupabaseService::shared());
    // Braced initialisers run in the order written, so the state is built first and its
    // constructor may already have stored a trigger key when the later members are set up. The
    // login item change is started without waiting, so the switch returns before it is done.
    return Services{
        .state = makeAppFirstRunState(arguments),
        .clock = Clock::system(),
        .preferences = SettingsPreferences::standard(),
        .arguments = arguments,
        .setupStatus = SetupPermissionsStatus::shared(),
        .notifications = NotificationCenter::shared(),
        .analytics = ConsentAnalyticsService::shared(),
        .shortcuts = GlobalShortcutRegistry::shared(),
        .currentUser = [] { return SupabaseService::shared().currentUser(); },
        .setLaunchAtLogin =
            [](bool enabled) { fireAndForget(LoginItemService::shared().setEnabled(enabled), u"FirstRunWizard.loginItem"_s); },
        .grantConsent = [](std::optional<QString> id) { ConsentAnalyticsService::shared().grantConsent(id); },
        .revokeConsent = [] { ConsentAnalyticsService::shared().revokeConsent(); },
        .mergeAnswers = [profiles](FirstRunState::Answers answers) { return profiles->mergeOnboardingAnswers(std::move(answers)); },
        .seedWelcomeContent =
            [](QString dictationKey, QString quickNoteKey, std::function<QCoro::Task<>()> announce) {
                OnboardingContentService &content = OnboardingContentService::shared();
                // Set before the creation starts, so content created at once already finds the
                // callback. It is stored on the shared service and replaces the one set there
                // earlier.
                content.onContentCreated = std::move(announce);
                return content.createWelcomeContentIfNeeded(
                    welcomePlatform(GlobalShortcutRegistry::shared(), std::move(dictationKey), std::move(quickNoteKey),
                                    TextInsertionService::shared().typesIntoOtherPrograms()));
            },
        .islandLabels = [] { return IslandOnboardingCoordinator::shared().labels(); },
        .islandPlacement = [] { return IslandOnboardingCoordinator::shared().placement(); },
        .islandCardFrame = [] { return IslandOnboardingCoordinator::shared().cardFrame(); },
        .observeIslandCardFrame =
            [](QObject *context, std::function<void()> changed) {
                // With `context` as the receiver, Qt drops the connection when that object is
                // destroyed, so the callback cannot run on a view that is gone although the
                // coordinator lives on.
                QObject::connect(&IslandOnboardingCoordinator::shared(), &IslandOnboardingCoordinator::cardFrameChanged, context,
                                 std::move(changed));
            },
    };
}

} // namespace quorvel
