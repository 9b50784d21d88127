/*
 * Offers the coordinator's and the meeting engine's state as Qt properties and invokable methods,
 * so a reader can use them by name through the meta-object system. Tests write the C++ fields
 * directly, which emits nothing, and then call publish() to notify. The actions only record that
 * they were called.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace quorvel::test {

// The meeting engine's published audio state and its pause, set by hand.
class StandInMeetingEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isReconnecting MEMBER isReconnecting NOTIFY stateChanged)
    Q_PROPERTY(bool isSilent MEMBER isSilent NOTIFY stateChanged)
    Q_PROPERTY(bool isPaused MEMBER isPaused NOTIFY stateChanged)

public:
    bool isReconnecting = false;
    bool isSilent = false;
    bool isPaused = false;
    QList<bool> pauseCalls;

    void publish() { Q_EMIT stateChanged(); }
    // Records the request but leaves isPaused alone; a test sets that field and publishes to show
    // the pause taking effect.
    Q_INVOKABLE void setPaused(bool paused) { pauseCalls.append(paused); }

Q_SIGNALS:
    void stateChanged();
};

// The capture coordinator's published state and the two actions the recording panel uses, set by hand.
class StandInCaptureCoordinator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase MEMBER phase NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool isMeeting MEMBER isMeeting NOTIFY stateChanged)
    Q_PROPERTY(double recordingDuration MEMBER recordingDuration NOTIFY recordingDurationChanged)
    Q_PROPERTY(float audioLevel MEMBER audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool isPaused MEMBER isPaused NOTIFY stateChanged)
    Q_PROPERTY(bool isSilent MEMBER isSilent NOTIFY stateChanged)
    Q_PROPERTY(QString meetingTitle MEMBER meetingTitle NOTIFY stateChanged)
    Q_PROPERTY(QObject *meetingEngine READ meetingEngineObject CONSTANT)

public:
    enum class Phase { idle, recording, uploading, error };
    Q_ENUM(Phase)

    Phase phase = Phase::idle;
    QString errorMessage;
    bool isMeeting = false;
    double recordingDuration = 0;
    float audioLevel = 0;
    bool isPaused = false;
    bool isSilent = false;
    QString meetingTitle;
    // Held by value, so its address stays the same for the coordinator's lifetime, as the CONSTANT
    // property requires. Its state has its own publish().
    StandInMeetingEngine engine;
    int toggles = 0;
    int cancels = 0;
    int companionShows = 0;

    QObject *meetingEngineObject() { return &engine; }

    // Emits all three signals whether or not a value changed, so a listener to several of them is
    // notified more than once per call.
    void publish()
    {
        Q_EMIT stateChanged();
        Q_EMIT recordingDurationChanged();
        Q_EMIT audioLevelChanged();
    }

    // Only counts; the phase stays until a test changes it.
    Q_INVOKABLE void toggleVoiceNote() { ++toggles; }
    Q_INVOKABLE void cancelCapture() { ++cancels; }
    Q_INVOKABLE void showCompanion() { ++companionShows; }

Q_SIGNALS:
    void stateChanged();
    void recordingDurationChanged();
    void audioLevelChanged();
};

} // namespace quorvel::test
