// Built into the executable alone: the product's start-up, the Actions page, the search palette and the map
// offer registration points, and the demonstrations, probes and spikes fill them as the application object
// is made, before the start-up sequence runs. Test programs link the app without it and see launches
// without demonstrations.
#include "ActionsDemo.h"
#include "AudioProcessListSpike.h"
#include "CaptureStartProbe.h"
#include "ClaudeCodeProbe.h"
#include "DictationStartProbe.h"
#include "DodorActionsProbe.h"
#include "DodorFlightProbe.h"
#include "DodorInspectorProbe.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "EntryAddProbe.h"
#include "EntryPageDemo.h"
#include "EntryPageDemoRun.h"
#include "EntryPageDemoWindow.h"
#include "LaunchEntries.h"
#include "MeetingRateProbe.h"
#include "MeetingStartProbe.h"
#include "NotePageClicksProbe.h"
#include "PendingCapturesDemo.h"
#include "PolishProbe.h"
#include "StartupSequence.h"
#include "SystemAudioTapSpike.h"
#include "TeamDemo.h"
#include "UploadQueueProbe.h"

#include "recorder/queue/AppCaptureUploadQueue.h"
#include "recorder/voice/VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/RetainedDictationProbe.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/UuidSource.h"
#include "teams/TeamService.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlExtensionPlugin>

// The demonstrations' module sits above the app's, whose plugins the main window's loader imports: the executable
// imports its plugin here, once.
Q_IMPORT_QML_PLUGIN(TuvoCortivaneDemoPlugin)

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

void fillLaunchEntries()
{
    LaunchEntries::set(StartupSequence::pendingCapturesEntry, [](const QStringList &arguments) {
        PendingCapturesDemo::seedIfRequested(arguments, AppCaptureUploadQueue::shared().queue(), SupabaseService::shared());
    });
    LaunchEntries::set(StartupSequence::actionsTaskViewsEntry, [](const QStringList &) { ActionsDemo::installTaskViews(); });
    LaunchEntries::set(StartupSequence::claudeCodeProbeEntry,
                       [](const QStringList &arguments) { startClaudeCodeProbeIfRequested(arguments); });
    LaunchEntries::set(StartupSequence::launchSwitchEntries, [](const QStringList &arguments) {
        SystemAudioTapSpike::runIfRequested(arguments);
        runAudioProcessListSpikeIfRequested(arguments);
        runMeetingStartProbeIfRequested(arguments);
        runMeetingRateProbeIfRequested(arguments);
        runKeepAliveRestartProbeIfRequested(arguments);
        UploadQueueProbe::runIfRequested(arguments);
        runRetainedDictationProbeIfRequested(arguments, DictationCoordinator::shared());
        runCaptureStartProbeIfRequested(arguments, VoiceCaptureCoordinator::shared());
        runDictationStartProbeIfRequested(arguments);
        runEntryAddProbeIfRequested(arguments);
        // The shared service is made only when the switch asks for its team.
        if (std::optional<TeamState> team = TeamDemo::requestedState(arguments, Clock::system().now(), UuidSource::system()))
            TeamService::shared().installDemonstration(std::move(*team));
    });
    // The start-up step has checked the mode and that this build has its script.
    LaunchEntries::set(StartupSequence::entryPageDemoEntry, [](const QStringList &arguments) {
        if (const std::optional<EntryPageDemo::Mode> mode = EntryPageDemo::modeIn(arguments))
            fireAndForget(EntryPageDemo::run(*mode, arguments, Clock::system()), u"note-page demonstration"_s);
    });
    LaunchEntries::set(StartupSequence::notePageClicksEntry,
                       [](const QStringList &arguments) { runNotePageClicksProbeIfRequested(arguments); });
    LaunchEntries::setEngineListener([](QQmlEngine *engine) { EntryPageDemo::setWindowEngine(engine); });
}

void fillViewHooks()
{
    PolishCoordinator::setProbeStarter([](PolishCoordinator::CopyEdit copyEdit, Clock *clock, const QString &reportFile) {
        fireAndForget(PolishProbe::writeReport(std::move(copyEdit), clock, reportFile), u"polish probe"_s);
    });
    ActionsDemo::installHooks({
        .actionsPageAppeared =
            [] {
                if (ActionsDemo::claimStart())
                    fireAndForget(ActionsDemo::start(*ActionsDemo::mode(), *ActionsDemo::store()), u"ActionsDemo"_s);
            },
        .checkboxTarget = [] { return ActionsDemo::checkboxTarget(); },
        .store = [] { return ActionsDemo::store(); },
    });
    DodorMapViewState::setProbeStarter([](const QString &probe, QPointer<DodorMapViewModel> model,
                                          std::shared_ptr<DodorMapCanvasEngine> engine, DodorMapViewState *screen) {
        if (probe == DodorMapViewState::inspectorProbeSwitch)
            fireAndForget(DodorInspectorProbe::run(model), u"DodorInspectorProbe"_s);
        else if (probe == DodorMapViewState::flightProbeSwitch)
            fireAndForget(DodorFlightProbe::run(model, std::move(engine)), u"DodorFlightProbe"_s);
        else if (probe == DodorMapViewState::actionsProbeSwitch)
            fireAndForget(DodorActionsProbe::run(model, screen), u"DodorActionsProbe"_s);
        else if (probe == DodorMapViewState::loadingProbeSwitch)
            fireAndForget(DodorActionsProbe::runWhileLoading(model, screen), u"DodorLoadingProbe"_s);
    });
}

void installLaunchDemonstrations()
{
    fillLaunchEntries();
    fillViewHooks();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installLaunchDemonstrations)

} // namespace quorvel
