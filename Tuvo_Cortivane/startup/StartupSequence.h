#pragma once

#include "EntryPageDemo.h"

#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// The start-up trace: one debug line per step ("quorvel.startup").
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
// What each step took, in one debug line after the last ("quorvel.startup.times"), apart from the trace so
// that the trace stays one line per step.
Q_DECLARE_LOGGING_CATEGORY(lcStartupTimes)

// The application's start-up in its fixed order, run once by main on the user-interface thread before
// any window is loaded. Each step is named; steps of services that are not in this build yet are
// named steps that do nothing. Four steps run on normal launches only; demonstration and probe launches
// (an argument after the first beginning "--probe-", "--demo-", "--snapshot" or "--spike-") skip them.
// Afterwards every activation of the application reports "app_opened" at most once a day and reloads a
// stale task list, and the end of launching (the first turn of the event loop) runs its one check.
// A step that throws is logged and the next one runs; only then does the application object build its
// scenes. The clean-ups of the shared folders run through `StartCleanups` and remove only what no live
// process holds; among the normal-launch steps is the removal of the chunk folders a quit during a
// transcription left in the temporary folder; "ChildRuns.endLeftovers" (the subreaper, the runs a killed app
// left, the plan runs' configurations) runs on every launch, since a probe launch may start the bridge too. A demonstration or probe launch records no app opening (the
// step's nor an activation's, so the last active day stays as found) and no place or folded state of
// the meeting companion.
class StartupSequence : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        QString name;
        std::function<void()> action;
        bool normalLaunchOnly = false;
    };

    // What an activation does; the app's services unless a test gives others.
    struct ActivationHooks
    {
        std::function<void()> appOpenedOnActivation;
        std::function<QCoro::Task<>()> reloadTasksIfStale;
    };

    static constexpr int recordingLimitSeconds = 14400;
    static constexpr int toolTipDelayMs = 500;
    // The launch entries (LaunchEntries) the demonstrations, probes and spikes fill in: the steps of these
    // names, and the note-page demonstration's default start.
    static inline const QString pendingCapturesEntry = QStringLiteral("PendingCapturesDemo.seedIfRequested");
    static inline const QString actionsTaskViewsEntry = QStringLiteral("ActionsDemo.installTaskViews");
    static inline const QString claudeCodeProbeEntry = QStringLiteral("claudeCodeProbe");
    static inline const QString launchSwitchEntries = QStringLiteral("launchSwitchEntries");
    static inline const QString notePageClicksEntry = QStringLiteral("runNotePageClicksProbeIfRequested");
    static inline const QString entryPageDemoEntry = QStringLiteral("EntryPageDemo.run");

    // `arguments` with the program path first, as the process got them.
    explicit StartupSequence(QStringList arguments, QObject *parent = nullptr);
    ~StartupSequence() override;

    bool isNormalLaunch() const { return m_normalLaunch; }
    const QStringList &arguments() const { return m_arguments; }

    const QList<Step> &steps() const { return m_steps; }
    // Gives a step other work (tests, demonstrations); false when no step has that name.
    bool replaceAction(const QString &name, std::function<void()> action);
    void setActivationHooks(ActivationHooks hooks) { m_activation = std::move(hooks); }

    // Runs every step in order, once.
    void run();
    // The steps as run: the name, with " (skipped: demo or probe launch)" for a skipped one.
    const QStringList &trace() const { return m_trace; }

    // The two observers the last steps install.
    void handleDidBecomeActive();
    void handleDidFinishLaunching();
    int activationsHandled() const { return m_activationsHandled; }
    // The note-page demonstration "--demo-entry-page" named, as the step read it.
    const std::optional<EntryPageDemo::Mode> &entryPageMode() const { return m_entryPageMode; }
    // Starts a note-page demonstration this build has; by default the launch entry `entryPageDemoEntry`
    // (its script on the system clock).
    void setEntryPageDemoStarter(std::function<void(EntryPageDemo::Mode)> start) { m_startEntryPageDemo = std::move(start); }

Q_SIGNALS:
    void activationHandled();

private:
    void addSteps();
    void add(QString name, std::function<void()> action, bool normalLaunchOnly = false);
    // A step whose work the demonstrations fill in under its name (LaunchEntries).
    void addLaunchEntry(const QString &name);
    static void runStep(const Step &step);
    static QCoro::Task<> runActivation(QPointer<StartupSequence> self, ActivationHooks hooks);

    QStringList m_arguments;
    bool m_normalLaunch;
    QList<Step> m_steps;
    QStringList m_trace;
    ActivationHooks m_activation;
    bool m_ran = false;
    int m_activationsHandled = 0;
    std::optional<EntryPageDemo::Mode> m_entryPageMode;
    std::function<void(EntryPageDemo::Mode)> m_startEntryPageDemo;
};

} // namespace quorvel
