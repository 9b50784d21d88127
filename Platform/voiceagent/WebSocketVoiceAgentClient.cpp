/*
 * Runs a voice call over one socket: an accepted address leads to a conversation, handed out only
 * when the socket and the sound streams are both up. From then on socket signals drive it: text
 * frames become published state, mode, messages or tool callbacks, binary frames are played, and
 * microphone audio is queued over from the audio thread to be sent. Each ending, whether by the
 * user, the agent, a lost line or the liveness check, goes through the same teardown, which marks
 * the close as this side's own.
 */
#include "voiceagent/WebSocketVoiceAgentClient.h"

#include "audio/PulseCallAudio.h"
#include "support/AsyncSettle.h"
#include "support/Json.h"
#include "support/Logger.h"
#include "support/OffThread.h"
#include "support/WithTimeout.h"
#include "voiceagent/VoiceAgentAddress.h"
#include "voiceagent/VoiceAgentError.h"
#include "voiceagent/VoiceCallLiveness.h"

#include <QtCore/QPointer>
#include <QtWebSockets/QWebSocket>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &voiceAgentLog()
{
    static const Logger log(u"VoiceAgent"_s);
    return log;
}

// Gives an empty string for a missing key and for a value that is not a string, so a malformed
// event cannot throw here. A state of 5, for example, reads as empty text, matches no known state
// and changes nothing.
QString eventText(const Json &event, const char *key)
{
    const auto found = event.find(key);
    if (found == event.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

QByteArray agentFrame(const Json &event)
{
    return QByteArray::fromStdString(event.dump());
}

// One call's socket and sound streams. Lives on the user-interface thread.
class WebSocketVoiceConversation final : public VoiceConversation
{
public:
    explicit WebSocketVoiceConversation(VoiceConversationConfig config)
        : m_config(std::move(config))
        , m_agentTrack(std::make_shared<VoiceAudioTrack>())
        , m_microphoneTrack(std::make_shared<VoiceAudioTrack>())
    {
        // A text frame counts as a sign of life before it is parsed, so even one that received()
        // ignores resets the silence deadline.
        connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &message) {
            heardFromAgent();
            received(message);
        });
        connect(&m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &pcm) {
            heardFromAgent();
            playAgent(pcm);
        });
        // The liveness watch exists only from the end of open() until a failed check, so a pong
        // outside that span has nothing to update.
        connect(&m_socket, &QWebSocket::pong, this, [this] {
            if (m_liveness)
                m_liveness->pongReceived();
        });
        connect(&m_socket, &QWebSocket::disconnected, this, [this] { socketClosed(); });
    }

    ~WebSocketVoiceConversation() override { closeEverything(); }

    // Opens the socket and sends the first frame; throws VoiceAgentError.
    QCoro::Task<> open(QUrl url, QString conversationToken, Clock &clock)
    {
        publishState(State::connecting);
        // The connected, error and disconnected signals and the connect timer all settle this one
        // result. Each callback shares ownership of it, so one that comes late still has a valid
        // object to settle.
        auto opened = std::make_shared<Settlement<bool>>();
        auto onConnected = connect(&m_socket, &QWebSocket::connected, this, [opened] { opened->succeed(true); });
        auto onError = connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [opened] { opened->succeed(false); });
        auto onClosed = connect(&m_socket, &QWebSocket::disconnected, this, [opened] { opened->succeed(false); });
        auto timer = clock.singleShot(WebSocketVoiceAgentClient::connectTimeout, [opened] { opened->succeed(false); });
        m_socket.open(url);
        const bool connected = co_await Settlement<bool>::result(opened);
        // These handlers serve the opening alone. From here a lost line is reported by the
        // disconnected handler made in the constructor.
        disconnect(onConnected);
        disconnect(onError);
        disconnect(onClosed);
        timer->stop();
        if (!connected) {
            // The address may carry a path or query of its own: only the host is named.
            voiceAgentLog().warning(u"⚠️", u"The voice agent at %1 could not be reached"_s.arg(url.host()));
            closeEverything();
            throw VoiceAgentError(VoiceAgentErrorKind::connectionFailed, u"The voice agent could not be reached."_s);
        }
        Json start = {{"type", "start"}, {"conversation_token", conversationToken.toStdString()}};
        Json variables = Json::object();
        for (auto it = m_config.dynamicVariables.cbegin(); it != m_config.dynamicVariables.cend(); ++it)
            variables[it.key().toStdString()] = it.value().toStdString();
        start["dynamic_variables"] = std::move(variables);
        // Without a first message the key is left out, so the agent can tell none from an empty
        // one.
        if (m_config.firstMessage)
            start["first_message"] = m_config.firstMessage->toStdString();
        m_socket.sendTextMessage(QString::fromUtf8(agentFrame(start)));

        // Held weakly: the conversation owns the audio object that owns this callback, and the
        // worker opening the streams may keep that object after the conversation is gone.
        QPointer<WebSocketVoiceConversation> self(this);
        auto audio = std::make_shared<PulseCallAudio>(m_microphoneTrack, m_agentTrack, [self](QByteArray pcm) {
            // Audio thread: the socket is sent to on its own thread.
            QMetaObject::invokeMethod(
                self.data(), [self, pcm] { if (self) self->sendMicrophone(pcm); }, Qt::QueuedConnection);
        });
        // Stored before the wait below. closeEverything() clears the member, so comparing it with
        // the local copy afterwards shows whether the call ended in the meantime.
        m_audio = audio;
        // A sound server that has stopped answering would hold the window for as long: the streams open on a
        // worker, within the connect timeout.
        const StreamsOpened streams = co_await openStreams(audio, clock);
        if (m_audio != audio) {
            // The line closed (or the agent ended the call) while the streams opened.
            closeEverything();
            throw VoiceAgentError(VoiceAgentErrorKind::connectionFailed, u"The voice agent could not be reached."_s);
        }
        if (!streams.open) {
            voiceAgentLog().warning(u"⚠️", u"The call's sound streams could not open: "_s + streams.problem);
            closeEverything();
            throw VoiceAgentError(VoiceAgentErrorKind::microphoneUnavailable, u"The microphone could not be opened."_s);
        }
        // The agent may report active while the streams are still opening, and setMuted() works
        // from that moment, so the mute state reached by now is applied to the open streams.
        m_audio->setMuted(isMuted());
        // Started last, so the time spent opening the streams does not count towards the silence
        // deadline.
        watchLiveness(clock);
        voiceAgentLog().info(u"📞", u"Voice agent connected at %1"_s.arg(url.host()));
    }

    QCoro::Task<> sendUserMessage(QString message) override
    {
        // Sending comes first because it throws when the call is not live; a refused message is
        // then not appended.
        send({{"type", "user_message"}, {"text", message.toStdString()}});
        appendMessage({u"user"_s, message});
        co_return;
    }

    QCoro::Task<> sendContextualUpdate(QString update) override
    {
        send({{"type", "contextual_update"}, {"text", update.toStdString()}});
        co_return;
    }

    QCoro::Task<> sendUserActivity() override
    {
        send({{"type", "user_activity"}});
        co_return;
    }

    QCoro::Task<> setMuted(bool muted) override
    {
        refuseUnlessConnected();
        if (m_audio)
            m_audio->setMuted(muted);
        // Published after the streams have been told, and also when there are none, since
        // isMuted() is what sendMicrophone() goes by.
        publishMuted(muted);
        co_return;
    }

    QCoro::Task<> endSession() override
    {
        // Unlike the other requests, ending does not throw on a dead line: the goodbye is skipped
        // and the teardown still runs.
        if (m_socket.state() == QAbstractSocket::ConnectedState)
            m_socket.sendTextMessage(QString::fromUtf8(agentFrame({{"type", "end"}})));
        // Set here too because closeEverything() sets it only when the socket is not already
        // unconnected.
        m_endedHere = true;
        closeEverything();
        // A call that has already failed keeps its error as the final state.
        if (state() != State::error)
            publishState(State::ended, u"ended by the user"_s);
        co_return;
    }

    // Both tracks exist from construction but are shown only while there is an audio object, so
    // callers get null before the streams are set up and again after the teardown.
    std::shared_ptr<VoiceAudioTrack> agentAudioTrack() const override { return m_audio ? m_agentTrack : nullptr; }
    std::shared_ptr<VoiceAudioTrack> localMicrophoneTrack() const override { return m_audio ? m_microphoneTrack : nullptr; }

private:
    // Needs an open socket and the agent's own report of active; a connected socket alone is not
    // enough. The callers are coroutines, so the exception reaches whoever awaits their task.
    void refuseUnlessConnected() const
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState || state() != State::active)
            throw VoiceAgentError(VoiceAgentErrorKind::notConnected, u"The call is not connected."_s);
    }

    void send(const Json &event)
    {
        refuseUnlessConnected();
        m_socket.sendTextMessage(QString::fromUtf8(agentFrame(event)));
    }

    void sendMicrophone(const QByteArray &pcm)
    {
        // Checked at sending time, since a block queued by the audio thread can arrive after a
        // mute or a close; it is then dropped.
        if (!isMuted() && m_socket.state() == QAbstractSocket::ConnectedState)
            m_socket.sendBinaryMessage(pcm);
    }

    void watchLiveness(Clock &clock)
    {
        // Set before the liveness watch, whose presence heardFromAgent() takes to mean the clock
        // is there. The clock is not owned and must outlive the conversation.
        m_clock = &clock;
        m_liveness.emplace(clock.monotonic());
        m_livenessTimer = clock.repeating(VoiceCallLiveness::checkInterval, [this] { checkLiveness(); });
    }

    void heardFromAgent()
    {
        if (m_liveness)
            m_liveness->frameReceived(m_clock->monotonic());
    }

    void checkLiveness()
    {
        // The watch is empty once a check has failed, so another tick before the queued ending
        // runs does nothing.
        if (!m_liveness || m_socket.state() != QAbstractSocket::ConnectedState)
            return;
        // A thinking agent (a tool call) may say nothing for a while; speaking or listening, it streams.
        const bool heldToSilence = state() == State::active && mode() != u"thinking"_s;
        const VoiceCallLiveness::Verdict verdict
            = m_liveness->check(m_clock->monotonic(), heldToSilence, m_socket.bytesToWrite());
        if (verdict != VoiceCallLiveness::Verdict::alive) {
            voiceAgentLog().warning(u"⚠️", u"The call dropped: "_s + QString::fromUtf8(VoiceCallLiveness::describe(verdict)));
            // Ended on a later turn: this runs inside the check's own timer, which the ending destroys.
            m_liveness.reset();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The user or the agent may have ended the call between the check and this
                    // turn; that ending keeps its own reason.
                    if (state() != State::error && state() != State::ended)
                        finish(State::error, u"The voice agent stopped responding."_s);
                },
                Qt::QueuedConnection);
            return;
        }
        // With the watch started at 0 s, the first tick pings at 5 s. If no pong comes, the tick
        // at 10 s sends no second ping, and the one at 15 s finds the first ten seconds old and
        // drops the call.
        if (m_liveness->shouldPing()) {
            m_liveness->pingSent(m_clock->monotonic());
            m_socket.ping();
        }
    }

    // The agent's voice is s16le: a trailing odd byte would shift every later sample by half, so it goes.
    void playAgent(QByteArray pcm)
    {
        if (pcm.size() % 2 != 0) {
            if (!m_toldOddFrame) {
                m_toldOddFrame = true;
                voiceAgentLog().warning(u"⚠️", u"The voice agent sent audio of an odd length; trailing bytes are dropped"_s);
            }
            pcm.chop(1);
        }
        // A frame of 641 bytes plays as 640, and one of a single byte is empty by now and is
        // skipped. The dropped byte is not carried over to the next frame.
        if (m_audio && !pcm.isEmpty())
            m_audio->play(pcm);
    }

    void received(const QString &message)
    {
        const std::optional<Json> event = tryParseJson(message.toUtf8());
        if (!event || !event->is_object())
            return;
        const QString type = eventText(*event, "type");
        if (type == u"state"_s) {
            const QString value = eventText(*event, "state");
            if (value == u"active"_s)
                publishState(State::active);
            else if (value == u"ended"_s)
                finish(State::ended, eventText(*event, "reason"));
            else if (value == u"error"_s)
                finish(State::error, eventText(*event, "message"));
        } else if (type == u"mode"_s) {
            // Passed on unchecked. For the silence deadline, whatever is not thinking counts as
            // speaking or listening.
            publishMode(eventText(*event, "mode"));
        } else if (type == u"message"_s) {
            const QString role = eventText(*event, "role");
            if (role == u"agent"_s || role == u"user"_s)
                appendMessage({role, eventText(*event, "text")});
        } else if (type == u"tool_request"_s) {
            if (m_config.onToolRequest)
                m_config.onToolRequest(eventText(*event, "tool_name"), eventText(*event, "tool_call_id"));
        } else if (type == u"tool_answer"_s) {
            // A missing or non-boolean flag counts as no error, so a tool answer is reported as
            // failed only on an explicit true.
            const auto failed = event->find("is_error");
            if (m_config.onToolAnswer)
                m_config.onToolAnswer(eventText(*event, "tool_name"), eventText(*event, "tool_call_id"),
                                      failed != event->end() && failed->is_boolean() && failed->get<bool>());
        }
    }

    // Tears down before publishing, so whoever reacts to the new state already finds the audio
    // tracks gone.
    void finish(State state, QString detail)
    {
        closeEverything();
        publishState(state, std::move(detail));
    }

    void socketClosed()
    {
        // A close begun on this side, or one that follows a published ending, is expected and must
        // not replace that ending with a connection error.
        if (m_endedHere || state() == State::ended || state() == State::error)
            return;
        // The line went before the agent said goodbye: the call dropped.
        finish(State::error, u"The connection closed."_s);
    }

    struct StreamsOpened
    {
        bool open = false;
        QString problem;
    };

    // The worker keeps `audio` while it opens: a call closed meanwhile lets it go once the server answers.
    static QCoro::Task<StreamsOpened> openStreams(std::shared_ptr<PulseCallAudio> audio, Clock &clock)
    {
        // The worker shares ownership of the audio object and returns its result by value, so it
        // touches nothing of the conversation.
        QCoro::Task<StreamsOpened> opening = runOffThread([audio] {
            StreamsOpened opened;
            opened.open = audio->open(&opened.problem);
            return opened;
        });
        try {
            co_return co_await withTimeout(&clock, std::chrono::duration<double>(WebSocketVoiceAgentClient::connectTimeout).count(),
                                           std::move(opening));
        } catch (const TimeoutError &) {
            // A timeout becomes an ordinary failed result, which lets open() treat it like a
            // refusal by the sound server. Other exceptions pass through.
            co_return StreamsOpened{false, u"the sound server did not answer in time"_s};
        }
    }

    // May run more than once: an empty timer or audio pointer and an unconnected socket are left
    // as they are. The timer goes first, so no further check is started on a call being torn down.
    void closeEverything()
    {
        m_livenessTimer.reset();
        m_audio.reset();
        if (m_socket.state() != QAbstractSocket::UnconnectedState) {
            // Must precede close(): the disconnected signal it leads to would otherwise be taken
            // by socketClosed() for a dropped call.
            m_endedHere = true;
            m_socket.close();
        }
    }

    VoiceConversationConfig m_config;
    QWebSocket m_socket;
    std::shared_ptr<VoiceAudioTrack> m_agentTrack;
    std::shared_ptr<VoiceAudioTrack> m_microphoneTrack;
    std::shared_ptr<PulseCallAudio> m_audio;
    Clock *m_clock = nullptr;
    std::optional<VoiceCallLiveness> m_liveness;
    std::unique_ptr<ClockTimer> m_livenessTimer;
    bool m_endedHere = false;
    bool m_toldOddFrame = false;
};

} // namespace

WebSocketVoiceAgentClient::WebSocketVoiceAgentClient(std::function<QString()> address, Clock &clock)
    : m_address(std::move(address))
    , m_clock(clock)
{
}

WebSocketVoiceAgentClient &WebSocketVoiceAgentClient::shared()
{
    // Made on the heap and never deleted, so no destructor runs at exit. The address is read anew
    // through the callback, so a changed setting applies to the next call.
    static auto *client = new WebSocketVoiceAgentClient(
        [] {
            return VoiceAgentAddress::configuredText(QProcessEnvironment::systemEnvironment(),
                                                     VoiceAgentAddress::defaultConfigFilePath());
        },
        Clock::system());
    return *client;
}

QCoro::Task<bool> WebSocketVoiceAgentClient::microphoneAvailable()
{
    // Trying the microphone can wait on the sound server, so it runs on a worker and the awaiting
    // thread stays free.
    co_return co_await runOffThread([] { return PulseCallAudio::microphoneOpens(); });
}

QCoro::Task<std::shared_ptr<VoiceConversation>> WebSocketVoiceAgentClient::startConversation(QString conversationToken,
                                                                                             VoiceConversationConfig config)
{
    const QString address = m_address();
    if (address.isEmpty()) {
        voiceAgentLog().warning(u"⚠️", u"No voice agent address is configured (TUVO_VOICE_AGENT_URL or voiceAgentUrl=)"_s);
        throw VoiceAgentError(VoiceAgentErrorKind::notConfigured, u"No voice agent is configured."_s);
    }
    const std::optional<QUrl> url = VoiceAgentAddress::accepted(address);
    if (!url) {
        // The token goes to the agent in the first frame, so it never travels unencrypted off this machine.
        voiceAgentLog().warning(u"⚠️", u"The voice agent address is not wss:// (ws:// only to this machine); the call is refused"_s);
        throw VoiceAgentError(VoiceAgentErrorKind::unsafeAddress, u"The voice agent address is not allowed."_s);
    }
    auto conversation = std::make_shared<WebSocketVoiceConversation>(std::move(config));
    // If opening throws, the only reference goes with this coroutine and the destructor closes
    // what was opened; the caller never sees a half-open call.
    co_await conversation->open(*url, std::move(conversationToken), m_clock);
    co_return conversation;
}

} // namespace quorvel
