/*
 * Turns discs, cubic strokes, rings and rectangles into indexed triangles with premultiplied
 * vertex colours, appended to the caller's batch. The append functions work out points and
 * colours, ask the batch for room and write through the raw pointers it returns. Those pointers
 * hold only until the batch grows again, so a shape finishes writing one block before it asks for
 * the next. Circles take their points from one shared table, and strokes reuse the disc code for
 * their round caps.
 */
#include "DodorMapCanvasGeometry.h"

#include "dodormap/DodorNetworkPalette.h"
#include "dodormap/DodorNetworkRenderer.h"

#include <QtCore/QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quorvel {

namespace {

// Upper bound of segments in one stroke, reached when the drawn share of the control polygon
// passes 138 view points.
constexpr int dodorGeometryCurveSamples = 24;

DodorCanvasVertex dodorVertex(QPointF at, const Color &colour)
{
    // Opacity is clamped before it scales the channels: red 1 at opacity 0.5 is stored as 0.5 with
    // alpha 0.5. The channels themselves are not clamped.
    const double alpha = std::clamp(colour.opacity, 0.0, 1.0);
    return {float(at.x()), float(at.y()), float(colour.red * alpha), float(colour.green * alpha),
            float(colour.blue * alpha), float(alpha)};
}

void dodorTriangle(DodorCanvasBatch &batch, const DodorCanvasVertex &a, const DodorCanvasVertex &b,
                   const DodorCanvasVertex &c)
{
    DodorCanvasVertex *out = batch.extend(3);
    out[0] = a;
    out[1] = b;
    out[2] = c;
}

void dodorQuad(DodorCanvasBatch &batch, const DodorCanvasVertex &a, const DodorCanvasVertex &b,
               const DodorCanvasVertex &c, const DodorCanvasVertex &d)
{
    // a-b on one side, c-d on the other, in the same direction.
    dodorTriangle(batch, a, b, c);
    // b and c are written a second time, so a quad takes six vertices; the strip in appendCurve
    // shares its vertices through indices instead.
    dodorTriangle(batch, b, d, c);
}

Color dodorMix(const Color &from, const Color &to, double t)
{
    // A vertex beside the end of a stroke can project past the chord, giving t below 0 or above 1;
    // the clamp gives it the end colour instead of extrapolating.
    t = std::clamp(t, 0.0, 1.0);
    return {from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
            from.blue + (to.blue - from.blue) * t, from.opacity + (to.opacity - from.opacity) * t};
}

// Plain square root: std::hypot's overflow care costs more than view-point distances need.
double dodorLength(QPointF d)
{
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

// Points of the unit circle at 2π i / n for every segment count a circle can get, made once.
constexpr int dodorCircleMinSegments = 8;
// These two bounds both size the tables and clamp circleSegments, so each count that function
// returns has a table.
constexpr int dodorCircleMaxSegments = 96;

const QPointF *dodorUnitCircle(int segments)
{
    // A function-local static: the first call builds the tables, and later calls only index them,
    // with no sine or cosine per frame.
    static const std::vector<std::vector<QPointF>> tables = [] {
        std::vector<std::vector<QPointF>> made(dodorCircleMaxSegments + 1);
        for (int n = dodorCircleMinSegments; n <= dodorCircleMaxSegments; ++n) {
            made[size_t(n)].reserve(size_t(n) + 1);
            // Runs to n inclusive, so a table has n + 1 points and its last one closes the circle.
            // Callers can read unit[i + 1] for the last segment without wrapping round.
            for (int i = 0; i <= n; ++i) {
                const double a = 2 * std::numbers::pi * i / n;
                made[size_t(n)].emplace_back(std::cos(a), std::sin(a));
            }
        }
        return made;
    }();
    // The count must lie between 8 and 96; the entries below 8 exist only to keep the index equal
    // to the count and hold no points.
    return tables[size_t(segments)].data();
}

QPointF dodorTangent(const DodorFrameCurve &curve, double t)
{
    // The derivative of the cubic Bézier at t, scaled to length 1 so that the caller can multiply
    // it by half the stroke width.
    const double m = 1 - t;
    const QPointF d = 3 * m * m * (curve.p1 - curve.p0) + 6 * m * t * (curve.p2 - curve.p1)
                      + 3 * t * t * (curve.p3 - curve.p2);
    const double length = dodorLength(d);
    // The derivative vanishes where control points coincide, for example at t = 0 when p1 equals
    // p0. The chord's direction stands in, and a fixed one if the chord has no length either, so
    // there is no division by zero.
    if (length < 1e-9) {
        const QPointF chord = curve.p3 - curve.p0;
        const double chordLength = dodorLength(chord);
        return chordLength < 1e-9 ? QPointF(1, 0) : chord / chordLength;
    }
    const double inverse = 1 / length;
    return {d.x() * inverse, d.y() * inverse};
}

} // namespace

DodorCanvasVertex *DodorCanvasBatch::extend(qsizetype count)
{
    quint32 base = 0;
    quint32 *indices = nullptr;
    // One index per vertex, counting up from the base: with 10 vertices already in the batch,
    // three more get the indices 10, 11 and 12.
    DodorCanvasVertex *out = extendIndexed(count, count, &indices, &base);
    for (qsizetype i = 0; i < count; ++i)
        indices[i] = base + quint32(i);
    return out;
}

DodorCanvasVertex *DodorCanvasBatch::extendIndexed(qsizetype count, qsizetype indexCount, quint32 **indices,
                                                   quint32 *base)
{
    // m_size counts the vertices in use, while the vector's own size acts as the capacity. Growing
    // at least doubles it, so many small appends cause few reallocations, and clear() can reset
    // the count without giving up memory.
    const size_t needed = size_t(m_size + count);
    if (needed > m_storage.size())
        m_storage.resize(std::max(needed, m_storage.size() * 2));
    // Taken after the resize, which may move the storage, and before m_size advances, so it points
    // at the first new vertex. Pointers from earlier calls may be dangling from here on.
    DodorCanvasVertex *out = m_storage.data() + m_size;
    *base = quint32(m_size);
    m_size += count;
    *indices = growIndices(indexCount);
    return out;
}

quint32 *DodorCanvasBatch::growIndices(qsizetype count)
{
    // Indices grow apart from vertices because their numbers differ: a strip of 10 segments has 22
    // vertices but 60 indices.
    const size_t needed = size_t(m_indexCount + count);
    if (needed > m_indices.size())
        m_indices.resize(std::max(needed, m_indices.size() * 2));
    quint32 *out = m_indices.data() + m_indexCount;
    m_indexCount += count;
    return out;
}

namespace DodorMapCanvasGeometry {

int circleSegments(double radius)
{
    // Three segments for every 4 view points of radius, within the bounds: radius 4 gives 8,
    // radius 40 gives 30, and anything above about 127 gives 96.
    return std::clamp(int(std::ceil(radius * 0.75)), dodorCircleMinSegments, dodorCircleMaxSegments);
}

void appendRadial(DodorCanvasBatch &batch, const DodorFrameRadial &disc)
{
    // Written as a negated comparison so that a NaN radius is turned away along with zero and
    // negative ones.
    if (!(disc.radius > 0))
        return;
    const int segments = circleSegments(disc.radius);
    const QPointF *unit = dodorUnitCircle(segments);
    const DodorCanvasVertex centre = dodorVertex(disc.centre, disc.inner);
    const double inner = 0.35 * disc.radius;
    // With one colour throughout, the inner ring would change nothing, so a plain fan does: at 30
    // segments 90 vertices instead of 270.
    const bool flat = disc.inner == disc.middle && disc.middle == disc.rim;
    DodorCanvasVertex *out = batch.extend(flat ? 3 * segments : 9 * segments);
    // The points at angle zero start the loop; each step then computes only its far edge and
    // passes it on as the next step's near edge.
    DodorCanvasVertex rim0 = dodorVertex(disc.centre + disc.radius * unit[0], disc.rim);
    DodorCanvasVertex mid0 = dodorVertex(disc.centre + inner * unit[0], disc.middle);
    for (int i = 0; i < segments; ++i) {
        const QPointF u1 = unit[i + 1];
        const DodorCanvasVertex rim1 = dodorVertex(disc.centre + disc.radius * u1, disc.rim);
        if (flat) {
            *out++ = centre;
            *out++ = rim0;
            *out++ = rim1;
            rim0 = rim1;
            continue;
        }
        const DodorCanvasVertex mid1 = dodorVertex(disc.centre + inner * u1, disc.middle);
        // The centre fan, then the band out to the rim as two triangles.
        *out++ = centre;
        *out++ = mid0;
        *out++ = mid1;
        *out++ = mid0;
        *out++ = mid1;
        *out++ = rim0;
        *out++ = mid1;
        *out++ = rim1;
        *out++ = rim0;
        rim0 = rim1;
        mid0 = mid1;
    }
}

void appendCurve(DodorCanvasBatch &batch, const DodorFrameCurve &curve)
{
    const double from = std::clamp(curve.from, 0.0, 1.0);
    const double to = std::clamp(curve.to, 0.0, 1.0);
    // An empty or reversed range draws nothing, caps included: from 0.8 to 0.3 returns here, as
    // does a range wholly outside 0 to 1.
    if (!(to > from) || !(curve.width > 0))
        return;
    // Colours follow the gradient from p0 to p3: each vertex by its projection on that chord.
    const QPointF chord = curve.p3 - curve.p0;
    const double chordSquared = chord.x() * chord.x() + chord.y() * chord.y();
    const auto colourAt = [&](QPointF at) {
        // When p0 and p3 coincide there is no chord to project on, and the division below would be
        // by zero.
        if (chordSquared < 1e-12)
            return curve.startColour;
        const QPointF rel = at - curve.p0;
        return dodorMix(curve.startColour, curve.endColour, (rel.x() * chord.x() + rel.y() * chord.y()) / chordSquared);
    };
    // About one segment per 6 view points of the control polygon: short or far-off strokes stay cheap.
    const double reach =
        dodorLength(curve.p1 - curve.p0) + dodorLength(curve.p2 - curve.p1) + dodorLength(curve.p3 - curve.p2);
    // A reach of 60 drawn from 0 to 1 gives 10 segments; drawn from 0 to 0.5 it gives 5. At least
    // one segment remains, which keeps samples - 1 above zero in the loop.
    const int segments = std::clamp(int(std::ceil(reach * (to - from) / 6)), 1, dodorGeometryCurveSamples);
    const int samples = segments + 1;
    const double half = curve.width / 2;
    // Round caps: a small disc at each end, the first before the strip.
    if (curve.roundCaps) {
        const QPointF at = DodorNetworkRenderer::curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, from);
        appendRadial(batch, DodorFrameRadial::flat(at, half, colourAt(at), curve.additive));
    }
    // The strip: a vertex each side of every sample, two triangles between neighbouring samples.
    quint32 base = 0;
    quint32 *indices = nullptr;
    // Requested only after the first cap is in the batch, since the cap's own request could move
    // the storage under these pointers.
    DodorCanvasVertex *out = batch.extendIndexed(2 * samples, 6 * segments, &indices, &base);
    // One colour for the whole stroke when both ends have it (most strokes within a project).
    const bool oneColour = chordSquared < 1e-12 || curve.startColour == curve.endColour;
    // The premultiplied colour is worked out once; the loop copies it and overwrites only the
    // position.
    const DodorCanvasVertex plain = dodorVertex(curve.p0, curve.startColour);
    QPointF last;
    for (int i = 0; i < samples; ++i) {
        const double t = from + (to - from) * i / (samples - 1);
        const QPointF at = DodorNetworkRenderer::curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, t);
        const QPointF tangent = dodorTangent(curve, t);
        // The unit tangent turned by a quarter and scaled to half the width: tangent (1, 0) at
        // width 4 gives (0, 2), so the sides lie 2 above and 2 below the centre line.
        const QPointF offset(-half * tangent.y(), half * tangent.x());
        const QPointF leftAt = at + offset;
        const QPointF rightAt = at - offset;
        DodorCanvasVertex &left = out[2 * i];
        DodorCanvasVertex &right = out[2 * i + 1];
        if (oneColour) {
            left = plain;
            right = plain;
            left.x = float(leftAt.x());
            left.y = float(leftAt.y());
            right.x = float(rightAt.x());
            right.y = float(rightAt.y());
        } else {
            left = dodorVertex(leftAt, colourAt(leftAt));
            right = dodorVertex(rightAt, colourAt(rightAt));
        }
        // After the loop this is the centre-line point at the end of the range, where the second
        // cap goes.
        last = at;
    }
    for (int i = 0; i < segments; ++i) {
        const quint32 left = base + quint32(2 * i);
        // left, right, next left; right, next right, next left.
        indices[6 * i] = left;
        indices[6 * i + 1] = left + 1;
        indices[6 * i + 2] = left + 2;
        indices[6 * i + 3] = left + 1;
        indices[6 * i + 4] = left + 3;
        indices[6 * i + 5] = left + 2;
    }
    // Comes after the index loop because appending the cap may reallocate both arrays and leave
    // out and indices dangling.
    if (curve.roundCaps)
        appendRadial(batch, DodorFrameRadial::flat(last, half, colourAt(last), curve.additive));
}

void appendRing(DodorCanvasBatch &batch, const DodorFrameRing &ring)
{
    if (!(ring.radius > 0) || !(ring.width > 0))
        return;
    const int segments = circleSegments(ring.radius);
    const QPointF *unit = dodorUnitCircle(segments);
    const double outer = ring.radius + ring.width / 2;
    // A stroke wider than the ring's diameter would give a negative inner radius: radius 2 with
    // width 6 spans 0 to 5 and so becomes a filled disc.
    const double inner = std::max(ring.radius - ring.width / 2, 0.0);
    for (int i = 0; i < segments; ++i) {
        const QPointF u0 = unit[i];
        const QPointF u1 = unit[i + 1];
        dodorQuad(batch, dodorVertex(ring.centre + outer * u0, ring.colour), dodorVertex(ring.centre + outer * u1, ring.colour),
                  dodorVertex(ring.centre + inner * u0, ring.colour), dodorVertex(ring.centre + inner * u1, ring.colour));
    }
}

void appendRect(DodorCanvasBatch &batch, const QRectF &rect, const Color &colour)
{
    dodorQuad(batch, dodorVertex(rect.topLeft(), colour), dodorVertex(rect.topRight(), colour),
              dodorVertex(rect.bottomLeft(), colour), dodorVertex(rect.bottomRight(), colour));
}

void appendRectOutline(DodorCanvasBatch &batch, const QRectF &rect, double width, const Color &colour)
{
    // The outline is centred on the rectangle's border, half its width inside and half outside.
    const double h = width / 2;
    appendRect(batch, QRectF(rect.left() - h, rect.top() - h, rect.width() + width, width), colour);
    appendRect(batch, QRectF(rect.left() - h, rect.bottom() - h, rect.width() + width, width), colour);
    // The sides start below the top strip and end above the bottom one. For a 10 by 10 rectangle
    // at width 1 they are 9 high, so no corner is covered twice, which would show with a
    // translucent colour.
    appendRect(batch, QRectF(rect.left() - h, rect.top() + h, width, rect.height() - width), colour);
    appendRect(batch, QRectF(rect.right() - h, rect.top() + h, width, rect.height() - width), colour);
}

void appendBackground(DodorCanvasBatch &batch, QSizeF size, const DodorNetworkPalette &palette)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    appendRect(batch, QRectF(QPointF(0, 0), size), palette.backgroundEdge);
    // A two-stop gradient: the middle stop lies on the straight line between them.
    const double radius = 0.75 * std::max(size.width(), size.height());
    // The 0.35 must match the inner ring's share of the radius in appendRadial; otherwise the
    // gradient would bend at that ring. A view of 800 by 600 gets a disc of radius 600.
    const Color middle = dodorMix(palette.backgroundCenter, palette.backgroundEdge, 0.35);
    appendRadial(batch, DodorFrameRadial{QPointF(size.width() / 2, size.height() / 2), radius, palette.backgroundCenter,
                                         middle, palette.backgroundEdge, false});
}

} // namespace DodorMapCanvasGeometry

} // namespace quorvel
