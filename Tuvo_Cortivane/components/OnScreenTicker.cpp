#include "OnScreenTicker.h"

#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickItem>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

// The user's hand on the app: any key, click, wheel or pointer move in any of its windows.
class OnScreenBeatInput final : public QObject
{
public:
    explicit OnScreenBeatInput(std::function<void()> seen)
        : m_seen(std::move(seen))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            m_seen();
            break;
        case QEvent::HoverMove:
            // Qt Quick sends a hover where the pointer stands after every frame, so items that move under a still
            // pointer learn of it: that is no hand on the app, or each step of a sign would hold its full beat.
            if (const auto *hover = static_cast<const QHoverEvent *>(event); hover->position() != hover->oldPosF())
                m_seen();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_seen;
};

// The one beat every ticking ticker steps on; it runs only while one ticks. Never destroyed: the process may
// end with tickers of a window not yet torn down.
class OnScreenBeat
{
public:
    static OnScreenBeat &shared()
    {
        static auto *beat = new OnScreenBeat;
        return *beat;
    }

    void join(OnScreenTicker *ticker)
    {
        m_tickers.insert(ticker);
        // A sign that comes into view moves at its full beat at first.
        m_lastInput = m_clock->monotonic();
        if (!m_timer) {
            if (QCoreApplication *application = QCoreApplication::instance())
                application->installEventFilter(&m_input);
            start(false);
        } else if (m_slow) {
            start(false);
        }
    }

    void leave(OnScreenTicker *ticker)
    {
        m_tickers.remove(ticker);
        if (m_tickers.isEmpty()) {
            m_timer.reset();
            if (QCoreApplication *application = QCoreApplication::instance())
                application->removeEventFilter(&m_input);
        }
    }

    void setClock(Clock &clock)
    {
        m_clock = &clock;
        if (m_timer)
            start(false);
    }

private:
    // At rest the beat itself slows down, rather than waking five times a second to step once in fifteen.
    void start(bool slow)
    {
        m_slow = slow;
        const int beats = slow ? OnScreenTicker::restingBeatsAStep : 1;
        m_timer = m_clock->repeating(std::chrono::milliseconds(OnScreenTicker::beatMilliseconds * beats), [this] { beat(); });
    }

    void beat()
    {
        const bool resting = m_clock->monotonic() - m_lastInput > std::chrono::milliseconds(OnScreenTicker::restsAfterMilliseconds);
        if (resting && !m_slow) {
            start(true);
            return;
        }
        ++m_count;
        // A step may hide a sign, or end it.
        QList<QPointer<OnScreenTicker>> tickers;
        for (OnScreenTicker *ticker : std::as_const(m_tickers))
            tickers.append(ticker);
        for (const QPointer<OnScreenTicker> &ticker : std::as_const(tickers))
            if (ticker)
                ticker->beat(m_count);
    }

    Clock *m_clock = &Clock::system();
    std::unique_ptr<ClockTimer> m_timer;
    bool m_slow = false;
    QSet<OnScreenTicker *> m_tickers;
    qint64 m_count = 0;
    Clock::Duration m_lastInput{};
    OnScreenBeatInput m_input{[this] {
        m_lastInput = m_clock->monotonic();
        if (m_slow && m_timer)
            start(false);
    }};
};

OnScreenTicker::OnScreenTicker(QObject *parent)
    : QObject(parent)
{
    connect(&m_watch, &ItemOnScreenWatch::onScreenChanged, this, &OnScreenTicker::onScreenChanged);
    connect(&m_watch, &ItemOnScreenWatch::onScreenChanged, this, &OnScreenTicker::updateTicking);
}

OnScreenTicker::~OnScreenTicker()
{
    if (m_ticking)
        OnScreenBeat::shared().leave(this);
}

void OnScreenTicker::setBeatClock(Clock &clock)
{
    OnScreenBeat::shared().setClock(clock);
}

void OnScreenTicker::componentComplete()
{
    m_complete = true;
    follow();
}

void OnScreenTicker::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
    follow();
}

void OnScreenTicker::setSteps(int steps)
{
    steps = std::max(steps, 1);
    if (steps == m_steps)
        return;
    m_steps = steps;
    Q_EMIT stepsChanged();
    if (m_step >= m_steps) {
        m_step = 0;
        Q_EMIT stepChanged();
    }
}

// Only a running sign is watched: most spinners of a view wait hidden, and a watch reads at every frame.
void OnScreenTicker::follow()
{
    m_watch.setItem(m_complete && m_running ? qobject_cast<QQuickItem *>(parent()) : nullptr);
    updateTicking();
}

void OnScreenTicker::updateTicking()
{
    const bool ticking = m_running && m_watch.isOnScreen();
    if (ticking == m_ticking)
        return;
    m_ticking = ticking;
    if (ticking)
        OnScreenBeat::shared().join(this);
    else
        OnScreenBeat::shared().leave(this);
    Q_EMIT tickingChanged();
}

void OnScreenTicker::beat(qint64 count)
{
    const int step = int(count % m_steps);
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

} // namespace quorvel
