// Names every call in the sources that waits for another program on the thread that makes it (see
// WaitingCalls.h), as file:line, and fails when there is one.
#include "WaitingCalls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 6) {
        std::fprintf(stderr, "usage: tuvo-waiting-calls-check <app> <core> <platform> <import> <allowed calls>\n");
        return 2;
    }
    const QList<quorvel::layout::Problem> problems = quorvel::layout::waitingCalls(
        {arguments.at(1), arguments.at(2), arguments.at(3), arguments.at(4)}, arguments.at(5));
    for (const quorvel::layout::Problem &problem : problems)
        std::printf("%s\n", qPrintable(problem.toString()));
    if (!problems.isEmpty()) {
        std::printf("%lld calls wait for another program\n", static_cast<long long>(problems.size()));
        return 1;
    }
    std::printf("no call waits for another program, the disk or another thread on the thread that makes it, but those allowed\n");
    return 0;
}
