#include "EntryPageDemoWindow.h"

#include "DemoWindowClose.h"
#include "DemoEntryDataStore.h"
#include "DemoKeptEdits.h"
#include "DemoHandoffBriefs.h"
#include "DemoOpenAIChat.h"
#include "DemoTextToSpeech.h"

#include "ChatDetailViewModel.h"
#include "ChatDetailViewState.h"
#include "ChatsViewModel.h"
#include "MacEntryActionsModel.h"
#include "MacMeetingModel.h"
#include "MacTuvoActionsBackend.h"
#include "ModuleWindow.h"

#include "editing/EntryActionService.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <vector>

namespace quorvel::EntryPageDemo {

namespace {

// Points to the engine without owning it. Once the engine is deleted this reads null, and
// makeWindowFrom then declines to make a window.
QPointer<QQmlEngine> &windowEngine()
{
    static QPointer<QQmlEngine> engine;
    return engine;
}

// Owns the single window that makeWindow replaces each time; the windows in keptWindows are not
// touched by that.
std::unique_ptr<QQuickWindow> &latestWindow()
{
    static std::unique_ptr<QQuickWindow> window;
    return window;
}

std::vector<std::unique_ptr<QQuickWindow>> &keptWindows()
{
    static std::vector<std::unique_ptr<QQuickWindow>> windows;
    return windows;
}

// The windows go while the app and its engine still exist: a window deleted with the statics after them
// aborts the process.
void releaseWindowsAtQuit()
{
    static bool installed = false;
    // Connects once. Without an application object it returns before setting the flag, so a later
    // call can still connect.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        keptWindows().clear();
        latestWindow().reset();
    });
}

void centreOnScreen(QQuickWindow *window)
{
    // Centres within the area left free by panels. On a free area of 1920 by 1040 at the origin, a
    // window of 800 by 600 gets its corner at (560, 220). Without a screen the position stays as
    // it is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->setPosition(frame.topLeft());
    }
}

// What the demonstration pages hold for the rest of the run.
std::vector<std::shared_ptr<void>> &keptAlive()
{
    // A shared_ptr<void> remembers how to destroy the object it was made from, so stores and
    // service parts of unrelated types can share one list. Nothing is taken out of it.
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}

// The page's notices stay inside the demonstration: a save's "JournalEntriesRefreshed" must not make the
// app's own lists read the backend.
NotificationCenter &demoNotifications()
{
    // Allocated and never deleted, so that objects destroyed at process exit, such as those in
    // keptAlive, can still reach it.
    static NotificationCenter *center = new NotificationCenter;
    return *center;
}

// The assistant strip of a fictional note: no actions, and every verb a no-op.
class QuietActionsBackend final : public MacTuvoActionsBackend
{
public:
    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid) override { co_return QList<TuvoAction>(); }
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime) override { co_return QList<TuvoAction>(); }
    QCoro::Task<> approve(QUuid) override { co_return; }
    QCoro::Task<> approveAll(QUuid) override { co_return; }
    QCoro::Task<> skip(QUuid) override { co_return; }
    // Reports success although there was nothing to undo, so the strip has no failure to show.
    QCoro::Task<UndoOutcome> undo(QUuid) override { co_return UndoOutcome::undone; }
    QCoro::Task<> markTaskDone(QUuid) override { co_return; }
    QCoro::Task<> snoozeTask(QUuid, qint64) override { co_return; }
    QCoro::Task<bool> fetchEnabled() override { co_return false; }
    QCoro::Task<> setEnabled(bool) override { co_return; }
    QCoro::Task<> markHandoffReviewed(QUuid) override { co_return; }
};

// The service is declared last and so destroyed first, before the helpers it was built on. A
// helper pointer stays empty when the caller brought its own.
struct ActionServiceParts
{
    std::unique_ptr<DemoOpenAIChat> chat;
    std::unique_ptr<DemoTextToSpeech> speech;
    std::unique_ptr<DemoHandoffBriefs> briefs;
    std::optional<EntryActionService> service;
};

// The order matters here too: the strip model goes before the quiet backend it may point to, and
// the edit services after it. The backend is held by value, so the struct must stay at one
// address, which make_shared gives it.
struct PageParts
{
    std::shared_ptr<EntryActionService> actions;
    std::unique_ptr<EntryManualEditService> manualEdits;
    std::unique_ptr<EntryEditService> edits;
    QuietActionsBackend quietStrip;
    std::unique_ptr<MacEntryActionsModel> stripModel;
};

QCoro::Task<QList<Project>> noProjects()
{
    co_return QList<Project>();
}

// The id and the pointer are parameters, so they are copied into the coroutine's frame; captures
// of a coroutine lambda would die with the lambda. The entry is read when the call runs, so edits
// saved since then are included, and another id gives no value.
QCoro::Task<std::optional<JournalEntry>> storedNote(DemoEntryDataStore *store, QUuid id)
{
    std::optional<JournalEntry> found;
    if (id == store->entry.id)
        found = store->entry;
    co_return found;
}

QCoro::Task<std::optional<PublicShareService::ShareLinkInfo>> noShare()
{
    co_return std::nullopt;
}

QCoro::Task<QList<EntryCollaborator>> noCollaborators()
{
    co_return QList<EntryCollaborator>();
}

QCoro::Task<QList<ChatMessage>> noChat()
{
    // The co_return below is never reached, but it makes this a coroutine. The error is therefore
    // stored in the task and thrown where the task is awaited, not at the call. The two refusals
    // further down work the same way.
    throw DemoEntryDataStore::DemoError();
    co_return QList<ChatMessage>();
}

QCoro::Task<> refused()
{
    throw DemoEntryDataStore::DemoError();
    co_return;
}

QCoro::Task<std::optional<MeetingMetadata>> noMeetingDetails()
{
    co_return std::nullopt;
}

QCoro::Task<QList<ActionItemProposal>> noProposals()
{
    co_return QList<ActionItemProposal>();
}

QCoro::Task<QUuid> refusedProposal()
{
    throw DemoEntryDataStore::DemoError();
    co_return QUuid();
}

QCoro::Task<> nothingToReload()
{
    co_return;
}

} // namespace

// Holds an object until the process ends. Stores in particular need it, as page models and view
// states keep bare pointers to them.
void keep(std::shared_ptr<void> object)
{
    keptAlive().push_back(std::move(object));
}

// Has to run before the first window is made; until then the window makers return null.
void setWindowEngine(QQmlEngine *engine)
{
    windowEngine() = engine;
}

// Null before the first makeWindow and again after quitting begins. Windows from makeKeptWindow
// are not reported here.
QQuickWindow *window()
{
    return latestWindow().get();
}

// Returns a window that is centred and wired for closing but not yet presented; the caller owns
// it. Null means there is no engine or the QML file gave no window.
std::unique_ptr<QQuickWindow> makeWindowFrom(const QString &file)
{
    QQmlEngine *engine = windowEngine();
    if (!engine)
        return nullptr;
    releaseWindowsAtQuit();
    std::unique_ptr<QQuickWindow> made(createModuleWindow(*engine, file));
    if (!made)
        return nullptr;
    centreOnScreen(made.get());
    stopOnClose(made.get());
    return made;
}

QQuickWindow *makeKeptWindow(const QString &title, QSize size)
{
    std::unique_ptr<QQuickWindow> made = makeWindowFrom(QStringLiteral("Demo/notepage/EntryPageDemoWindow.qml"));
    if (!made)
        return nullptr;
    made->resize(size);
    // Centred a second time, because makeWindowFrom placed the window by the size its QML file
    // gave it.
    centreOnScreen(made.get());
    made->setTitle(title);
    // The bare pointer is taken before ownership moves into the list. It stays good when the list
    // grows, since that moves the owners and not the windows.
    QQuickWindow *kept = made.get();
    keptWindows().push_back(std::move(made));
    presentInFront(kept);
    return kept;
}

// Null means that no window could be made. If only the view fails to load, the window is still
// returned, empty, and the error is in the log.
QQuickWindow *makeKeptViewWindow(const QString &name, const QString &title, QSize size, const QString &file,
                                 const QVariantMap &properties)
{
    QQuickWindow *kept = makeKeptWindow(title, size);
    if (!kept)
        return nullptr;
    kept->setObjectName(name);
    if (QQuickItem *view = fillWithView(kept, file, properties))
        view->forceActiveFocus();
    return kept;
}

QQuickItem *fillWithView(QQuickWindow *window, const QString &file, const QVariantMap &properties)
{
    if (!window || !window->contentItem())
        return nullptr;
    QQmlComponent component(windowEngine(), QUrl(QStringLiteral("qrc:/TuvoCortivane/") + file));
    // A component that isn't ready leaves this null, and deleting null does nothing. An object
    // that loaded but is no visual item is deleted below, as no one else would own it.
    QObject *made = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto *view = qobject_cast<QQuickItem *>(made);
    if (!view) {
        delete made;
        Logger(QStringLiteral("Demo"))
            .error(u"❌", QStringLiteral("%1 could not be loaded: %2").arg(file, component.errorString()));
        return nullptr;
    }
    QQuickItem *content = window->contentItem();
    // Two parents for two purposes: the QObject parent deletes the view along with the window's
    // content, and the item parent gets it drawn. Neither replaces the other.
    view->setParent(content);
    view->setParentItem(content);
    view->setSize(content->size());
    // The view is the receiver of both connections, so they end with it and can't resize a deleted
    // item.
    QObject::connect(content, &QQuickItem::widthChanged, view, [view, content] { view->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, view, [view, content] { view->setHeight(content->height()); });
    return view;
}

QQuickWindow *makeWindow()
{
    // Held as a bare pointer until it is stored below. If nothing was made, the earlier window is
    // left in place.
    QQuickWindow *made = makeWindowFrom(QStringLiteral("Demo/notepage/EntryPageDemoWindow.qml")).release();
    if (!made)
        return nullptr;
    // The earlier window goes once this one is up (its page may still be finishing a turn).
    if (std::unique_ptr<QQuickWindow> earlier = std::move(latestWindow()))
        earlier.release()->deleteLater();
    // The holder is already empty after the move, so this deletes nothing; the earlier window goes
    // later, from the event loop.
    latestWindow().reset(made);
    presentInFront(made);
    return made;
}

// Replaces what the window shows. A null page just clears it, and a null window makes the call do
// nothing.
void showPage(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window)
{
    if (!window)
        return;
    if (auto *earlier = qobject_cast<ChatDetailViewState *>(window->property("viewState").value<QObject *>())) {
        // The page leaves the screen now; its state goes only after the view made for it, which the engine
        // removes later: a view that outlived its state would read an empty page.
        earlier->disappear();
        auto *loader = window->findChild<QObject *>(QStringLiteral("entryDemoPage"));
        // The view is found through the loader's item. With no view on screen there is nothing to
        // wait for, and the old state is scheduled for deletion at once.
        QPointer<QObject> shownView = loader ? loader->property("item").value<QObject *>() : nullptr;
        // Typed, or the window's typed property refuses the empty value.
        window->setProperty("viewState", QVariant::fromValue<ChatDetailViewState *>(nullptr));
        if (shownView)
            QObject::connect(shownView, &QObject::destroyed, earlier, &QObject::deleteLater);
        else
            earlier->deleteLater();
    }
    if (!page)
        return;
    NotificationCenter &notifications = demoNotifications();
    ChatDetailViewState::Collaborators collaborators;
    collaborators.notifications = &notifications;
    // The note can be read again only if the page works on a demonstration store; with any other
    // store fetchEntry is left as it was. The callback keeps a bare pointer, so that store must
    // have been kept.
    DemoEntryDataStore *store = dynamic_cast<DemoEntryDataStore *>(&page->manualEdits().dataStore());
    if (store)
        collaborators.fetchEntry = [store](QUuid id) { return storedNote(store, id); };
    // A fictional meeting has no details or proposals on the server to read.
    MacMeetingModel::Collaborators meeting;
    meeting.fetchMetadata = [](QUuid) { return noMeetingDetails(); };
    meeting.fetchProposals = [](QUuid) { return noProposals(); };
    // Approving, dismissing and undoing throw DemoError when awaited, while reading and reloading
    // succeed with nothing.
    meeting.approve = [](ActionItemProposal, QString, QDateTime) { return refusedProposal(); };
    meeting.dismiss = [](ActionItemProposal) { return refused(); };
    meeting.undo = [](ActionItemProposal) { return refused(); };
    meeting.reloadTasks = [] { return nothingToReload(); };
    collaborators.meeting = std::move(meeting);
    // The state belongs to the window and the chats model to the state, so deleting the window
    // takes both along if showPage hasn't replaced them earlier.
    auto *state = new ChatDetailViewState(collaborators, window);
    auto *chats = new ChatsViewModel(ChatsViewModel::Collaborators{.service = SupabaseService::shared(),
                                                                   .notifications = &notifications},
                                     std::nullopt, std::nullopt, state);
    state->setChats(chats);
    state->initWithModel(std::move(page));
    // Set last, so that the window gets a state which already has its chats and its page.
    window->setProperty("viewState", QVariant::fromValue<QObject *>(state));
}

QQuickWindow *openPage(std::shared_ptr<ChatDetailViewModel> page)
{
    QQuickWindow *made = makeWindow();
    // A failed window is passed on as null; showPage then returns at once and the caller gets null
    // too.
    showPage(std::move(page), made);
    return made;
}

// Each helper left null is replaced by one made here and owned by the result. Helpers that the
// caller passes in stay the caller's, and like the store they must outlive the service.
std::shared_ptr<EntryActionService> makeActionService(DemoEntryDataStore &store, DemoOpenAIChat *chat,
                                                      DemoTextToSpeech *speech, DemoHandoffBriefs *briefs)
{
    Clock &clock = Clock::system();
    auto parts = std::make_shared<ActionServiceParts>();
    if (!chat)
        chat = (parts->chat = std::make_unique<DemoOpenAIChat>(clock)).get();
    if (!speech)
        speech = (parts->speech = std::make_unique<DemoTextToSpeech>(clock)).get();
    if (!briefs)
        briefs = (parts->briefs = std::make_unique<DemoHandoffBriefs>(store, clock)).get();
    parts->service.emplace(store, *chat, *speech, *briefs);
    // This pointer leads to the service but shares ownership of the whole parts object, so the
    // helpers live as long as someone holds the service.
    return std::shared_ptr<EntryActionService>(parts, &*parts->service);
}

NotificationCenter &notifications()
{
    return demoNotifications();
}

// Builds a page model over one store, with its own edit services and assistant strip. Strip parts
// and a clock may be passed in; the store must have been kept by the caller.
std::shared_ptr<ChatDetailViewModel> makePageModel(DemoEntryDataStore &store, std::shared_ptr<EntryActionService> actions,
                                                   int &madeModels, int &sameService, PageStrip strip, Clock *pageClock)
{
    Clock &clock = pageClock ? *pageClock : Clock::system();
    auto parts = std::make_shared<PageParts>();
    parts->actions = actions;
    parts->manualEdits = std::make_unique<EntryManualEditService>(
        EntryManualEditService::Collaborators{store, clock, UuidSource::system()});
    parts->edits = std::make_unique<EntryEditService>(EntryEditService::Collaborators{store, clock});
    MacEntryActionsModel::Collaborators stripParts;
    // A backend or notification centre that was not given falls back to the quiet one and the
    // demonstration's own; the task store is passed on as it is, even when null.
    stripParts.backend = strip.backend ? strip.backend : &parts->quietStrip;
    stripParts.taskStore = strip.taskStore;
    stripParts.notificationCenter = strip.notifications ? strip.notifications : &demoNotifications();
    stripParts.clock = &clock;
    parts->stripModel = std::make_unique<MacEntryActionsModel>(store.entry.id, stripParts);

    ChatDetailViewModel::Collaborators collaborators;
    collaborators.manualEdits = parts->manualEdits.get();
    collaborators.actions = actions.get();
    collaborators.edits = parts->edits.get();
    collaborators.tuvoActions = parts->stripModel.get();
    collaborators.notifications = &demoNotifications();
    collaborators.clock = &clock;
    // What the page owes and drafts stays in the demonstration, never in the signed-in account's files.
    collaborators.owedEdits = &owedEdits();
    collaborators.composerDrafts = &composerDrafts();
    // The callbacks copy this pointer. Capturing the reference by value would copy the store
    // itself, and the page would never see later writes.
    DemoEntryDataStore *held = &store;
    // The store stands for the server, and the user it reports is the page's signed-in user.
    collaborators.currentUserId = [held] { return held->currentUserId(); };
    ChatDetailBackend &backend = collaborators.backend;
    backend.fetchProjects = [] { return noProjects(); };
    backend.fetchEntryIfPresent = [held](QUuid id) { return storedNote(held, id); };
    backend.currentShare = [](QUuid) { return noShare(); };
    backend.entryCollaborators = [](QUuid) { return noCollaborators(); };
    backend.chat = [](QUuid, QString) { return noChat(); };
    backend.assignProject = [](QUuid, std::optional<QUuid>) { return refused(); };
    backend.moveEntryToTheme = [](QString, std::optional<QString>) { return refused(); };
    std::shared_ptr<ChatDetailViewModel> page = ChatDetailViewModel::create(store.entry, std::move(collaborators));
    // The model was given bare pointers into these parts, and returning the page doesn't carry
    // them along, so they are kept here for the rest of the run.
    keptAlive().push_back(parts);
    ++madeModels;
    // Compares addresses: the second counter rises only if the page uses the very service it was
    // given. Three pages that share one service leave both counters 3 higher.
    if (&page->actions() == actions.get())
        ++sameService;
    return page;
}

QCoro::Task<std::optional<QUuid>> waitForSignedInUserId(SupabaseService &service, Clock &clock)
{
    const auto signedIn = [&service]() -> std::optional<QUuid> {
        if (const std::optional<BackendUser> &user = service.currentUser()) {
            const QUuid id = QUuid::fromString(user->id);
            if (!id.isNull())
                return id;
        }
        return std::nullopt;
    };
    // Looks first and waits afterwards, so a user who is already signed in costs no delay.
    // Otherwise it gives up after 30 waits of 500 ms, 15 seconds in all.
    for (int attempt = 0; attempt < 30 && !signedIn(); ++attempt)
        co_await clock.sleep(std::chrono::milliseconds(500));
    // Asks once more, so a sign-in during the last wait still counts. A user id that doesn't parse
    // is treated as no sign-in.
    co_return signedIn();
}

} // namespace quorvel::EntryPageDemo
