#pragma once

#include "support/Clock.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class ProbeReport;

// How long the UI thread was held between two polls of a start probe: whatever a poll's gap exceeds the
// pause it asked for. Stalls above the threshold are worth a line; every stall counts towards the longest.
class StartStallMeter
{
public:
    static constexpr Clock::Duration pollPause{5};
    static constexpr Clock::Duration reportedAbove{20};

    // The poll before the first one happened at `now`.
    void begin(Clock::Duration now);
    // The stall ending at this poll, when it is worth a line.
    std::optional<Clock::Duration> poll(Clock::Duration now);
    // Never below zero: a poll that came early is no stall.
    Clock::Duration longest() const { return m_longest; }

private:
    Clock::Duration m_lastPoll{0};
    Clock::Duration m_longest{0};
};

// Seconds as whole milliseconds followed by "ms" ("1234ms").
QString probeMilliseconds(Clock::Duration span);

// What a start probe drives and reads: the capture coordinator's voice note or meeting, or the dictation.
struct StartProbeSubject
{
    // "the call" or "toggle()": the line of the phase right after the start names it.
    QString startName;
    std::function<void()> start;
    std::function<void()> cancel;
    std::function<QString()> phaseText;
    // The error phase's message; none in any other phase.
    std::function<std::optional<QString>()> errorMessage;
    // Whether the engine or microphone records.
    std::function<bool()> live;
    std::function<double()> recordingSeconds;
    // The phase of a start that is still under way (recording, listening): only then is "never live" said.
    std::function<bool()> starting;
    // "engine live" or "mic live (recorder.isRecording)".
    QString liveLine;
    // "engine NEVER went live within 5 s".
    QString neverLiveLine;
    // The capture probe says when the first audio was written; the dictation probe does not.
    bool reportsFirstAudio = true;
    Clock::Duration timeout{5000};
};

struct StartProbeTiming
{
    Clock *clock = nullptr;
    // The app's own start-up first.
    Clock::Duration settle{3000};
    // After each cancel, so the next start begins from a quiet coordinator.
    Clock::Duration afterCancel{4000};
    int rounds = 3;
    // The pause between polls; a precise timer on the system clock, the clock's sleep otherwise.
    std::function<QCoro::Task<>(Clock::Duration)> pause;

    // Precise 5 ms pauses on the system clock.
    static StartProbeTiming system();
};

// A pause on a precise Qt timer: the coarse timer of Clock::sleep may be late by more than the stalls measured.
QCoro::Task<> precisePause(Clock::Duration span);

// The rounds of a start probe: start, poll every 5 ms until the audio has run 0.9 s, an error or the time-out,
// then cancel and wait. Every line goes through `report` as it is made.
QCoro::Task<> runStartProbeRounds(ProbeReport &report, StartProbeSubject subject, StartProbeTiming timing);

} // namespace quorvel
