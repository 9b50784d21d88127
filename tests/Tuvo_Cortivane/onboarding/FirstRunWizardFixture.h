/*
 * Builds a complete first-run wizard over in-memory services and records what it writes.
 * makeWizard() has makeFlow() build the walk's state and hands it, with the callbacks of the
 * close, to FirstRunWizardState. A test sets the language hooks, islandPossible and islandCoach
 * before makeWizard(), since they are taken over at that moment; permissions, the user and the
 * failure flags are read at each call and may change later. The callbacks hold the fixture's
 * address, so the fixture has to outlive the wizards it made.
 */
#pragma once

#include "ManualClock.h"

#include "accessibility/AccessibilityTrust.h"
#include "analytics/AnalyticsService.h"
#include "backend/AuthSession.h"
#include "dictation/DictationCoordinator.h"
#include "onboarding/island/IslandOnboardingCoordinator.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/wizard/FirstRunState.h"
#include "onboarding/wizard/FirstRunWizardState.h"
#include "onboarding/wizard/SetupPermissionsStatus.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"

#include <QtCore/QCoreApplication>

namespace quorvel::test {

// A first-run wizard over stand-ins: temporary preferences, a manual clock, a setup status whose
// accessibility and microphone the test sets, and recorders for every write of the close.
struct FirstRunWizardFixture
{
    ManualClock clock;
    InMemoryPreferences preferences;
    // Takes preferences, and setup below takes trust; both have to be declared before their users,
    // as members are initialised in this order.
    InMemoryShortcutRegistry shortcuts{preferences};
    NotificationCenter notifications;
    InMemoryAnalyticsService analytics;
    DictationCoordinator dictation;
    InMemoryAccessibilityTrust trust;
    // Read by the setup status and by the flow state alike, so the two agree about the microphone.
    bool microphone = false;
    // Grows by one with each probe, which lets a test count how often the wizard polls.
    int microphoneChecks = 0;
    SetupPermissionsStatus setup{SetupPermissionsStatus::Collaborators{
        trust,
        [this]() -> QCoro::Task<MicrophoneProbeResult> {
            ++microphoneChecks;
            co_return microphone ? MicrophoneProbeResult::available : MicrophoneProbeResult::unavailable;
        },
        false, [] {}, [] { return true; }, [] {}}};
    // The id has capitals, so a test can tell whether a stored or sent id was put in lower case.
    // Set this to nullopt for a wizard without a user.
    std::optional<BackendUser> user = [] {
        BackendUser signedIn;
        signedIn.id = QStringLiteral("7D1A5C3E-0000-4000-8000-0000000000AB");
        return signedIn;
    }();

    // The recorders note a call before its failure flag throws, so a refused write still shows up
    // as attempted.
    QList<bool> loginItems;
    bool loginItemFails = false;
    QStringList consent; // "grant:<id>" or "revoke"
    QList<FirstRunState::Answers> merges;
    bool mergeFails = false;
    // The dictation key and the quick-note key, as the texts meant for the welcome note.
    QList<QPair<QString, QString>> seeds;
    // What the last seeding was given to announce a written welcome note.
    std::function<QCoro::Task<>()> announceWelcome;
    bool seedFails = false;
    // Filled only while savePrimaryLanguage is unset; a hook set by the test takes the writes
    // instead.
    QList<std::optional<QString>> primaryLanguages;
    // Where the walk's language writes and profile reads go when set (a gateway over a backend double); the
    // recorder above otherwise.
    std::function<QCoro::Task<>(std::optional<QString>)> savePrimaryLanguage;
    std::function<QCoro::Task<>(ListEdit<QString>)> saveAdditionalLanguages;
    std::function<std::optional<QString>()> profilePrimaryLanguage;
    std::function<QStringList()> profileAdditionalLanguages;
    // Counts over all wizards made from this fixture; a test that makes several has to reset it
    // between them.
    int finishedCount = 0;
    // This desktop can show the island at all; none: it can.
    std::function<bool()> islandPossible;
    QList<QVariant> openRequests;
    // The island's coach, wired as the app wires it (availability, its beats, where its card hangs); none: an
    // island always available that is never shown.
    IslandOnboardingCoordinator *islandCoach = nullptr;

    // Listens from construction, before a wizard exists, so no open request is missed. One posted
    // without an object still counts, as an invalid QVariant.
    FirstRunWizardFixture()
    {
        notifications.addObserver(QStringLiteral("Quorvel.OpenEntry"), nullptr,
                                  [this](const Notification &n) { openRequests.append(n.userInfo.value(QStringLiteral("object"))); });
    }

    // The permissions as the status and the flow state read them.
    void setPermissions(bool accessibility, bool mic)
    {
        // Both values are set before refresh() reads them. The probe is a task, so the events are
        // run before returning and the status has settled when the wizard is made.
        trust.trusted = accessibility;
        microphone = mic;
        setup.refresh();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<FirstRunState> makeFlow(const QStringList &arguments)
    {
        FirstRunState::Services services{.clock = clock, .preferences = preferences, .arguments = arguments};
        services.dictationTrial = std::make_unique<DictationTrial>(dictation, clock);
        services.accessibilityTrusted = [this] { return trust.trusted; };
        services.microphoneGranted = [this] { return microphone; };
        services.setupStatus = &setup;
        services.islandAvailable = [] { return true; };
        services.islandPossible = islandPossible;
        // The recorders are the default, and a hook set by the test replaces them below. Extra
        // languages have no recorder: their default accepts the edit and drops it.
        services.savePrimaryLanguage = [this](std::optional<QString> code) -> QCoro::Task<> {
            primaryLanguages.append(code);
            co_return;
        };
        services.saveAdditionalLanguages = [](ListEdit<QString>) -> QCoro::Task<> { co_return; };
        if (savePrimaryLanguage)
            services.savePrimaryLanguage = savePrimaryLanguage;
        if (saveAdditionalLanguages)
            services.saveAdditionalLanguages = saveAdditionalLanguages;
        // Passed on even when empty; the flow state then has no profile to read languages from.
        services.profilePrimaryLanguage = profilePrimaryLanguage;
        services.profileAdditionalLanguages = profileAdditionalLanguages;
        // Comes last, so what the coach connects is not overwritten by the defaults above.
        if (islandCoach)
            islandCoach->connectFirstRun(services);
        return std::make_unique<FirstRunState>(std::move(services));
    }

    std::unique_ptr<FirstRunWizardState> makeWizard(QStringList arguments = {})
    {
        // The program name goes first, as in the application's own argument list, so a test passes
        // only the switches. The flow state and the wizard get the same list.
        arguments.prepend(QStringLiteral("tuvo-cortivane"));
        FirstRunWizardState::Services services{
            .state = makeFlow(arguments),
            .clock = clock,
            .preferences = preferences,
            .arguments = arguments,
            .setupStatus = setup,
            .notifications = notifications,
            .analytics = analytics,
            .shortcuts = shortcuts,
            .currentUser = [this] { return user; },
            .setLaunchAtLogin =
                [this](bool enabled) {
                    loginItems.append(enabled);
                    if (loginItemFails)
                        throw QuorvelError(QStringLiteral("The autostart folder is read-only."));
                },
            .grantConsent = [this](std::optional<QString> id) { consent.append(QStringLiteral("grant:") + id.value_or(QStringLiteral("none"))); },
            .revokeConsent = [this] { consent.append(QStringLiteral("revoke")); },
            .mergeAnswers = [this](FirstRunState::Answers answers) -> QCoro::Task<> {
                merges.append(answers);
                // The error text carries an answer on purpose: a test can then check that the log
                // does not repeat it.
                if (mergeFails)
                    throw QuorvelError(QStringLiteral("merge refused for role=founder"));
                // Makes the lambda a coroutine, so the throw above fails the task being awaited
                // and does not leave the call itself.
                co_return;
            },
            .seedWelcomeContent = [this](QString dictationKey, QString quickNoteKey,
                                         std::function<QCoro::Task<>()> announce) -> QCoro::Task<> {
                seeds.append({dictationKey, quickNoteKey});
                // Only kept, never called here, because no note is written; a test runs it to act
                // as the finished seeding. It is kept even when the seeding is then refused.
                announceWelcome = std::move(announce);
                if (seedFails)
                    throw QuorvelError(QStringLiteral("seeding refused"));
                co_return;
            },
        };
        if (islandCoach) {
            services.islandPlacement = [coach = islandCoach] { return coach->placement(); };
            services.islandCardFrame = [coach = islandCoach] { return coach->cardFrame(); };
            // The context ties the connection to its receiver, so no frame change is delivered
            // after that object is gone.
            services.observeIslandCardFrame = [coach = islandCoach](QObject *context, std::function<void()> changed) {
                QObject::connect(coach, &IslandOnboardingCoordinator::cardFrameChanged, context, std::move(changed));
            };
        }
        auto wizard = std::make_unique<FirstRunWizardState>(std::move(services));
        // Has no context object and lives as long as the wizard, another reason for the fixture to
        // go last.
        QObject::connect(wizard.get(), &FirstRunWizardState::finished, [this] { ++finishedCount; });
        return wizard;
    }

    // The latest completion event, or an empty map when none was sent, so a check of its size also
    // fails when the event is absent.
    QVariantMap completedEvent() const
    {
        const QList<InMemoryAnalyticsService::Call> calls = analytics.tracked(QStringLiteral("onboarding_completed"));
        return calls.isEmpty() ? QVariantMap() : calls.constLast().properties;
    }
};

} // namespace quorvel::test
