#pragma once

// What wakes the user-interface thread while the walk rests: every timer event and socket notice delivered there
// over the count, by what receives it ("<timer's owner> every <n> ms", "socket of <owner>"). A timer started by the
// app's clock is named after the code that started it, so a repeat that runs where nothing needs it names its owner;
// one with neither a parent nor a name, by the calls that last started it (in the walk library, which takes over
// QTimer's starts).
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <utility>

class QTimer;

namespace walk {

class WalkWakes final : public QObject
{
public:
    // Counts from now until destroyed.
    WalkWakes();
    ~WalkWakes() override;

    int total() const { return m_total; }
    // The timer of the app's own clock (Clock.h) that woke it most often, and how often; none: 0.
    std::pair<int, QString> busiestClockTimer() const;
    // The receivers that woke it most, as "<n>× <what>", most first, at most `count` of them.
    QString said(int count = 8) const;
    // What a timer or notifier stands for, in words, or empty for an event of another kind (or the walk's own).
    static QString wakeName(const QObject *receiver, const QEvent *event);
    // A timer with neither a parent nor a name was started by the calls at `frames` (innermost first). Any thread.
    static void tookTimerStart(const QTimer *timer, void *const *frames, int count);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QString, int> m_wakes;
    int m_total = 0;
    QHash<QString, int> m_clockWakes;
};

} // namespace walk
