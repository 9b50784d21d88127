#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// How the voice sphere moves: at rest, listening to the user, thinking, speaking, looking something up,
// or just having saved something.
enum class EchoSphereMood { resting, listening, thinking, speaking, searching, saved };

QString toString(EchoSphereMood mood);
std::optional<EchoSphereMood> parseEchoSphereMood(const QString &text);
// 0 resting … 5 saved; none outside.
std::optional<EchoSphereMood> echoSphereMoodFromRaw(int raw);

} // namespace quorvel
