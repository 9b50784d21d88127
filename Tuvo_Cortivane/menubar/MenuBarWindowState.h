#pragma once

#include "meetings/CalendarConnection.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class UpcomingMeetingService;
class FocusTimerPillState;

// The state behind the window that drops from the tray icon: the meetings of today and tomorrow, the
// capture tiles and the footer. It owns no data: it reads the shared services and calls them. Buttons
// that lead elsewhere ask for the window to close first (dismissRequested).
class MenuBarWindowState : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("FocusTimerPillState.h")
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")

    Q_PROPERTY(bool signedIn READ signedIn NOTIFY captureChanged)
    Q_PROPERTY(bool dictationRunning READ dictationRunning NOTIFY captureChanged)
    Q_PROPERTY(bool meetingRecording READ meetingRecording NOTIFY captureChanged)
    Q_PROPERTY(bool voiceNoteRecording READ voiceNoteRecording NOTIFY captureChanged)
    Q_PROPERTY(QString companionButton READ companionButton CONSTANT)
    Q_PROPERTY(bool callAvailable READ callAvailable NOTIFY captureChanged)
    Q_PROPERTY(bool callActive READ callActive NOTIFY captureChanged)
    Q_PROPERTY(bool islandVisible READ islandVisible NOTIFY captureChanged)

    Q_PROPERTY(QString meetingsBlock READ meetingsBlock NOTIFY meetingsChanged)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY meetingsChanged)
    Q_PROPERTY(QString promptText READ promptText NOTIFY meetingsChanged)
    Q_PROPERTY(bool connectInFlight READ connectInFlight NOTIFY meetingsChanged)
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY meetingsChanged)
    Q_PROPERTY(QVariantMap featured READ featured NOTIFY meetingsChanged)
    Q_PROPERTY(QVariantList todayRows READ todayRows NOTIFY meetingsChanged)
    Q_PROPERTY(QVariantList tomorrowRows READ tomorrowRows NOTIFY meetingsChanged)
    // The focus timer's pill, shown while signed in; null until the app hands it over.
    Q_PROPERTY(quorvel::FocusTimerPillState *focusPill READ focusPill NOTIFY focusPillChanged)

public:
    static constexpr int width = 340;
    static constexpr qint64 clockSeconds = 30;
    static constexpr int dayListLimit = 5;

    // What the other coordinators publish; the app keeps it current.
    struct CaptureState
    {
        bool signedIn = false;
        bool dictationRunning = false;
        bool meetingRecording = false;
        bool voiceNoteRecording = false;
        bool callAvailable = false;
        bool callActive = false;
        bool islandVisible = false;
        friend bool operator==(const CaptureState &, const CaptureState &) = default;
    };

    struct Actions
    {
        std::function<void()> toggleDictation;
        std::function<void(bool voiceNote)> toggleCapture;
        // The recording meeting's companion window, shown again after it was closed.
        std::function<void()> showCompanion;
        std::function<void()> startCall;
        std::function<void()> endCall;
        std::function<void()> activateMainWindow;
        std::function<void()> showIsland;
        std::function<void()> hideIsland;
        std::function<void()> resetIslandPosition;
        std::function<void()> openSettings;
        std::function<void()> quit;
        // Runs the action once the user has acknowledged that meetings are recorded.
        std::function<void(std::function<void()>)> requireRecordingConsent;
        // Opens Google's authorisation page in the browser; may fail.
        std::function<QCoro::Task<>()> authorizeGoogleCalendar;
    };

    MenuBarWindowState(UpcomingMeetingService &meetings, Clock &clock, Actions actions, QObject *parent = nullptr);
    ~MenuBarWindowState() override;

    void setCaptureState(const CaptureState &state);
    void setFocusPill(FocusTimerPillState *pill);
    FocusTimerPillState *focusPill() const;
    const CaptureState &captureState() const { return m_capture; }

    bool signedIn() const { return m_capture.signedIn; }
    bool dictationRunning() const { return m_capture.dictationRunning; }
    bool meetingRecording() const { return m_capture.meetingRecording; }
    bool voiceNoteRecording() const { return m_capture.voiceNoteRecording; }
    // The recording panel's own words for the companion, as the tile's tooltip.
    static QString companionButton();
    bool callAvailable() const { return m_capture.callAvailable; }
    bool callActive() const { return m_capture.callActive; }
    bool islandVisible() const { return m_capture.islandVisible; }

    // "connect", "reconnect" or "list".
    QString meetingsBlock() const;
    QString promptTitle() const;
    QString promptText() const;
    bool connectInFlight() const { return m_connectInFlight; }
    // When nothing is featured: "loading", "unavailable" or "none"; empty while a meeting is featured.
    QString stateLine() const;
    std::optional<CalendarMeetingPreview> featuredMeeting() const;
    // Empty when nothing is featured; else id, title, timing, highlighted, color, symbol, dispatch,
    // dispatchMessage, notetakerLine.
    QVariantMap featured() const;
    QList<CalendarMeetingPreview> todayMeetings() const;
    QList<CalendarMeetingPreview> tomorrowMeetings() const;
    QVariantList todayRows() const;
    QVariantList tomorrowRows() const;
    const QDateTime &now() const { return m_now; }

    // The window appeared: refresh the meetings (not awaited) and start the clock.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void toggleDictation();
    Q_INVOKABLE void toggleMeeting();
    Q_INVOKABLE void toggleQuickNote();
    // While a meeting records.
    Q_INVOKABLE void showCompanion();
    Q_INVOKABLE void toggleCall();
    Q_INVOKABLE void openMainWindow();
    Q_INVOKABLE void toggleIsland();
    Q_INVOKABLE void resetIslandPosition();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void joinFeatured();
    Q_INVOKABLE void sendFeaturedNotetaker();
    Q_INVOKABLE void openMeetingLink(const QString &meetingId);
    Q_INVOKABLE void connectCalendar();

Q_SIGNALS:
    void captureChanged();
    void focusPillChanged();
    void meetingsChanged();
    // The window should close (a button that leads elsewhere was pressed).
    void dismissRequested();

private:
    QVariantList rowsOf(const QList<CalendarMeetingPreview> &meetings) const;
    std::optional<CalendarMeetingPreview> meetingWithId(const QString &id) const;
    QCoro::Task<> runAuthorization();
    void dismissThen(const std::function<void()> &action);

    UpcomingMeetingService &m_meetings;
    Clock &m_clock;
    Actions m_actions;
    CaptureState m_capture;
    QPointer<FocusTimerPillState> m_focusPill;
    QDateTime m_now;
    bool m_connectInFlight = false;
    std::unique_ptr<ClockTimer> m_clockTimer;
};

} // namespace quorvel
