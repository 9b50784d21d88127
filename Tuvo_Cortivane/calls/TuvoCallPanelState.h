#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

class TuvoCallSession;

// Typing mode, the chats toggle, the typed draft and its send failure of the current call, shared by the
// call panel and the island call. Typing holds the microphone off and gives it back unless it was already
// muted. UI thread only.
class TuvoCallPanelState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY isTypingChanged)
    Q_PROPERTY(bool showsChats READ showsChats WRITE setShowsChats NOTIFY showsChatsChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool sendFailed READ sendFailed NOTIFY sendFailedChanged)

public:
    explicit TuvoCallPanelState(QObject *parent = nullptr);

    bool isTyping() const { return m_isTyping; }
    bool showsChats() const { return m_showsChats; }
    void setShowsChats(bool shows);
    QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    bool sendFailed() const { return m_sendFailed; }
    void setSendFailed(bool failed);
    bool mutedBeforeTyping() const { return m_mutedBeforeTyping; }

    void startTyping(TuvoCallSession &session);
    void stopTyping(TuvoCallSession &session);
    // Leaves typing without asking for the microphone back (the call left live).
    void dropTyping();
    // Sends the trimmed draft; a blank one sends nothing. Success clears the draft, failure keeps it.
    void send(TuvoCallSession &session);
    void reset();

Q_SIGNALS:
    void isTypingChanged();
    void showsChatsChanged();
    void draftChanged();
    void sendFailedChanged();

private:
    QCoro::Task<> sendDraft(TuvoCallSession &session, QString text);
    void setTyping(bool typing);

    bool m_isTyping = false;
    bool m_showsChats = false;
    QString m_draft;
    bool m_sendFailed = false;
    bool m_mutedBeforeTyping = false;
};

} // namespace quorvel
