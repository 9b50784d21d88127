#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// `name` in the user's data folder ($XDG_DATA_HOME/Quorvel); empty when the system names no such folder.
QString analyticsDataFile(const QString &name);
// The whole file, or nothing when it is missing or unreadable.
std::optional<QByteArray> readAnalyticsFile(const QString &path);
// Replaces the file atomically with a user-only (0600) one, creating its folder; false on any failure.
bool writeAnalyticsFile(const QString &path, const QByteArray &bytes);

} // namespace quorvel
