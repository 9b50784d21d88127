/*
 * Converts the AI proxy's request and answer records to and from JSON, key by key. Reading goes
 * through JsonReader, where a missing required key throws, and the chat answer is checked by hand
 * because only part of it matters. The analysis answer is read into a wire struct first and then
 * copied into the result type the rest of the application uses.
 */
#include "ai/AIProxyRecords.h"

namespace quorvel {

Json OpenAIChatMessage::toJson() const
{
    return JsonWriter().set("role", role).set("content", content).take();
}

OpenAIChatMessage OpenAIChatMessage::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return {reader.required<QString>("role"), reader.required<QString>("content")};
}

Json ChatRequest::toJson() const
{
    JsonWriter writer;
    writer.set("model", model).set("messages", messages);
    // Only model and messages are always present. With temperature set to 0.2 and the rest empty,
    // the body holds exactly three keys.
    writer.setOptional("temperature", temperature);
    writer.setOptional("max_completion_tokens", maxCompletionTokens);
    writer.setOptional("reasoning_effort", reasoningEffort);
    writer.setOptional("stream", stream);
    return writer.take();
}

LenientResponse LenientResponse::fromJson(const Json &json)
{
    const JsonReader reader(json);
    const Json *choices = reader.find("choices");
    // A missing or non-array choices fails the read, but an empty array passes and gives an empty
    // list, so callers must check before taking the first choice.
    if (!choices || !choices->is_array())
        throw JsonDecodingError::typeMismatch(QStringLiteral("a choices array"));
    LenientResponse response;
    for (const Json &element : *choices) {
        const JsonReader choice(element);
        const Json *message = choice.find("message");
        // One choice without a message object fails the whole answer, even when the others are
        // fine. Only the content inside a message may be absent.
        if (!message || !message->is_object())
            throw JsonDecodingError::typeMismatch(QStringLiteral("a message object"));
        const JsonReader messageReader(*message);
        response.choices.append(Choice{Choice::Message{messageReader.optional<QString>("content")}});
    }
    return response;
}

WhisperVerboseResponse WhisperVerboseResponse::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return {reader.required<QString>("text"), reader.optional<QString>("language")};
}

StepDTO StepDTO::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return {reader.required<QString>("title"), reader.optional<qint64>("order")};
}

PatternAnalysis PatternAnalysis::fromJson(const Json &json)
{
    const JsonReader reader(json);
    // The values fill the struct by position, so their order must match the field order in the
    // header. Swapping two of the string lists would still compile and put the texts under the
    // wrong heading.
    return {reader.required<QStringList>("recurring_themes"), reader.required<QString>("energy_patterns"),
            reader.required<QStringList>("obstacles"),        reader.required<QStringList>("wins"),
            reader.required<QStringList>("suggestions"),      reader.required<QString>("emotional_trends")};
}

Json EdgeFunctionRequest::toJson() const
{
    // These keys are camelCase, unlike the snake_case keys of the chat body.
    return JsonWriter().set("rawContent", rawContent).set("userContext", userContext).take();
}

EdgeFunctionResponse EdgeFunctionResponse::fromJson(const Json &json)
{
    const JsonReader reader(json);
    EdgeFunctionResponse response;
    response.title = reader.optional<QString>("title");
    response.summary = reader.required<QString>("summary");
    response.insights = reader.required<QStringList>("insights");
    // Each element is read as a TaskDTO, so the shape of a task is defined with that type and not
    // here.
    response.tasks = reader.required<QList<TaskDTO>>("tasks");
    response.tags = reader.required<QStringList>("tags");
    response.mood = reader.optional<QString>("mood");
    response.connections = reader.optional<QStringList>("connections");
    response.embedding = reader.optional<QList<double>>("embedding");
    response.suggestedProjectId = reader.optional<QString>("suggestedProjectId");
    response.projectMatchConfidence = reader.optional<double>("projectMatchConfidence");
    response.projectMatchReasoning = reader.optional<QString>("projectMatchReasoning");
    return response;
}

// Copies field by field, so a field added to the wire struct reaches the result only when it is
// also added here.
JournalProcessingResponse EdgeFunctionResponse::toProcessingResponse() const
{
    JournalProcessingResponse result;
    result.title = title;
    result.summary = summary;
    result.context = insights;
    result.tasks = tasks;
    result.tags = tags;
    result.mood = mood;
    result.connections = connections;
    result.suggestedProjectId = suggestedProjectId;
    result.projectMatchConfidence = projectMatchConfidence;
    result.projectMatchReasoning = projectMatchReasoning;
    return result;
}

} // namespace quorvel
