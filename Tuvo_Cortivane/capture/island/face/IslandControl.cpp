/*
 * Maps the island's controls to names and back; parse() searches with toString() itself, so the
 * two directions cannot drift apart, and an empty, unknown or differently cased text gives
 * nullopt.
 */
#include "IslandControl.h"

namespace quorvel::IslandControls {

QString toString(IslandControl control)
{
    switch (control) {
    case IslandControl::dictate: return QStringLiteral("dictate");
    case IslandControl::memo: return QStringLiteral("memo");
    case IslandControl::meeting: return QStringLiteral("meeting");
    case IslandControl::call: return QStringLiteral("call");
    case IslandControl::note: return QStringLiteral("note");
    case IslandControl::timer: return QStringLiteral("timer");
    }
    return {};
}

std::optional<IslandControl> parse(const QString &text)
{
    for (IslandControl control : all) {
        if (toString(control) == text)
            return control;
    }
    return std::nullopt;
}

} // namespace quorvel::IslandControls
