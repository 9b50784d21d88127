/*
 * Builds the texts that present one new token and sends them to the clipboard, remembering which
 * were copied. The raw token and the command containing it go through copySecret, which clears
 * them after a time, while the address goes as plain text.
 */
#include "NewMCPTokenSheetState.h"

#include "account/MCPConnector.h"
#include "SecretClipboard.h"

using namespace Qt::StringLiterals;

namespace quorvel {

NewMCPTokenSheetState::NewMCPTokenSheetState(NewTokenPayload payload, std::optional<QString> scope,
                                             SecretClipboard &clipboard, QObject *parent)
    : QObject(parent)
    , m_payload(std::move(payload))
    , m_scope(std::move(scope))
    , m_clipboard(&clipboard)
{
}

// The quotes keep the header, which contains spaces, together as one shell argument.
QString NewMCPTokenSheetState::claudeCodeCommandFor(const QString &serverURL, const QString &rawToken)
{
    return u"claude mcp add --transport http tuvo "_s + serverURL + u" --header "_s + u'"' + u"Authorization: Bearer "_s
         + rawToken + u'"';
}

QString NewMCPTokenSheetState::serverURL() const
{
    return MCPConnector::serverURL;
}

QString NewMCPTokenSheetState::claudeCodeCommand() const
{
    return claudeCodeCommandFor(MCPConnector::serverURL, m_payload.raw);
}

// A scope of "Only: 2 projects" becomes "Only: 2 projects. It can search, …"; without a scope the
// line is empty.
QString NewMCPTokenSheetState::scopeLine() const
{
    return m_scope ? *m_scope + u". It can search, read and add notes there, and nothing else."_s : QString();
}

void NewMCPTokenSheetState::copyURL()
{
    if (m_clipboard)
        m_clipboard->copyText(MCPConnector::serverURL);
    markCopied(m_urlCopied);
}

void NewMCPTokenSheetState::copyToken()
{
    if (m_clipboard)
        m_clipboard->copySecret(m_payload.raw);
    markCopied(m_tokenCopied);
}

void NewMCPTokenSheetState::copyCommand()
{
    // The command includes the raw token, so it needs the same treatment as the token itself.
    if (m_clipboard)
        m_clipboard->copySecret(claudeCodeCommand());
    markCopied(m_commandCopied);
}

void NewMCPTokenSheetState::dismiss()
{
    Q_EMIT dismissRequested();
}

// Flags go from false to true and stay there for the life of the sheet, so copying again emits
// nothing.
void NewMCPTokenSheetState::markCopied(bool &flag)
{
    if (flag)
        return;
    flag = true;
    Q_EMIT copiedChanged();
}

} // namespace quorvel
