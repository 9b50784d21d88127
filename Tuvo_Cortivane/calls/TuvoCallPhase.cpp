/*
 * Maps each kind of call phase to its fixed lower-case name; a value outside the enum gives an
 * empty string.
 */
#include "TuvoCallPhase.h"

namespace quorvel {

QString toString(TuvoCallPhase::Kind kind)
{
    // There is no default label, so a compiler can warn when a new kind lacks a name.
    switch (kind) {
    case TuvoCallPhase::Kind::idle: return QStringLiteral("idle");
    case TuvoCallPhase::Kind::connecting: return QStringLiteral("connecting");
    case TuvoCallPhase::Kind::live: return QStringLiteral("live");
    case TuvoCallPhase::Kind::ended: return QStringLiteral("ended");
    case TuvoCallPhase::Kind::failed: return QStringLiteral("failed");
    }
    return {};
}

} // namespace quorvel
