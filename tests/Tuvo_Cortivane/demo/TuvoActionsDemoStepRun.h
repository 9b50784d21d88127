#pragma once

#include "ManualClock.h"

#include "TuvoActionsDemoLog.h"

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace quorvel::test {

// Runs a demonstration step to its end in virtual time, 10 ms at a time; false when it had not ended
// after `limit`.
inline bool runStepToEnd(ManualClock &clock, QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    bool done = false;
    [](QCoro::Task<> inner, bool &finished) -> QCoro::Task<> {
        co_await std::move(inner);
        finished = true;
    }(std::move(task), done);
    for (std::chrono::milliseconds waited{0}; !done && waited < limit; waited += std::chrono::milliseconds(10))
        clock.advance(std::chrono::milliseconds(10));
    return done;
}

// The log's FAIL lines.
inline QStringList failedLines(const TuvoActionsDemoLog &log)
{
    QStringList failed;
    for (const QString &line : log.lines())
        if (line.startsWith(QStringLiteral("  FAIL")))
            failed.append(line);
    return failed;
}

} // namespace quorvel::test
