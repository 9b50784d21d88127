/*
 * Holds the state behind a page's composer and Ask panel; each setter stores its value and then
 * emits the page's matching signal, even when the value is unchanged. Asking a question adds it to
 * the note's history at once, waits for the backend, then either swaps in the returned history or
 * takes the question out again and shows an error. The page is held by reference, so it must
 * outlive this object.
 */
#include "ChatDetailComposerState.h"

#include "ChatDetailViewModel.h"

#include "support/ErrorDescription.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

ChatDetailComposerState::ChatDetailComposerState(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailComposerState::setComposerError(std::optional<QString> error)
{
    m_composerError = std::move(error);
    Q_EMIT m_page.composerErrorChanged();
}

void ChatDetailComposerState::setComposerStep(std::optional<EntryConversationService::Step> step)
{
    m_composerStep = step;
    Q_EMIT m_page.composerStepChanged();
}

void ChatDetailComposerState::setComposerNotice(std::optional<QString> notice)
{
    m_composerNotice = std::move(notice);
    Q_EMIT m_page.composerNoticeChanged();
}

void ChatDetailComposerState::showComposerNotice(std::optional<QString> text)
{
    // The earlier notice's timer goes first, so it cannot clear the new text: with a lifetime of
    // 5000, a notice shown at 0 and replaced at 4000 goes at 9000, not 5000.
    m_noticeDismissTask.reset();
    setComposerNotice(std::move(text));
    QPointer<ChatDetailViewModel> self(&m_page);
    m_noticeDismissTask = m_page.m_clock.singleShot(noticeLifetime, [self] {
        if (self)
            self->composerState().setComposerNotice(std::nullopt);
    });
}

void ChatDetailComposerState::setIsAsking(bool asking)
{
    m_isAsking = asking;
    Q_EMIT m_page.isAskingChanged();
}

void ChatDetailComposerState::setIsAskOpen(bool open)
{
    m_isAskOpen = open;
    Q_EMIT m_page.isAskOpenChanged();
}

void ChatDetailComposerState::setComposeTextRequest(int request)
{
    m_composeTextRequest = request;
    Q_EMIT m_page.composeTextRequestChanged();
}

QCoro::Task<bool> ChatDetailComposerState::askQuestion(QString question)
{
    // Holds the model through the await below, as the page may close before the answer comes.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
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
    asked.timestamp = m_page.m_clock.now();
    JournalEntry withQuestion = m_page.entry();
    withQuestion.chatHistory.append(asked);
    m_page.setEntry(std::move(withQuestion));

    QList<ChatMessage> history;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<ChatMessage>> asking = m_page.m_backend.chat(m_page.entry().id, trimmed);
        history = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    // The entry is read afresh because it may have changed during the await; reusing the earlier
    // copy would undo that change.
    JournalEntry changed = m_page.entry();
    if (failure) {
        // Matching by id leaves an earlier question with the same words in place.
        changed.chatHistory.removeIf([&asked](const ChatMessage &message) { return message.id == asked.id; });
        m_page.setEntry(std::move(changed));
        setComposerError(u"Couldn't send your question: "_s + failureDescription(failure));
        setIsAsking(false);
        co_return false;
    }
    // The returned history replaces the whole list, including the temporary question with its
    // locally made id.
    changed.chatHistory = std::move(history);
    m_page.setEntry(std::move(changed));
    m_page.announceEntriesChanged();
    setIsAsking(false);
    co_return true;
}

} // namespace quorvel
