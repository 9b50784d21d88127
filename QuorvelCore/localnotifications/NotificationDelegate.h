#pragma once

#include "localnotifications/CarryoverType.h"
#include "localnotifications/MeetingAlertPayload.h"
#include "localnotifications/TaskReminderResponse.h"
#include "notifications/UserNotificationCenter.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class NotificationAnalytics;
class NotificationCenter;
class NotificationRouter;

// The core's delegate of a notification centre, for any host that links the core: how a notification
// is shown while the application is in front, and where each answer goes, tested in this order: a
// meeting alert, a task reminder, an activation reminder, a daily carry-over check-in, and a remote
// notification that leads to a screen. Counts deliveries and answers, and publishes whether to show the
// carry-over prompt and for which occasion.
//
// Logging and counting happen where the centre calls; every change of state and every host handler
// runs on the main thread, queued. The completion of an answer is called exactly once on every path:
// after the queued work where there is some (meeting alert, task reminder, activation tap), else before
// the handler returns. A value of another type than the one expected counts as absent.
class NotificationDelegate : public QObject, public UserNotificationCenterDelegate
{
    Q_OBJECT

public:
    using Completion = std::function<void()>;
    using MeetingAlertHandler = std::function<void(MeetingAlertAction, MeetingAlertPayload, Completion)>;
    using TaskReminderHandler = std::function<void(TaskReminderResponse, NotificationContent, Completion)>;

    // In-process notifications, posted without a sender object.
    static inline const QString activationNudgeTapped = QStringLiteral("ActivationNudgeTapped");
    static inline const QString showTaskCarryoverPrompt = QStringLiteral("ShowTaskCarryoverPrompt");
    // The user-information key of an activation reminder, and of a check-in's occasion.
    static inline const QString activationNudgeKey = QStringLiteral("activationNudge");
    static inline const QString carryoverTypeKey = QStringLiteral("carryoverType");

    struct Collaborators
    {
        NotificationAnalytics &analytics;
        NotificationRouter &router;
        NotificationCenter &notifications;
        const Clock &clock;
    };

    explicit NotificationDelegate(Collaborators collaborators, QObject *parent = nullptr);

    // Over the shared analytics, router and notification centre and the system clock; made on first use.
    static NotificationDelegate &shared();

    std::optional<CarryoverType> pendingCarryoverType() const { return m_pendingCarryoverType; }
    void setPendingCarryoverType(std::optional<CarryoverType> type);
    bool shouldShowCarryoverPrompt() const { return m_shouldShowCarryoverPrompt; }
    // The host sets it back to false when its prompt closes; the delegate never does.
    void setShouldShowCarryoverPrompt(bool show);

    const MeetingAlertHandler &meetingAlertHandler() const { return m_meetingAlertHandler; }
    void setMeetingAlertHandler(MeetingAlertHandler handler) { m_meetingAlertHandler = std::move(handler); }
    const TaskReminderHandler &taskReminderHandler() const { return m_taskReminderHandler; }
    void setTaskReminderHandler(TaskReminderHandler handler) { m_taskReminderHandler = std::move(handler); }

    const std::optional<MeetingAlertPayload> &pendingMeetingRecordPayload() const { return m_pendingMeetingRecordPayload; }
    const std::optional<QDateTime> &pendingActivationNudgeTapAt() const { return m_pendingActivationNudgeTapAt; }
    const std::optional<QString> &pendingActivationNudgeID() const { return m_pendingActivationNudgeID; }

    // The payload of the newest "Record here"; none waits afterwards.
    std::optional<MeetingAlertPayload> takePendingMeetingRecordPayload();
    // Whether an activation reminder was tapped at most `windowSeconds` before `now`; an older tap is dropped.
    bool hasRecentActivationNudgeTap(const QDateTime &now, double windowSeconds);
    void clearActivationNudgeTap();

    // Everything but an "actions_ready" notification shows with banner and sound (no badge on this desktop).
    NotificationPresentationOptions willPresent(const NotificationRequest &request) override;
    // The answer and its completion (see the class comment).
    void receive(const NotificationResponse &response, Completion completion);
    // receive(), finished once its completion was called.
    QCoro::Task<> didReceive(NotificationResponse response) override;
    // Queues the prompt's state and its "ShowTaskCarryoverPrompt" on the main thread; returns at once.
    void showCarryoverPrompt(CarryoverType type);

Q_SIGNALS:
    // Each sent before the value is written, then after.
    void pendingCarryoverTypeAboutToChange();
    void pendingCarryoverTypeChanged();
    void shouldShowCarryoverPromptAboutToChange();
    void shouldShowCarryoverPromptChanged();

private:
    void record(const QString &requestIdentifier, const QString &action);
    bool receivedMeetingAlert(const NotificationResponse &response, const Completion &completion);
    bool receivedTaskReminder(const NotificationResponse &response, const Completion &completion);
    bool receivedActivationNudge(const NotificationResponse &response, const Completion &completion);
    bool receivedCheckIn(const NotificationResponse &response, const Completion &completion);
    void receivedRemote(const NotificationResponse &response, const Completion &completion);

    NotificationAnalytics &m_analytics;
    NotificationRouter &m_router;
    NotificationCenter &m_notifications;
    const Clock &m_clock;
    std::optional<CarryoverType> m_pendingCarryoverType;
    bool m_shouldShowCarryoverPrompt = false;
    MeetingAlertHandler m_meetingAlertHandler;
    TaskReminderHandler m_taskReminderHandler;
    std::optional<MeetingAlertPayload> m_pendingMeetingRecordPayload;
    std::optional<QDateTime> m_pendingActivationNudgeTapAt;
    std::optional<QString> m_pendingActivationNudgeID;
};

} // namespace quorvel
