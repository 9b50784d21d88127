#include "FreedMemoryRelease.h"

#include "EventWait.h"
#include "ManualClock.h"
#include "ResidentMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The worker's jobs, run when the test says: until then a release is running.
struct HeldJobs
{
    FreedMemoryRelease::Worker worker()
    {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAll()
    {
        for (std::vector<std::function<void()>> now = std::exchange(jobs, {}); const auto &job : now)
            job();
    }
    std::vector<std::function<void()>> jobs;
};

// Pages go in a burst: one release a moment after the first, whatever follows within that moment; a page
// that goes after it brings another.
TEST(FreedMemoryReleaseTest, aBurstOfPagesIsReleasedOnceAMomentAfterTheFirst)
{
    ManualClock clock;
    int releases = 0;
    HeldJobs worker;
    FreedMemoryRelease release(clock, [&releases] { ++releases; }, worker.worker());
    release.pageWent();
    clock.advance(FreedMemoryRelease::delay / 2);
    release.pageWent();
    release.pageWent();
    EXPECT_TRUE(worker.jobs.empty()) << "nothing before the page's deletions had their moment";
    clock.advance(FreedMemoryRelease::delay / 2);
    ASSERT_EQ(worker.jobs.size(), 1u);
    worker.runAll();
    EXPECT_EQ(releases, 1);
    clock.advance(FreedMemoryRelease::delay * 3);
    EXPECT_TRUE(worker.jobs.empty()) << "the burst is released once";

    release.pageWent();
    clock.advance(FreedMemoryRelease::delay);
    worker.runAll();
    EXPECT_EQ(releases, 2);
}

// A release that comes due while the one before still runs is run by it once more, however many came due
// meanwhile: two never run at once, and the last pages are released too.
TEST(FreedMemoryReleaseTest, aReleaseDueWhileOneRunsRunsOnceAfterIt)
{
    ManualClock clock;
    int releases = 0;
    HeldJobs worker;
    FreedMemoryRelease release(clock, [&releases] { ++releases; }, worker.worker());
    release.pageWent();
    clock.advance(FreedMemoryRelease::delay);
    ASSERT_EQ(worker.jobs.size(), 1u);
    for (int page = 0; page < 3; ++page) {
        release.pageWent();
        clock.advance(FreedMemoryRelease::delay);
    }
    EXPECT_EQ(worker.jobs.size(), 1u) << "no second release beside the running one";
    worker.runAll();
    EXPECT_EQ(releases, 2);
    EXPECT_TRUE(worker.jobs.empty());

    release.pageWent();
    clock.advance(FreedMemoryRelease::delay);
    EXPECT_EQ(worker.jobs.size(), 1u) << "the next page starts a release of its own";
}

// The app's own worker is the thread pool: the release runs there.
TEST(FreedMemoryReleaseTest, theReleaseRunsOffTheInterfaceThread)
{
    ManualClock clock;
    std::atomic<bool> offThread = false;
    std::atomic<int> releases = 0;
    const std::thread::id interfaceThread = std::this_thread::get_id();
    FreedMemoryRelease release(clock, [&] {
        offThread = std::this_thread::get_id() != interfaceThread;
        ++releases;
    });
    release.pageWent();
    clock.advance(FreedMemoryRelease::delay);
    ASSERT_TRUE(waitUntil([&] { return releases == 1; }));
    EXPECT_TRUE(offThread);
}

// What a page built on a worker and dropped stays with the process: a block still in use above the freed ones
// holds their arena's pages, as the page-switch walk's arenas held tens of megabytes. The release gives them
// back.
TEST(FreedMemoryReleaseTest, theHeapAPageFreedOnAWorkerGoesBackToTheSystem)
{
    constexpr std::size_t blockBytes = 16 * 1024;
    constexpr std::size_t blocks = 4096; // 64 MB
    void *kept = nullptr;
    std::thread worker([&kept] {
        std::vector<void *> made;
        made.reserve(blocks);
        for (std::size_t i = 0; i < blocks; ++i) {
            void *block = std::malloc(blockBytes);
            std::memset(block, 1, blockBytes);
            made.push_back(block);
        }
        kept = made.back();
        made.pop_back();
        for (void *block : made)
            std::free(block);
    });
    worker.join();
    const double held = residentMegabytes();
    FreedMemoryRelease::releaseFreedHeap();
    const double released = residentMegabytes();
    std::free(kept);
    ASSERT_GT(held, 0);
    EXPECT_GT(held - released, 48) << held << " MB held, " << released << " MB after the release";
}

// Arenas the C library has made in this process so far (its own report of them).
int arenasMade()
{
    char *report = nullptr;
    std::size_t size = 0;
    FILE *stream = open_memstream(&report, &size);
    malloc_info(0, stream);
    std::fclose(stream);
    int arenas = 0;
    for (const char *at = report; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
        ++arenas;
    std::free(report);
    return arenas;
}

// Threads that allocate at the same moment share the few arenas. Without the limit each got an arena of its
// own (up to eight per core), and what the render thread freed stayed in its arena, out of the next page's
// reach. Run in a fresh process, where no thread has made an arena yet.
TEST(FreedMemoryReleaseTest, threadsStartedAfterTheLimitShareTheFewArenas)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FreedMemoryRelease::shareFewArenas();
            constexpr int threads = 12;
            std::latch allHolding(threads);
            std::latch counted(1);
            std::vector<std::thread> running;
            for (int i = 0; i < threads; ++i)
                running.emplace_back([&] {
                    void *block = std::malloc(64 * 1024);
                    std::memset(block, 1, 64 * 1024);
                    allHolding.count_down();
                    counted.wait();
                    std::free(block);
                });
            allHolding.wait();
            const int arenas = arenasMade();
            counted.count_down();
            for (std::thread &thread : running)
                thread.join();
            std::fprintf(stderr, "%d arenas\n", arenas);
            std::_Exit(arenas <= FreedMemoryRelease::sharedArenas ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "arenas");
}

} // namespace
