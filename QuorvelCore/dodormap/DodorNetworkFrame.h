#pragma once

#include "support/Color.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One drawn frame of the network as plain shapes in view points; the view turns them into geometry.
// Colours carry their final opacity (the per-node emphasis already applied).

// A disc filled with a radial gradient: `inner` at the centre, `middle` at 0.35 of the radius, `rim` at it.
struct DodorFrameRadial
{
    QPointF centre;
    double radius = 0;
    Color inner;
    Color middle;
    Color rim;
    bool additive = false;

    static DodorFrameRadial glow(QPointF centre, double radius, Color colour, double alpha, bool additive);
    static DodorFrameRadial flat(QPointF centre, double radius, Color fill, bool additive);
};

// A cubic curve stroked between parameters `from` and `to`, coloured by a linear gradient from
// `startColour` at p0 to `endColour` at p3.
struct DodorFrameCurve
{
    QPointF p0, p1, p2, p3;
    double from = 0;
    double to = 1;
    double width = 1;
    Color startColour;
    Color endColour;
    bool roundCaps = false;
    bool additive = false;
};

struct DodorFrameRing
{
    QPointF centre;
    double radius = 0;
    double width = 1;
    Color colour;
    bool additive = false;
};

enum class DodorLabelFont { project, other, secondLine };

// A name plate; its colours are drawn at `opacity` (the node's emphasis) as one picture.
struct DodorFramePlate
{
    QString nodeId;
    QRectF rect;
    double opacity = 1;
    Color fill;
    QString title;
    DodorLabelFont titleFont = DodorLabelFont::other;
    Color titleColour;
    std::optional<QString> secondLine;
    Color secondColour;
};

// The "You" node's symbol and caption (its discs are among the radials and rings).
struct DodorFrameCentre
{
    QPointF centre;
    Color symbolColour;
    Color captionColour;
    double captionOffset = 40;
    // What the caption is drawn on, over the edges that reach the centre.
    Color captionBacking;
};

struct DodorFrameMarquee
{
    QRectF rect;
    Color fill;
    Color stroke;
};

struct DodorNetworkFrame
{
    QList<DodorFrameRadial> projectGlows;
    QList<DodorFrameCurve> tendrils;
    QList<DodorFrameCurve> edges;
    QList<DodorFrameCurve> signalTails;
    QList<DodorFrameRadial> signalDiscs; // glow then core, per signal
    QList<DodorFrameRadial> nodeDiscs;   // halo, body, core in node order
    QList<DodorFrameRing> nodeRings;     // project outlines and selection rings
    QList<DodorFrameRadial> centreDiscs;
    QList<DodorFrameRing> centreRings;
    // None while the input hides the centre.
    std::optional<DodorFrameCentre> centre;
    QList<DodorFramePlate> plates;
    std::optional<DodorFrameMarquee> marquee;
};

} // namespace quorvel
