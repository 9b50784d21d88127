// Names every call in the suite's sources that sleeps for real time (see TestSleeps.h), as file:line, and fails
// when there is one.
#include "TestSleeps.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tuvo-test-sleeps-check <tests> <allowed calls>\n");
        return 2;
    }
    const QList<quorvel::layout::Problem> problems = quorvel::layout::sleepingCalls(arguments.at(1), arguments.at(2));
    for (const quorvel::layout::Problem &problem : problems)
        std::printf("%s\n", qPrintable(problem.toString()));
    if (!problems.isEmpty()) {
        std::printf("%lld calls sleep for real time\n", static_cast<long long>(problems.size()));
        return 1;
    }
    std::printf("no test sleeps for real time, but those allowed\n");
    return 0;
}
