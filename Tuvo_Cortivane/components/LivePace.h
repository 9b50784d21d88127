#pragma once

#include <chrono>
#include <functional>

namespace quorvel {

class Clock;

// The pace at which a live value (a capture's level and running time) reaches what shows it. Drawn by the GPU a
// frame costs next to nothing, and each value goes out as it comes (a capture's level every 50 ms). Drawn in
// software (RenderLoopChoice), every frame draws its whole window again, some 15 ms of a core each with Mesa's
// llvmpipe: there the values of the whole app go out together on one beat, twice a second, so a window showing a
// meter draws two frames a second and a meeting shown in three windows costs under a tenth of a core, not two-thirds.
// A value that changes after a quiet beat goes out at once, and the beat stops once nothing changed in one.
// User-interface thread only.
class LivePace
{
public:
    static constexpr std::chrono::milliseconds softwareBeat{500};
    // Frames a second a paced display draws at most: one a beat, and one for a change after a quiet beat.
    static constexpr int framesPerSecond = int(1000 / softwareBeat.count()) + 1;

    // Set once the renderer is known, before the first window.
    static void setPaced(bool paced);
    static bool paced();
    // The clock the beat runs on (the system's unless a test gives its own).
    static void setBeatClock(Clock &clock);
};

// One live value's change signal, sent at the pace: at once when unpaced; paced, on the shared beat, every change
// since the last beat sent as one.
class PacedSignal
{
public:
    explicit PacedSignal(std::function<void()> send);
    ~PacedSignal();
    PacedSignal(const PacedSignal &) = delete;
    PacedSignal &operator=(const PacedSignal &) = delete;

    void changed();

private:
    friend class LiveBeat;
    std::function<void()> m_send;
};

} // namespace quorvel
