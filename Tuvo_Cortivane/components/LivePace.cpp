#include "LivePace.h"

#include "support/Clock.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <memory>
#include <utility>

namespace quorvel {

// The one beat every paced signal goes out on; it runs only while values change. Never destroyed: the process may
// end with recorders not yet torn down.
class LiveBeat
{
public:
    static LiveBeat &shared()
    {
        static auto *beat = new LiveBeat;
        return *beat;
    }

    bool paced = false;

    void changed(PacedSignal *signal)
    {
        if (!m_timer) {
            // After a quiet beat the change goes out at once; the ones after it wait for the beat.
            m_timer = m_clock->repeating(LivePace::softwareBeat, [this] { beat(); });
            signal->m_send();
            return;
        }
        m_waiting.insert(signal);
    }

    void leave(PacedSignal *signal) { m_waiting.remove(signal); }

    void setClock(Clock &clock)
    {
        m_clock = &clock;
        m_timer.reset();
        m_waiting.clear();
    }

private:
    void beat()
    {
        if (m_waiting.isEmpty()) {
            m_timer.reset();
            return;
        }
        // A send may end another signal's owner (it leaves this beat then), or change a value again (the next beat).
        m_sending = std::exchange(m_waiting, {});
        while (!m_sending.isEmpty()) {
            PacedSignal *signal = *m_sending.begin();
            m_sending.erase(m_sending.begin());
            signal->m_send();
        }
    }

    Clock *m_clock = &Clock::system();
    std::unique_ptr<ClockTimer> m_timer;
    QSet<PacedSignal *> m_waiting;
    // The signals of this beat not sent yet: one whose owner goes during the beat leaves it here too.
    QSet<PacedSignal *> m_sending;

    friend class PacedSignal;
};

void LivePace::setPaced(bool paced)
{
    LiveBeat::shared().paced = paced;
}

bool LivePace::paced()
{
    return LiveBeat::shared().paced;
}

void LivePace::setBeatClock(Clock &clock)
{
    LiveBeat::shared().setClock(clock);
}

PacedSignal::PacedSignal(std::function<void()> send)
    : m_send(std::move(send))
{
}

PacedSignal::~PacedSignal()
{
    LiveBeat::shared().leave(this);
    LiveBeat::shared().m_sending.remove(this);
}

void PacedSignal::changed()
{
    if (LiveBeat::shared().paced)
        LiveBeat::shared().changed(this);
    else
        m_send();
}

} // namespace quorvel
