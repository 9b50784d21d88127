#pragma once

#include "meetings/CalendarConnection.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class CalendarGateway;
class CallDetectionSettingsStore;
class Clock;
class ClockTimer;
class NotetakerSettingsStore;
class SupabaseService;

// The Notetaker page: the Google Calendar connection and the notetaker values kept on the backend, and
// the meeting and call-detection preferences of the two stores, which write every change at once.
// Connect opens the page through SafeLinkOpener, then polls 30 × 2 s on the Clock with Connect disabled
// until it ends. The notetaker values are saved 500 ms after the last edit, one save in flight with the
// newest values after it, and a waiting save is sent when the page closes.
// Statuses it applies itself never save. The stores are the five of `NotetakerSettingsStore` and the call-detection
// settings of `CallDetectionService::settingsStore` with the muted apps. The detected-call card's settings link
// opens this page (`QuorvelMacApp::openSettings`).
class CalendarSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected NOTIFY calendarChanged)
    Q_PROPERTY(QString accountText READ accountText NOTIFY calendarChanged)
    Q_PROPERTY(QString calendarError READ calendarErrorText NOTIFY calendarChanged)
    Q_PROPERTY(bool isLoadingCalendarStatus READ isLoadingCalendarStatus NOTIFY calendarChanged)
    Q_PROPERTY(bool isConnectingCalendar READ isConnectingCalendar NOTIFY calendarChanged)
    Q_PROPERTY(bool isSavingCalendarSettings READ isSavingCalendarSettings NOTIFY calendarChanged)
    Q_PROPERTY(bool autoJoinEnabled READ autoJoinEnabled WRITE setAutoJoinEnabled NOTIFY autoJoinEnabledChanged)
    Q_PROPERTY(int leadTimeMinutes READ leadTimeMinutes WRITE setLeadTimeMinutes NOTIFY leadTimeMinutesChanged)
    // The two pickers over the stores: entries with "value" and "label"; -1 when the stored value is in no entry.
    Q_PROPERTY(QVariantList alertLeadOptions READ alertLeadOptions CONSTANT)
    Q_PROPERTY(int alertLeadIndex READ alertLeadIndex WRITE setAlertLeadIndex NOTIFY storesChanged)
    Q_PROPERTY(QVariantList maxRecordingOptions READ maxRecordingOptions CONSTANT)
    Q_PROPERTY(int maxRecordingIndex READ maxRecordingIndex WRITE setMaxRecordingIndex NOTIFY storesChanged)
    Q_PROPERTY(bool showNextMeetingInMenuBar READ showNextMeetingInMenuBar WRITE setShowNextMeetingInMenuBar NOTIFY storesChanged)
    Q_PROPERTY(bool stopWhenCallEnds READ stopWhenCallEnds WRITE setStopWhenCallEnds NOTIFY storesChanged)
    Q_PROPERTY(bool companionOpensAutomatically READ companionOpensAutomatically WRITE setCompanionOpensAutomatically NOTIFY storesChanged)
    Q_PROPERTY(bool callDetectionEnabled READ callDetectionEnabled WRITE setCallDetectionEnabled NOTIFY storesChanged)
    Q_PROPERTY(bool browsersEnabled READ browsersEnabled WRITE setBrowsersEnabled NOTIFY storesChanged)
    // Muted call programs in ascending key order: entries with "key" and "name".
    Q_PROPERTY(QVariantList mutedApps READ mutedApps NOTIFY storesChanged)

public:
    static constexpr int maxConnectionAttempts = 30;
    static constexpr int defaultLeadTimeMinutes = 3;

    struct Collaborators
    {
        SupabaseService &service;
        CalendarGateway &gateway;
        NotetakerSettingsStore &notetaker;
        CallDetectionSettingsStore &detection;
        Clock &clock;
    };

    // Over the application's shared services.
    explicit CalendarSettingsPageState(QObject *parent = nullptr);
    CalendarSettingsPageState(Collaborators collaborators, QObject *parent = nullptr);
    // Sends an edit still waiting for its quiet time; a poll still running ends at its next step.
    ~CalendarSettingsPageState() override;

    bool connected() const { return m_calendarStatus && m_calendarStatus->connected; }
    const std::optional<CalendarConnectionStatus> &calendarStatus() const { return m_calendarStatus; }
    QString accountText() const;
    const std::optional<QString> &calendarError() const { return m_calendarError; }
    QString calendarErrorText() const { return m_calendarError.value_or(QString()); }
    bool isLoadingCalendarStatus() const { return m_isLoadingCalendarStatus; }
    bool isConnectingCalendar() const { return m_isConnectingCalendar; }
    bool isSavingCalendarSettings() const;
    bool autoJoinEnabled() const { return m_autoJoinEnabled; }
    void setAutoJoinEnabled(bool enabled);
    int leadTimeMinutes() const { return m_leadTimeMinutes; }
    void setLeadTimeMinutes(int minutes);

    static QVariantList alertLeadOptions();
    static QVariantList maxRecordingOptions();
    int alertLeadIndex() const;
    void setAlertLeadIndex(int index);
    int maxRecordingIndex() const;
    void setMaxRecordingIndex(int index);
    bool showNextMeetingInMenuBar() const;
    void setShowNextMeetingInMenuBar(bool show);
    bool stopWhenCallEnds() const;
    void setStopWhenCallEnds(bool stop);
    bool companionOpensAutomatically() const;
    void setCompanionOpensAutomatically(bool opens);
    bool callDetectionEnabled() const;
    void setCallDetectionEnabled(bool enabled);
    bool browsersEnabled() const;
    void setBrowsersEnabled(bool enabled);
    QVariantList mutedApps() const;

    // Each starts its work and returns; the page shows the outcome through the properties.
    Q_INVOKABLE void loadCalendarStatus();
    Q_INVOKABLE void connectCalendar();
    Q_INVOKABLE void disconnectCalendar();
    Q_INVOKABLE void unmuteApp(const QString &key);
    void applyCalendarStatus(const CalendarConnectionStatus &status);

    // The page's texts.
    static QString loadFailureText(const QString &description);
    static QString saveFailureText(const QString &description);
    static QString connectFailureText(const QString &description);
    static QString disconnectFailureText(const QString &description);
    static QString waitingText();
    static QString timeOutText();

    // The edited notetaker values as the next save sends them.
    struct NotetakerValues
    {
        bool autoJoinEnabled = false;
        int leadTimeMinutes = defaultLeadTimeMinutes;
        QString calendarId;
    };
    struct SaveQueue;

Q_SIGNALS:
    void calendarChanged();
    void autoJoinEnabledChanged();
    void leadTimeMinutesChanged();
    void storesChanged();

private:
    QCoro::Task<> runLoad();
    QCoro::Task<> runConnect();
    QCoro::Task<> waitForCalendarConnection();
    QCoro::Task<> runDisconnect();
    void scheduleCalendarSave();
    void saveCalendarSettings();
    NotetakerValues currentValues() const;
    void setCalendarError(std::optional<QString> error);
    void finishSave(std::optional<CalendarConnectionStatus> status, std::optional<QString> failure);
    friend QCoro::Task<> sendQueuedSaves(std::shared_ptr<SaveQueue> queue);

    QPointer<SupabaseService> m_service;
    CalendarGateway &m_gateway;
    QPointer<NotetakerSettingsStore> m_notetaker;
    QPointer<CallDetectionSettingsStore> m_detection;
    Clock &m_clock;

    std::optional<CalendarConnectionStatus> m_calendarStatus;
    std::optional<QString> m_calendarError;
    bool m_isLoadingCalendarStatus = false;
    bool m_isConnectingCalendar = false;
    bool m_autoJoinEnabled = false;
    int m_leadTimeMinutes = defaultLeadTimeMinutes;
    bool m_isApplyingStatus = false;
    // One poll loop at a time; the connecting flag stays on until it ends.
    bool m_isPolling = false;
    // The quiet time before a save; replaced by every edit.
    std::unique_ptr<ClockTimer> m_pendingSave;
    // Saves go out one at a time and outlive the page.
    std::shared_ptr<SaveQueue> m_saves;
};

} // namespace quorvel
