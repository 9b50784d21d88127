#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;
class TuvoCallCoordinator;
class TuvoCallSession;

// The island's one-line call indicator: "Calling", the call's running time, "Ended", or a warning with
// "Call" when it failed. The time is read again once a second while a call is live.
class TuvoCallIslandEarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the capture island")
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(bool isWarning READ isWarning NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool showsElapsed READ showsElapsed NOTIFY changed)

public:
    TuvoCallIslandEarState(TuvoCallCoordinator &coordinator, Clock &clock, QObject *parent = nullptr);
    ~TuvoCallIslandEarState() override;

    QString symbol() const;
    bool isWarning() const;
    QString text() const;
    bool showsElapsed() const;

Q_SIGNALS:
    void changed();

private:
    void followSession();
    void phaseChanged();

    TuvoCallCoordinator &m_coordinator;
    Clock &m_clock;
    QPointer<TuvoCallSession> m_session;
    QMetaObject::Connection m_phaseWatch;
    std::unique_ptr<ClockTimer> m_tick;
};

} // namespace quorvel
