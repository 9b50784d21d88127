#pragma once

#include "ActivityHeatMapState.h"
#include "CaptureStatsBlockState.h"
#include "DashboardViewModel.h"
#include "FourWaysCardViewState.h"
#include "LiveCaptureState.h"
#include "SetupNeededBannerState.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtGui/QKeySequence>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

class ClockTimer;
class FocusBriefCardState;
class GlobalShortcutRegistry;
class NotificationCenter;
class Preferences;
class TaskStore;
class TimeZoneMonitor;

// The home dashboard: owns its model for as long as the page lives and turns what the model and the
// shared task list publish into the sections' values; reloads on show, on request, when the application
// becomes active and after "JournalEntriesRefreshed"; and carries out the page's ways out.
// Every section reads dates in the model's `zone()`, the one in force when the latest refresh started. It makes the
// focus brief card and the four-ways card; its `Services` take stand-ins for theirs.
class DashboardViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CaptureStatsBlockState *statsBlock READ statsBlock CONSTANT)
    Q_PROPERTY(ActivityHeatMapState *heatMap READ heatMap CONSTANT)
    Q_PROPERTY(FourWaysCardViewState *fourWays READ fourWays CONSTANT)
    Q_PROPERTY(SetupNeededBannerState *setupBanner READ setupBanner CONSTANT)
    Q_PROPERTY(FocusBriefCardState *focusBrief READ focusBrief CONSTANT)
    // The rows' forms (ChatPreviewRowState) with id and projectId (empty without a project).
    Q_PROPERTY(QVariantList recentEntries READ recentEntries NOTIFY recentEntriesChanged)
    // Maps of day, heading ("MMMM · EEE"), today and meetings (title, time, url, platformColor), in order.
    Q_PROPERTY(QVariantList upcomingDays READ upcomingDays NOTIFY upcomingDaysChanged)
    // The first open tasks of the Actions list: maps of id and title; the count is of all of them.
    Q_PROPERTY(QVariantList openTasks READ openTasks NOTIFY tasksChanged)
    Q_PROPERTY(int openTaskCount READ openTaskCount NOTIFY tasksChanged)
    // The task whose detail sheet shows; empty: none.
    // The key named in the Recent card's empty state.
    Q_PROPERTY(QString recentEmptyKeyText READ recentEmptyKeyText NOTIFY recentEntriesChanged)
    Q_PROPERTY(QString detailTaskId READ detailTaskId WRITE setDetailTaskId NOTIFY detailTaskIdChanged)
    // The running capture for the Recent card's live row.
    Q_PROPERTY(LiveCaptureState *liveCapture READ liveCapture CONSTANT)

public:
    static constexpr int shownTaskLimit = 8;

    struct Services
    {
        DashboardViewModel::Collaborators model;
        TaskStore *tasks = nullptr;
        NotificationCenter *notifications = nullptr;
        // None: the shared registry.
        GlobalShortcutRegistry *shortcuts = nullptr;
        // The capture coordinator as the live row reads it; none: no capture ever shows.
        std::unique_ptr<CaptureIslandVoice> voice = nullptr;
        // None: the shared tracker, setup status and coordinators.
        std::optional<FourWaysCardViewState::Collaborators> fourWays;
        // None: over the four-ways card's setup status when that is given, else the shared one.
        std::optional<SetupNeededBannerState::Collaborators> setupBanner;
        // A new system zone reloads the page in it; none: only the page's other reloads pick it up.
        TimeZoneMonitor *timeZone = nullptr;
    };

    // The shared instances.
    explicit DashboardViewState(QObject *parent = nullptr);
    DashboardViewState(Services services, QObject *parent = nullptr);
    ~DashboardViewState() override;

    DashboardViewModel &model() const { return *m_model; }
    CaptureStatsBlockState *statsBlock() const { return m_statsBlock; }
    ActivityHeatMapState *heatMap() const { return m_heatMap; }
    FourWaysCardViewState *fourWays() const { return m_fourWays; }
    SetupNeededBannerState *setupBanner() const { return m_setupBanner; }
    FocusBriefCardState *focusBrief() const { return m_focusBrief; }
    LiveCaptureState *liveCapture() const { return m_liveCapture; }
    QVariantList recentEntries() const;
    QVariantList upcomingDays() const;
    QVariantList openTasks() const;
    int openTaskCount() const;
    QString detailTaskId() const { return m_detailTaskId; }
    // The start-recording shortcut when one is set, else the quick-note chord when it is on, else "—".
    static QString recentEmptyKeyText(const std::optional<QKeySequence> &startRecording, bool chordEnabled);
    // What the empty card names to start a quick note: the keys, or the command where no key reaches the app.
    static QString recentEmptyKeyText(const GlobalShortcutRegistry &shortcuts, const Preferences &preferences);
    QString recentEmptyKeyText() const;
    void setDetailTaskId(const QString &taskId);

    // The page came on screen, or the application became active.
    Q_INVOKABLE void refresh();
    // F5 / Ctrl+R: the model's refresh, then the task list loaded again even when it is loaded.
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void openAllNotes();
    Q_INVOKABLE void openRecentEntry(const QString &entryId);
    Q_INVOKABLE void openProject(const QString &projectId);
    Q_INVOKABLE void seeAllTasks();
    Q_INVOKABLE void completeTask(const QString &taskId);
    // From the task sheet: the note at its task.
    Q_INVOKABLE void openTaskEntry(const QString &entryId, const QString &taskId);

Q_SIGNALS:
    void jumpTo(const QString &routeId);
    void recentEntriesChanged();
    void upcomingDaysChanged();
    void tasksChanged();
    void detailTaskIdChanged();

private:
    // The Actions list's tasks not yet done, in the list's order.
    QList<JournalTask> openTaskList() const;
    QCoro::Task<> refreshThenForceTasks();
    void updateHeatMap();
    // Arms the one timer to the moment the next recent note in progress turns stalled.
    void watchStalls();

    std::unique_ptr<DashboardViewModel> m_model;
    TaskStore &m_tasks;
    GlobalShortcutRegistry &m_shortcuts;
    Preferences &m_preferences;
    NotificationCenter &m_notifications;
    Clock &m_clock;
    QPointer<CaptureStatsBlockState> m_statsBlock;
    QPointer<ActivityHeatMapState> m_heatMap;
    QPointer<FourWaysCardViewState> m_fourWays;
    SetupNeededBannerState *m_setupBanner = nullptr;
    // Children of this state.
    FocusBriefCardState *m_focusBrief = nullptr;
    QPointer<LiveCaptureState> m_liveCapture;
    QString m_detailTaskId;
    std::unique_ptr<ClockTimer> m_stallTimer;
};

} // namespace quorvel
