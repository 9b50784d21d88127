/*
 * Maps the model's reply and its proposed tasks to and from JSON, and answers two questions about
 * a decoded reply. Both directions spell out their keys by hand, so a new field has to be added to
 * toJson and fromJson alike or it is lost on a round trip. A reply decodes its tasks through
 * TaskDTO, so a task that fails to decode fails the whole reply.
 */
#include "notes/ProcessingResponse.h"

#include "support/UuidText.h"

namespace quorvel {

Json TaskDTO::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("title", title);
    writer.setOptional("description", description);
    writer.set("priority", priority);
    writer.setOptional("explicitlyRequested", explicitlyRequested);
    writer.setOptional("scheduledDateHint", scheduledDateHint);
    return writer.take();
}

TaskDTO TaskDTO::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    TaskDTO task;
    // Title and priority are the two keys a task must have; the other three may be missing.
    task.title = reader.required<QString>("title");
    task.description = reader.optional<QString>("description");
    task.priority = reader.required<QString>("priority");
    task.explicitlyRequested = reader.optional<bool>("explicitlyRequested");
    task.scheduledDateHint = reader.optional<QString>("scheduledDateHint");
    return task;
}

QStringList JournalProcessingResponse::contextItems() const
{
    // Presence decides, not content: an empty context with insights ["a"] still gives an empty
    // list.
    if (context)
        return *context;
    if (insights)
        return *insights;
    return {};
}

std::optional<QUuid> JournalProcessingResponse::suggestedProjectUUID() const
{
    if (!suggestedProjectId)
        return std::nullopt;
    // Absent and malformed ids both come out as no value. Only the text's form is examined, so a
    // result does not prove that such a project exists.
    return parseUuidText(*suggestedProjectId);
}

Json JournalProcessingResponse::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("title", title);
    writer.set("summary", summary);
    writer.setOptional("context", context);
    writer.setOptional("insights", insights);
    // Tasks and tags are written unconditionally, even when empty, because fromJson requires both
    // keys.
    writer.set("tasks", tasks);
    writer.set("tags", tags);
    writer.setOptional("mood", mood);
    writer.setOptional("connections", connections);
    writer.setOptional("suggestedProjectId", suggestedProjectId);
    writer.setOptional("projectMatchConfidence", projectMatchConfidence);
    writer.setOptional("projectMatchReasoning", projectMatchReasoning);
    return writer.take();
}

JournalProcessingResponse JournalProcessingResponse::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    JournalProcessingResponse response;
    response.title = reader.optional<QString>("title");
    response.summary = reader.required<QString>("summary");
    response.context = reader.optional<QStringList>("context");
    response.insights = reader.optional<QStringList>("insights");
    response.tasks = reader.required<QList<TaskDTO>>("tasks");
    response.tags = reader.required<QStringList>("tags");
    response.mood = reader.optional<QString>("mood");
    response.connections = reader.optional<QStringList>("connections");
    response.suggestedProjectId = reader.optional<QString>("suggestedProjectId");
    response.projectMatchConfidence = reader.optional<double>("projectMatchConfidence");
    response.projectMatchReasoning = reader.optional<QString>("projectMatchReasoning");
    return response;
}

} // namespace quorvel
