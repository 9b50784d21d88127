#pragma once

#include <QtDBus/QDBusConnection>

namespace quorvel {

// Whether this login session is locked: logind's LockedHint of the caller's own session. False when logind
// does not answer (no system bus, no logind, no session).
bool sessionIsLocked(QDBusConnection bus = QDBusConnection::systemBus());

} // namespace quorvel
