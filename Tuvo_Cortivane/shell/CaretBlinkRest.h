#pragma once

#include <QtCore/QObject>

#include <chrono>
#include <memory>

class QGuiApplication;

namespace quorvel {

class Clock;
class ClockTimer;

// The text caret blinks while someone types or points, and holds still after a while without input, as the
// desktop's own toolkits do: a window left alone with a focused field draws no frame for its caret. The first
// input after that sets it blinking again.
// The rest is the application's flash time set to 0 after ten seconds, given back at the next key, click or
// move; made once in `main.cpp`.
class CaretBlinkRest : public QObject
{
public:
    static constexpr std::chrono::milliseconds restAfter{10000};

    // Watches every input of `app` from now on; gives the caret back its blink when it goes.
    CaretBlinkRest(QGuiApplication &app, Clock &clock);
    ~CaretBlinkRest() override;

    bool isResting() const { return m_resting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arm(std::chrono::milliseconds delay);
    void check();

    QGuiApplication &m_app;
    Clock &m_clock;
    // The desktop's blink period, given back at each input.
    int m_flashTime;
    std::chrono::milliseconds m_lastInput;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_resting = false;
};

} // namespace quorvel
