#pragma once

#include <functional>

class QNetworkAccessManager;

namespace quorvel::test {

// Turns the event loop until `condition` holds or `timeoutMs` has passed; answers the condition's last
// value. Unlike QTest::qWaitFor, which sleeps 10 ms between turns whatever arrives, it wakes as soon as an
// event comes (a reply, a finished thread, a child's exit) and only falls back to a 10 ms look for
// conditions no event announces (a file another process writes). Work that takes several turns of the loop
// therefore costs its own time, not 10 ms per turn. A condition that moves a manual clock on each look keeps
// QTest::qWaitFor, whose fixed turns pace virtual time against real processes and devices.
// QtTest's QTRY_* and QVERIFY report nothing under GoogleTest (a failed wait just returns): assert on the answer.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// Turns the event loop without waiting until a turn finds nothing to do: every posted event, deferred delete,
// zero timer and ready socket of this thread has been handled, and what they posted in turn. It never sleeps,
// so it suits a check that nothing happens; what another thread or program still has to send needs its own
// round trip first (networkIdle, an X round trip, a reply the double has answered). Answers false when work
// kept coming for `maxTurns` turns (a looping animation, a zero timer that rearms itself).
bool settleEvents(int maxTurns = 1000);

// Every request `network` started has finished: what the server answered has been read and handed to the
// code that asked, and what that code sent next has finished too.
bool networkIdle(const QNetworkAccessManager &network);

} // namespace quorvel::test
