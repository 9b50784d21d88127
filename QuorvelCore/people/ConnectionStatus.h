#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// The state of a connection between two users; the JSON form is the raw text.
enum class ConnectionStatus { pending, accepted, declined };

QString toString(ConnectionStatus status);
// Exact raw values only, letter case included.
std::optional<ConnectionStatus> parseConnectionStatus(QStringView text);

template<>
struct JsonValueCoding<ConnectionStatus>
    : TextEnumJsonCoding<ConnectionStatus, parseConnectionStatus, toString>
{
};

} // namespace quorvel
