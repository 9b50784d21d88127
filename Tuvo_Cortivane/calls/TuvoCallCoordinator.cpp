#include "TuvoCallCoordinator.h"

#include "UnbuiltFeatures.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

TuvoCallCoordinator &TuvoCallCoordinator::shared()
{
    static auto *coordinator = new TuvoCallCoordinator;
    return *coordinator;
}

TuvoCallCoordinator *TuvoCallCoordinator::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void TuvoCallCoordinator::startCall(Source)
{
    UnbuiltFeatures::report(QStringLiteral("Calling Tuvo"));
}

void TuvoCallCoordinator::endCall()
{
    UnbuiltFeatures::report(QStringLiteral("Calling Tuvo"));
}

} // namespace quorvel
