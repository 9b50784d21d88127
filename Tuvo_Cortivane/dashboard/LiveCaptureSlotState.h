#pragma once

#include "LiveCaptureState.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <list>
#include <memory>

namespace quorvel {

class ClockTimer;

// Whether the Recent card shows the live capture row. Once when the slot gets its capture and on every
// change of capturing, a re-check is scheduled 0.45 s later; each re-check takes the value of its own
// moment and none is ever cancelled, so a capture over again within 0.45 s never shows the row.
class LiveCaptureSlotState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::LiveCaptureState *voice READ voice WRITE setVoice NOTIFY voiceChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    static constexpr std::chrono::milliseconds recheckDelay{450};

    explicit LiveCaptureSlotState(QObject *parent = nullptr);
    ~LiveCaptureSlotState() override;

    LiveCaptureState *voice() const { return m_voice; }
    void setVoice(LiveCaptureState *voice);
    bool showing() const { return m_showing; }

Q_SIGNALS:
    void voiceChanged();
    void showingChanged();

private:
    void scheduleRecheck();
    void recheck();

    QPointer<LiveCaptureState> m_voice;
    bool m_showing = false;
    std::list<std::unique_ptr<ClockTimer>> m_rechecks;
};

} // namespace quorvel
