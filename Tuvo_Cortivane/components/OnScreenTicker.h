#pragma once

#include "ItemOnScreenWatch.h"

#include <QtCore/QObject>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class Clock;

// The place of a busy sign (a ring's turn, a row of dots) that moves on a beat of five steps a second, and only
// while the item it is declared in is on screen (ItemOnScreenWatch): a spinner costs five frames a second while
// it is seen and none while it is hidden, scrolled or clipped away, covered, or its window minimised. Every
// ticker of the process steps on the one beat, so a window showing many spinners still draws five frames a
// second, and a note that never finishes processing keeps no core busy. After a second and a half without a key,
// click, wheel or pointer move in the app, the beat itself slows to a step every three seconds: each frame of a whole
// window costs Mesa's software renderer some 13 ms, so a page left alone with a spinner draws next to nothing,
// and the next input brings the five steps back. Declared inside the item it moves.
class OnScreenTicker : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The sign shows work going on; false holds it still.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Places in one round (twelve for a ring, eight for a circle of dots).
    Q_PROPERTY(int steps READ steps WRITE setSteps NOTIFY stepsChanged)
    // 0 … steps − 1: where the sign stands now.
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool onScreen READ onScreen NOTIFY onScreenChanged)
    // Running and on screen: the beat moves it.
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    static constexpr int beatMilliseconds = 200;
    // With no input for this long, a step every so many beats.
    static constexpr int restsAfterMilliseconds = 1500;
    static constexpr int restingBeatsAStep = 15;

    explicit OnScreenTicker(QObject *parent = nullptr);
    ~OnScreenTicker() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    int steps() const { return m_steps; }
    void setSteps(int steps);
    int step() const { return m_step; }
    bool onScreen() const { return m_watch.isOnScreen(); }
    bool ticking() const { return m_ticking; }

    // The clock the beat runs on (the system's unless a test gives its own); the beat starts again on it.
    static void setBeatClock(Clock &clock);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void runningChanged();
    void stepsChanged();
    void stepChanged();
    void onScreenChanged();
    void tickingChanged();

private:
    friend class OnScreenBeat;
    void beat(qint64 count);
    void follow();
    void updateTicking();

    ItemOnScreenWatch m_watch;
    bool m_complete = false;
    bool m_running = true;
    bool m_ticking = false;
    int m_steps = 12;
    int m_step = 0;
};

} // namespace quorvel
