#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// What the floating recording panel shows of the capture coordinator and the two things it can ask of
// it. Reads the coordinator's published `phase` ("idle", "recording", "uploading", "error"; an enum or its
// text), `errorMessage`, `isMeeting` (or a `captureKind` text, "meeting"), `recordingDuration`,
// `audioLevel` and `diskFullSentence` (what the disk refused of the capture), and follows their change
// signals. Everything shown is derived here, per phase, so the view only lays it out.
// Stop reads "Stop", "Saving…" while uploading and "Dismiss" after an error; Cancel and Escape cancel the capture.
class RecordingPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by RecordingPanelController")
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
    Q_PROPERTY(QString symbolTone READ symbolTone NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isError READ isError NOTIFY changed)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool showsElapsed READ showsElapsed NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    Q_PROPERTY(double time READ time NOTIFY changed)
    Q_PROPERTY(double dotScale READ dotScale NOTIFY changed)
    // The bars are read one by one through `barHeight`: a list read per bar and level would turn it into
    // script objects about a hundred times a second.
    Q_PROPERTY(int barCount MEMBER barCountValue CONSTANT)
    Q_PROPERTY(double barOpacity READ barOpacity NOTIFY changed)
    Q_PROPERTY(QString stopLabel READ stopLabel NOTIFY changed)
    Q_PROPERTY(QString stopSymbol READ stopSymbol NOTIFY changed)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY changed)
    Q_PROPERTY(bool isMeeting READ isMeeting NOTIFY changed)
    Q_PROPERTY(QString cancelButton READ cancelButton CONSTANT)

public:
    static constexpr int barCountValue = 32;

    explicit RecordingPanelState(QObject *coordinator, QObject *parent = nullptr);

    QString phase() const { return m_phase; }
    QString statusSymbol() const;
    // "brand", "orange" or "secondary": the view maps it to the palette.
    QString symbolTone() const;
    QString title() const;
    bool isError() const { return m_phase == QLatin1String("error"); }
    bool isRecording() const { return m_phase == QLatin1String("recording"); }
    bool isUploading() const { return m_phase == QLatin1String("uploading"); }
    bool showsElapsed() const { return isRecording() || isUploading(); }
    QString durationText() const;
    double level() const { return m_level; }
    double time() const { return m_duration; }
    double dotScale() const;
    // 3 for each bar while not recording; recording, at least 4: 4 + 40 × level × (0.5 + 0.5 × sin(6 × time +
    // 0.55 × index)).
    Q_INVOKABLE static double barHeight(bool recording, double level, double time, int index);
    QList<double> barHeights() const;
    double barOpacity() const;
    QString stopLabel() const;
    QString stopSymbol() const;
    // Idle has nothing to stop (the toggle would start a recording); saving cannot be stopped.
    bool stopEnabled() const { return isRecording() || isError(); }
    bool isMeeting() const { return m_meeting; }
    static QString cancelButton() { return QStringLiteral("Cancel"); }
    // The island and the menu bar window label their companion button with this.
    static QString companionButton() { return QStringLiteral("Meeting notes & attachments"); }

    // Stop and queue the running capture (the coordinator's toggle with no project or folder); in the
    // error phase, dismiss the failure.
    Q_INVOKABLE void stop();
    // Drop the capture; the coordinator ignores it while the recording is being saved.
    Q_INVOKABLE void cancel();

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
    QString m_diskFullSentence;
};

} // namespace quorvel
