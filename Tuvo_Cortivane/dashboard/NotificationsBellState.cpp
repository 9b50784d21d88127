/*
 * Connects the shared inbox to the bell's popup and carries notification destinations through to
 * the sheet, window or alert that answers them. Inbox changes flow through syncRows() into the row
 * model and then out as inboxChanged(). A tapped row leaves its route in m_pendingRoute, and
 * setPresented(false) hands it to openRoute(), which picks a handler by kind. The launch switch
 * enters at openRoute() too, without the popup. The asynchronous handlers can outlive the bell, so
 * they hold a QPointer to it and their own copy of the services.
 */
#include "NotificationsBellState.h"

#include "FocusBriefCardState.h"
#include "NotificationListModel.h"
#include "MainWindowRequests.h"
#include "SettingsViewState.h"
#include "EntryOpenRequest.h"
#include "AppCommands.h"

#include "gateway/LoadFailure.h"
#include "gateway/SupabaseService.h"
#include "inbox/NotificationsService.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "notes/NoteRowGateway.h"
#include "planning/ProjectsViewModel.h"
#include "preferences/SettingsPreferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"
#include "tasks/TaskGateway.h"
#include "tasks/TaskStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString bellTag = u"NotificationsBell"_s;

// Built on first use, after bellTag, so it does not depend on the order of static initialization.
const Logger &bellLog()
{
    static const Logger log(bellTag);
    return log;
}

} // namespace

NotificationsBellState::Services NotificationsBellState::Services::app()
{
    Services services;
    services.inbox = &NotificationsService::shared();
    services.clock = &Clock::system();
    services.center = &NotificationCenter::shared();
    services.preferences = &SettingsPreferences::standard();
    services.focusGateway = &SupabaseService::shared();
    // The temporary gateway lives in the coroutine's frame until the awaited fetch has finished,
    // so it needs no owner elsewhere.
    services.entryExists = [](QUuid entryId) -> QCoro::Task<bool> {
        const std::optional<JournalEntry> entry =
            co_await NoteRowGateway(SupabaseService::shared()).fetchEntryIfPresent(entryId);
        co_return entry.has_value();
    };
    services.taskInStore = [](QUuid taskId) { return TaskStore::shared().taskWithId(taskId).has_value(); };
    services.reloadTasks = [] { return TaskStore::shared().load(true); };
    services.fetchTaskEntryId = [](QUuid taskId) -> QCoro::Task<std::optional<QUuid>> {
        const std::optional<JournalTask> task = co_await TaskGateway(SupabaseService::shared()).fetchTask(taskId);
        if (!task)
            co_return std::nullopt;
        co_return task->entryId;
    };
    // Looks only at the projects already loaded; openProjectRoute() pairs it with reloadProjects
    // for a second look.
    services.projectListed = [](QUuid projectId) {
        for (const Project &project : ProjectsViewModel::shared().projects()) {
            if (project.id == projectId)
                return true;
        }
        return false;
    };
    services.reloadProjects = [] { return ProjectsViewModel::shared().load(); };
    services.openEntry = [](QUuid entryId, std::optional<QUuid> taskId) {
        return postOpenEntryRequest(NotificationCenter::shared(), Clock::system(), entryId, taskId);
    };
    // Does nothing when no AppCommands instance is current.
    services.openSettings = [] {
        if (AppCommands *app = AppCommands::current())
            app->openSettings();
    };
    services.arguments = QCoreApplication::arguments();
    return services;
}

NotificationsBellState::NotificationsBellState(QObject *parent)
    : NotificationsBellState(Services::app(), parent)
{
}

NotificationsBellState::NotificationsBellState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Clock *clock = m_services.clock;
    // The model's time source captures the clock pointer itself, not this object. The clock must
    // therefore be set and outlive the model wherever creation times are drawn.
    m_rows = new NotificationListModel([clock] { return clock->now(); }, this);
    if (m_services.inbox) {
        connect(m_services.inbox, &NotificationsService::itemsChanged, this, &NotificationsBellState::syncRows);
        connect(m_services.inbox, &NotificationsService::isLoadingChanged, this, &NotificationsBellState::inboxChanged);
        connect(m_services.inbox, &NotificationsService::errorMessageChanged, this, &NotificationsBellState::inboxChanged);
        // The inbox may already hold items from before this bell existed, and no signal would
        // announce those.
        syncRows();
    }
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &NotificationsBellState::applicationStateChanged);
}

NotificationsBellState::~NotificationsBellState() = default;

// Needs an inbox; the constructor calls and connects it only when there is one. The rows are
// replaced before the signal because isEmpty() and the wording of loadError() are read from them.
void NotificationsBellState::syncRows()
{
    m_rows->setRows(m_services.inbox->items());
    Q_EMIT inboxChanged();
}

int NotificationsBellState::unreadCount() const
{
    return m_services.inbox ? m_services.inbox->unreadCount() : 0;
}

// Zero unread gives "Notifications"; three give "3 unread".
QString NotificationsBellState::helpText() const
{
    const int unread = unreadCount();
    return unread == 0 ? u"Notifications"_s : QString::number(unread) + u" unread"_s;
}

bool NotificationsBellState::isLoading() const
{
    return m_services.inbox && m_services.inbox->isLoading();
}

bool NotificationsBellState::isEmpty() const
{
    return m_rows->rowCount() == 0;
}

// A failure is held back while a load is running, so the sentence disappears during a retry and
// returns only if a failure remains afterwards. With rows on screen it speaks of refreshing,
// without them of loading.
QString NotificationsBellState::loadError() const
{
    if (!m_services.inbox || !m_services.inbox->loadFailure() || m_services.inbox->isLoading())
        return {};
    return loadFailureSentence(isEmpty() ? u"Couldn't load your notifications."_s : u"Couldn't refresh your notifications."_s,
                               m_services.inbox->loadFailure());
}

void NotificationsBellState::retryLoad()
{
    // A second click during a running load is ignored, so retries do not pile up.
    if (m_services.inbox && !m_services.inbox->isLoading())
        fireAndForget(m_services.inbox->refresh(inboxLimit), bellTag);
}

void NotificationsBellState::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
    // A destination is carried out only once the popup is off screen; closed without a choice, nothing.
    if (!presented && m_pendingRoute) {
        // The route is copied and cleared before it is opened, so a further close cannot carry out
        // the same destination again.
        const NotificationRoute route = *m_pendingRoute;
        m_pendingRoute.reset();
        fireAndForget(openRoute(route), bellTag);
    }
}

QString NotificationsBellState::taskRequest() const
{
    return m_taskRequest ? upperText(*m_taskRequest) : QString();
}

// Text that does not parse as a UUID clears the request, which is how the sheet's closing is
// written back. Two spellings of the same id compare equal after parsing and emit nothing.
void NotificationsBellState::setTaskRequest(const QString &taskId)
{
    const std::optional<QUuid> request = parseUuidText(taskId);
    if (request == m_taskRequest)
        return;
    m_taskRequest = request;
    Q_EMIT taskRequestChanged();
}

void NotificationsBellState::setShowFocusBrief(bool shown)
{
    if (shown == m_showFocusBrief)
        return;
    // Without a gateway the shown flag still changes, but no card is made. Hiding keeps the
    // current card until the next showing replaces it.
    if (shown && m_services.focusGateway) {
        // Each showing reads the brief afresh through a model of its own.
        if (m_focusBrief)
            m_focusBrief->deleteLater();
        m_focusBrief = new FocusBriefCardState(*m_services.focusGateway, std::nullopt, this);
        m_focusBrief->setExpanded(true);
        // Announced before the shown flag, so a sheet opening on that flag already finds its new
        // card.
        Q_EMIT focusBriefChanged();
    }
    m_showFocusBrief = shown;
    Q_EMIT showFocusBriefChanged();
}

void NotificationsBellState::setShowUnavailable(bool shown)
{
    if (shown == m_showUnavailable)
        return;
    m_showUnavailable = shown;
    Q_EMIT showUnavailableChanged();
}

// Both tasks are started without waiting for each other: the launch route's delay runs whether or
// not the inbox has loaded.
void NotificationsBellState::appeared()
{
    if (m_services.inbox)
        fireAndForget(m_services.inbox->start(inboxLimit), bellTag);
    fireAndForget(launchRoute(), bellTag);
}

void NotificationsBellState::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_services.inbox || !m_services.clock)
        return;
    const QDateTime now = m_services.clock->now();
    if (state != Qt::ApplicationActive) {
        // Only the first departure counts. Leaving at 10:00:00, passing through another inactive
        // state at 10:00:40 and returning at 10:01:00 gives 60 seconds, enough for a new read.
        if (!m_awaySince)
            m_awaySince = now;
        return;
    }
    // Taking the time out also clears it, so a second activation without a departure between them
    // reads nothing. The first activation after start has no time either.
    const std::optional<QDateTime> since = std::exchange(m_awaySince, std::nullopt);
    // The wall clock, so that a sleep counts as time away.
    if (since && since->secsTo(now) >= rereadAfterAway.count())
        fireAndForget(m_services.inbox->start(inboxLimit), bellTag);
}

void NotificationsBellState::tapRow(int row)
{
    const QList<AppNotification> &rows = m_rows->rows();
    if (row < 0 || row >= rows.size())
        return;
    // A copy, not a reference: marking the item read can change the inbox, and syncRows() would
    // then alter the list while the item is still needed below.
    const AppNotification item = rows.at(row);
    // Nobody waits for the read mark: the destination is handed over first.
    if (m_services.inbox)
        fireAndForget(m_services.inbox->markRead(item.id), bellTag);
    const std::optional<NotificationRoute> route = NotificationRoute::fromNotification(item);
    if (!route)
        return;
    // The route must be stored before the popup closes, because setPresented() looks for it during
    // that call. The popup has to be open here; otherwise setPresented() returns early and the
    // route waits for the next close.
    m_pendingRoute = route;
    setPresented(false);
}

void NotificationsBellState::markAllRead()
{
    if (m_services.inbox)
        fireAndForget(m_services.inbox->markAllRead(), bellTag);
}

void NotificationsBellState::openTaskEntry(const QString &entryId)
{
    const std::optional<QUuid> entry = parseUuidText(entryId);
    if (!entry || !m_services.center)
        return;
    // The sheet's task goes along with the note, so this has to be called while taskRequest is
    // still set.
    m_services.center->post(MainWindowRequests::openEntry, nullptr,
                            MainWindowRequests::withPayload(QVariant::fromValue(EntryOpenRequest{*entry, m_taskRequest})));
}

std::optional<NotificationRoute> NotificationsBellState::launchSwitchRoute(const QStringList &arguments)
{
    // The value is the argument right after the switch; a switch in last place has none and gives
    // no route.
    const qsizetype at = arguments.indexOf(launchSwitch);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    // Split once at ":", leaving out empty pieces of text.
    QStringView value = arguments.at(at + 1);
    // Leading colons count as empty pieces, so ":task:ID" is read like "task:ID".
    while (value.startsWith(u':'))
        value = value.mid(1);
    if (value.isEmpty())
        return std::nullopt;
    const qsizetype colon = value.indexOf(u':');
    // "entry:ID" gives head "entry" and rest "ID", while "entry" alone has an empty rest, so no id
    // and no route. Both are views into the arguments, which must outlive them.
    const QStringView head = colon < 0 ? value : value.left(colon);
    const QStringView rest = colon < 0 ? QStringView() : value.mid(colon + 1);
    const std::optional<QUuid> id = rest.isEmpty() ? std::nullopt : parseUuidText(rest);
    // These two destinations need no id, so they are matched before the id is required, and text
    // after their colon is ignored.
    if (head == u"collaborators")
        return NotificationRoute::collaborators();
    if (head == u"focusBrief")
        return NotificationRoute::focusBrief();
    if (!id)
        return std::nullopt;
    if (head == u"entry")
        return NotificationRoute::entry(*id);
    if (head == u"task")
        return NotificationRoute::task(*id);
    if (head == u"project")
        return NotificationRoute::project(*id);
    return std::nullopt;
}

QCoro::Task<> NotificationsBellState::launchRoute()
{
    const std::optional<NotificationRoute> route = launchSwitchRoute(m_services.arguments);
    if (!route || !m_services.clock)
        co_return;
    // The bell can be destroyed during the sleep, so it is reached only through the guarded
    // pointer afterwards. The route lives in the coroutine's own frame.
    QPointer<NotificationsBellState> self(this);
    co_await m_services.clock->sleep(3s);
    if (self)
        co_await self->openRoute(*route);
}

QCoro::Task<> NotificationsBellState::openRoute(NotificationRoute route)
{
    bellLog().info(u"🔔", u"opening "_s + route.toString());
    switch (route.kind()) {
    case NotificationRoute::Kind::entry:
        co_await openEntryRoute(route.id());
        break;
    case NotificationRoute::Kind::task:
        co_await openTaskRoute(route.id());
        break;
    case NotificationRoute::Kind::project:
        co_await openProjectRoute(route.id());
        break;
    // This kind has no destination at the bell: it is logged above and nothing opens.
    case NotificationRoute::Kind::claudeChat:
        break;
    case NotificationRoute::Kind::collaborators:
        openCollaborators();
        break;
    case NotificationRoute::Kind::focusBrief:
        setShowFocusBrief(true);
        break;
    }
}

QCoro::Task<> NotificationsBellState::openEntryRoute(QUuid entryId)
{
    QPointer<NotificationsBellState> self(this);
    // Copied into the frame because m_services goes away with the bell, while the functions are
    // still needed after the wait.
    const Services services = m_services;
    bool exists = false;
    try {
        // A check that throws leaves `exists` false, so a note that could not be checked gets the
        // same alert as a missing one.
        exists = co_await services.entryExists(entryId);
    } catch (const std::exception &error) {
        bellLog().warning(u"🔔", u"entry "_s + upperText(entryId) + u" check failed: "_s + QString::fromUtf8(error.what()));
    }
    if (exists) {
        // Opening the note does not need the bell, so it goes ahead even if the bell is gone; only
        // the alert does.
        co_await services.openEntry(entryId, std::nullopt);
    } else if (self) {
        self->setShowUnavailable(true);
    }
}

// Tries the cheapest source first. A task found in the store opens in the bell's sheet; one known
// only to the backend opens through its note in the main window.
QCoro::Task<> NotificationsBellState::openTaskRoute(QUuid taskId)
{
    QPointer<NotificationsBellState> self(this);
    const Services services = m_services;
    bool listed = services.taskInStore(taskId);
    if (!listed) {
        co_await services.reloadTasks();
        listed = services.taskInStore(taskId);
    }
    if (listed) {
        if (self) {
            // Set directly, not through setTaskRequest(), so the signal goes out even when the
            // same task was already requested.
            self->m_taskRequest = taskId;
            Q_EMIT self->taskRequestChanged();
        }
        co_return;
    }
    std::optional<QUuid> entryId;
    try {
        entryId = co_await services.fetchTaskEntryId(taskId);
    } catch (const std::exception &) {
        // Not logged: the alert is the whole answer.
    }
    // No such task, a task without a note and a failed read all leave entryId empty and end in the
    // alert.
    if (entryId)
        co_await services.openEntry(*entryId, taskId);
    else if (self)
        self->setShowUnavailable(true);
}

QCoro::Task<> NotificationsBellState::openProjectRoute(QUuid projectId)
{
    QPointer<NotificationsBellState> self(this);
    const Services services = m_services;
    // The loaded list is asked first, so a project already in it opens without waiting for a
    // reload. One still missing after the reload counts as unavailable.
    bool listed = services.projectListed(projectId);
    if (!listed) {
        co_await services.reloadProjects();
        listed = services.projectListed(projectId);
    }
    if (listed)
        services.center->post(MainWindowRequests::openProject, nullptr,
                              MainWindowRequests::withPayload(QVariant::fromValue(projectId)));
    else if (self)
        self->setShowUnavailable(true);
}

void NotificationsBellState::openCollaborators()
{
    // The category is stored before settings open, so that a window reading it on opening finds
    // the people page chosen.
    if (m_services.preferences)
        m_services.preferences->setString(QStringView(SettingsViewState::categoryKey).toString(), u"people"_s);
    if (m_services.openSettings)
        m_services.openSettings();
}

} // namespace quorvel
