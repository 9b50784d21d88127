#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// "m:ss" below an hour, "h:mm:ss" from an hour (hours unbounded); "0:00" for zero, negative or not finite.
QString formatNoteDuration(double seconds);
// The present, non-empty values joined with " · ".
QString noteMetaLine(const QList<std::optional<QString>> &parts);

} // namespace quorvel
