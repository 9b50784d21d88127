#pragma once

#include <QtCore/QString>

namespace quorvel {

// What one of the voice agent's tool calls does, as the call shows it: looks something up, saves
// something, or neither. Decided by the lower-cased tool name; the names are the hosted agent's.
enum class EchoSphereToolMoment { search, save, other };

EchoSphereToolMoment toolMomentOf(const QString &toolName);

} // namespace quorvel
