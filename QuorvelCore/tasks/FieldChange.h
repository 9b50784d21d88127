#pragma once

#include <optional>

namespace quorvel {

// A change to a clearable field: nullopt leaves the field as it is, an empty inner value clears it,
// a value sets it.
template<typename T>
using FieldChange = std::optional<std::optional<T>>;

template<typename T>
constexpr FieldChange<T> clearedField()
{
    return FieldChange<T>(std::in_place, std::nullopt);
}

} // namespace quorvel
