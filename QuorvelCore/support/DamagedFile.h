#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// A stored file that cannot be read is kept for a person to look at instead of being replaced by the next
// write: it moves to "<path><suffix>" (an earlier file of that name goes), readable by this user only.
// The path it moved to, or nothing when it could not be moved.
std::optional<QString> setDamagedFileAside(const QString &path, QStringView suffix = u".damaged");

} // namespace quorvel
