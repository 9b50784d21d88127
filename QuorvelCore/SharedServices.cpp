// The process-wide instances the app runs on, and what each is built over. Each is created on first
// use (C++ guarantees a function's static is initialised once, even when threads race for it) and
// kept for the whole run; tests build their own instances through the constructors instead. The note
// store of the edit services is one SupabaseEntryDataStore over the shared gateway, and its write queue,
// NoteWriteQueue::shared(), is also the task store's. Views that make their own helpers reach these
// too: FolderPickerMenu(parent) uses ThemeStore::shared(), TranscriptionTestControls(parent) the gateway.

#include "account/ProfileGateway.h"
#include "account/TimeZoneSync.h"
#include "ai/ElevenLabsTTSService.h"
#include "ai/OpenAIService.h"
#include "ai/OpenAISpeechService.h"
#include "ai/TranscriptionTestControls.h"
#include "analytics/AnalyticsPrebuffer.h"
#include "analytics/AnalyticsService.h"
#include "analytics/ConsentAnalyticsService.h"
#include "analytics/FirstUseAnalytics.h"
#include "analytics/FunnelCounter.h"
#include "analytics/IngestionAnalyticsClient.h"
#include "support/DiskWriteNotices.h"
#include "assistant/DodorChatService.h"
#include "assistant/HandoffBriefService.h"
#include "assistant/TuvoActionsBackend.h"
#include "assistant/TuvoActionsService.h"
#include "boards/BoardService.h"
#include "dodormap/DodorMapService.h"
#include "capture/VoiceEntryUploader.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "editing/EntryActionService.h"
#include "editing/EntryConversationService.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "feedback/FeedbackService.h"
#include "folders/FolderPickerMenu.h"
#include "folders/ThemeDataStore.h"
#include "folders/ThemeStore.h"
#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseConfig.h"
#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"
#include "support/ExitWork.h"
#include "inbox/NotificationsService.h"
#include "assistant/TuvoActionsSignal.h"
#include "notes/MacNotePlayer.h"
#include "onboarding/OnboardingContentService.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "sharing/PublicShareService.h"
#include "timezone/TimeZoneMonitor.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskStore.h"
#include "teams/SupabaseTeamDataStore.h"
#include "teams/TeamService.h"

#include "audio/GStreamerAudioPlayer.h"
#include "backend/AuthSessionStore.h"
#include "backend/BackendClient.h"
#include "gateway/BackendSettings.h"
#include "preferences/SettingsPreferences.h"
#include "secrets/InMemorySecretStore.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

namespace quorvel {

namespace {

// The note player's resolver: a stored audio location as a playable address of the shared gateway.
QCoro::Task<QUrl> playableAddressOfSharedGateway(QString path)
{
    // The bucket lives in this coroutine's frame and so lasts until the awaited task is done.
    // Returning that task from a plain function would destroy the bucket while the task may still
    // need it.
    RecordingsBucket bucket(SupabaseService::shared(), UuidSource::system());
    QCoro::Task<QUrl> resolving = bucket.mediaSource(std::move(path));
    co_return co_await std::move(resolving);
}

Logger sharedLog()
{
    return Logger(QStringLiteral("SupabaseService"));
}

// The first call also builds the consent service, and with it the event buffer, so neither may ask
// for this function while being built.
AnalyticsService &appAnalytics()
{
    // First-use markers over the consent-gated service, which reports nothing until bootstrapped.
    static FirstUseAnalytics analytics(ConsentAnalyticsService::shared(), SettingsPreferences::standard(), Clock::system());
    return analytics;
}

// One analytics event may map to several funnel events. The consent service gets this as a
// callback, so building that service does not itself build the counter; the first event handed
// over does, if nothing has before.
void handToFunnel(const QString &event, const QVariantMap &properties)
{
    FunnelCounter::shared().record(FunnelEventMap::events(event, properties));
}

// A client for a run without a backend: no address, no key, a session store in memory only (the
// keyring is never touched), no token refresh. Its transport refuses every request.
BackendClient &unconfiguredClient()
{
    // Built from the inside out: the secret store goes by reference into the session store, and
    // that into the client. None of the three is deleted, so those references hold for the whole
    // run.
    static BackendClient *const client = [] {
        auto *secrets = new InMemorySecretStore;
        auto *sessions = new SecretSessionStore(*secrets);
        return new BackendClient(QUrl(), QString(), *sessions, Clock::system(),
                                 BackendClientOptions{.autoRefreshToken = false, .storageKey = QStringLiteral("unconfigured")});
    }();
    return *client;
}

} // namespace

ConsentAnalyticsService &ConsentAnalyticsService::shared()
{
    // Kept for the whole run, never destroyed: the client's network access must not outlive the application.
    static auto *const buffer = [] {
        auto *made = new AnalyticsPrebuffer(AnalyticsPrebuffer::defaultPath());
        // Connected before the buffer is handed out, so a failure to keep events on disk has
        // somewhere to be told from the first write on.
        made->tellWhenNotKept(DiskWriteNotices::shared());
        return made;
    }();
    // The buffer above must be initialised first, since it is passed in by reference. The
    // analytics client comes from a callback, so none exists until the service calls it with its
    // bootstrap settings.
    static auto *const service = new ConsentAnalyticsService(Collaborators{
        SettingsPreferences::standard(), Clock::system(), *buffer,
        [](const AnalyticsBootstrapSettings &settings) -> std::unique_ptr<AnalyticsClient> {
            return IngestionAnalyticsClient::make(settings, Clock::system());
        },
        handToFunnel});
    return *service;
}

FunnelCounter &FunnelCounter::shared()
{
    static FunnelCounter *const counter = [] {
        // Stays empty when there is no backend configuration. The counter is built all the same,
        // so handToFunnel() can record without asking whether a backend exists.
        FunnelCounter::Transport transport;
        try {
            const SupabaseConfig config = SupabaseConfig::shared();
            transport = FunnelCounter::httpTransport(config.projectURL, config.anonKey);
        } catch (const SupabaseConfigError &) {
            // No backend: pings would fail and wait in the queue, were the counter ever started.
        }
        return new FunnelCounter(SettingsPreferences::standard(), Clock::system(), FunnelCounter::defaultQueuePath(),
                                 std::move(transport), ReleaseBuildInfo::fromBuild());
    }();
    return *counter;
}

// Builds the gateway in one of two forms. With a configuration it gets the real client, a profile
// loader, an exit hook and a start; without one it gets the refusing client and is returned as
// built, so callers always have a gateway to call.
SupabaseService *SupabaseService::makeShared()
{
    // This only logs; the gateway is still built on the calling thread. Without an application
    // object there is no main thread to compare with, and the check is skipped.
    if (const QCoreApplication *app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
        sharedLog().error(u"⚠️", QStringLiteral("The gateway was first asked for off the main thread; it belongs to the main thread."));

    std::optional<SupabaseConfig> config;
    try {
        config = SupabaseConfig::shared();
    } catch (const SupabaseConfigError &) {
        // The window shows the same sentence; the app runs on, signed out.
        sharedLog().warning(u"⚠️", QStringLiteral("Running without a backend: every request is refused until one is configured."));
    }

    // The real client is asked for only when a configuration was found, because the configuration
    // is what it is built on. Otherwise an empty configuration goes along with the refusing
    // client.
    BackendClient &client = config ? SupabaseConfig::sharedClient() : unconfiguredClient();
    auto *service = new SupabaseService(Collaborators{client, config.value_or(SupabaseConfig{}),
                                                      SettingsPreferences::standard(), SettingsPreferences::appGroup(),
                                                      appAnalytics(), Clock::system(), NotificationCenter::shared()});
    // Without a backend there is no profile to load and no session to keep, so none of the steps
    // below apply.
    if (!config)
        return service;
    // The two need each other: the profile gateway is built over the service, and the service
    // loads profiles through it. The loader is therefore set after both exist, and the profile
    // gateway is never deleted because the callback holds a bare pointer to it.
    auto *profiles = new ProfileGateway(*service);
    service->setProfileLoader([profiles] { return profiles->loadUserProfile(); });
    service->keepSessionAtExit(ExitWork::shared());
    // Comes last, so that whatever starting sets off finds the profile loader and the exit hook in
    // place.
    service->start();
    return service;
}

SupabaseService &SupabaseService::shared()
{
    // The static's initialisation lasts until makeShared() returns, and asking for shared() again
    // on the same thread during it is undefined behaviour. Whatever is built in there must be
    // given the new service directly, as the profile gateway is. Many accessors below start from
    // this one, so the first call to any of them may be what builds the gateway.
    static SupabaseService *const instance = makeShared();
    return *instance;
}

DodorChatService &DodorChatService::shared()
{
    // The static is a pointer to an object that is never deleted, so no destructor runs at exit
    // and services that refer to one another need no order of destruction. The accessors below
    // follow the same form.
    static DodorChatService *const instance = new DodorChatService(SupabaseService::shared());
    return *instance;
}

NotificationsService &NotificationsService::shared()
{
    // The callback turns an entry id into a change signal on the shared notification centre, so
    // the notifications service needs no knowledge of who listens for it.
    static NotificationsService *const instance = new NotificationsService(Collaborators{
        SupabaseService::shared(),
        [](const QUuid &entryId) { TuvoActionsSignal::postChanged(NotificationCenter::shared(), entryId); }});
    return *instance;
}

CollaborationService &CollaborationService::shared()
{
    static CollaborationService *const instance = [] {
        auto *service = new CollaborationService(SupabaseService::shared(), NotificationCenter::shared());
        // Done inside the initialiser, so it happens exactly once and before any caller receives
        // the service.
        service->followSignedInUser();
        return service;
    }();
    return *instance;
}

TaskStore &TaskStore::shared()
{
    // The store takes its data store at construction, while the data store must list saved tasks
    // in the store, so the second link is made once both exist. Building this also builds the
    // gateway and the collaboration service; neither may ask for the task store during its own
    // construction, or the initialisation would re-enter itself.
    static TaskStore *const instance = [] {
        SupabaseService &gateway = SupabaseService::shared();
        auto *data = new SupabaseTaskDataStore(gateway, CollaborationService::shared());
        auto *store = new TaskStore(Collaborators{*data, Clock::system(), UuidSource::system(), gateway.analytics(),
                                                  std::nullopt, NoteWriteQueue::shared()});
        // A typed task from the capture box is written here, past the store's own add.
        data->listSavedTasksIn(*store);
        return store;
    }();
    return *instance;
}

BoardService &BoardService::shared()
{
    static BoardService *const instance = new BoardService(SupabaseService::shared());
    return *instance;
}

DodorMapService &DodorMapService::shared()
{
    static DodorMapService *const instance = new DodorMapService(SupabaseService::shared());
    return *instance;
}

ThemeStore &ThemeStore::shared()
{
    // The data gateway is passed by reference and left undeleted, so it lasts as long as the
    // store. Boards come from the shared board service, which is built here if nothing has used it
    // yet.
    static ThemeStore *const instance = [] {
        auto *data = new ThemeGateway(SupabaseService::shared());
        return new ThemeStore(*data, BoardService::shared());
    }();
    return *instance;
}

TeamService &TeamService::shared()
{
    static TeamService *const instance = [] {
        auto *data = new SupabaseTeamDataStore(SupabaseService::shared());
        return new TeamService(*data, UuidSource::system());
    }();
    return *instance;
}

PublicShareService &PublicShareService::shared()
{
    static PublicShareService *const instance = [] {
        // Read once, when the service is first used; a link prefix changed later takes effect in
        // the next run.
        const BackendSettings settings = BackendSettings::loadDefault();
        // A problem with the prefix is only logged. The service is built with the prefix as
        // loaded, so the rest of the app is not held up by it.
        if (!settings.publicLinkProblem().isEmpty())
            Logger(QStringLiteral("PublicShareService")).warning(u"⚠️", settings.publicLinkProblem());
        return new PublicShareService(SupabaseService::shared(), settings.publicLinkPrefix);
    }();
    return *instance;
}

OnboardingContentService &OnboardingContentService::shared()
{
    static OnboardingContentService *const instance = [] {
        auto *service = new OnboardingContentService(SupabaseService::shared(), SettingsPreferences::standard(),
                                                     Clock::system(), UuidSource::system());
        // Tasks saved during onboarding are listed in the shared task store, so first use of this
        // service also builds that store and what it depends on. The task store must therefore not
        // reach back here while it is being built.
        service->listSavedTasksIn(TaskStore::shared());
        return service;
    }();
    return *instance;
}

OpenAIService &OpenAIService::shared()
{
    static OpenAIService *const instance =
        new OpenAIService(Collaborators{SupabaseService::shared(), Clock::system(), UuidSource::system()});
    return *instance;
}

OpenAISpeechService &OpenAISpeechService::shared()
{
    // Shares the gateway that the OpenAI service beneath it uses, so both act for the same
    // signed-in session.
    static OpenAISpeechService *const instance =
        new OpenAISpeechService(OpenAIService::shared(), SupabaseService::shared(), Clock::system());
    return *instance;
}

ElevenLabsTTSService &ElevenLabsTTSService::shared()
{
    static ElevenLabsTTSService *const instance = new ElevenLabsTTSService(SupabaseService::shared(), Clock::system());
    return *instance;
}

VoiceEntryUploader &VoiceEntryUploader::shared()
{
    static VoiceEntryUploader *const instance = [] {
        SupabaseService &gateway = SupabaseService::shared();
        // This bucket is kept for the whole run because the uploader refers to it. The one made
        // for resolving a playable address lasts for a single request.
        auto *bucket = new RecordingsBucket(gateway, UuidSource::system());
        return new VoiceEntryUploader(Collaborators{gateway, *bucket, Clock::system(), UuidSource::system()});
    }();
    return *instance;
}

// The note services' one data store over the shared gateway.
static EntryDataStore &sharedEntryDataStore()
{
    // One instance serves the manual edit, edit, action and conversation services, so linking it
    // to the task store once covers tasks saved through any of them. A service given a store of
    // its own would need that link made again.
    static SupabaseEntryDataStore *const store = [] {
        auto *notes = new SupabaseEntryDataStore(SupabaseService::shared());
        // A note's own task (the page's add, an undone delete, Ask's task) is a task of every list.
        notes->listSavedTasksIn(TaskStore::shared());
        return notes;
    }();
    return *store;
}

EntryManualEditService &EntryManualEditService::shared()
{
    // The write queue passed here must stay the one the edit service and the task store get; with
    // a separate queue, writes from here would no longer pass through the same place as theirs.
    static EntryManualEditService *const instance = new EntryManualEditService(
        Collaborators{sharedEntryDataStore(), Clock::system(), UuidSource::system(), std::nullopt, NoteWriteQueue::shared()});
    return *instance;
}

EntryEditService &EntryEditService::shared()
{
    static EntryEditService *const instance =
        new EntryEditService(Collaborators{sharedEntryDataStore(), Clock::system(), NoteWriteQueue::shared()});
    return *instance;
}

// The backend is handed over in a shared pointer, so the service has a share in its lifetime,
// unlike the data stores above that are passed by reference and left undeleted.
HandoffBriefService &HandoffBriefService::shared()
{
    // Over the gateway's client, so a run without a backend builds it too (and every call is refused).
    static HandoffBriefService *const instance = new HandoffBriefService(
        std::make_shared<SupabaseHandoffBriefBackend>(SupabaseService::shared().client(), Clock::system()),
        NotificationCenter::shared());
    return *instance;
}

TuvoActionsService &TuvoActionsService::shared()
{
    // Takes the gateway's client rather than the gateway, so without a backend the requests go to
    // the client that refuses them.
    static TuvoActionsService *const instance = new TuvoActionsService(
        std::make_shared<SupabaseTuvoActionsBackend>(SupabaseService::shared().client()), NotificationCenter::shared());
    return *instance;
}

namespace {

// The hand-off brief service is built only when a brief is first asked for.
class SharedHandoffBriefs final : public HandoffBriefProviding
{
public:
    QCoro::Task<QString> writeBrief(QUuid entryId, bool regenerate) override
    {
        return HandoffBriefService::shared().writeBrief(entryId, regenerate);
    }
    // Uses the same instance as writing does, so a removal can also be the call that first builds
    // the service.
    QCoro::Task<> removeBrief(QUuid entryId) override { return HandoffBriefService::shared().removeBrief(entryId); }
};

} // namespace

EntryActionService &EntryActionService::shared()
{
    // The brief provider is passed by reference and never deleted, so it lasts as long as the
    // service. C++ leaves the order in which these arguments are evaluated open; that does no
    // harm, as each accessor builds whatever it depends on.
    static EntryActionService *const instance = new EntryActionService(
        sharedEntryDataStore(), OpenAIService::shared(), ElevenLabsTTSService::shared(), *new SharedHandoffBriefs);
    return *instance;
}

EntryConversationService &EntryConversationService::shared()
{
    // Gets the shared data store but no write queue, unlike the two edit services.
    static EntryConversationService *const instance = new EntryConversationService(
        Collaborators{sharedEntryDataStore(), Clock::system(), UuidSource::system()});
    return *instance;
}

FeedbackService &FeedbackService::shared()
{
    static FeedbackService *const instance = new FeedbackService(SupabaseService::shared());
    return *instance;
}

ProjectsViewModel &ProjectsViewModel::shared()
{
    static ProjectsViewModel *const instance = new ProjectsViewModel(SupabaseService::shared());
    return *instance;
}

// This makes a new object for each caller, owned through its parent in the usual Qt way; only the
// gateway behind it is shared. It starts out in the active scene phase.
TranscriptionTestControls::TranscriptionTestControls(QObject *parent)
    : TranscriptionTestControls(SupabaseService::shared(), ScenePhase::active, UuidSource::system(), parent)
{
}

FolderPickerMenu::FolderPickerMenu(QObject *parent)
    : FolderPickerMenu(ThemeStore::shared(), parent)
{
}

MacNotePlayer::Collaborators MacNotePlayer::appCollaborators()
{
    // The factory is static because the returned struct carries only a pointer to it. As a local
    // it would be gone before the player could use it.
    static GStreamerAudioPlayerFactory players;
    Collaborators collaborators;
    // A plain function with no captured state, so it can be copied into every player; it looks up
    // the shared gateway when an address is resolved, not here.
    collaborators.resolveURL = &playableAddressOfSharedGateway;
    collaborators.clock = &Clock::system();
    collaborators.players = &players;
    return collaborators;
}

DictationService &DictationService::shared()
{
    static DictationService *const instance = new DictationService(SupabaseService::shared());
    return *instance;
}

RecentDictationsStore &RecentDictationsStore::shared()
{
    // Brings together the gateway, the shared dictation service and the local history, and builds
    // whichever of them has not been used yet.
    static RecentDictationsStore *const instance = new RecentDictationsStore(
        Collaborators{SupabaseService::shared(), DictationService::shared(), LocalDictationHistoryStore::shared()});
    return *instance;
}

TimeZoneSync &TimeZoneSync::shared()
{
    static TimeZoneSync *const instance = [] {
        // Static so that the save callback, which captures nothing, can still use it after this
        // initialiser has returned. It is a separate object from the profile gateway that the
        // shared gateway loads profiles through, over the same service.
        static ProfileGateway profiles(SupabaseService::shared());
        // The zone is read through a callback at the moment it is needed, so a change of time zone
        // during the run is seen. The monitor is also passed itself, by pointer, and is not owned
        // here.
        return new TimeZoneSync(
            Collaborators{SupabaseService::shared(), [](QString zoneId) { return profiles.saveProfileTimeZone(std::move(zoneId)); },
                          [] { return QString::fromUtf8(TimeZoneMonitor::shared().zone().id()); }},
            &TimeZoneMonitor::shared());
    }();
    return *instance;
}

} // namespace quorvel
