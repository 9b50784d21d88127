/*
 * Builds the home dashboard's model and section states and turns their data into lists of maps and
 * strings for the page. Model signals drive the flow: captured statistics and activity are pushed
 * into their blocks, while notes, meetings and tasks are converted afresh whenever their getters
 * are read. Page actions leave as route jumps, notification posts or detached coroutines. Ids
 * cross to the page as text and are parsed on the way back, so malformed text does nothing. The
 * stall timer closes a loop, since its firing announces the notes again and that arms the next
 * one.
 */
#include "DashboardViewState.h"
#include "DesktopOffers.h"
#include "ShortcutActions.h"

#include "ActivityHeatMapState.h"
#include "CaptureStatsBlockState.h"
#include "ChatPreviewRowState.h"
#include "notes/ProcessingStall.h"
#include "support/Clock.h"
#include "FocusBriefCardState.h"
#include "LiveCaptureState.h"
#include "CaptureIslandVoice.h"
#include "VoiceCaptureCoordinator.h"
#include "MainWindowRequests.h"
#include "MeetingPlatformStyle.h"
#include "MeetingStartTimeText.h"
#include "QuickNoteChordTrigger.h"
#include "QuickNoteKeyText.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "EntryOpenRequest.h"
#include "SettingsCategory.h"
#include "SettingsViewState.h"
#include "preferences/Preferences.h"

#include "gateway/SupabaseService.h"
#include "support/DateCoding.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"
#include "timezone/TimeZoneMonitor.h"

#include <QtCore/QLocale>
#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The shortcuts pointer stays null and the two optional card settings stay empty, which the
// constructor reads as a request for the shared ones.
DashboardViewState::Services sharedServices()
{
    DashboardViewState::Services services{{SupabaseService::shared()}, &TaskStore::shared(), &NotificationCenter::shared(),
                                          nullptr, CaptureIslandVoice::over(VoiceCaptureCoordinator::shared())};
    // Set by name because it follows the two optional settings that the braces leave out.
    services.timeZone = &TimeZoneMonitor::shared();
    return services;
}

// The page gets plain text in every case: a note without a project yields an empty string, which
// openProject later refuses to parse.
QString idText(const std::optional<QUuid> &id)
{
    return id ? upperText(*id) : QString();
}

} // namespace

DashboardViewState::DashboardViewState(QObject *parent)
    : DashboardViewState(sharedServices(), parent)
{
}

namespace {

// The banner follows the same setup status as the capture-modes card.
SetupNeededBannerState::Collaborators setupBannerCollaborators(const DashboardViewState::Services &services)
{
    // An explicit banner setup wins over everything else. Next comes the four-ways card's setup,
    // and the shared one serves only when neither was given.
    if (services.setupBanner)
        return *services.setupBanner;
    if (!services.fourWays)
        return SetupNeededBannerState::sharedCollaborators();
    // The callback outlives this call and the services passed to it, so it captures the address of
    // the preferences and its own copy of the function. The preferences object must therefore
    // outlive the banner.
    Preferences *preferences = &services.fourWays->preferences;
    std::function<void()> show = services.fourWays->showStoredCategory;
    return {services.fourWays->permissions, [preferences, show] {
                // The category is stored before the settings are shown, because the function
                // called next shows whichever category is stored. Without such a function the
                // choice is still saved.
                preferences->setString(QString::fromUtf16(SettingsViewState::categoryKey),
                                       SettingsCategories::rawValue(SettingsCategory::dictation));
                if (show)
                    show();
            }};
}

} // namespace

// Each null service falls back to its shared instance, or to what the model's service supplies for
// the clock. The initialisers read the services while they are whole; the voice is moved out here
// and the model's part only in the body.
DashboardViewState::DashboardViewState(Services services, QObject *parent)
    : QObject(parent)
    , m_tasks(services.tasks ? *services.tasks : TaskStore::shared())
    , m_shortcuts(services.shortcuts ? *services.shortcuts : GlobalShortcutRegistry::shared())
    , m_preferences(services.model.service.standardPreferences())
    , m_notifications(services.notifications ? *services.notifications : NotificationCenter::shared())
    , m_clock(services.model.clock ? *services.model.clock : services.model.service.clock())
    , m_statsBlock(new CaptureStatsBlockState(this))
    , m_heatMap(new ActivityHeatMapState(this))
    , m_fourWays(services.fourWays ? new FourWaysCardViewState(*services.fourWays, this)
                                   : new FourWaysCardViewState(this))
    , m_setupBanner(new SetupNeededBannerState(setupBannerCollaborators(services), this))
    , m_focusBrief(new FocusBriefCardState(services.model.service, services.model.zone, this))
    , m_liveCapture(new LiveCaptureState(std::move(services.voice), m_clock, this))
{
    // Must come before the move below, so that the model uses the same notification center as this
    // page.
    if (!services.model.notifications)
        services.model.notifications = &m_notifications;
    // From here on the model's part of the services is moved from. The time zone monitor is a
    // separate member and can still be read further down.
    m_model = std::make_unique<DashboardViewModel>(std::move(services.model));
    connect(m_model.get(), &DashboardViewModel::captureStatsChanged, this,
            [this] { m_statsBlock->setStats(m_model->captureStats()); });
    connect(m_model.get(), &DashboardViewModel::activityWindowChanged, this, &DashboardViewState::updateHeatMap);
    connect(m_model.get(), &DashboardViewModel::recentEntriesChanged, this, &DashboardViewState::recentEntriesChanged);
    // A note still processing turns still at its bound: one timer to the next such moment, none per second.
    connect(this, &DashboardViewState::recentEntriesChanged, this, &DashboardViewState::watchStalls);
    connect(m_model.get(), &DashboardViewModel::upcomingDaysChanged, this, &DashboardViewState::upcomingDaysChanged);
    // Everything on the page reads in the model's zone; a refresh in another one redraws it all.
    connect(m_model.get(), &DashboardViewModel::zoneChanged, this, [this] {
        // The heat map holds values pushed into it and has to be filled again, while the notes are
        // rebuilt by their getter and need only the signal. That signal also re-arms the stall
        // timer.
        updateHeatMap();
        Q_EMIT recentEntriesChanged();
    });
    // The new zone isn't passed on; the refresh reads the zone in force itself.
    if (services.timeZone)
        connect(services.timeZone, &TimeZoneMonitor::timeZoneChanged, this, &DashboardViewState::refresh);
    connect(&m_tasks, &TaskStore::tasksChanged, this, &DashboardViewState::tasksChanged);
    // Coming back from another program reloads every time.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Only the change to active reloads. A program without a graphical application object
        // fails the cast above and goes without this reload.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
    }
    // Draws the year's grid before any load has answered, with the days still at zero.
    updateHeatMap();
}

DashboardViewState::~DashboardViewState() = default;

void DashboardViewState::updateHeatMap()
{
    // The grid, both totals and the zone come from the model in one call, so the block never mixes
    // values of two loads.
    m_heatMap->setGrid(m_model->yearGrid(), m_model->activeDayCount(), m_model->totalActivityScore(), m_clock.now(),
                       m_model->zone());
}

void DashboardViewState::watchStalls()
{
    // Dropping the old timer first means that none stays armed when no remaining note has a bound
    // ahead.
    m_stallTimer.reset();
    const QDateTime now = m_clock.now();
    std::optional<QDateTime> next;
    for (const JournalEntry &entry : m_model->recentEntries()) {
        const std::optional<QDateTime> at = ProcessingStall::stalledAt(entry);
        // Keeps the earliest bound still ahead. At 10:00 with bounds at 9:58, 10:02 and 10:05 it
        // picks 10:02, giving a wait of 120000 ms. The strict comparison leaves out a bound that
        // falls exactly now, which would otherwise arm a timer of zero length again and again.
        if (at && *at > now && (!next || *at < *next))
            next = at;
    }
    if (next)
        m_stallTimer = m_clock.singleShot(std::chrono::milliseconds(now.msecsTo(*next)), [this] { Q_EMIT recentEntriesChanged(); });
}

QVariantList DashboardViewState::recentEntries() const
{
    QVariantList list;
    for (const JournalEntry &entry : m_model->recentEntries()) {
        // The row's form supplies the display values; the two ids are added here because the page
        // hands them back to open the note or its project.
        QVariantMap row = ChatPreviewRowState::forEntry(entry, m_clock, QString::fromUtf8(m_model->zone().id())).toMap();
        row.insert(u"id"_s, upperText(entry.id));
        row.insert(u"projectId"_s, idText(entry.projectId));
        list.append(row);
    }
    return list;
}

QVariantList DashboardViewState::upcomingDays() const
{
    const QTimeZone &zone = m_model->zone();
    // One formatter serves all days. It carries the model's zone, so the heading names the same
    // day as the number beside it.
    const DateCoding::CldrDateFormat heading(u"MMMM · EEE"_s, DateCoding::CldrDateFormat::currentLocaleId(), QString::fromUtf8(zone.id()));
    QVariantList days;
    for (const DashboardViewModel::UpcomingDay &day : m_model->upcomingDays()) {
        QVariantList meetings;
        for (const CalendarMeetingPreview &meeting : day.meetings) {
            // Both internet date forms are tried, fractions first, as in the model's grouping. A
            // start that fits neither leaves the time empty.
            std::optional<QDateTime> start = DateCoding::parseInternetDateTimeWithFraction(meeting.start);
            if (!start)
                start = DateCoding::parseInternetDateTime(meeting.start);
            meetings.append(QVariantMap{
                {u"title"_s, meeting.title},
                {u"time"_s, start ? shortTimeText(start->toTimeZone(zone).time()) : QString()},
                {u"url"_s, meeting.meetingURL},
                {u"platformColor"_s, meetingPlatformColor(meeting.platform)}});
        }
        // Today is decided by calendar date in the model's zone, not by elapsed hours: 23:30 UTC
        // on 4 March already counts as 5 March in a zone one hour ahead.
        days.append(QVariantMap{{u"heading"_s, heading.format(day.date)},
                                {u"day"_s, day.date.toTimeZone(zone).date().day()},
                                {u"today"_s, day.date.toTimeZone(zone).date() == m_clock.now().toTimeZone(zone).date()},
                                {u"meetings"_s, meetings}});
    }
    return days;
}

QVariantList DashboardViewState::openTasks() const
{
    QVariantList list;
    for (const JournalTask &task : openTaskList()) {
        // Checked before appending, so the list stops at exactly eight rows. With eleven open
        // tasks the page gets eight rows and a count of eleven.
        if (list.size() == shownTaskLimit)
            break;
        list.append(QVariantMap{{u"id"_s, upperText(task.id)}, {u"title"_s, task.title}});
    }
    return list;
}

QList<JournalTask> DashboardViewState::openTaskList() const
{
    // The filter works on a local list, so the store's own tasks stay as they are. Both the rows
    // and the count come from here and agree on what is open.
    QList<JournalTask> open = m_tasks.todoListTasks();
    open.removeIf([](const JournalTask &task) { return task.isCompleted; });
    return open;
}

int DashboardViewState::openTaskCount() const
{
    return int(openTaskList().size());
}

QString DashboardViewState::recentEmptyKeyText(const std::optional<QKeySequence> &startRecording, bool chordEnabled)
{
    return quickNoteKeyText(startRecording, chordEnabled);
}

QString DashboardViewState::recentEmptyKeyText(const GlobalShortcutRegistry &shortcuts, const Preferences &preferences)
{
    // Where system-wide keys aren't on offer, a stored shortcut or chord would be useless advice,
    // so the command is named instead.
    if (!DesktopOffers::systemWideKeys(shortcuts))
        return ShortcutActions::switchText(GlobalShortcutName::startRecording);
    return recentEmptyKeyText(shortcuts.shortcut(GlobalShortcutName::startRecording),
                              QuickNoteChordTrigger::isEnabled(preferences));
}

QString DashboardViewState::recentEmptyKeyText() const
{
    return recentEmptyKeyText(m_shortcuts, m_preferences);
}

void DashboardViewState::setDetailTaskId(const QString &taskId)
{
    // Setting the same id again emits nothing, which keeps a binding that writes back from
    // looping.
    if (taskId == m_detailTaskId)
        return;
    m_detailTaskId = taskId;
    Q_EMIT detailTaskIdChanged();
}

void DashboardViewState::refresh()
{
    fireAndForget(m_model->refresh(), u"dashboard refresh"_s);
}

QCoro::Task<> DashboardViewState::refreshThenForceTasks()
{
    // The page may close during the wait. The guard lives in the coroutine and is tested before
    // the task store is reached through this object.
    QPointer<DashboardViewState> self(this);
    co_await m_model->refresh();
    // Runs after the model's refresh, which loads tasks only when they are due; the argument
    // forces the load regardless.
    if (self)
        co_await m_tasks.load(true);
}

void DashboardViewState::refreshAll()
{
    fireAndForget(refreshThenForceTasks(), u"dashboard refresh with tasks"_s);
}

void DashboardViewState::openAllNotes()
{
    Q_EMIT jumpTo(u"chats"_s);
}

void DashboardViewState::openRecentEntry(const QString &entryId)
{
    // Parsed before anything is emitted, so a bad id neither changes the route nor posts a
    // request.
    const std::optional<QUuid> id = parseUuidText(entryId);
    if (!id)
        return;
    Q_EMIT jumpTo(u"chats"_s);
    m_notifications.post(MainWindowRequests::openEntry, nullptr,
                         MainWindowRequests::withPayload(QVariant::fromValue(EntryOpenRequest{*id, std::nullopt})));
}

void DashboardViewState::openProject(const QString &projectId)
{
    const std::optional<QUuid> id = parseUuidText(projectId);
    if (!id)
        return;
    // Unlike opening a note from the Recent card, this emits no route jump; the posted request is
    // all that goes out.
    m_notifications.post(MainWindowRequests::openProject, nullptr,
                         MainWindowRequests::withPayload(QVariant::fromValue(*id)));
}

void DashboardViewState::seeAllTasks()
{
    Q_EMIT jumpTo(u"actions"_s);
}

void DashboardViewState::completeTask(const QString &taskId)
{
    const std::optional<QUuid> id = parseUuidText(taskId);
    if (!id)
        return;
    // The store takes the task itself, so the id is looked up among all its tasks, not just the
    // eight shown. An id no longer there is ignored.
    for (const JournalTask &task : m_tasks.tasks()) {
        if (task.id == *id) {
            fireAndForget(m_tasks.setCompleted(task, true), u"dashboard task completed"_s);
            return;
        }
    }
}

void DashboardViewState::openTaskEntry(const QString &entryId, const QString &taskId)
{
    const std::optional<QUuid> entry = parseUuidText(entryId);
    if (!entry)
        return;
    // Only the note's id is required. A task id that doesn't parse leaves that part of the request
    // empty, and the note is still requested.
    m_notifications.post(MainWindowRequests::openEntry, nullptr,
                         MainWindowRequests::withPayload(
                             QVariant::fromValue(EntryOpenRequest{*entry, parseUuidText(taskId)})));
}

} // namespace quorvel
