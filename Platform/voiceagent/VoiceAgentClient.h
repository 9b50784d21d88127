#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvel {

enum class PcmSampleFormat { none, float32, int16 };

// One buffer of interleaved samples as an audio thread hands it to a renderer; the data is only valid
// during the call.
struct PcmBufferView
{
    const void *data = nullptr;
    qsizetype frames = 0;
    int channels = 1;
    PcmSampleFormat format = PcmSampleFormat::none;
};

// Receives every buffer of a track on the audio thread; must not block or allocate.
class AudioRenderer
{
public:
    virtual ~AudioRenderer() = default;
    virtual void render(const PcmBufferView &buffer) = 0;
};

// One side's audio of a conversation. Renderers are added and removed on any thread; the audio thread
// calls them under a lock that is held only while it hands a buffer over.
class VoiceAudioTrack
{
public:
    void addRenderer(std::shared_ptr<AudioRenderer> renderer);
    void removeRenderer(const std::shared_ptr<AudioRenderer> &renderer);
    qsizetype rendererCount() const;
    // Audio thread.
    void deliver(const PcmBufferView &buffer);

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<AudioRenderer>> m_renderers;
};

struct VoiceMessage
{
    QString role; // "user" or "agent"
    std::optional<QString> content;
    friend bool operator==(const VoiceMessage &, const VoiceMessage &) = default;
};

struct VoiceConversationConfig
{
    // Handed to the agent; may hold secrets, so never logged.
    QMap<QString, QString> dynamicVariables;
    std::optional<QString> firstMessage;
    // Tool callbacks may come from any thread.
    std::function<void(QString toolName, QString toolCallId)> onToolRequest;
    std::function<void(QString toolName, QString toolCallId, bool failed)> onToolAnswer;
};

// A live conversation with the hosted voice agent. Lives on the user-interface thread.
class VoiceConversation : public QObject
{
    Q_OBJECT
public:
    enum class State { idle, connecting, active, ended, error };

    using QObject::QObject;

    State state() const { return m_state; }
    // Why it ended, or what went wrong.
    const QString &stateDetail() const { return m_stateDetail; }
    // "listening", "speaking" or "thinking".
    const QString &mode() const { return m_mode; }
    bool isMuted() const { return m_muted; }
    const QList<VoiceMessage> &messages() const { return m_messages; }

    // Each fails with VoiceAgentError while the conversation is not connected.
    virtual QCoro::Task<> sendUserMessage(QString text) = 0;
    virtual QCoro::Task<> sendContextualUpdate(QString text) = 0;
    virtual QCoro::Task<> sendUserActivity() = 0;
    virtual QCoro::Task<> setMuted(bool muted) = 0;
    virtual QCoro::Task<> endSession() = 0;

    // Absent until the media connection is set up.
    virtual std::shared_ptr<VoiceAudioTrack> agentAudioTrack() const = 0;
    virtual std::shared_ptr<VoiceAudioTrack> localMicrophoneTrack() const = 0;

Q_SIGNALS:
    void stateChanged();
    void modeChanged();
    void mutedChanged();
    void messagesChanged();

protected:
    void publishState(State state, QString detail = {});
    void publishMode(QString mode);
    void publishMuted(bool muted);
    void publishMessages(QList<VoiceMessage> messages);
    void appendMessage(VoiceMessage message);

private:
    State m_state = State::idle;
    QString m_stateDetail;
    QString m_mode = QStringLiteral("listening");
    bool m_muted = false;
    QList<VoiceMessage> m_messages;
};

class VoiceAgentClient
{
public:
    virtual ~VoiceAgentClient() = default;

    // False when no microphone stream can be opened; the call is then refused.
    virtual QCoro::Task<bool> microphoneAvailable() = 0;
    // Fails with VoiceAgentError.
    virtual QCoro::Task<std::shared_ptr<VoiceConversation>> startConversation(QString conversationToken,
                                                                              VoiceConversationConfig config) = 0;
};

} // namespace quorvel
