/*
 * Answers three kinds of writing request with fixed texts, each kind numbered by its own counter,
 * after a pause on the clock it was given.
 */
#include "DemoOpenAIChat.h"

#include "support/Clock.h"

namespace quorvel {

DemoOpenAIChat::DemoOpenAIChat(Clock &clock)
    : m_clock(clock)
{
}

QCoro::Task<QString> DemoOpenAIChat::generateLinkedInPost(QString, QString)
{
    // Counted before the pause and kept in a local, so when requests overlap each text carries its
    // own number even though the counter has moved on.
    const int take = ++linkedInCalls;
    co_await m_clock.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
    co_return QStringLiteral("**Three pages beat thirty** (take %1).\n\nWe sent the harbour group a short offer, and they "
                             "read all of it.")
        .arg(take);
}

QCoro::Task<QString> DemoOpenAIChat::generateEmailDraft(QString, QString)
{
    const int draft = ++emailCalls;
    co_await m_clock.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
    // Read after the pause, so a failure set while a request is waiting still reaches it. If draft
    // 1 fails, the next text is draft 2.
    if (emailFailure)
        std::rethrow_exception(emailFailure);
    co_return QStringLiteral("Subject: The three-page offer (draft %1)\n\nHi Greta,\n\nThe offer is attached. Thursday at "
                             "3 pm works for us.\n\nBest,\nTomas")
        .arg(draft);
}

QCoro::Task<QString> DemoOpenAIChat::translateSummary(QString, QString)
{
    const int version = ++translateCalls;
    co_await m_clock.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
    co_return QStringLiteral("## La oferta\n\nTres páginas, enviadas el **viernes** (versión %1).").arg(version);
}

} // namespace quorvel
