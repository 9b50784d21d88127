#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The bar rule of CaptureWaveBars: heights ripple with the input level and a running time the caller
// passes in; the view itself holds no timer.
class CaptureWaveBarsRule : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double barWidth MEMBER barWidthValue CONSTANT)
    Q_PROPERTY(double barSpacing MEMBER barSpacingValue CONSTANT)
    Q_PROPERTY(double rowHeight MEMBER rowHeightValue CONSTANT)

public:
    static constexpr double barWidthValue = 2;
    static constexpr double barSpacingValue = 2;
    static constexpr double rowHeightValue = 22;

    using QObject::QObject;

    // At least 3 pt: 3 + 20 × level × (0.5 + 0.5 × sin(6 × time + 0.55 × index)).
    Q_INVOKABLE static double barHeight(double level, double time, int index);
    // 0.55 + 0.35 × level.
    Q_INVOKABLE static double barOpacity(double level);
    // 2 pt per bar and per gap; a count below 1 is an empty row.
    Q_INVOKABLE static double rowWidth(int bars);
};

} // namespace quorvel
