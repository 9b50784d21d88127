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
    Q_PROPERTY(quorvel::LiveCaptureState *capture READ capture WRITE setCapture NOTIFY captureChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    static constexpr std::chrono::milliseconds recheckDelay{450};

    explicit LiveCaptureSlotState(QObject *parent = nullptr);
    ~LiveCaptureSlotState() override;

    LiveCaptureState *capture() const { return m_capture; }
    void setCapture(LiveCaptureState *capture);
    bool showing() const { return m_showing; }

Q_SIGNALS:
    void captureChanged();
    void showingChanged();

private:
    void scheduleRecheck();
    void recheck();

    QPointer<LiveCaptureState> m_capture;
    bool m_showing = false;
    std::list<std::unique_ptr<ClockTimer>> m_rechecks;
};

} // namespace quorvel
