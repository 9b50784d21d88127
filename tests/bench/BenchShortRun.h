#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel::bench {

// One program under bench/ as the build declares its shortest run (`tuvo_benchmark_short_form` in
// bench/CMakeLists.txt).
struct ShortRun
{
    QString name;
    QString program;
    QStringList arguments;
    // A Google Benchmark program hands its figures over as the JSON it writes (--benchmark_out); any other
    // program prints a line that matches `figure`.
    bool googleBenchmark = false;
    QString figure;
    // The status the program exits with when its figures came out over its budget: figures all the same, since
    // a run that checks every benchmark ends asserts no speed.
    std::optional<int> overBudgetExit;
};

// The list the build writes, a block for each program:
//   bench <name> google|plain <program>
//   arg <argument>              (one line each, in order)
//   figure <pattern>            (optional)
//   over-budget-exit <status>   (optional)
// Fills `problem` (and returns what came before it) when a line is none of these.
QList<ShortRun> readShortRuns(const QByteArray &list, QString &problem);

// How a run ended.
struct RunEnd
{
    // Why the program did not start; empty when it ran.
    QString startProblem;
    bool timedOut = false;
    // Ended by a signal rather than by its own exit.
    bool crashed = false;
    int exitStatus = 0;
    // Its standard output and error, as they came.
    QByteArray output;
    // The JSON a Google Benchmark program wrote; empty when it wrote none.
    QByteArray figures;
};

// Empty when the run ended with its figures, else why not.
QString verdict(const ShortRun &run, const RunEnd &end);

// The last `count` lines of `output`, for a report.
QString lastLines(const QByteArray &output, int count);

} // namespace quorvel::bench
