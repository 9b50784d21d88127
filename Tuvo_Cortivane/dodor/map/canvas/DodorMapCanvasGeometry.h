#pragma once

#include "dodormap/DodorNetworkFrame.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QtGlobal>

#include <vector>

namespace quorvel {

struct DodorNetworkPalette;

// One vertex of the canvas's triangles: a view point and a premultiplied colour, a byte a channel as
// the window keeps it (a software renderer copies and fetches every vertex of every frame).
struct DodorCanvasVertex
{
    float x = 0;
    float y = 0;
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    quint8 a = 0;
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
    // The same vertices and indices in use (storage beyond them aside).
    bool sameAs(const DodorCanvasBatch &other) const;
    void copyFrom(const DodorCanvasBatch &other);
    // The other batch's triangles after these.
    void append(const DodorCanvasBatch &other);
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

// Shapes of a frame as vertex-coloured indexed triangles, each point once: radial discs as fans with rings
// at 0.35 R and R (the three stops exactly), cubic strokes as strips along the curve broken where it bends
// (see curveBreaks) coloured by each vertex's projection on the chord (the linear gradient) with two
// vertices a break, rings as strips.
namespace DodorMapCanvasGeometry {

void appendRadial(DodorCanvasBatch &batch, const DodorFrameRadial &disc);
// Sections of the stroke clear of `visible` (a null rectangle: nothing is) get no triangles.
void appendCurve(DodorCanvasBatch &batch, const DodorFrameCurve &curve, const QRectF &visible = {});
void appendRing(DodorCanvasBatch &batch, const DodorFrameRing &ring);
void appendRect(DodorCanvasBatch &batch, const QRectF &rect, const Color &colour);
void appendRectOutline(DodorCanvasBatch &batch, const QRectF &rect, double width, const Color &colour);
// The screen's backdrop: the edge colour everywhere, the centre colour fading out over 0.75 of the larger side.
void appendBackground(DodorCanvasBatch &batch, QSizeF size, const DodorNetworkPalette &palette);

// Where a stroke's stretch from..to breaks into straight sections, each within half a view point of the
// curve; a section clear of `visible` is not broken further and is marked hidden.
constexpr int maxCurveSections = 32;
struct CurveBreaks
{
    int sections = 0;
    double at[maxCurveSections + 1]; // the sections' ends in order, `from` first and `to` last
    bool shown[maxCurveSections];
};
CurveBreaks curveBreaks(const DodorFrameCurve &curve, double from, double to, const QRectF &visible = {});

// Segments of a circle of this radius in view points: fine enough to look round, few for small discs.
int circleSegments(double radius);

} // namespace DodorMapCanvasGeometry

} // namespace quorvel
