#pragma once

#include <QtCore/QObject>

#include <chrono>
#include <functional>
#include <memory>

class QGuiApplication;

namespace quorvel {

class Clock;
class ClockTimer;

// The text caret blinks while someone types or points, and holds still after a while without input, as the
// desktop's own toolkits do: a window left alone with a focused field draws no frame for its caret. The first
// input after that sets it blinking again.
// The rest is the application's flash time set to 0 after ten seconds, given back at the next key, click or
// move; made once in `main.cpp`. Where the windows are drawn in software, each blink draws the whole window on
// the processor (a few percent of a core while it blinks): there the caret holds still from the first input on.
class CaretBlinkRest : public QObject
{
public:
    static constexpr std::chrono::milliseconds restAfter{10000};

    // Watches every input of `app` from now on; gives the caret back its blink when it goes. `blinks` says, at each
    // input, whether the caret may blink at all.
    CaretBlinkRest(QGuiApplication &app, Clock &clock, std::function<bool()> blinks = [] { return true; });
    ~CaretBlinkRest() override;

    bool isResting() const { return m_resting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arm(std::chrono::milliseconds delay);
    void check();
    void rest();

    QGuiApplication &m_app;
    Clock &m_clock;
    std::function<bool()> m_blinks;
    // The desktop's blink period, given back at each input.
    int m_flashTime;
    std::chrono::milliseconds m_lastInput;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_resting = false;
};

} // namespace quorvel
