/*
 * Rebuilds the JSON from the request's fields on each call and leaves the request unchanged, so
 * calling it again for a resend gives the same bytes.
 */
#include "assistant/DodorChatRequest.h"

#include "support/UuidText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorvel {

QByteArray DodorChatRequest::body() const
{
    Json messages = Json::array();
    for (const ChatMessage &message : history) {
        if (message.failure)
            continue;
        messages.push_back(Json{{"role", message.role.toStdString()}, {"content", message.content.toStdString()}});
    }
    const std::string questionText = question.toStdString();
    // The history may already end with this very question, which is then not added twice. After an
    // assistant's reply the same text is a new turn and is appended.
    if (messages.empty() || messages.back()["role"] != "user" || messages.back()["content"] != questionText)
        messages.push_back(Json{{"role", "user"}, {"content", questionText}});
    // Cuts from the front: of 23 messages the oldest 3 go, and the question stays last.
    if (messages.size() > std::size_t(maxMessages))
        messages.erase(messages.begin(), messages.end() - maxMessages);

    Json body{{"messages", std::move(messages)}};
    // An empty set counts as no pins and falls through to the project.
    if (pinnedEntryIds && !pinnedEntryIds->isEmpty()) {
        QStringList ids;
        for (const QUuid &id : *pinnedEntryIds)
            ids.append(lowerText(id));
        // QSet has no stable order; sorting gives equal sets equal bodies.
        std::sort(ids.begin(), ids.end());
        Json list = Json::array();
        for (const QString &id : std::as_const(ids))
            list.push_back(id.toStdString());
        body["scope"] = Json{{"entry_ids", std::move(list)}};
    } else if (projectId) {
        body["scope"] = Json{{"project_id", upperText(*projectId).toStdString()}};
    }
    if (projectName)
        body["project_name"] = projectName->toStdString();
    body["timezone"] = timeZoneId.toStdString();
    return QByteArray::fromStdString(body.dump());
}

} // namespace quorvel
