/*
 * Maps a connection status to and from its raw text; parsing compares against toString(), so each
 * spelling is written only once.
 */
#include "people/ConnectionStatus.h"

namespace quorvel {

QString toString(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::pending:
        return QStringLiteral("pending");
    case ConnectionStatus::accepted:
        return QStringLiteral("accepted");
    case ConnectionStatus::declined:
        return QStringLiteral("declined");
    }
    // Reached only for a value outside the enum; the result is a null string.
    return {};
}

std::optional<ConnectionStatus> parseConnectionStatus(QStringView text)
{
    // A new status must be added to this list as well, or its text would parse to nullopt.
    for (const auto status : {ConnectionStatus::pending, ConnectionStatus::accepted, ConnectionStatus::declined}) {
        if (text == toString(status))
            return status;
    }
    return std::nullopt;
}

} // namespace quorvel
