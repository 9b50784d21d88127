#pragma once

#include "people/SharedUserInfo.h"

#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class CollaborationService;
class MacTuvoActionsBackend;
class NotificationCenter;
class OwedEdits;
class Preferences;
class TaskStore;

// What the task views (row, assignee chip, detail sheet, Actions page) act on. The app's shared
// instances unless a test or the demonstration installs others before its views load.
struct TaskViewServices
{
    TaskStore &store;
    CollaborationService &collaboration;
    Clock &clock;
    NotificationCenter &notifications;
    std::function<std::optional<QUuid>()> currentUserId;
    // The signed-in user's own identity from the profile; none while no profile is loaded.
    std::function<std::optional<SharedUserInfo>()> myIdentity;
    // The user's calendar; none follows the system's zone at each use.
    std::optional<QTimeZone> zone = std::nullopt;
    // For the Actions page's model; none: its defaults.
    MacTuvoActionsBackend *actions = nullptr;
    Preferences *preferences = nullptr;
    // Where the detail sheet keeps an edit the backend did not take until it does; none: not kept.
    OwedEdits *owedEdits = nullptr;

    QTimeZone calendar() const;
};

TaskViewServices &appTaskViews();
// The app-wide owed edits, sending the detail sheet's owed edits through the shared task store.
OwedEdits &appOwedEdits();
void setAppTaskViews(TaskViewServices *services);

} // namespace quorvel
