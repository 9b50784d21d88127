#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace quorvel {

using Json = nlohmann::ordered_json;

// Parses a reply body; throws BackendError(decoding) on anything that is not JSON.
Json parseBackendJson(const QByteArray &body);
// The same check without building the document; throws as parseBackendJson does.
void checkBackendJson(const QByteArray &body);
QByteArray dumpBackendJson(const Json &value);

// Text of a JSON string member, empty when missing or not a string.
QString jsonText(const Json &object, const char *key);

} // namespace quorvel
