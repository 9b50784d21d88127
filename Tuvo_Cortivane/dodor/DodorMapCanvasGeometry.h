#pragma once

#include "dodormap/DodorNetworkFrame.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <vector>

namespace quorvel {

struct DodorNetworkPalette;

// One vertex of the canvas's triangles: a view point and a premultiplied colour.
struct DodorCanvasVertex
{
    float x = 0;
    float y = 0;
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

// Triangle lists of one pass and blend mode. The storage stays between frames; only its used size resets.
class DodorCanvasBatch
{
public:
    void clear() { m_size = 0; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const DodorCanvasVertex *data() const { return m_storage.data(); }
    const DodorCanvasVertex &at(qsizetype i) const { return m_storage[size_t(i)]; }
    // Room for `count` more vertices, written by the caller.
    DodorCanvasVertex *extend(qsizetype count);

private:
    std::vector<DodorCanvasVertex> m_storage;
    qsizetype m_size = 0;
};

// Shapes of a frame as vertex-coloured triangles: radial discs as fans with rings at 0.35 R and R (the
// three stops exactly), cubic strokes as strips along the sampled curve coloured by each vertex's
// projection on the chord (the linear gradient), rings as strips.
namespace DodorMapCanvasGeometry {

void appendRadial(DodorCanvasBatch &batch, const DodorFrameRadial &disc);
void appendCurve(DodorCanvasBatch &batch, const DodorFrameCurve &curve);
void appendRing(DodorCanvasBatch &batch, const DodorFrameRing &ring);
void appendRect(DodorCanvasBatch &batch, const QRectF &rect, const Color &colour);
void appendRectOutline(DodorCanvasBatch &batch, const QRectF &rect, double width, const Color &colour);
// The screen's backdrop: the edge colour everywhere, the centre colour fading out over 0.75 of the larger side.
void appendBackground(DodorCanvasBatch &batch, QSizeF size, const DodorNetworkPalette &palette);

// Segments of a circle of this radius in view points: fine enough to look round, few for small discs.
int circleSegments(double radius);

} // namespace DodorMapCanvasGeometry

} // namespace quorvel
