/*
 * Runs the start, poll and cancel rounds and measures how far each poll arrives later than asked.
 * The subject's callbacks drive and read whatever is being started, while the timing supplies the
 * clock, the pauses and the number of rounds. Each poll feeds the stall meter, then looks for an
 * error, for going live and for enough recorded audio. The meter has to be restarted for each
 * round, because it compares a poll with the one before.
 */
#include "StartProbeRounds.h"

#include "ProbeFrame.h"

#include <QtCore/QTimer>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace quorvel {

void StartStallMeter::begin(Clock::Duration now)
{
    m_lastPoll = now;
    m_longest = Clock::Duration{0};
}

std::optional<Clock::Duration> StartStallMeter::poll(Clock::Duration now)
{
    // Polls 32 ms apart give a stall of 27 ms, which is returned. A gap of 25 ms gives exactly 20,
    // which only counts towards the longest; a gap of 4 ms gives -1 and leaves the longest
    // unchanged.
    const Clock::Duration stall = (now - m_lastPoll) - pollPause;
    m_lastPoll = now;
    m_longest = std::max(m_longest, stall);
    if (stall > reportedAbove)
        return stall;
    return std::nullopt;
}

QString probeMilliseconds(Clock::Duration span)
{
    return QString::number(span.count()) + QStringLiteral("ms");
}

QCoro::Task<> precisePause(Clock::Duration span)
{
    // The timer lives in the coroutine's frame, so it survives until the await resumes.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(span);
    co_await timer;
}

StartProbeTiming StartProbeTiming::system()
{
    StartProbeTiming timing;
    timing.clock = &Clock::system();
    timing.pause = [](Clock::Duration span) { return precisePause(span); };
    return timing;
}

QCoro::Task<> runStartProbeRounds(ProbeReport &report, StartProbeSubject subject, StartProbeTiming timing)
{
    // The clock pointer and the pause function must both be set; the defaults of StartProbeTiming
    // leave them empty.
    Clock &clock = *timing.clock;
    for (int round = 1; round <= timing.rounds; ++round) {
        const QString prefix = QStringLiteral("round %1: ").arg(round);
        // Spans, not dates: a wall clock set back or forward mid-round would make stalls of its own.
        const Clock::Duration t0 = clock.monotonic();
        const auto sinceStart = [&] { return clock.monotonic() - t0; };
        subject.start();
        // Nothing suspends between the start and this reading, so the logged time is what the
        // start call itself cost the thread.
        const QString phaseAfterStart = subject.phaseText();
        report.log(prefix + QStringLiteral("phase right after ") + subject.startName + QStringLiteral(" = ")
                   + phaseAfterStart + QStringLiteral(" at ") + probeMilliseconds(sinceStart()));

        std::optional<Clock::Duration> liveAt;
        std::optional<Clock::Duration> firstAudioAt;
        StartStallMeter stalls;
        // Measuring begins after the start call has returned: its blocking shows in the line above
        // and not in the longest stall.
        stalls.begin(clock.monotonic());
        // A start that itself took the whole time-out leaves nothing to poll: its longest stall reads 0.
        while (sinceStart() < subject.timeout) {
            co_await timing.pause(StartStallMeter::pollPause);
            const Clock::Duration now = clock.monotonic();
            if (const std::optional<Clock::Duration> stall = stalls.poll(now))
                report.log(prefix + QStringLiteral("  main-thread stall of ") + probeMilliseconds(*stall)
                           + QStringLiteral(" ended at ") + probeMilliseconds(sinceStart()));
            // An error is tested first, so a poll that finds one ends the round without a live
            // line.
            if (const std::optional<QString> message = subject.errorMessage()) {
                report.log(prefix + failedLine(*message));
                break;
            }
            if (!liveAt && subject.live()) {
                liveAt = now;
                report.log(prefix + subject.liveLine + QStringLiteral(" at ") + probeMilliseconds(now - t0));
            }
            const double seconds = subject.recordingSeconds();
            if (subject.reportsFirstAudio) {
                if (liveAt && !firstAudioAt && seconds > 0) {
                    firstAudioAt = now;
                    report.log(prefix + QStringLiteral("first audio written at ") + probeMilliseconds(now - t0));
                }
                // Nine tenths of a second of audio ends the round early; otherwise it polls until
                // the time-out.
                if (firstAudioAt && seconds >= 0.9)
                    break;
            } else if (liveAt && seconds >= 0.9) {
                break;
            }
        }
        report.log(prefix + QStringLiteral("longest main-thread stall during the start \u2248 ")
                   + probeMilliseconds(stalls.longest()));
        // Asked before the cancel, while the phase is still the one the polling ended in. A round
        // that ended in an error is not starting, so it gets no such line.
        if (!liveAt && subject.starting())
            report.log(prefix + subject.neverLiveLine);
        // Reached after success, error and time-out alike, so no round leaves its start running
        // into the next.
        subject.cancel();
        report.log(prefix + QStringLiteral("cancelled, phase = ") + subject.phaseText());
        co_await clock.sleep(timing.afterCancel);
    }
}

} // namespace quorvel
