#pragma once

#include "editing/EntryConversationService.h"
#include "support/Clock.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// What one note page shows of its composer and Ask panel: the composer's step while a follow-up is saved,
// its error and its passing notice, whether the Ask panel is open and a question is on its way, and the
// plus menu's requests to start typing. Called by the page's composer, Ask panel and plus menu; every
// change is the page's `composerErrorChanged`, `composerStepChanged`, `composerNoticeChanged`,
// `isAskingChanged`, `isAskOpenChanged` or `composeTextRequestChanged`. Promises: a notice clears itself
// after `noticeLifetime` (a newer one gets its own); one question at a time, and one that failed is taken
// back out of the note's history with its sentence left as the composer's error.
class ChatDetailComposerState
{
public:
    static constexpr Clock::Duration noticeLifetime{5000};

    explicit ChatDetailComposerState(ChatDetailViewModel &page);

    const std::optional<QString> &composerError() const { return m_composerError; }
    void setComposerError(std::optional<QString> error);
    const std::optional<EntryConversationService::Step> &composerStep() const { return m_composerStep; }
    void setComposerStep(std::optional<EntryConversationService::Step> step);
    const std::optional<QString> &composerNotice() const { return m_composerNotice; }
    void showComposerNotice(std::optional<QString> text);
    // The pending clearing of the notice ends with the page.
    void cancelNoticeClearing() { m_noticeDismissTask.reset(); }
    bool isAsking() const { return m_isAsking; }
    void setIsAsking(bool asking);
    bool isAskOpen() const { return m_isAskOpen; }
    void setIsAskOpen(bool open);
    int composeTextRequest() const { return m_composeTextRequest; }
    void setComposeTextRequest(int request);

    // False when blank, while another question runs, or when sending failed (the question is taken
    // back out of the history).
    QCoro::Task<bool> askQuestion(QString question);

private:
    void setComposerNotice(std::optional<QString> notice);

    ChatDetailViewModel &m_page;
    std::optional<QString> m_composerError;
    std::optional<EntryConversationService::Step> m_composerStep;
    std::optional<QString> m_composerNotice;
    std::unique_ptr<ClockTimer> m_noticeDismissTask;
    bool m_isAsking = false;
    bool m_isAskOpen = false;
    int m_composeTextRequest = 0;
};

} // namespace quorvel
