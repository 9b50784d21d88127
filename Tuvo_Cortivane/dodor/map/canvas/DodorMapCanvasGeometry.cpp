/*
 * Turns the map's shapes (curves, discs, rings, rectangles and the background gradient) into
 * vertex-coloured triangles in a DodorCanvasBatch. The append functions reserve exact room in the
 * batch through extend or extendIndexed, then write vertices and indices through the returned
 * pointers, which hold only until the batch grows again. Indices count from the start of the whole
 * batch, so each shape adds its base to its own numbering. Triangles lie in the order of the
 * calls, so what must be covered is appended first. Curves are first cut by curveBreaks into
 * nearly straight sections, and those outside the view get no triangles.
 */
#include "DodorMapCanvasGeometry.h"

#include "dodormap/DodorNetworkPalette.h"
#include "dodormap/DodorNetworkRenderer.h"

#include <QtCore/QPointF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

quint8 dodorChannel(double value)
{
    // Adding 0.5 before the cast, which truncates, rounds to the nearest step: 0.5 gives 127.5 +
    // 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    return quint8(std::clamp(value, 0.0, 1.0) * 255 + 0.5);
}

// The colour is premultiplied by its opacity, so blending must not multiply by alpha again: red
// 1.0 at opacity 0.5 is stored as red 128, alpha 128.
DodorCanvasVertex dodorVertex(QPointF at, const Color &colour)
{
    const double alpha = std::clamp(colour.opacity, 0.0, 1.0);
    return {float(at.x()), float(at.y()), dodorChannel(colour.red * alpha), dodorChannel(colour.green * alpha),
            dodorChannel(colour.blue * alpha), dodorChannel(alpha)};
}

// The corners are read after the batch has grown, which may move its storage, so they must not be
// references into that same batch.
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
    // Both triangles share the diagonal b-c. The corners are stored again for each, so a quad
    // takes six vertices.
    dodorTriangle(batch, b, d, c);
}

// The clamp lets callers pass a position beyond either end: t = 1.2 yields exactly `to`, not a
// colour past it.
Color dodorMix(const Color &from, const Color &to, double t)
{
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
// With 0.75 segments per unit of radius, circles reach this limit at a radius of 128; larger ones
// keep 96 segments.
constexpr int dodorCircleMaxSegments = 96;

// `segments` must lie between the two limits above, as circleSegments ensures: the entries below
// the minimum are empty, and there are none past the maximum. The tables are never changed once
// made, so the pointer stays valid.
const QPointF *dodorUnitCircle(int segments)
{
    static const std::vector<std::vector<QPointF>> tables = [] {
        std::vector<std::vector<QPointF>> made(dodorCircleMaxSegments + 1);
        for (int n = dodorCircleMinSegments; n <= dodorCircleMaxSegments; ++n) {
            made[size_t(n)].reserve(size_t(n));
            for (int i = 0; i < n; ++i) {
                const double a = 2 * std::numbers::pi * i / n;
                made[size_t(n)].emplace_back(std::cos(a), std::sin(a));
            }
        }
        return made;
    }();
    return tables[size_t(segments)].data();
}

// Unit direction of the curve at t, from the cubic's derivative. The derivative vanishes where
// control points coincide, for instance at t = 0 when p0 equals p1; the chord's direction then
// stands in, and (1, 0) if the chord has no length either, so the result always has a usable
// direction.
QPointF dodorTangent(const DodorFrameCurve &curve, double t)
{
    const double m = 1 - t;
    const QPointF d = 3 * m * m * (curve.p1 - curve.p0) + 6 * m * t * (curve.p2 - curve.p1)
                      + 3 * t * t * (curve.p3 - curve.p2);
    const double length = dodorLength(d);
    if (length < 1e-9) {
        const QPointF chord = curve.p3 - curve.p0;
        const double chordLength = dodorLength(chord);
        return chordLength < 1e-9 ? QPointF(1, 0) : chord / chordLength;
    }
    const double inverse = 1 / length;
    return {d.x() * inverse, d.y() * inverse};
}

struct DodorCubic
{
    QPointF p0, p1, p2, p3;
};

// The curve's control points over [a, b], through its blossom: (a,a,a), (a,a,b), (a,b,b), (b,b,b).
DodorCubic dodorSection(const DodorFrameCurve &c, double a, double b)
{
    // Three rounds of interpolation, each with its own parameter. Over the full span [0, 1] this
    // returns the curve's own points: blossom(0, 0, 1), for example, is p1.
    const auto blossom = [&c](double u, double v, double w) {
        const auto lerp = [](QPointF x, QPointF y, double t) { return x + (y - x) * t; };
        const QPointF p = lerp(c.p0, c.p1, u), q = lerp(c.p1, c.p2, u), r = lerp(c.p2, c.p3, u);
        return lerp(lerp(p, q, v), lerp(q, r, v), w);
    };
    return {blossom(a, a, a), blossom(a, a, b), blossom(a, b, b), blossom(b, b, b)};
}

// The two halves of a section (de Casteljau at one half).
std::pair<DodorCubic, DodorCubic> dodorHalves(const DodorCubic &c)
{
    const QPointF a = (c.p0 + c.p1) / 2, b = (c.p1 + c.p2) / 2, d = (c.p2 + c.p3) / 2;
    const QPointF e = (a + b) / 2, f = (b + d) / 2;
    // Both halves hold this same point, so neighbouring sections meet without a gap.
    const QPointF middle = (e + f) / 2;
    return {{c.p0, a, e, middle}, {middle, f, d, c.p3}};
}

// Both inner control points within `tolerance` of the chord segment p0–p3.
bool dodorNearChord(const DodorCubic &section, double tolerance)
{
    const QPointF chord = section.p3 - section.p0;
    const double squared = chord.x() * chord.x() + chord.y() * chord.y();
    const auto distance = [&](QPointF p) {
        const QPointF rel = p - section.p0;
        // Clamping measures to the segment, not to the endless line through it, so control points
        // that overshoot an end count as far away. A chord without length measures from p0, which
        // keeps a loop that returns to its start from passing as straight.
        const double along =
            squared < 1e-12 ? 0 : std::clamp((rel.x() * chord.x() + rel.y() * chord.y()) / squared, 0.0, 1.0);
        return dodorLength(rel - along * chord);
    };
    return distance(section.p1) <= tolerance && distance(section.p2) <= tolerance;
}

} // namespace

// Compares only the used vertices and indices; room left over from earlier growth plays no part.
// The bytes can stand for the values because the assertion rules out padding inside a vertex.
bool DodorCanvasBatch::sameAs(const DodorCanvasBatch &other) const
{
    static_assert(sizeof(DodorCanvasVertex) == 2 * sizeof(float) + 4, "vertices compare as bytes");
    // An empty batch may hold no storage at all: memcmp is not to be handed a null pointer, even for no bytes.
    return m_size == other.m_size && m_indexCount == other.m_indexCount
           && (m_size == 0 || std::memcmp(m_storage.data(), other.m_storage.data(), size_t(m_size) * sizeof(DodorCanvasVertex)) == 0)
           && (m_indexCount == 0
               || std::memcmp(m_indices.data(), other.m_indices.data(), size_t(m_indexCount) * sizeof(quint32)) == 0);
}

// Takes the used part only, without the other batch's spare room. `other` must be a different
// batch, as a vector cannot be assigned from its own range.
void DodorCanvasBatch::copyFrom(const DodorCanvasBatch &other)
{
    m_storage.assign(other.m_storage.begin(), other.m_storage.begin() + other.m_size);
    m_indices.assign(other.m_indices.begin(), other.m_indices.begin() + other.m_indexCount);
    m_size = other.m_size;
    m_indexCount = other.m_indexCount;
}

// Adds the other batch's triangles after this one's, moving their indices along: with 4 vertices
// already here, its index 2 becomes 6. `other` must be a different batch, since the sizes grow
// before its vertices are copied.
void DodorCanvasBatch::append(const DodorCanvasBatch &other)
{
    if (other.isEmpty())
        return;
    quint32 base = 0;
    quint32 *indices = nullptr;
    DodorCanvasVertex *out = extendIndexed(other.m_size, other.m_indexCount, &indices, &base);
    std::copy_n(other.m_storage.data(), other.m_size, out);
    for (qsizetype i = 0; i < other.m_indexCount; ++i)
        indices[i] = other.m_indices[size_t(i)] + base;
}

// Room for vertices that are not shared, each with its own index: after 5 vertices, extend(3)
// writes the indices 5, 6 and 7. The caller must fill all the returned vertices, which may still
// hold old values.
DodorCanvasVertex *DodorCanvasBatch::extend(qsizetype count)
{
    quint32 base = 0;
    quint32 *indices = nullptr;
    DodorCanvasVertex *out = extendIndexed(count, count, &indices, &base);
    for (qsizetype i = 0; i < count; ++i)
        indices[i] = base + quint32(i);
    return out;
}

DodorCanvasVertex *DodorCanvasBatch::extendIndexed(qsizetype count, qsizetype indexCount, quint32 **indices,
                                                   quint32 *base)
{
    // The vector's size is the room available and m_size the part in use. Growth at least doubles
    // the room, so many small shapes cause few moves: with 7 of 8 in use, 3 more need 10 and the
    // room becomes 16.
    const size_t needed = size_t(m_size + count);
    if (needed > m_storage.size())
        m_storage.resize(std::max(needed, m_storage.size() * 2));
    DodorCanvasVertex *out = m_storage.data() + m_size;
    *base = quint32(m_size);
    m_size += count;
    *indices = growIndices(indexCount);
    return out;
}

// Same growth rule as for the vertices, in a vector of its own, so growing the indices leaves a
// vertex pointer just obtained valid.
quint32 *DodorCanvasBatch::growIndices(qsizetype count)
{
    const size_t needed = size_t(m_indexCount + count);
    if (needed > m_indices.size())
        m_indices.resize(std::max(needed, m_indices.size() * 2));
    quint32 *out = m_indices.data() + m_indexCount;
    m_indexCount += count;
    return out;
}

namespace DodorMapCanvasGeometry {

// Returns the parameters where the stroke is cut, in rising order: at[0] is `from`, at[sections]
// is `to`, and shown[i] tells whether the section from at[i] to at[i + 1] may be in view. A null
// `visible` hides nothing.
CurveBreaks curveBreaks(const DodorFrameCurve &curve, double from, double to, const QRectF &visible)
{
    // Halve the span until each section lies within `tolerance` of its chord: a cubic strays from its chord
    // by at most three quarters of its inner control points' distance. Gentle stretches take few sections.
    constexpr double tolerance = 0.5;
    constexpr int deepest = 5; // 2^5 = maxCurveSections
    // A section whose control points lie clear of the view, by more than the stroke's half width, draws
    // nothing there: its curve and its chord both stay inside their hull.
    const double reach = curve.width / 2 + 1;
    const QRectF view = visible.adjusted(-reach, -reach, reach, reach);
    const auto outOfView = [&](const DodorCubic &c) {
        if (visible.isNull())
            return false;
        const double left = std::min({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
        const double right = std::max({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
        const double top = std::min({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
        const double bottom = std::max({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
        // Tests the box around the control points, so a slanting section near a corner may count
        // as visible while it misses the view. That costs a few triangles but drops nothing that
        // shows.
        return right < view.left() || left > view.right() || bottom < view.top() || top > view.bottom();
    };
    struct Span
    {
        DodorCubic section;
        double a;
        double b;
        int depth;
    };
    CurveBreaks made;
    made.at[0] = from;
    // Going one level deeper takes one span off and puts two on, a net gain of one, so the stack
    // never holds more than deepest + 1 spans.
    Span stack[deepest + 1];
    int top = 0;
    stack[top++] = {dodorSection(curve, from, to), from, to, 0};
    while (top > 0) {
        const Span span = stack[--top];
        const bool hidden = outOfView(span.section);
        // Control points up to 0.5 / 0.75, about 0.67, from the chord keep the curve within 0.5 of
        // it. A hidden span is closed at once, however long or bent, and so takes a single
        // section.
        if (hidden || span.depth >= deepest || dodorNearChord(span.section, tolerance / 0.75)) {
            made.shown[made.sections] = !hidden;
            made.at[++made.sections] = span.b;
            continue;
        }
        // Halving the parameter matches dodorHalves, which splits at one half; the break recorded
        // for a section would otherwise not be where its points end.
        const double middle = (span.a + span.b) / 2;
        const auto [earlier, later] = dodorHalves(span.section);
        // The later half first, so the earlier comes off the stack first and the breaks stay in order.
        stack[top++] = {later, middle, span.b, span.depth + 1};
        stack[top++] = {earlier, span.a, middle, span.depth + 1};
    }
    return made;
}

// For example, radius 20 gives 15 segments, radius 5 is raised from 4 to 8, and radius 200 is
// lowered from 150 to 96.
int circleSegments(double radius)
{
    return std::clamp(int(std::ceil(radius * 0.75)), dodorCircleMinSegments, dodorCircleMaxSegments);
}

// A disc shaded from the centre through a middle ring at 0.35 of the radius to the rim. A radius
// that is zero, negative or not a number adds nothing.
void appendRadial(DodorCanvasBatch &batch, const DodorFrameRadial &disc)
{
    if (!(disc.radius > 0))
        return;
    const int segments = circleSegments(disc.radius);
    const QPointF *unit = dodorUnitCircle(segments);
    const double inner = 0.35 * disc.radius;
    const bool flat = disc.inner == disc.middle && disc.middle == disc.rim;
    // Indexed, so each point of the fan is shaded once however many triangles share it.
    const int rings = flat ? 1 : 2;
    quint32 base = 0;
    quint32 *indices = nullptr;
    // Vertices lie as centre, rim, then the middle ring if there is one. At radius 20, with 15
    // segments, a flat disc takes 16 vertices and 45 indices, a shaded one 31 and 135; the loops
    // below must write exactly that many.
    DodorCanvasVertex *out = batch.extendIndexed(1 + rings * segments, (flat ? 3 : 9) * segments, &indices, &base);
    out[0] = dodorVertex(disc.centre, disc.inner);
    for (int i = 0; i < segments; ++i) {
        out[1 + i] = dodorVertex(disc.centre + disc.radius * unit[i], disc.rim);
        if (!flat)
            out[1 + segments + i] = dodorVertex(disc.centre + inner * unit[i], disc.middle);
    }
    const quint32 centre = base;
    for (int i = 0; i < segments; ++i) {
        // The last segment joins back to the first point, which closes the circle without a
        // doubled vertex.
        const int next = i + 1 == segments ? 0 : i + 1;
        const quint32 rim0 = base + 1 + quint32(i);
        const quint32 rim1 = base + 1 + quint32(next);
        if (flat) {
            *indices++ = centre;
            *indices++ = rim0;
            *indices++ = rim1;
            continue;
        }
        const quint32 mid0 = base + 1 + quint32(segments + i);
        const quint32 mid1 = base + 1 + quint32(segments + next);
        // The centre fan, then the band out to the rim as two triangles.
        *indices++ = centre;
        *indices++ = mid0;
        *indices++ = mid1;
        *indices++ = mid0;
        *indices++ = mid1;
        *indices++ = rim0;
        *indices++ = mid1;
        *indices++ = rim1;
        *indices++ = rim0;
    }
}

// Draws the part of the curve between `from` and `to` as a strip along its breaks, with a disc at
// each end for round caps. An empty or reversed range, or a width not above zero, adds nothing.
void appendCurve(DodorCanvasBatch &batch, const DodorFrameCurve &curve, const QRectF &visible)
{
    const double from = std::clamp(curve.from, 0.0, 1.0);
    const double to = std::clamp(curve.to, 0.0, 1.0);
    if (!(to > from) || !(curve.width > 0))
        return;
    // Colours follow the gradient from p0 to p3: each vertex by its projection on that chord.
    const QPointF chord = curve.p3 - curve.p0;
    const double chordSquared = chord.x() * chord.x() + chord.y() * chord.y();
    const auto colourAt = [&](QPointF at) {
        if (chordSquared < 1e-12)
            return curve.startColour;
        const QPointF rel = at - curve.p0;
        return dodorMix(curve.startColour, curve.endColour, (rel.x() * chord.x() + rel.y() * chord.y()) / chordSquared);
    };
    const CurveBreaks breaks = curveBreaks(curve, from, to, visible);
    const int segments = breaks.sections;
    const int samples = segments + 1;
    const int shown = int(std::count(breaks.shown, breaks.shown + segments, true));
    const double half = curve.width / 2;
    // Round caps: a small disc at each end, the first before the strip.
    if (curve.roundCaps) {
        const QPointF at = DodorNetworkRenderer::curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, from);
        appendRadial(batch, DodorFrameRadial::flat(at, half, colourAt(at), curve.additive));
    }
    // With each section out of view there is no strip, yet both caps are still appended: the end
    // cap here, as the loop that would find its place is not reached.
    if (shown == 0) {
        if (curve.roundCaps) {
            const QPointF at = DodorNetworkRenderer::curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, to);
            appendRadial(batch, DodorFrameRadial::flat(at, half, colourAt(at), curve.additive));
        }
        return;
    }
    // The strip: a vertex each side of every sample, two triangles between neighbouring samples in view.
    quint32 base = 0;
    quint32 *indices = nullptr;
    // Hidden sections keep their vertices, so sample i is always at 2 * i, and only lose their
    // triangles: 4 sections with 3 shown take 10 vertices and 18 indices. Nothing else may be
    // appended to the batch until the last index is written, since growth can invalidate both
    // pointers.
    DodorCanvasVertex *out = batch.extendIndexed(2 * samples, 6 * shown, &indices, &base);
    // One colour for the whole stroke when both ends have it (most strokes within a project).
    const bool oneColour = chordSquared < 1e-12 || curve.startColour == curve.endColour;
    const DodorCanvasVertex plain = dodorVertex(curve.p0, curve.startColour);
    QPointF last;
    for (int i = 0; i < samples; ++i) {
        const double t = breaks.at[i];
        const QPointF at = DodorNetworkRenderer::curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, t);
        const QPointF tangent = dodorTangent(curve, t);
        // The tangent turned by a quarter, half the stroke's width long: for tangent (1, 0) and
        // width 4 it is (0, 2), so the edges lie 2 to each side of the curve.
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
            // Each edge point is coloured by its own projection, not the centre's, so the gradient
            // runs straight across the chord even where the stroke bends.
            left = dodorVertex(leftAt, colourAt(leftAt));
            right = dodorVertex(rightAt, colourAt(rightAt));
        }
        last = at;
    }
    for (int i = 0; i < segments; ++i) {
        if (!breaks.shown[i])
            continue;
        const quint32 left = base + quint32(2 * i);
        // left, right, next left; right, next right, next left.
        *indices++ = left;
        *indices++ = left + 1;
        *indices++ = left + 2;
        *indices++ = left + 1;
        *indices++ = left + 3;
        *indices++ = left + 2;
    }
    if (curve.roundCaps)
        appendRadial(batch, DodorFrameRadial::flat(last, half, colourAt(last), curve.additive));
}

// A band centred on the radius: radius 10 and width 4 reach from 8 to 12. Once the width exceeds
// twice the radius, the inner edge stays at the centre and the ring becomes a filled disc.
void appendRing(DodorCanvasBatch &batch, const DodorFrameRing &ring)
{
    if (!(ring.radius > 0) || !(ring.width > 0))
        return;
    const int segments = circleSegments(ring.radius);
    const QPointF *unit = dodorUnitCircle(segments);
    const double outer = ring.radius + ring.width / 2;
    const double inner = std::max(ring.radius - ring.width / 2, 0.0);
    quint32 base = 0;
    quint32 *indices = nullptr;
    DodorCanvasVertex *out = batch.extendIndexed(2 * segments, 6 * segments, &indices, &base);
    for (int i = 0; i < segments; ++i) {
        // Outer points take the even places and inner points the odd ones, which the index
        // arithmetic below relies on.
        out[2 * i] = dodorVertex(ring.centre + outer * unit[i], ring.colour);
        out[2 * i + 1] = dodorVertex(ring.centre + inner * unit[i], ring.colour);
    }
    for (int i = 0; i < segments; ++i) {
        const quint32 next = i + 1 == segments ? 0 : quint32(i + 1);
        const quint32 outer0 = base + 2 * quint32(i), inner0 = outer0 + 1;
        const quint32 outer1 = base + 2 * next, inner1 = outer1 + 1;
        // outer, next outer, inner; next outer, next inner, inner.
        *indices++ = outer0;
        *indices++ = outer1;
        *indices++ = inner0;
        *indices++ = outer1;
        *indices++ = inner1;
        *indices++ = inner0;
    }
}

void appendRect(DodorCanvasBatch &batch, const QRectF &rect, const Color &colour)
{
    dodorQuad(batch, dodorVertex(rect.topLeft(), colour), dodorVertex(rect.topRight(), colour),
              dodorVertex(rect.bottomLeft(), colour), dodorVertex(rect.bottomRight(), colour));
}

// The outline straddles the rectangle's edge, half its width to each side. The upright strips fit
// between the level ones, so no corner is covered twice, which would show with a translucent
// colour: for 100 by 50 and width 2, the level strips are 102 by 2 and the uprights 2 by 48. The
// rectangle must be at least as high as the stroke is wide.
void appendRectOutline(DodorCanvasBatch &batch, const QRectF &rect, double width, const Color &colour)
{
    const double h = width / 2;
    appendRect(batch, QRectF(rect.left() - h, rect.top() - h, rect.width() + width, width), colour);
    appendRect(batch, QRectF(rect.left() - h, rect.bottom() - h, rect.width() + width, width), colour);
    appendRect(batch, QRectF(rect.left() - h, rect.top() + h, width, rect.height() - width), colour);
    appendRect(batch, QRectF(rect.right() - h, rect.top() + h, width, rect.height() - width), colour);
}

void appendBackground(DodorCanvasBatch &batch, QSizeF size, const DodorNetworkPalette &palette)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    // The plain rectangle goes first, as the disc is drawn over it; it has the rim's colour, so no
    // border shows where the disc ends.
    appendRect(batch, QRectF(QPointF(0, 0), size), palette.backgroundEdge);
    // A two-stop gradient: the middle stop lies on the straight line between them.
    const double radius = 0.75 * std::max(size.width(), size.height());
    // 0.35 must match the place of the middle ring in appendRadial, or the gradient would bend
    // there.
    const Color middle = dodorMix(palette.backgroundCenter, palette.backgroundEdge, 0.35);
    appendRadial(batch, DodorFrameRadial{QPointF(size.width() / 2, size.height() / 2), radius, palette.backgroundCenter,
                                         middle, palette.backgroundEdge, false});
}

} // namespace DodorMapCanvasGeometry

} // namespace quorvel
