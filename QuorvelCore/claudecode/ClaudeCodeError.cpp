/*
 * Builds the errors of the Claude Code calls, pairing each kind with its fixed sentence. Callers
 * use the named factories, since the constructor is private.
 */
#include "claudecode/ClaudeCodeError.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ClaudeCodeError::ClaudeCodeError(ClaudeCodeErrorKind kind, QString sentence, QString code)
    : KindedError(kind, std::move(sentence))
    , m_code(std::move(code))
{
}

ClaudeCodeError ClaudeCodeError::server(QString code)
{
    // The code is used twice, in the sentence and as the stored value, so it is copied; moving it
    // could empty it before the other use.
    return ClaudeCodeError(ClaudeCodeErrorKind::server, u"Tuvo couldn't do that ("_s + code + u")."_s, code);
}

ClaudeCodeError ClaudeCodeError::noBridge()
{
    return ClaudeCodeError(ClaudeCodeErrorKind::noBridge,
                           u"Turn on the Claude Code bridge in Tuvo on your computer first (Settings → Claude Code)."_s);
}

ClaudeCodeError ClaudeCodeError::signedOut()
{
    return ClaudeCodeError(ClaudeCodeErrorKind::signedOut, u"You're signed out. Sign in to Tuvo again."_s);
}

ClaudeCodeError ClaudeCodeError::busy()
{
    return ClaudeCodeError(ClaudeCodeErrorKind::busy, u"Tuvo is busy right now. Try again in a minute."_s);
}

ClaudeCodeError ClaudeCodeError::fromStatus(int status)
{
    switch (status) {
    case 401: return signedOut();
    case 404: return noBridge();
    case 429: return busy();
    // A 503, for example, gives the code "http_503" and a sentence ending in "(http_503).".
    default: return server(u"http_"_s + QString::number(status));
    }
}

} // namespace quorvel
