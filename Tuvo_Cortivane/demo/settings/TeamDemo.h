#pragma once

#include "teams/TeamRecords.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class UuidSource;

// "--demo-team owner|member|…": the Team page over a fixed team of two made-up people (an owner with one
// open invite, or a member); any other mode word shows the page without a team. The team is installed on
// the shared service at launch, so the page's actions go to an in-memory store, never to the signed-in
// account.
namespace TeamDemo {

inline constexpr char16_t launchSwitch[] = u"--demo-team";

// The team the arguments ask for, its dates counted from `now`; nothing (and no id drawn) without the switch
// and a word after it.
std::optional<TeamState> requestedState(const QStringList &arguments, const QDateTime &now, UuidSource &uuids);

} // namespace TeamDemo

} // namespace quorvel
