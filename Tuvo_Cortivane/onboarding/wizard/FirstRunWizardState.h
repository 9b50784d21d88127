#pragma once

#include "FirstRunState.h"
#include "IslandOnboardingCardState.h"
#include "onboarding/IslandPlacement.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AnalyticsService;
class Clock;
class ClockTimer;
class GlobalShortcutRegistry;
class NotificationCenter;
class Preferences;
class SetupPermissionsStatus;
struct BackendUser;

// The frame of the first-run walk around its flow state: which view the current step shows, the footer's
// buttons, the skip notice, the one-second permission poll, the walk's analytics and the close that every
// way out goes through (completion recorded for the user, try-outs stopped, the choices applied only from
// the last step, the welcome note seeded, a note from a try-out opened). UI thread only.
// The close writes "dictation.axSetupDismissed" once the walk passed the accessibility step (or from the skip
// notice) and sends the analytics event of completion; a written welcome note is announced as
// "JournalEntriesRefreshed", so the dashboard's figures load again; a try-out's note is opened with
// "Quorvel.OpenEntry" at 0.6 s and 1.6 s on the clock, after the view is gone. A failed login item, answers merge
// or seeding is logged by its step name only. `AppFirstRunWizard.cpp` builds it over the shared services.
class FirstRunWizardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::FirstRunState *state READ state CONSTANT)
    // The in-window try-outs of the dictation and quick-note steps; null where none runs.
    Q_PROPERTY(QObject *dictationTrial READ dictationTrialObject CONSTANT)
    Q_PROPERTY(QObject *quickNoteTrial READ quickNoteTrialObject CONSTANT)
    Q_PROPERTY(int index READ index NOTIFY stepChanged)
    Q_PROPERTY(int lastIndex READ lastIndex CONSTANT)
    // The view of the current step: "islandBeat", "accessibility", "microphone", "language", "question",
    // "preferences" or "ready"; with the beat ("island", "dictate", "quickNote", "meeting") or the question's index.
    Q_PROPERTY(QString stepView READ stepView NOTIFY stepChanged)
    Q_PROPERTY(QString stepBeat READ stepBeat NOTIFY stepChanged)
    Q_PROPERTY(int questionIndex READ questionIndex NOTIFY stepChanged)
    Q_PROPERTY(QString stepKey READ stepKey NOTIFY stepChanged)
    Q_PROPERTY(bool showingSkipNotice READ showingSkipNotice NOTIFY stepChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY footerChanged)
    // "Later" and "Skip" are quiet links without the Return key; the rest are prominent and take Return.
    Q_PROPERTY(bool primaryIsLink READ primaryIsLink NOTIFY footerChanged)
    Q_PROPERTY(QString secondaryTitle READ secondaryTitle NOTIFY footerChanged)
    Q_PROPERTY(bool secondaryIsLink READ secondaryIsLink NOTIFY footerChanged)
    Q_PROPERTY(bool secondaryShown READ secondaryShown NOTIFY footerChanged)
    Q_PROPERTY(QString skipNoticeMessage READ skipNoticeMessage NOTIFY missingChanged)
    Q_PROPERTY(QString skipNoticeTitle READ skipNoticeTitle NOTIFY missingChanged)
    // [{name, title, detail}] of what is still missing.
    Q_PROPERTY(QVariantList missingRows READ missingRows NOTIFY missingChanged)

public:
    static inline const QString stepSwitch = QStringLiteral("--wizard-step");
    static inline const QString skippedSwitch = QStringLiteral("--wizard-skipped");
    static constexpr std::chrono::milliseconds pollInterval{1000};
    static constexpr std::chrono::milliseconds firstOpenDelay{600};
    static constexpr std::chrono::milliseconds secondOpenDelay{1600};

    struct Services
    {
        std::unique_ptr<FirstRunState> state;
        Clock &clock;
        Preferences &preferences;
        QStringList arguments;
        SetupPermissionsStatus &setupStatus;
        NotificationCenter &notifications;
        AnalyticsService &analytics;
        GlobalShortcutRegistry &shortcuts;
        std::function<std::optional<BackendUser>()> currentUser;
        // Throws when the desktop's autostart entry cannot be written.
        std::function<void(bool)> setLaunchAtLogin;
        // The signed-in user's lower-case id, or none.
        std::function<void(std::optional<QString>)> grantConsent;
        std::function<void()> revokeConsent;
        std::function<QCoro::Task<>(FirstRunState::Answers)> mergeAnswers;
        // The dictation key's and the quick note's labels, and what announces a welcome note once it was
        // written, so the screens that show notes and their figures load again.
        std::function<QCoro::Task<>(QString, QString, std::function<QCoro::Task<>()>)> seedWelcomeContent;
        // What the island's beat page names and where it points; none: the defaults.
        std::function<IslandOnboardingCardState::Labels()> islandLabels;
        std::function<IslandPlacement()> islandPlacement;
        // Where the island's coach card hangs on screen while shown, and a way to hear it change; none: no card.
        std::function<std::optional<QRectF>()> islandCardFrame;
        std::function<void(QObject *context, std::function<void()> changed)> observeIslandCardFrame;

        // The app's shared instances and a flow state over them.
        static Services forApp();
    };

    // QML's: Services::forApp().
    explicit FirstRunWizardState(QObject *parent = nullptr);
    FirstRunWizardState(Services services, QObject *parent = nullptr);
    ~FirstRunWizardState() override;

    FirstRunState *state() const { return m_services.state.get(); }
    QObject *dictationTrialObject() const;
    QObject *quickNoteTrialObject() const;
    int index() const;
    int lastIndex() const;
    QString stepView() const;
    QString stepBeat() const;
    int questionIndex() const;
    QString stepKey() const;
    bool showingSkipNotice() const;
    QString primaryTitle() const;
    bool primaryIsLink() const;
    QString secondaryTitle() const;
    bool secondaryIsLink() const;
    // The footer's left button is offered: always, but Back where there is no step to go back to.
    bool secondaryShown() const;
    QString skipNoticeMessage() const;
    QString skipNoticeTitle() const;
    QVariantList missingRows() const;
    bool isPolling() const { return m_permissionPoll != nullptr; }
    bool isClosed() const { return m_closed; }

    // The view came on screen / left it (the poll stops and the try-outs end, however it goes).
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void primaryAction();
    // "Skip anyway", "Skip setup" or "Back", as the footer shows.
    Q_INVOKABLE void secondaryAction();
    Q_INVOKABLE void skipSetup();
    // The page of the current island beat (`beat`, its raw value, as the view last read it), owned by `view`;
    // the previous page goes. Null off those steps.
    Q_INVOKABLE QObject *makeIslandBeatStep(QObject *view, const QString &beat);
    // A step view asks to open a note it made (the same as "macOpenEntry").
    Q_INVOKABLE void openEntry(const QString &entryId);
    void close();

Q_SIGNALS:
    void stepChanged();
    void footerChanged();
    void missingChanged();
    // The wizard closed: the presenter removes it.
    void finished();

private:
    void indexDidChange();
    void receiveOpenEntry(const QVariant &object);
    void applyChoices();
    QVariantMap completedProperties(bool completed) const;
    QString quickNoteLabel() const;
    void stopPoll();

    Services m_services;
    std::unique_ptr<ClockTimer> m_permissionPoll;
    QPointer<QObject> m_islandBeatStep;
    bool m_startedTracked = false;
    std::optional<QUuid> m_pendingOpenEntry;
    bool m_waitingForSkipCheck = false;
    bool m_closed = false;
};

} // namespace quorvel
