#pragma once

#include "meetings/CallAppDescriptor.h"

#include <optional>

namespace quorvel {

namespace CallAppRegistry {

// The catalogue row a Linux program belongs to, from its Flatpak app id (empty outside a sandbox) and
// its binary's file name. App ids follow the full-stop prefix rule and are tried first (a sandboxed
// program's binary name says little); binaries must match exactly.
std::optional<CallAppDescriptor> matchProgram(QStringView appId, QStringView binary);

// The Linux names a catalogue key's program installs under: its desktop ids first, then its binaries.
// Empty for a key without a Linux program.
QStringList linuxProgramNames(QStringView key);

} // namespace CallAppRegistry

} // namespace quorvel
