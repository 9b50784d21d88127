#pragma once

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace quorvel {

// Where the voice agent listens: TUVO_VOICE_AGENT_URL, else voiceAgentUrl= under [backend] in
// backend.conf. Configuration only: an address never comes from a reply.
namespace VoiceAgentAddress {

inline constexpr auto variable = "TUVO_VOICE_AGENT_URL";

// The configured text, empty when none.
QString configuredText(const QProcessEnvironment &environment, const QString &configFilePath);
// wss anywhere; ws only to this machine (127.0.0.0/8, ::1, localhost). None for anything else.
std::optional<QUrl> accepted(const QString &text);
// $XDG_CONFIG_HOME/Quorvel/backend.conf
QString defaultConfigFilePath();

} // namespace VoiceAgentAddress

} // namespace quorvel
