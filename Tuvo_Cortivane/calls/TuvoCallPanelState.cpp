/*
 * Holds the call card's shared UI state, with setters that signal only when a value really
 * changes. Typing mode is tied to the microphone: startTyping notes whether the session was muted,
 * and stopTyping asks for sound again only if it was not. Sending runs as a coroutine that can
 * outlast the call to send and reports back through the draft and the failure flag.
 */
#include "TuvoCallPanelState.h"

#include "TuvoCallSession.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

TuvoCallPanelState::TuvoCallPanelState(QObject *parent)
    : QObject(parent)
{
}

void TuvoCallPanelState::setTyping(bool typing)
{
    if (typing == m_isTyping)
        return;
    m_isTyping = typing;
    Q_EMIT isTypingChanged();
}

void TuvoCallPanelState::setShowsChats(bool shows)
{
    if (shows == m_showsChats)
        return;
    m_showsChats = shows;
    Q_EMIT showsChatsChanged();
}

void TuvoCallPanelState::setDraft(const QString &draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void TuvoCallPanelState::setSendFailed(bool failed)
{
    if (failed == m_sendFailed)
        return;
    m_sendFailed = failed;
    Q_EMIT sendFailedChanged();
}

void TuvoCallPanelState::startTyping(TuvoCallSession &session)
{
    // Read before the mute request, because afterwards the session could no longer tell whether
    // the user had muted it.
    m_mutedBeforeTyping = session.isMuted();
    setTyping(true);
    if (!m_mutedBeforeTyping)
        session.requestMuted(true);
}

void TuvoCallPanelState::stopTyping(TuvoCallSession &session)
{
    setTyping(false);
    if (!m_mutedBeforeTyping)
        session.requestMuted(false);
}

void TuvoCallPanelState::dropTyping()
{
    setTyping(false);
}

void TuvoCallPanelState::send(TuvoCallSession &session)
{
    const QString text = m_draft.trimmed();
    if (text.isEmpty())
        return;
    fireAndForget(sendDraft(session, text), u"TuvoCallPanel"_s);
}

// The text is taken by value, since a reference could die while the coroutine is suspended.
QCoro::Task<> TuvoCallPanelState::sendDraft(TuvoCallSession &session, QString text)
{
    QPointer<TuvoCallPanelState> self(this);
    const bool sent = co_await session.sendText(std::move(text));
    // This object may be destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    if (sent)
        setDraft(QString());
    else
        setSendFailed(true);
}

// The microphone is not asked for here; only the note of its earlier state is cleared.
void TuvoCallPanelState::reset()
{
    setTyping(false);
    setShowsChats(false);
    setDraft(QString());
    setSendFailed(false);
    m_mutedBeforeTyping = false;
}

} // namespace quorvel
