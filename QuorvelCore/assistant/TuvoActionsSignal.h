#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class NotificationCenter;
struct AppNotification;

// Posted once per note whose assistant actions changed (by the actions service after a verb, by the
// hand-off brief service after a brief changed, by the inbox for an "actions_ready" row): no object,
// the note's id as a QUuid under TuvoActionsSignal::entryIdKey.
inline const QString tuvoActionsChanged = QStringLiteral("QuorvelCore.tuvoActionsChanged");

namespace TuvoActionsSignal {

inline const QString entryIdKey = QStringLiteral("entryId");

// Posts tuvoActionsChanged for the note on `center`; observers on the centre's thread run before it returns.
void postChanged(NotificationCenter &center, const QUuid &entryId);

// The note of an inbox row that announces new actions ("actions_ready"); nothing for any other type.
std::optional<QUuid> entryId(const AppNotification &notification);

} // namespace TuvoActionsSignal

} // namespace quorvel
