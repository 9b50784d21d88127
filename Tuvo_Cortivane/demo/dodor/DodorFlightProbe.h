#pragma once

#include "dodormap/DodorMapGraph.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QQuickWindow;

namespace quorvel {

class DodorMapCanvasEngine;
class DodorMapViewModel;

// How the dodor map flies to a project when it is centred on it: the camera must travel for at least 400 ms, its
// scale change one way only, and the backdrop fade in over several frames. Started by the map screen in a launch
// with "--probe-dodor-flight"; writes "dodor-flight.txt" (and pictures of a second flight) and quits.
namespace DodorFlightProbe {

struct Sample
{
    qint64 ms = 0;
    double scale = 1;
    QPointF focus;
    double blend = 0;
};

struct Analysis
{
    qint64 flightMs = 0;
    bool monotonic = true;
    int partialDimFrames = 0;

    bool passed() const { return flightMs >= 400 && monotonic && partialDimFrames >= 3; }
};

bool isRequested();
Analysis analyse(const QList<Sample> &samples, double startScale, double endScale);
// The sample lines, the summary and the verdict.
QStringList analysisLines(const QList<Sample> &samples, double startScale, double endScale);
// The project with the most notes (ties: the greatest id); never the unfiled notes.
std::optional<DodorMapNode> chooseProject(const QList<DodorMapNode> &nodes);
// The file's text: the lines joined by "\n", ending with one.
QByteArray reportText(const QStringList &lines);

// The whole probe; ends the application.
QCoro::Task<> run(QPointer<DodorMapViewModel> model, std::shared_ptr<DodorMapCanvasEngine> engine);

} // namespace DodorFlightProbe

} // namespace quorvel
