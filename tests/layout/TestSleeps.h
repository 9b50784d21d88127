#pragma once

#include "LayoutCheck.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::layout {

// Reads every .h and .cpp file under `testsRoot` (the suite's tests/; its bench/ folder, whose benchmarks
// measure over real time, and layout/, whose fixtures name the calls in strings, left out) and names each call that sleeps for real time: QTest::qWait and qSleep,
// QThread::sleep, msleep and usleep, the C library's sleep, usleep and nanosleep, std::this_thread::sleep_for
// and sleep_until, and QCoro::sleepFor and sleepUntil. A test waits for the condition it means
// (test::waitUntil) or, to see that nothing happens, settles the event loop after a round trip
// (test::settleEvents); a manual clock's sleep is virtual time and passes. `allowedFile` lists the calls that
// stay, one a line as "<path under tests/> | <what is called> | <why it must pace real time>"; a listed call no
// longer there is a problem too, so the list only shrinks.
QList<Problem> sleepingCalls(const QString &testsRoot, const QString &allowedFile);

} // namespace quorvel::layout
