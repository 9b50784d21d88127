// Names every line of the app's QML that walks a C++ list property in script (see ScriptListScans.h), as
// file:line, and fails when there is one.
#include "ScriptListScans.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tuvo-script-list-scans-check <app> <allowed walks>\n");
        return 2;
    }
    const QList<quorvel::layout::Problem> problems = quorvel::layout::scriptListScans(arguments.at(1), arguments.at(2));
    for (const quorvel::layout::Problem &problem : problems)
        std::printf("%s\n", qPrintable(problem.toString()));
    if (!problems.isEmpty()) {
        std::printf("%lld lines walk a C++ list in script\n", static_cast<long long>(problems.size()));
        return 1;
    }
    std::printf("no QML walks a C++ list in script, but those allowed\n");
    return 0;
}
