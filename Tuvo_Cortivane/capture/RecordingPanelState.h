#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// What the floating recording panel shows of the capture coordinator and the two things it can ask of
// it. Reads the coordinator's published `phase` ("idle", "recording", "uploading", "error"; an enum or its
// text), `errorMessage`, `isMeeting` (or a `captureKind` text, "meeting"), `recordingDuration`,
// `audioLevel`, `isPaused`, `isSilent` and `isWaitingForDisk`, and follows their change signals.
class RecordingPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by RecordingPanelController")
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool isError READ isError NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    Q_PROPERTY(double time READ time NOTIFY changed)
    Q_PROPERTY(bool canStop READ canStop NOTIFY changed)
    Q_PROPERTY(bool canDiscard READ canDiscard NOTIFY changed)
    Q_PROPERTY(bool isMeeting READ isMeeting NOTIFY changed)
    Q_PROPERTY(QString companionButton READ companionButton CONSTANT)
    Q_PROPERTY(QString stopButton READ stopButton CONSTANT)
    Q_PROPERTY(QString discardButton READ discardButton CONSTANT)

public:
    explicit RecordingPanelState(QObject *coordinator, QObject *parent = nullptr);

    QString statusText() const;
    bool isError() const { return m_phase == QLatin1String("error"); }
    QString durationText() const;
    double level() const { return m_level; }
    double time() const { return m_duration; }
    bool canStop() const { return m_phase == QLatin1String("recording"); }
    bool canDiscard() const { return canStop() || isError(); }
    bool isMeeting() const { return m_meeting; }
    static QString stopButton() { return QStringLiteral("Stop"); }
    static QString companionButton() { return QStringLiteral("Meeting notes & attachments"); }
    static QString discardButton() { return QStringLiteral("Discard"); }
    static QString diskFullText() { return QStringLiteral("The disk is full — recording paused until there is space."); }

    // Stop and queue the running capture (the coordinator's toggle with no project or folder).
    Q_INVOKABLE void stop();
    // Drop the running capture, or leave the error.
    Q_INVOKABLE void discard();
    // The meeting's companion window, shown again after it was closed.
    Q_INVOKABLE void showCompanion();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void refresh();

private:
    QVariant read(const char *name) const;
    void call(const char *method) const;

    QPointer<QObject> m_coordinator;
    QString m_phase;
    QString m_errorMessage;
    bool m_meeting = false;
    double m_duration = 0;
    double m_level = 0;
    bool m_paused = false;
    bool m_silent = false;
    bool m_waitingForDisk = false;
};

} // namespace quorvel
