#pragma once

#include "meetings/CallAppDescriptor.h"

#include <optional>
#include <vector>

namespace quorvel {

// The fixed catalogue of call programs and browsers, in lookup order (the first matching row wins).
namespace CallAppRegistry {

const std::vector<CallAppDescriptor> &all();

// The row whose key equals `key` exactly.
std::optional<CallAppDescriptor> descriptor(QStringView key);

// The row a bundle identifier belongs to, through the rows' prefixes in order.
std::optional<CallAppDescriptor> match(QStringView bundleIdentifier);

} // namespace CallAppRegistry

} // namespace quorvel
