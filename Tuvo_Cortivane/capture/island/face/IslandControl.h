#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace quorvel {

// One control per capture mode on the island, in the order they stand: three on the left ear, three on
// the right.
enum class IslandControl { dictate, memo, meeting, call, note, timer };

namespace IslandControls {

inline constexpr std::array<IslandControl, 6> all{IslandControl::dictate, IslandControl::memo,  IslandControl::meeting,
                                                  IslandControl::call,    IslandControl::note,  IslandControl::timer};
QString toString(IslandControl control);
std::optional<IslandControl> parse(const QString &text);

} // namespace IslandControls

} // namespace quorvel
