#pragma once

#include "CaptureIslandVoice.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

class Clock;

// The running capture as the Recent card's live views see it: whether one runs, the live row's symbol
// and texts by phase and kind, and the level and time the meter reads on each tick. Without a
// coordinator nothing is ever captured.
class LiveCaptureState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard makes its live capture state.")
    // Recording or uploading; idle and error are not.
    Q_PROPERTY(bool capturing READ capturing NOTIFY capturingChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // What the disk refused of the capture (empty: nothing); said in place of the subtitle.
    Q_PROPERTY(QString diskFullSentence READ diskFullSentence NOTIFY changed)

public:
    using Phase = CaptureIslandVoice::Phase;

    struct RowText
    {
        QString symbol;
        QString title;
        QString subtitle;
        bool operator==(const RowText &) const = default;
    };

    // `voice` may be none. The clock times the slot's delays.
    LiveCaptureState(std::unique_ptr<CaptureIslandVoice> voice, Clock &clock, QObject *parent = nullptr);
    ~LiveCaptureState() override;

    // `runsCommand`: no key reaches the app here; the quick note was started by its `--action` command.
    static RowText rowText(Phase phase, bool meeting, bool runsCommand = false);

    Phase phase() const;
    bool capturing() const;
    bool recording() const { return phase() == Phase::recording; }
    QString symbol() const { return rowText(phase(), meeting()).symbol; }
    QString title() const { return rowText(phase(), meeting()).title; }
    QString subtitle() const;
    bool meeting() const;
    QString diskFullSentence() const;
    float audioLevel() const;
    double recordingDuration() const;
    Clock &clock() const { return m_clock; }

Q_SIGNALS:
    void changed();
    // Only when the value changes.
    void capturingChanged();

private:
    void follow();

    std::unique_ptr<CaptureIslandVoice> m_voice;
    Clock &m_clock;
    bool m_capturing = false;
    Phase m_phase = Phase::idle;
    bool m_meeting = false;
    QString m_diskFullSentence;
};

} // namespace quorvel
