/*
 * Holds the shared parts of a conversation: audio fan-out to renderers under a lock, and publish
 * methods that store a value before signalling, so slots read the new one.
 */
#include "voiceagent/VoiceAgentClient.h"

#include <algorithm>

namespace quorvel {

void VoiceAudioTrack::addRenderer(std::shared_ptr<AudioRenderer> renderer)
{
    std::lock_guard guard(m_lock);
    // Adding a renderer twice keeps one entry, so it gets each buffer once.
    if (std::find(m_renderers.begin(), m_renderers.end(), renderer) == m_renderers.end())
        m_renderers.push_back(std::move(renderer));
}

void VoiceAudioTrack::removeRenderer(const std::shared_ptr<AudioRenderer> &renderer)
{
    std::lock_guard guard(m_lock);
    m_renderers.erase(std::remove(m_renderers.begin(), m_renderers.end(), renderer), m_renderers.end());
}

qsizetype VoiceAudioTrack::rendererCount() const
{
    std::lock_guard guard(m_lock);
    return qsizetype(m_renderers.size());
}

void VoiceAudioTrack::deliver(const PcmBufferView &buffer)
{
    // Held through every render() call: once removeRenderer() returns, that renderer gets no more
    // buffers from this track. A renderer must not add or remove renderers here from render(),
    // since the mutex is not recursive.
    std::lock_guard guard(m_lock);
    for (const std::shared_ptr<AudioRenderer> &renderer : m_renderers)
        renderer->render(buffer);
}

void VoiceConversation::publishState(State state, QString detail)
{
    if (state == m_state && detail == m_stateDetail)
        return;
    m_state = state;
    m_stateDetail = std::move(detail);
    Q_EMIT stateChanged();
}

void VoiceConversation::publishMode(QString mode)
{
    if (mode == m_mode)
        return;
    m_mode = std::move(mode);
    Q_EMIT modeChanged();
}

void VoiceConversation::publishMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    Q_EMIT mutedChanged();
}

void VoiceConversation::publishMessages(QList<VoiceMessage> messages)
{
    // Unlike the other publish methods, this signals even when the list is equal.
    m_messages = std::move(messages);
    Q_EMIT messagesChanged();
}

void VoiceConversation::appendMessage(VoiceMessage message)
{
    m_messages.append(std::move(message));
    Q_EMIT messagesChanged();
}

} // namespace quorvel
