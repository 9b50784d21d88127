#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The environment a remote-notification device token belongs to.
enum class APNSEnvironment { sandbox, production };

inline QString toString(APNSEnvironment environment)
{
    return environment == APNSEnvironment::production ? QStringLiteral("production") : QStringLiteral("sandbox");
}

// Exact match of "sandbox" or "production".
inline std::optional<APNSEnvironment> parseAPNSEnvironment(QStringView text)
{
    if (text == u"production")
        return APNSEnvironment::production;
    if (text == u"sandbox")
        return APNSEnvironment::sandbox;
    return std::nullopt;
}

} // namespace quorvel
