#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace quorvel::test {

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
    int toggles = 0;
    int cancels = 0;

    void publish()
    {
        Q_EMIT stateChanged();
        Q_EMIT recordingDurationChanged();
        Q_EMIT audioLevelChanged();
    }

    Q_INVOKABLE void toggleVoiceNote() { ++toggles; }
    Q_INVOKABLE void cancelCapture() { ++cancels; }

Q_SIGNALS:
    void stateChanged();
    void recordingDurationChanged();
    void audioLevelChanged();
};

} // namespace quorvel::test
