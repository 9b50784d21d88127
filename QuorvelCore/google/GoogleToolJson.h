#pragma once

// Private to the read tools' .cpp files: reading Google's answers and writing tool results.

#include "google/GoogleReadTools.h"
#include "support/Json.h"

#include <nlohmann/json.hpp>

namespace quorvel::googletools {

// Thrown as a Refusal whenever an answer does not have the expected shape.
[[noreturn]] void unreadable();

Json parsedAnswer(const QByteArray &bytes);
// Members of Google's answers: absent and null both read as absent; a wrong type is unreadable.
const Json *member(const Json &object, const char *key);
std::optional<QString> optionalText(const Json &object, const char *key);
QString requiredText(const Json &object, const char *key);
std::optional<bool> optionalBool(const Json &object, const char *key);
const Json *optionalObject(const Json &object, const char *key);
const Json *optionalArray(const Json &object, const char *key);

void putText(Json &object, const char *key, const std::optional<QString> &text);
Json textArray(const QStringList &texts);

// Compact, keys sorted, "/" as is; "Couldn't write the result." when it cannot be written.
GoogleToolResult encodeResult(const Json &result);

} // namespace quorvel::googletools
