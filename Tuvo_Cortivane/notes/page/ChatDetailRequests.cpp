#include "ChatDetailViewModel.h"

#include "editing/EntryEditError.h"
#include "editing/EntryEditService.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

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
    if (m_isRetrying)
        co_return;
    setIsRetrying(true);
    setTopBanner(std::nullopt);
    bool restarted = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> retrying = m_edits.retryFailedEntry(m_entry.id);
        restarted = co_await std::move(retrying);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        JournalEntry changed = m_entry;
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
    setIsRetrying(false);
}

QCoro::Task<bool> ChatDetailViewModel::askQuestion(QString question)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    const QString trimmed = trimmedWhitespaceAndNewlines(question);
    if (trimmed.isEmpty() || m_isAsking)
        co_return false;
    setComposerError(std::nullopt);
    setIsAsking(true);

    // Shown while the answer is on its way.
    ChatMessage asked;
    asked.id = QUuid::createUuid();
    asked.role = u"user"_s;
    asked.content = trimmed;
    asked.timestamp = m_clock.now();
    JournalEntry withQuestion = m_entry;
    withQuestion.chatHistory.append(asked);
    setEntry(std::move(withQuestion));

    QList<ChatMessage> history;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<ChatMessage>> asking = m_backend.chat(m_entry.id, trimmed);
        history = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    JournalEntry changed = m_entry;
    if (failure) {
        changed.chatHistory.removeIf([&asked](const ChatMessage &message) { return message.id == asked.id; });
        setEntry(std::move(changed));
        setComposerError(u"Couldn't send your question: "_s + failureDescription(failure));
        setIsAsking(false);
        co_return false;
    }
    changed.chatHistory = std::move(history);
    setEntry(std::move(changed));
    announceEntriesChanged();
    setIsAsking(false);
    co_return true;
}

} // namespace quorvel
