#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class Clock;
class GlobalShortcutRegistry;
class TuvoCallCoordinator;
class TuvoCallSession;

// What the call card shows of the coordinator's current call, its board and the shared panel state, and
// the card's own reactions: a call leaving live while the user types ends typing without a microphone
// request; every draft change clears the send failure and tells the call the user is typing.
class TuvoCallCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by TuvoCallPanelController")
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    Q_PROPERTY(bool isFailed READ isFailed NOTIFY changed)
    Q_PROPERTY(bool isOver READ isOver NOTIFY changed)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY changed)
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString mood READ mood NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QVariantList previewLines READ previewLines NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QVariantList endActions READ endActions NOTIFY changed)
    Q_PROPERTY(QString endTooltip READ endTooltip NOTIFY changed)
    Q_PROPERTY(bool showsChatsSection READ showsChatsSection NOTIFY changed)
    Q_PROPERTY(bool showsChats READ showsChats NOTIFY changed)
    Q_PROPERTY(bool bridgeOnline READ bridgeOnline NOTIFY changed)
    Q_PROPERTY(QString chatsStatusText READ chatsStatusText NOTIFY changed)
    Q_PROPERTY(QVariantList waitingRows READ waitingRows NOTIFY changed)
    Q_PROPERTY(QVariantList workingRows READ workingRows NOTIFY changed)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY changed)
    Q_PROPERTY(bool sendFailed READ sendFailed NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool fieldFocused READ fieldFocused WRITE setFieldFocused NOTIFY fieldFocusedChanged)

public:
    // A bridge heard from within this many seconds is online.
    static constexpr qint64 onlineSeconds = 180;
    static constexpr int rowsPerGroup = 3;

    struct Setup
    {
        TuvoCallCoordinator *coordinator = nullptr;
        Clock *clock = nullptr;
        GlobalShortcutRegistry *shortcuts = nullptr;
        // The typing view opened, or typing ended: the window takes or gives back the keyboard.
        std::function<void()> focusWindow;
        std::function<void()> releaseWindowFocus;
    };

    explicit TuvoCallCardState(Setup setup, QObject *parent = nullptr);
    ~TuvoCallCardState() override;

    TuvoCallSession *session() const;
    bool hasSession() const;
    QString phase() const;
    bool isLive() const;
    bool isFailed() const;
    bool isOver() const;
    bool isMuted() const;
    bool isTyping() const;
    QString statusLine() const;
    QString mood() const;
    double level() const;
    QString hint() const;
    QVariantList previewLines() const;
    QVariantList lines() const;
    QVariantList endActions() const;
    QString endTooltip() const;
    bool showsChatsSection() const;
    bool showsChats() const;
    bool bridgeOnline() const;
    QString chatsStatusText() const;
    QVariantList waitingRows() const;
    QVariantList workingRows() const;
    QString draft() const;
    void setDraft(const QString &draft);
    bool sendFailed() const;
    bool canSend() const;
    bool fieldFocused() const { return m_fieldFocused; }
    void setFieldFocused(bool focused);

    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void endCall();
    Q_INVOKABLE void startTyping();
    // The Talk button, the Type button while typing, Escape in the field.
    Q_INVOKABLE void leaveTyping();
    Q_INVOKABLE void send();
    Q_INVOKABLE void toggleChats();
    Q_INVOKABLE void runEndAction(const QString &action);
    // The typing view is on screen: the window takes the keyboard, then the field.
    Q_INVOKABLE void typingViewShown();

Q_SIGNALS:
    void changed();
    void fieldFocusedChanged();

protected:
    TuvoCallCoordinator &coordinator() const { return *m_setup.coordinator; }
    Clock &clock() const { return *m_setup.clock; }
    // The call stopped being live while the user typed: the card ends typing without a microphone request.
    virtual void leftLiveWhileTyping();

private:
    void followSession();
    void phaseChanged();
    void draftChanged();

    Setup m_setup;
    QPointer<TuvoCallSession> m_session;
    QList<QMetaObject::Connection> m_sessionWatches;
    bool m_fieldFocused = false;
};

} // namespace quorvel
