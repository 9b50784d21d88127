/*
 * Builds the request body for each verb and reads the reply. The factories fill only the fields
 * their verb uses, and toJson() writes only the filled ones, so the choice made in the factory
 * decides which keys are sent. Replies go through read(), which turns unreadable bodies into
 * nothing.
 */
#include "assistant/TuvoActionRequest.h"

#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

TuvoActionRequest TuvoActionRequest::forAction(const QString &verb, const QUuid &actionId)
{
    // Aggregate initialisation sets the first member, so verb must stay first in the struct; the
    // optionals start empty.
    TuvoActionRequest request{verb};
    request.actionId = lowerText(actionId);
    return request;
}

TuvoActionRequest TuvoActionRequest::approve(const QUuid &actionId)
{
    return forAction(u"approve"_s, actionId);
}

TuvoActionRequest TuvoActionRequest::approveAll(const QUuid &entryId)
{
    TuvoActionRequest request{u"approve_all"_s};
    request.entryId = lowerText(entryId);
    return request;
}

TuvoActionRequest TuvoActionRequest::skip(const QUuid &actionId)
{
    return forAction(u"skip"_s, actionId);
}

TuvoActionRequest TuvoActionRequest::undo(const QUuid &actionId)
{
    return forAction(u"undo"_s, actionId);
}

TuvoActionRequest TuvoActionRequest::taskDone(const QUuid &taskId)
{
    TuvoActionRequest request{u"task_done"_s};
    request.taskId = lowerText(taskId);
    return request;
}

// The minutes are passed on as given; no range is checked here.
TuvoActionRequest TuvoActionRequest::taskSnooze(const QUuid &taskId, qint64 minutes)
{
    TuvoActionRequest request{u"task_snooze"_s};
    request.taskId = lowerText(taskId);
    request.minutes = minutes;
    return request;
}

TuvoActionRequest TuvoActionRequest::settingsGet()
{
    return TuvoActionRequest{u"settings_get"_s};
}

TuvoActionRequest TuvoActionRequest::settingsSet(bool enabled)
{
    TuvoActionRequest request{u"settings_set"_s};
    // Setting false still fills the optional, so "enabled": false is sent and differs from leaving
    // the key out.
    request.enabled = enabled;
    return request;
}

TuvoActionRequest TuvoActionRequest::handoffReviewed(const QUuid &entryId)
{
    TuvoActionRequest request{u"handoff_reviewed"_s};
    request.entryId = lowerText(entryId);
    return request;
}

// A snooze of 10 minutes gives verb, task_id and minutes 10, with no action_id, entry_id or
// enabled.
Json TuvoActionRequest::toJson() const
{
    JsonWriter writer;
    writer.set("verb", verb)
        .setOptional("action_id", actionId)
        .setOptional("entry_id", entryId)
        .setOptional("task_id", taskId)
        .setOptional("minutes", minutes)
        .setOptional("enabled", enabled);
    return writer.take();
}

TuvoActionResponse TuvoActionResponse::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    TuvoActionResponse response;
    // The one required key; a reply without it throws, while the others may be missing.
    response.ok = reader.required<bool>("ok");
    response.code = reader.optional<QString>("code");
    response.action = reader.optional<TuvoAction>("action");
    response.actions = reader.optional<QList<TuvoAction>>("actions");
    response.enabled = reader.optional<bool>("enabled");
    return response;
}

// A reply with ok false is still returned as a value; nothing means the body could not be read,
// not that the function refused.
std::optional<TuvoActionResponse> TuvoActionResponse::read(const QByteArray &body)
{
    const std::optional<Json> json = tryParseJson(body);
    if (!json)
        return std::nullopt;
    try {
        return fromJson(*json);
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

} // namespace quorvel
