#pragma once

#include "dodormap/DodorNetworkFrame.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QtGlobal>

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

// Indexed triangles of one pass and blend mode. The storage stays between frames; only its used sizes reset.
class DodorCanvasBatch
{
public:
    void clear()
    {
        m_size = 0;
        m_indexCount = 0;
    }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const DodorCanvasVertex *data() const { return m_storage.data(); }
    const DodorCanvasVertex &at(qsizetype i) const { return m_storage[size_t(i)]; }
    qsizetype indexCount() const { return m_indexCount; }
    const quint32 *indexData() const { return m_indices.data(); }
    // Room for `count` more vertices, written by the caller, each drawn once in order (three a triangle).
    DodorCanvasVertex *extend(qsizetype count);
    // Room for `count` more vertices and `indexCount` indices, both written by the caller; the first new
    // vertex has index `*base`.
    DodorCanvasVertex *extendIndexed(qsizetype count, qsizetype indexCount, quint32 **indices, quint32 *base);

private:
    quint32 *growIndices(qsizetype count);

    std::vector<DodorCanvasVertex> m_storage;
    std::vector<quint32> m_indices;
    qsizetype m_size = 0;
    qsizetype m_indexCount = 0;
};

// Shapes of a frame as vertex-coloured triangles: radial discs as fans with rings at 0.35 R and R (the
// three stops exactly), cubic strokes as strips along the sampled curve coloured by each vertex's
// projection on the chord (the linear gradient) with two vertices a sample, rings as strips.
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
