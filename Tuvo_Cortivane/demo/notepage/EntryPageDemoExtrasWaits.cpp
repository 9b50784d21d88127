/*
 * Holds a demonstration step until the page's work is done, by looking at a condition again and
 * again and sleeping on the clock in between. Each wait is bounded by a deadline and reports a
 * timeout through its result, leaving the caller to judge it. The removed-toast and email waits
 * are conditions handed to the general one, while the tab watch also counts what it sees on the
 * way.
 */
#include "EntryPageDemoChecks.h"
#include "EntryPageDemoExtras.h"

#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"

#include "support/Clock.h"

namespace quorvel::EntryPageDemo {

namespace {

constexpr Clock::Duration tabSamplePause{10};
constexpr Clock::Duration conditionPause{20};

// Fractions of a millisecond are cut off: 2.5 becomes 2500.
Clock::Duration seconds(double value)
{
    return Clock::Duration(qint64(value * 1000.0));
}

} // namespace

QCoro::Task<TabWatch> watchTab(ArtifactKind kind, std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock)
{
    TabWatch watch;
    const Clock::Duration deadline = clock.monotonic() + seconds(timeoutSeconds);
    const MacNoteTab tab = MacNoteTab::artifact(kind);
    // With a timeout of zero nothing is sampled and `missing` stays 0, so callers have to look at
    // `finished` too.
    while (clock.monotonic() < deadline) {
        ++watch.samples;
        // Looked at before the end test, so the sample in which the work is found done is checked
        // for its tab as well.
        if (!visibleTabs(*page).contains(tab))
            ++watch.missing;
        if (notMaking(*page, kind)) {
            watch.finished = true;
            break;
        }
        co_await clock.sleep(tabSamplePause);
    }
    co_return watch;
}

QCoro::Task<bool> waitForTranslation(std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock,
                                     const MacExtrasInFlight &inFlight)
{
    const Clock::Duration deadline = clock.monotonic() + seconds(timeoutSeconds);
    while (clock.monotonic() < deadline) {
        if (!inFlight.translating().contains(page->entry().id))
            co_return true;
        co_await clock.sleep(conditionPause);
    }
    co_return !inFlight.translating().contains(page->entry().id);
}

QCoro::Task<bool> waitUntil(std::function<bool()> condition, double timeoutSeconds, Clock &clock)
{
    const Clock::Duration deadline = clock.monotonic() + seconds(timeoutSeconds);
    while (clock.monotonic() < deadline) {
        if (condition())
            co_return true;
        co_await clock.sleep(conditionPause);
    }
    // One last look, since the condition may have come true during the final sleep.
    co_return condition();
}

QCoro::Task<bool> waitForRemovedToast(std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock)
{
    // The lambda copies the shared pointer, which keeps the page alive for as long as the wait
    // runs.
    co_return co_await waitUntil([page] { return toastSaysAudioSummaryRemoved(*page); }, timeoutSeconds, clock);
}

QCoro::Task<bool> waitForEmailDone(std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock)
{
    co_return co_await waitUntil([page] { return notMaking(*page, ArtifactKind::email); }, timeoutSeconds, clock);
}

} // namespace quorvel::EntryPageDemo
