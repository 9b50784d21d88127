/*
 * Parses a reply body into a JSON object, then checks and copies one key after another into the
 * response struct. Both decoders use the same helpers, which look a key up under two spellings,
 * test its JSON type before converting it and throw QuorvelError at the first mismatch. A reply is
 * therefore decoded whole or refused whole, and keys nobody asks for are ignored. Nothing is kept
 * between calls.
 */
#include "ShareImportClient.h"

#include <nlohmann/json.hpp>

// Reading the share-import function's replies: apart from the client, so that the fuzz target of these
// readers needs nothing of the network.

namespace quorvel {

using json = nlohmann::json;

namespace {

[[noreturn]] void undecodable(const char *what)
{
    throw QuorvelError(QStringLiteral("The share-import reply could not be read (%1).").arg(QLatin1StringView(what)));
}

// The backend writes snake_case; a camelCase spelling of the same key is read too.
const json *member(const json &object, const char *snake, const char *camel)
{
    // The snake_case key wins when both spellings are present. The returned pointer points into
    // `object`, so it must not outlive it.
    if (auto it = object.find(snake); it != object.end())
        return &*it;
    if (auto it = object.find(camel); it != object.end())
        return &*it;
    return nullptr;
}

// Missing, null and non-string values are all refused; an empty string passes.
QString requiredString(const json &object, const char *snake, const char *camel)
{
    const json *value = member(object, snake, camel);
    if (!value || !value->is_string())
        undecodable(snake);
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalString(const json &object, const char *snake, const char *camel)
{
    // Absent and null both mean "no value", but a wrong type still fails: "saved_as": 5 throws
    // instead of passing for a missing key.
    const json *value = member(object, snake, camel);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        undecodable(snake);
    return QString::fromStdString(value->get<std::string>());
}

bool requiredBool(const json &object, const char *snake, const char *camel)
{
    const json *value = member(object, snake, camel);
    if (!value || !value->is_boolean())
        undecodable(snake);
    return value->get<bool>();
}

json parsedObject(const QByteArray &body)
{
    // With exceptions switched off, malformed text yields a discarded value, which is not an
    // object. Broken JSON and a valid [1] thus end in the same QuorvelError, and no nlohmann
    // exception reaches the caller.
    json parsed = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!parsed.is_object())
        undecodable("not an object");
    return parsed;
}

} // namespace

BeginResponse ShareImportClient::decodeBegin(const QByteArray &body)
{
    const json object = parsedObject(body);
    BeginResponse reply;
    reply.importId = optionalString(object, "import_id", "importId");
    // No match is a normal reply, but a match that is there must be complete: one without entry_id
    // fails the whole reply.
    if (const json *match = member(object, "match", "match"); match && !match->is_null()) {
        if (!match->is_object())
            undecodable("match");
        reply.match = ImportMatch{requiredString(*match, "entry_id", "entryId"), requiredString(*match, "title", "title"),
                                  optionalString(*match, "last_captured_at", "lastCapturedAt")};
    }
    const json *newMessages = member(object, "new_messages", "newMessages");
    // 3 is accepted; 3.0 and "3" are not.
    if (!newMessages || !newMessages->is_number_integer())
        undecodable("new_messages");
    reply.newMessages = newMessages->get<int>();
    reply.needsSelfName = requiredBool(object, "needs_self_name", "needsSelfName");
    const json *participants = member(object, "participants", "participants");
    // The list must be present even when there is nobody to name: [] gives an empty list, a
    // missing key throws.
    if (!participants || !participants->is_array())
        undecodable("participants");
    for (const json &name : *participants) {
        if (!name.is_string())
            undecodable("participants");
        reply.participants.append(QString::fromStdString(name.get<std::string>()));
    }
    const json *uploads = member(object, "uploads", "uploads");
    if (!uploads || !uploads->is_array())
        undecodable("uploads");
    for (const json &slot : *uploads) {
        if (!slot.is_object())
            undecodable("uploads");
        reply.uploads.append(UploadSlot{requiredString(slot, "name", "name"), requiredString(slot, "path", "path"),
                                        requiredString(slot, "signed_url", "signedUrl"), requiredString(slot, "token", "token")});
    }
    reply.plainNoteOnly = requiredBool(object, "plain_note_only", "plainNoteOnly");
    reply.savedAs = optionalString(object, "saved_as", "savedAs");
    reply.entryId = optionalString(object, "entry_id", "entryId");
    // Three outcomes stay apart: true, false, and no value when the key is absent or null.
    if (const json *upToDate = member(object, "up_to_date", "upToDate"); upToDate && !upToDate->is_null()) {
        if (!upToDate->is_boolean())
            undecodable("up_to_date");
        reply.upToDate = upToDate->get<bool>();
    }
    return reply;
}

FinishResponse ShareImportClient::decodeFinish(const QByteArray &body)
{
    const json object = parsedObject(body);
    const json *status = member(object, "status", "status");
    if (!status || !status->is_number_integer())
        undecodable("status");
    return FinishResponse{status->get<int>(), requiredString(object, "entry_id", "entryId")};
}

} // namespace quorvel
