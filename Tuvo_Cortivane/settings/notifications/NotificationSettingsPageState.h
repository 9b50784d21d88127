#pragma once

#include "inbox/NotificationPreferences.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace quorvel {

class Clock;
class NotificationsService;

// The Notifications page: the user's seven notification switches, loaded from the inbox service each
// time the page is shown (up to 10 tries 500 ms apart on the Clock, ending with the page) and written back
// after each change once loaded, the switches changed since the backend's record only (one switched on
// another device keeps its value): one save at a time, the newest record last, owned by a queue that
// outlives the page; nothing is saved before a load.
class NotificationSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool notifyConnectionRequests READ notifyConnectionRequests WRITE setNotifyConnectionRequests NOTIFY prefsChanged)
    Q_PROPERTY(bool notifyShares READ notifyShares WRITE setNotifyShares NOTIFY prefsChanged)
    Q_PROPERTY(bool notifyTaskAssignments READ notifyTaskAssignments WRITE setNotifyTaskAssignments NOTIFY prefsChanged)
    Q_PROPERTY(bool notifyTaskCompletions READ notifyTaskCompletions WRITE setNotifyTaskCompletions NOTIFY prefsChanged)
    Q_PROPERTY(bool pushEnabled READ pushEnabled WRITE setPushEnabled NOTIFY prefsChanged)
    Q_PROPERTY(bool emailEnabled READ emailEnabled WRITE setEmailEnabled NOTIFY prefsChanged)
    Q_PROPERTY(bool emailFocusBrief READ emailFocusBrief WRITE setEmailFocusBrief NOTIFY prefsChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)

public:
    static constexpr int loadAttempts = 10;
    static constexpr std::chrono::milliseconds retryDelay{500};

    // Over the shared inbox service and the system clock.
    explicit NotificationSettingsPageState(QObject *parent = nullptr);
    NotificationSettingsPageState(NotificationsService &service, Clock &clock, QObject *parent = nullptr);
    ~NotificationSettingsPageState() override;

    const NotificationPreferences &prefs() const { return m_prefs; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool notifyConnectionRequests() const { return m_prefs.notifyConnectionRequests; }
    bool notifyShares() const { return m_prefs.notifyShares; }
    bool notifyTaskAssignments() const { return m_prefs.notifyTaskAssignments; }
    bool notifyTaskCompletions() const { return m_prefs.notifyTaskCompletions; }
    bool pushEnabled() const { return m_prefs.pushEnabled; }
    bool emailEnabled() const { return m_prefs.emailEnabled; }
    bool emailFocusBrief() const { return m_prefs.emailFocusBrief; }

    void setNotifyConnectionRequests(bool on) { change(&NotificationPreferences::notifyConnectionRequests, on); }
    void setNotifyShares(bool on) { change(&NotificationPreferences::notifyShares, on); }
    void setNotifyTaskAssignments(bool on) { change(&NotificationPreferences::notifyTaskAssignments, on); }
    void setNotifyTaskCompletions(bool on) { change(&NotificationPreferences::notifyTaskCompletions, on); }
    void setPushEnabled(bool on) { change(&NotificationPreferences::pushEnabled, on); }
    void setEmailEnabled(bool on) { change(&NotificationPreferences::emailEnabled, on); }
    void setEmailFocusBrief(bool on) { change(&NotificationPreferences::emailFocusBrief, on); }

    // The page was shown: loads unless a record is already here or a load is running.
    Q_INVOKABLE void appeared();

Q_SIGNALS:
    void prefsChanged();
    void hasLoadedChanged();

private:
    struct SaveQueue;
    void change(bool NotificationPreferences::*field, bool on);
    QCoro::Task<> load();
    static QCoro::Task<> drainSaves(std::shared_ptr<SaveQueue> queue);

    QPointer<NotificationsService> m_service;
    Clock &m_clock;
    NotificationPreferences m_prefs;
    bool m_hasLoaded = false;
    bool m_loading = false;
    // Outlives the page, so a change made just before it closes is still written.
    std::shared_ptr<SaveQueue> m_saves;
};

} // namespace quorvel
