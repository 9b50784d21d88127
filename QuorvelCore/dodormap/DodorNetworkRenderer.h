#pragma once

#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorNetworkFrame.h"
#include "dodormap/DodorNetworkPalette.h"
#include "dodormap/DodorNetworkRenderInput.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quorvel {

class DodorMapCanvasEngine;

// The frame's focus: the hovered (else selected) node, what it lights and the search's context.
struct DodorNetworkFocus
{
    std::optional<DodorMapNode> node;
    QSet<QString> lit;
    QSet<QString> searchContext;
};

// How one edge is stroked this frame.
struct DodorNetworkEdgeLook
{
    bool withinProject = true;
    double bend = 0;
    double opacity = 0;
    double width = 0.6;
    bool heavy = false;
};

// Turns the engine's state and one frame's input into the shapes of a frame, and writes the drawn
// hit regions back to the engine. Titles are measured by the caller (the core has no fonts).
class DodorNetworkRenderer
{
public:
    using MeasureTitle = std::function<double(const QString &title, DodorLabelFont font)>;

    DodorNetworkRenderer(DodorNetworkPalette palette, DodorMapCanvasEngine &engine, DodorNetworkRenderInput input,
                         MeasureTitle measure);

    DodorNetworkFrame draw(QSizeF size) const;
    // The same into a frame whose lists keep their storage from the previous one.
    void draw(QSizeF size, DodorNetworkFrame &frame) const;

    DodorNetworkFocus focus() const;
    double emphasis(const QString &id, const DodorNetworkFocus &focus) const;
    QSet<QString> neighbourIds(const DodorMapNode &node) const;
    QRectF worldRect(const QRectF &view, QSizeF size) const;
    static QPointF curvePoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t);
    // (StableHash mod 100003) / 100003.
    static double hashFraction(const QString &text);

    Color nodeColour(const DodorMapNode &node) const;
    static double nodeRadius(const DodorMapNode &node, double scale);
    DodorNetworkEdgeLook edgeLook(const DodorMapEdge &edge, const DodorNetworkFocus &focus, double length) const;
    // The same with the edge's hash fraction already taken.
    DodorNetworkEdgeLook edgeLook(const DodorMapEdge &edge, const DodorNetworkFocus &focus, double length,
                                  double r) const;
    // The signal's parameter along the edge and its envelope, or none when nothing travels now.
    struct Signal
    {
        double u = 0;
        double envelope = 0;
        DodorMapSignalStyle style;
    };
    std::optional<Signal> signal(const DodorMapEdge &edge, bool withinProject) const;
    std::optional<Signal> signal(const DodorMapEdge &edge, bool withinProject, double r) const;

    int labelPriority(const DodorMapNode &node) const;
    bool labelOrder(const DodorMapNode &a, const DodorMapNode &b) const;
    static std::optional<QRectF> placeLabel(const QList<QRectF> &candidates, const QList<QRectF> &occupied,
                                            const QRectF &bounds);
    // Whether a node gets a plate at the camera's scale, and whether it is the strong (focus) one.
    bool isLabelled(const DodorMapNode &node, const DodorNetworkFocus &focus, double scale) const;
    QString labelTitle(const DodorMapNode &node, bool strong) const;
    QRectF labelBounds(QSizeF size) const;

private:
    struct EdgeEnd
    {
        const DodorMapNode *node = nullptr;
        QPointF screen;
        Color colour;
        double emphasis = 1;
        bool lit = false;
    };
    DodorNetworkEdgeLook edgeLook(const DodorMapEdge &edge, const DodorNetworkFocus &focus, double length, double r,
                                  const EdgeEnd &source, const EdgeEnd &target) const;
    // What a look depends on, worked out by the caller.
    struct EdgeFacts
    {
        bool withinProject = true;
        bool isParent = false;
        bool fromTheme = false;
        bool touchesFocus = false;
        bool bothLit = false;
        bool hasFocus = false;
        bool focusIsDocument = false;
        bool oneSided = false;
        double emphasis = 1; // the dimmer end's
    };
    DodorNetworkEdgeLook edgeLook(const EdgeFacts &facts, double length, double r) const;

    struct FrameTables;
    void drawProjects(const FrameTables &tables, DodorNetworkFrame &frame) const;
    void drawEdges(const FrameTables &tables, DodorNetworkFrame &frame) const;
    void drawNodes(FrameTables &tables, QSizeF size, DodorNetworkFrame &frame) const;
    void drawCentreNode(QPointF centre, DodorNetworkFrame &frame) const;
    void drawLabels(const FrameTables &tables, QSizeF size, DodorNetworkFrame &frame) const;

    DodorNetworkPalette palette_;
    DodorMapCanvasEngine &engine_;
    DodorNetworkRenderInput input_;
    MeasureTitle measure_;
};

} // namespace quorvel
