#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

// An open e-mail invitation the signed-in user sent for a task (an app_invites row; the task travels as
// "context_id").
struct PendingTaskInvite
{
    QUuid id;
    QUuid taskId;
    QString email;
    QDateTime createdAt;

    static PendingTaskInvite fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const PendingTaskInvite &, const PendingTaskInvite &) = default;
};

} // namespace quorvel
