#pragma once

#include <QtCore/QUuid>

namespace quorvel {

// Asks a screen to present the detail sheet of one task; a presenter keeps an optional request and
// shows the sheet while one is set.
struct TaskDetailRequest
{
    QUuid id;

    friend bool operator==(const TaskDetailRequest &, const TaskDetailRequest &) = default;
};

} // namespace quorvel
