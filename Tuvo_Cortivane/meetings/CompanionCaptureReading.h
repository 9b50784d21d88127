#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

namespace quorvel {

// What the companion's views read of the capture coordinator and its meeting engine, by property name, so
// any object publishing the same names (the app's coordinator, a stand-in) can drive them. `changed` runs
// on every change either object publishes.
class CompanionCaptureReading : public QObject
{
    Q_OBJECT

public:
    CompanionCaptureReading(QObject *coordinator, std::function<void()> changed, QObject *parent = nullptr);

    // "idle", "recording", "uploading" or "error".
    QString phase() const;
    bool recording() const { return phase() == QLatin1String("recording"); }
    bool isMeeting() const;
    QString meetingTitle() const;
    double recordingDuration() const;
    double audioLevel() const;
    bool isPaused() const;
    bool engineReconnecting() const;
    bool engineSilent() const;
    bool enginePaused() const;
    // What the disk refused of the capture, in the one sentence every view of it shows; empty when nothing.
    QString diskFullSentence() const;
    QObject *coordinator() const { return m_coordinator; }
    QObject *engine() const { return m_engine; }

    // The coordinator's toggle with no project or folder: stops a running capture.
    void toggleVoiceNote() const;

private Q_SLOTS:
    void publish();

private:
    void follow(QObject *source, std::initializer_list<const char *> names);

    QPointer<QObject> m_coordinator;
    QPointer<QObject> m_engine;
    std::function<void()> m_changed;
};

// "%d:%02d" of whole minutes and seconds, cut toward zero; minutes never fold into hours. A duration that is
// not a finite, positive number reads 0:00.
QString companionElapsedText(double seconds);

} // namespace quorvel
