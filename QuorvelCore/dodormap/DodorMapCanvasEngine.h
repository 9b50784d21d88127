#pragma once

#include "dodormap/DodorMapCamera.h"
#include "dodormap/DodorMapEngineGraph.h"
#include "dodormap/DodorMapGraph.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quorvel {

struct DodorNetworkGraphTables;

// A drawn label plate, kept in placement order so the first-placed plate wins a pointer test.
struct DodorMapLabelRegion
{
    QString id;
    QRectF rect;

    friend bool operator==(const DodorMapLabelRegion &, const DodorMapLabelRegion &) = default;
};

// Spring velocity of the camera: x, y of the world point at the view centre, z of ln(scale).
struct DodorMapCameraVelocity
{
    double x = 0;
    double y = 0;
    double z = 0;

    double length() const;
    friend bool operator==(const DodorMapCameraVelocity &, const DodorMapCameraVelocity &) = default;
};

// Per-view state of the map canvas: graph, positions, camera spring, motion clock, emphasis and the
// hit regions the last draw left. No timers; everything happens in calls from the view on the UI thread.
class DodorMapCanvasEngine
{
public:
    DodorMapGraph graph;
    QHash<QString, QPointF> positions;
    QHash<QString, QRectF> hitRegions;
    DodorMapCamera camera;
    std::optional<DodorMapCamera> cameraTarget;
    DodorMapCameraVelocity cameraVelocity;
    double cameraResponse;
    std::optional<double> lastFrame; // seconds on the view's monotonic clock
    double motionTime = 0;
    bool motionEnabled = true;
    bool motionPaused = false;
    bool isNeural = false;
    QList<DodorMapLabelRegion> labelHitRegions;
    QHash<QString, DodorMapNode> nodeIndex;
    QHash<QString, QSet<QString>> adjacency;
    QHash<QString, double> phases;
    std::optional<QString> localLitNeedle;
    QSet<QString> localLitCache;
    double emphasisBlend;
    double emphasisVelocity = 0;
    double emphasisResponse;
    bool emphasisAnimating = false;

    DodorMapCanvasEngine();

    // Does nothing for a graph equal to the current one, so the last draw's hit regions survive.
    void setGraph(const DodorMapGraph &next);
    // The same for a graph whose state was made beforehand (`DodorMapEngineGraph::make`); hands back the
    // former state, for the caller to free where it costs no frame. Takes nothing for an equal graph.
    DodorMapEngineGraph adoptGraph(const DodorMapEngineGraph &prepared);
    // Advances the motion clock and both springs by the time since the previous step (0 ... 50 ms).
    void step(double frameSeconds);
    void animateCamera(const DodorMapCamera &target, double response);
    void stopCamera();
    bool isCameraAnimating() const { return cameraTarget.has_value(); }
    void startEmphasis(double response);

    // The node's world position this frame (with the neural drift), or none without a layout position.
    std::optional<QPointF> position(const QString &id) const;
    std::optional<DodorMapNode> hitTest(QPointF world) const;
    std::optional<DodorMapNode> nodeNear(QPointF view, QSizeF size) const;
    QSet<QString> litNodeIds(const QString &needle, const QList<DodorMapNode> &nodes);

private:
    friend class DodorNetworkRenderer;

    std::optional<DodorMapNode> labelNodeAt(QPointF world) const;
    void stepEmphasis(double dt);
    void stepCamera(double dt);

    // Counts the graphs set, so the renderer knows when its tables of the last one are stale.
    quint64 graphGeneration_ = 0;
    // The renderer's tables of the graph it last drew, made on that graph's first frame.
    std::shared_ptr<const DodorNetworkGraphTables> drawTables_;
};

} // namespace quorvel
