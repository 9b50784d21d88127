#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class ClaudeCodeErrorKind { server, noBridge, signedOut, busy };

// What the Claude Code functions refused, with the sentence the user sees.
class ClaudeCodeError : public KindedError<ClaudeCodeErrorKind>
{
public:
    static ClaudeCodeError server(QString code);
    static ClaudeCodeError noBridge();
    static ClaudeCodeError signedOut();
    static ClaudeCodeError busy();
    // 401 signedOut, 404 noBridge, 429 busy, any other status server("http_<status>").
    static ClaudeCodeError fromStatus(int status);

    // The server's code; empty for the other kinds.
    const QString &code() const noexcept { return m_code; }

private:
    ClaudeCodeError(ClaudeCodeErrorKind kind, QString sentence, QString code = {});
    QString m_code;
};

} // namespace quorvel
