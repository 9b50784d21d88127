/*
 * Keeps construction private behind two factories, so a sign-in failure has one fixed sentence and
 * no retry, while a server failure carries the sentence and retry flag its thrower picks.
 */
#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

// An Ask failure: the sentence to show and whether a plain retry is offered.
class DodorChatError : public QuorvelError
{
public:
    enum class Kind { server, userNotAuthenticated };

    static inline const QString signInSentence = QStringLiteral("Please sign in to chat with Tuvo.");
    static inline const QString lostAnswerSentence =
        QStringLiteral("Connection to Tuvo was lost before the answer finished. Please try again.");
    // Goes with a retry flag of false in DodorChatService: once a writing step was seen, a plain
    // repeat could save the same note or task twice.
    static inline const QString interruptedSentence = QStringLiteral(
        "The reply was interrupted. Your note or task may already have been saved. Check it before sending the request again.");

    // The message becomes the sentence shown, so pass text a user can read.
    static DodorChatError server(QString message, bool retryable) { return {Kind::server, std::move(message), retryable}; }
    static DodorChatError userNotAuthenticated() { return {Kind::userNotAuthenticated, signInSentence, false}; }

    Kind kind() const noexcept { return m_kind; }
    bool isRetryable() const noexcept { return m_retryable; }

private:
    DodorChatError(Kind kind, QString sentence, bool retryable)
        : QuorvelError(std::move(sentence))
        , m_kind(kind)
        , m_retryable(retryable)
    {
    }

    Kind m_kind;
    bool m_retryable;
};

} // namespace quorvel
