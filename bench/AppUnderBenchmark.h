#pragma once

// The command line of a benchmark of the app a user runs: the first argument names that app's binary, which every
// launch then starts (not the debug build the tests launch); the second, when given, a count.
#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quorvel::bench {

// The count asked for (at least `least`, else `fallback`), or nothing once the usage line was printed.
inline std::optional<int> appUnderBenchmark(const char *program, const char *countName, int fallback, int least)
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <path to tuvo-cortivane> [%s]\n", program, countName);
        return std::nullopt;
    }
    qputenv("TUVO_APP_UNDER_TEST", arguments.at(1).toLocal8Bit());
    return arguments.size() > 2 ? std::max(least, arguments.at(2).toInt()) : fallback;
}

} // namespace quorvel::bench
