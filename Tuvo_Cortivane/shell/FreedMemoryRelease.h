#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;

// Gives the heap a page freed back to the system a moment after the page went. The C library keeps freed
// blocks in its arenas (one per busy thread) for reuse and hands them back only from the top of a heap, so
// pages of thousands of rows built and dropped at every switch left the process tens of megabytes larger
// than what it used. One release runs at a time, on a worker thread, at most once per `delay` however many
// pages went meanwhile, so a run of switches is released during the run and once after it.
class FreedMemoryRelease
{
public:
    using Release = std::function<void()>;
    // Runs a job off the user-interface thread.
    using Worker = std::function<void(std::function<void()>)>;
    // Long enough for a page's deferred deletions to have run; short against the time a user looks at a page.
    static constexpr std::chrono::milliseconds delay{1000};

    explicit FreedMemoryRelease(Clock &clock, Release release = releaseFreedHeap, Worker worker = onThePool);
    ~FreedMemoryRelease();
    FreedMemoryRelease(const FreedMemoryRelease &) = delete;
    FreedMemoryRelease &operator=(const FreedMemoryRelease &) = delete;

    // The app's one instance, on the system clock; made on the user-interface thread.
    static FreedMemoryRelease &shared();

    // A page (and what it made) went or is about to go.
    void pageWent();

    // Returns the free pages of every arena of this process to the system.
    static void releaseFreedHeap();
    // Lets the threads started from now on share two arenas instead of one each (up to eight per core): a
    // block freed by the render thread is then reused by the next page instead of staying in an arena of its
    // own. Called first thing in main(); a limit the user set through the C library's environment stays.
    static void shareFewArenas();
    static constexpr int sharedArenas = 2;
    static void onThePool(std::function<void()> job);

private:
    struct Turns;
    void due();

    Clock &m_clock;
    Release m_release;
    Worker m_worker;
    std::unique_ptr<ClockTimer> m_pending;
    // Shared with the worker, which may still run when this object goes at exit.
    std::shared_ptr<Turns> m_turns;
};

} // namespace quorvel
