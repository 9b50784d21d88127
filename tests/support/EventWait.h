#pragma once

#include <functional>

namespace quorvel::test {

// Turns the event loop until `condition` holds or `timeoutMs` has passed; answers the condition's last
// value. Unlike QTest::qWaitFor, which sleeps 10 ms between turns whatever arrives, it wakes as soon as an
// event comes (a reply, a finished thread, a child's exit) and only falls back to a 10 ms look for
// conditions no event announces (a file another process writes). Work that takes several turns of the loop
// therefore costs its own time, not 10 ms per turn. A condition that moves a manual clock on each look keeps
// QTest::qWaitFor, whose fixed turns pace virtual time against real processes and devices.
// QtTest's QTRY_* and QVERIFY report nothing under GoogleTest (a failed wait just returns): assert on the answer.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

} // namespace quorvel::test
