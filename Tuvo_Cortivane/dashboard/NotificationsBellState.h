#pragma once

#include "inbox/NotificationRoute.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class FocusBriefCardState;
class NotificationCenter;
class NotificationListModel;
class NotificationsService;
class Preferences;
class SupabaseService;

// The toolbar bell: the unread dot, the inbox popup, and carrying out a row's destination once the popup
// has closed (the note, task, project, people page or focus brief), after checking that it still exists.
// A task is looked for in the store, then after one forced reload, then at the backend; a project after one list
// reload; a target that is gone shows "No longer available". "--open-notification-route" acts 3 s after the bell
// appears, on `Clock`; back in front after a minute or more away, the inbox is read again.
class NotificationsBellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY inboxChanged)
    Q_PROPERTY(QString helpText READ helpText NOTIFY inboxChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY inboxChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY inboxChanged)
    // The sentence of a failed load of the inbox, empty for none; the rows shown stay under it.
    Q_PROPERTY(QString loadError READ loadError NOTIFY inboxChanged)
    Q_PROPERTY(NotificationListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
    // The task of the task detail sheet as upper-case UUID text; empty while the sheet is not shown.
    Q_PROPERTY(QString taskRequest READ taskRequest WRITE setTaskRequest NOTIFY taskRequestChanged)
    Q_PROPERTY(bool showFocusBrief READ showFocusBrief WRITE setShowFocusBrief NOTIFY showFocusBriefChanged)
    Q_PROPERTY(bool showUnavailable READ showUnavailable WRITE setShowUnavailable NOTIFY showUnavailableChanged)
    // The focus brief sheet's card, made anew (expanded) each time the sheet opens; null before.
    Q_PROPERTY(FocusBriefCardState *focusBrief READ focusBrief NOTIFY focusBriefChanged)

public:
    static constexpr int inboxLimit = 50;
    // Back in front after at least this long away (another program, a sleep): the inbox is read again.
    static constexpr std::chrono::seconds rereadAfterAway{60};
    static inline const QString launchSwitch = QStringLiteral("--open-notification-route");

    struct Services
    {
        NotificationsService *inbox = nullptr;
        Clock *clock = nullptr;
        NotificationCenter *center = nullptr;
        Preferences *preferences = nullptr;
        // The gateway the focus brief sheet's card reads.
        SupabaseService *focusGateway = nullptr;
        // Whether the note still exists for the user; throws when the check fails.
        std::function<QCoro::Task<bool>(QUuid)> entryExists;
        std::function<bool(QUuid)> taskInStore;
        // A forced reload of the task store.
        std::function<QCoro::Task<>()> reloadTasks;
        // The note of a task read from the backend: nothing for no task or a task without a note; throws
        // when the read fails.
        std::function<QCoro::Task<std::optional<QUuid>>(QUuid)> fetchTaskEntryId;
        std::function<bool(QUuid)> projectListed;
        std::function<QCoro::Task<>()> reloadProjects;
        // Asks the main window to open a note, at a task when one is given.
        std::function<QCoro::Task<>(QUuid, std::optional<QUuid>)> openEntry;
        std::function<void()> openSettings;
        QStringList arguments;

        // The shared instances and this process's arguments.
        static Services app();
    };

    explicit NotificationsBellState(QObject *parent = nullptr);
    NotificationsBellState(Services services, QObject *parent = nullptr);
    ~NotificationsBellState() override;

    int unreadCount() const;
    QString helpText() const;
    bool isLoading() const;
    bool isEmpty() const;
    QString loadError() const;
    NotificationListModel *rows() const { return m_rows; }
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    QString taskRequest() const;
    void setTaskRequest(const QString &taskId);
    bool showFocusBrief() const { return m_showFocusBrief; }
    void setShowFocusBrief(bool shown);
    bool showUnavailable() const { return m_showUnavailable; }
    void setShowUnavailable(bool shown);
    const std::optional<NotificationRoute> &pendingRoute() const { return m_pendingRoute; }
    FocusBriefCardState *focusBrief() const { return m_focusBrief; }

    // The route the launch switch names; nothing without the switch or for a value that names none.
    static std::optional<NotificationRoute> launchSwitchRoute(const QStringList &arguments);

    // The bell came on screen: the inbox loads, and the launch switch's route opens 3 s later.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void toggle() { setPresented(!m_isPresented); }
    // A row of the popup was clicked: it is marked read, and its destination (if any) closes the popup.
    Q_INVOKABLE void tapRow(int row);
    Q_INVOKABLE void markAllRead();
    // Loads the inbox again after a failed load.
    Q_INVOKABLE void retryLoad();
    // The task sheet's own open-note action: the note at once, at the sheet's task.
    Q_INVOKABLE void openTaskEntry(const QString &entryId);

    // Carries out one route; never reports back (a target that is gone shows the alert).
    QCoro::Task<> openRoute(NotificationRoute route);
    QCoro::Task<> launchRoute();

Q_SIGNALS:
    void inboxChanged();
    void isPresentedChanged();
    void taskRequestChanged();
    void showFocusBriefChanged();
    void showUnavailableChanged();
    void focusBriefChanged();

private:
    QCoro::Task<> openEntryRoute(QUuid entryId);
    QCoro::Task<> openTaskRoute(QUuid taskId);
    QCoro::Task<> openProjectRoute(QUuid projectId);
    void openCollaborators();
    void syncRows();
    void applicationStateChanged(Qt::ApplicationState state);

    Services m_services;
    NotificationListModel *m_rows = nullptr;
    bool m_isPresented = false;
    std::optional<NotificationRoute> m_pendingRoute;
    std::optional<QUuid> m_taskRequest;
    bool m_showFocusBrief = false;
    FocusBriefCardState *m_focusBrief = nullptr;
    bool m_showUnavailable = false;
    // When the application last left the front; none while it is in front.
    std::optional<QDateTime> m_awaySince;
};

} // namespace quorvel
