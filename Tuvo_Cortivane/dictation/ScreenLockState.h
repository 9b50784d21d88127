#pragma once

#include <QtDBus/QDBusConnection>

namespace quorvel {

// Whether this login session is locked: logind's LockedHint of the caller's own session, as logind last said.
// Never asked on the spot (a logind that hangs must not hold the window): the first question starts following
// the hint on `bus` (its answer and every change arrive asynchronously) and says unlocked until logind has
// answered. False without a system bus or logind.
bool sessionIsLocked(QDBusConnection bus = QDBusConnection::systemBus());

// Starts following the hint on `bus`, so that a later question already has logind's answer.
void followSessionLock(QDBusConnection bus = QDBusConnection::systemBus());

} // namespace quorvel
