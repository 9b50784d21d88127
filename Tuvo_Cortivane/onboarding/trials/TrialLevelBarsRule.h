#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The five bars of a try-out's level meter: bar i is 3 + 11 × level × weight[i] points, the level clamped
// to 0…1 (negative or not a number: 0), weights 0.55, 0.8, 1.0, 0.7, 0.45.
class TrialLevelBarsRule : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int barCount MEMBER barCountValue CONSTANT)

public:
    static constexpr int barCountValue = 5;

    using QObject::QObject;

    Q_INVOKABLE static double barHeight(double level, int index);
};

} // namespace quorvel
