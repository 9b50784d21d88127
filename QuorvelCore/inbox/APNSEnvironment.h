#pragma once

#include <QtCore/QString>

namespace quorvel {

// The environment a remote-notification device token belongs to.
enum class APNSEnvironment { sandbox, production };

inline QString toString(APNSEnvironment environment)
{
    return environment == APNSEnvironment::production ? QStringLiteral("production") : QStringLiteral("sandbox");
}

} // namespace quorvel
