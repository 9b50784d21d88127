#include "CaretBlinkRest.h"

#include "support/Clock.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>

namespace quorvel {

CaretBlinkRest::CaretBlinkRest(QGuiApplication &app, Clock &clock, std::function<bool()> blinks)
    : m_app(app)
    , m_clock(clock)
    , m_blinks(std::move(blinks))
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
    , m_lastInput(clock.monotonic())
{
    m_app.installEventFilter(this);
    arm(restAfter);
}

CaretBlinkRest::~CaretBlinkRest()
{
    m_app.removeEventFilter(this);
    if (m_resting)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

void CaretBlinkRest::arm(std::chrono::milliseconds delay)
{
    m_timer = m_clock.singleShot(delay, [this] { check(); });
}

// One timer for all the input in between: it fires at the end of the first quiet span and looks again when
// input came meanwhile.
void CaretBlinkRest::check()
{
    const std::chrono::milliseconds quiet = m_clock.monotonic() - m_lastInput;
    if (quiet < restAfter) {
        arm(restAfter - quiet);
        return;
    }
    rest();
}

void CaretBlinkRest::rest()
{
    m_timer.reset();
    if (m_resting)
        return;
    m_resting = true;
    // No flash time: the caret stays drawn, without a frame each half second.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

bool CaretBlinkRest::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        m_lastInput = m_clock.monotonic();
        if (!m_blinks()) {
            rest();
            break;
        }
        if (m_resting) {
            m_resting = false;
            QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
        }
        if (!m_timer)
            arm(restAfter);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
