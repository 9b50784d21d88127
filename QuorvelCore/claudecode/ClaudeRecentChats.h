#pragma once

#include "claudecode/CCBridgeRecords.h"

#include <QtCore/QList>

namespace quorvel::ClaudeRecentChats {

// At most ten chats that are neither working nor waiting on the user, active within seven days (a
// failed Tuvo chat within one), newest first; ties keep their input order.
QList<CCSession> select(const QList<CCSession> &sessions, const QDateTime &now);

} // namespace quorvel::ClaudeRecentChats
