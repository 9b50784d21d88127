// Checks the source trees against the app's feature order: prints every include, import or folder that
// breaks it, as file:line, and fails when there is one.
#include "LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 6) {
        std::fprintf(stderr, "usage: tuvo-layout-check <app> <core> <platform> <import> <feature order>\n");
        return 2;
    }
    const QList<quorvel::layout::Problem> problems =
        quorvel::layout::check({arguments.at(1), arguments.at(2), arguments.at(3), arguments.at(4)}, arguments.at(5));
    for (const quorvel::layout::Problem &problem : problems)
        std::printf("%s\n", qPrintable(problem.toString()));
    if (!problems.isEmpty()) {
        std::printf("%lld problems with the layout\n", static_cast<long long>(problems.size()));
        return 1;
    }
    std::printf("the layout holds: every include and import runs down the feature order\n");
    return 0;
}
