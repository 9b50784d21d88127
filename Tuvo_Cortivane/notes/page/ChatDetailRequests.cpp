/*
 * Restarts the processing of a failed note and shows the outcome in the page's entry or its
 * banner. `retry` starts the coroutine and returns at once; the retrying flag turns away a second
 * call while one is running.
 */
#include "ChatDetailViewModel.h"

#include "editing/EntryEditError.h"
#include "editing/EntryEditService.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Any other exception is swallowed here and answers false, which leads the caller to show the
// banner.
bool isNotRetryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EntryEditError &edit) {
        return edit.kind() == EntryEditErrorKind::notRetryable;
    } catch (...) {
    }
    return false;
}

} // namespace

void ChatDetailViewModel::retry()
{
    fireAndForget(retryProcessing(), u"ChatDetailVM"_s);
}

QCoro::Task<> ChatDetailViewModel::retryProcessing()
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (m_sheets.isRetrying())
        co_return;
    m_sheets.setIsRetrying(true);
    setTopBanner(std::nullopt);
    bool restarted = false;
    // Kept past the handler so that all three outcomes meet at the end, where the retrying flag is
    // cleared. A return from a branch in between would leave the flag set and block later retries.
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> retrying = m_edits.retryFailedEntry(m_entry.id);
        restarted = co_await std::move(retrying);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        JournalEntry changed = m_entry;
        // True from the service shows the note as pending, false as already processing; the old
        // step is dropped in both cases.
        changed.processingStatus = restarted ? ProcessingStatus::pending : ProcessingStatus::processing;
        changed.processingStep.reset();
        changed.updatedAt = m_clock.now();
        setEntry(std::move(changed));
        announceEntriesChanged();
    } else if (isNotRetryable(failure)) {
        // The lists show the note's real state; there is nothing to say.
        announceEntriesChanged();
    } else {
        setTopBanner(u"Couldn't retry this note. Check your connection and try again."_s);
    }
    m_sheets.setIsRetrying(false);
}

} // namespace quorvel
