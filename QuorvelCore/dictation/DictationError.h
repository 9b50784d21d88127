#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class DictationErrorKind { server, notAuthenticated, fileTooLarge, network, other };

// The failure of a dictation; what() is the user's sentence. `server` and `other` carry their message,
// which is also their sentence.
class DictationError : public KindedError<DictationErrorKind>
{
public:
    static DictationError server(QString message) { return DictationError(DictationErrorKind::server, std::move(message)); }
    static DictationError notAuthenticated() { return DictationError(DictationErrorKind::notAuthenticated, {}); }
    static DictationError fileTooLarge() { return DictationError(DictationErrorKind::fileTooLarge, {}); }
    static DictationError network() { return DictationError(DictationErrorKind::network, {}); }
    static DictationError other(QString message) { return DictationError(DictationErrorKind::other, std::move(message)); }

    // The server's (or other failure's) message; empty for the fixed cases.
    const QString &message() const { return m_message; }

    friend bool operator==(const DictationError &a, const DictationError &b)
    {
        return a.kind() == b.kind() && a.m_message == b.m_message;
    }

private:
    DictationError(DictationErrorKind kind, QString message)
        : KindedError(kind, sentenceFor(kind, message))
        , m_message(std::move(message))
    {
    }

    static QString sentenceFor(DictationErrorKind kind, const QString &message)
    {
        switch (kind) {
        case DictationErrorKind::server:
        case DictationErrorKind::other: return message;
        case DictationErrorKind::notAuthenticated: return QStringLiteral("Sign in to Quorvel to dictate.");
        case DictationErrorKind::fileTooLarge: return QStringLiteral("That dictation is too long to transcribe.");
        case DictationErrorKind::network: return QStringLiteral("Couldn't reach the transcription service.");
        }
        return message;
    }

    QString m_message;
};

} // namespace quorvel
