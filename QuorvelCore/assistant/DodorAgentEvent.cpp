/*
 * Turns an event name and its JSON text into a typed event. A delta without text or a status
 * without a name yields nothing, whereas sources and errors still come through with fallbacks. A
 * text field of the wrong type is treated as missing, so it does not raise an exception.
 */
#include "assistant/DodorAgentEvent.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

std::optional<QString> dodorEventText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

QList<DodorChatSource> dodorEventSources(const Json &object)
{
    const auto found = object.find("entries");
    if (found == object.end() || !found->is_array())
        return {};
    QList<DodorChatSource> sources;
    // All or nothing: one entry that does not decode empties the whole list, yet the sources event
    // itself is still delivered.
    try {
        for (const Json &element : *found)
            sources.append(DodorChatSource::fromJson(element));
    } catch (const std::exception &) {
        return {};
    }
    return sources;
}

} // namespace

std::optional<DodorAgentEvent> DodorAgentEvent::decode(const std::optional<QString> &event, const QString &data)
{
    if (!event)
        return std::nullopt;
    const std::optional<Json> parsed = tryParseJson(data.toUtf8());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json &object = *parsed;
    if (*event == u"delta") {
        if (std::optional<QString> text = dodorEventText(object, "text"))
            return DodorAgentEvent{Delta{*text}};
        return std::nullopt;
    }
    if (*event == u"status") {
        const std::optional<QString> name = dodorEventText(object, "name");
        if (!name)
            return std::nullopt;
        return DodorAgentEvent{DodorChatStatus{*name, dodorEventText(object, "label").value_or(QStringLiteral("Working…"))}};
    }
    if (*event == u"sources")
        return DodorAgentEvent{Sources{dodorEventSources(object)}};
    if (*event == u"error") {
        // Only a JSON false makes the error final; a missing flag, or the text "false" in quotes,
        // counts as retryable.
        const auto retryable = object.find("retryable");
        return DodorAgentEvent{Error{dodorEventText(object, "message").value_or(QStringLiteral("Unknown error")),
                                    retryable != object.end() && retryable->is_boolean() ? retryable->get<bool>() : true,
                                    dodorEventText(object, "code")}};
    }
    // The content is not read, but the check above still applies: `{}` is accepted and `[]` is
    // not.
    if (*event == u"done")
        return DodorAgentEvent{Done{}};
    return std::nullopt;
}

} // namespace quorvel
