/*
 * Decodes one invitation; its four keys are read as required, and created_at is read with the
 * caller's options.
 */
#include "sharing/PendingTaskInvite.h"


namespace quorvel {

PendingTaskInvite PendingTaskInvite::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return PendingTaskInvite{reader.required<QUuid>("id"), reader.required<QUuid>("context_id"),
                             reader.required<QString>("email"), reader.required<QDateTime>("created_at")};
}

} // namespace quorvel
