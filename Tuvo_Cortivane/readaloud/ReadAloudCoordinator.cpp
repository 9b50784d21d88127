#include "ReadAloudCoordinator.h"

#include "UnbuiltFeatures.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

ReadAloudCoordinator &ReadAloudCoordinator::shared()
{
    static auto *coordinator = new ReadAloudCoordinator;
    return *coordinator;
}

ReadAloudCoordinator *ReadAloudCoordinator::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QString ReadAloudCoordinator::hintText() const
{
    return QStringLiteral("Read aloud — select an area or paste text");
}

void ReadAloudCoordinator::begin(bool)
{
    UnbuiltFeatures::report(QStringLiteral("Read aloud"));
}

void ReadAloudCoordinator::runDemo(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--demo-read-aloud")))
        UnbuiltFeatures::report(QStringLiteral("The read-aloud demonstration"));
}

} // namespace quorvel
