#include "DodorMapCanvasRaster.h"

#include "DodorMapCanvasGeometry.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace quorvel {

namespace {

struct RasterPoint
{
    float x = 0;
    float y = 0;
};

// One side of a shape, walked from its upper end (ties: its left one), so a side two shapes share crosses
// each row at the very same x in both.
struct RasterSide
{
    float x = 0;
    float y = 0;
    float endY = 0;
    float slope = 0; // x per row
};

// A triangle, or the two of a strip's section when they make a convex quadrilateral of one colour (half
// the rows to walk). Kept small: a frame sorts a hundred thousand of them into bands.
struct RasterShape
{
    // Its two chains of sides from the top corner down to the bottom one, each in order: the first
    // chain is sides[0, split), the second sides[split, sideCount).
    RasterSide sides[4];
    int sideCount = 0;
    int split = 0;
    int firstRow = 0; // rows whose centre lies in [top, bottom)
    int endRow = 0;
    RasterPoint origin;             // the gradient's reference corner
    std::array<quint8, 4> colour{}; // premultiplied, when the corners share it
    qint32 gradient = -1;           // else its gradient
    bool additive = false;          // added to what is there, else painted over it
};

// A colour changing across the triangle, as the renderer interpolates its corners'.
struct RasterGradient
{
    float atOrigin[4] = {}; // premultiplied, 0–255, at the shape's origin
    float perX[4] = {};  // its change a pixel right and a pixel down
    float perY[4] = {};
};

// A run of one layer's triangles, set up on one core: their bands list them in drawing order.
struct RasterChunk
{
    const DodorCanvasBatch *batch = nullptr;
    bool additive = false;
    qsizetype from = 0; // its triangles, by number in the batch
    qsizetype to = 0;
    std::vector<RasterShape> shapes;
    std::vector<RasterGradient> gradients;
    std::vector<std::vector<quint32>> bands;
};

// Each run of work `run(i)` for i in [0, count): on the pool when there is enough of it to pay for
// waking its threads (which, with a software renderer busy on every core, can take milliseconds).
template<typename Run>
void rasterEach(int count, bool worthThreads, Run run)
{
    if (!worthThreads) {
        for (int i = 0; i < count; ++i)
            run(i);
        return;
    }
    std::vector<int> numbers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        numbers[size_t(i)] = i;
    QtConcurrent::blockingMap(&DodorMapCanvasRaster::threads(), numbers, run);
}

struct RasterTarget
{
    uchar *bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
};

bool rasterAbove(const RasterPoint &a, const RasterPoint &b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

float rasterSlope(const RasterPoint &from, const RasterPoint &to)
{
    return to.y > from.y ? (to.x - from.x) / (to.y - from.y) : 0.0f;
}

// The first row or column whose centre lies at or past `edge`; far points stay just off the picture.
int rasterFirstCentre(float edge, int limit)
{
    if (std::isnan(edge))
        return -1;
    // ceil without the library call the baseline instruction set needs for it.
    const float at = std::clamp(edge - 0.5f, -1.0f, float(limit) + 1);
    const int whole = int(at);
    return float(whole) < at ? whole + 1 : whole;
}

bool rasterCorners(const DodorCanvasVertex *const *v, int count, float ratio, RasterPoint *at)
{
    for (int i = 0; i < count; ++i) {
        at[i] = {v[i]->x * ratio, v[i]->y * ratio};
        if (!std::isfinite(at[i].x) || !std::isfinite(at[i].y))
            return false;
    }
    return true;
}

bool rasterSameColour(const DodorCanvasVertex &a, const DodorCanvasVertex &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The shape's sides and rows from its corners in order round it (a convex shape: each chain from its
// top corner to its bottom one only goes down); false when it covers no row.
bool rasterOutline(const RasterPoint *at, int count, int rows, RasterShape &made)
{
    int top = 0, bottom = 0;
    for (int i = 1; i < count; ++i) {
        if (rasterAbove(at[i], at[top]))
            top = i;
        if (rasterAbove(at[bottom], at[i]))
            bottom = i;
    }
    made.sideCount = 0;
    const auto walk = [&](int step) {
        for (int i = top; i != bottom;) {
            const int next = (i + step + count) % count;
            const RasterPoint &a = at[i];
            const RasterPoint &b = at[next];
            const RasterPoint &upper = rasterAbove(a, b) ? a : b;
            const RasterPoint &lower = rasterAbove(a, b) ? b : a;
            if (lower.y > upper.y) // a level side crosses no row
                made.sides[made.sideCount++] = {upper.x, upper.y, lower.y, rasterSlope(upper, lower)};
            i = next;
        }
    };
    walk(1);
    made.split = made.sideCount;
    walk(-1);
    made.firstRow = rasterFirstCentre(at[top].y, rows);
    made.endRow = rasterFirstCentre(at[bottom].y, rows);
    return made.split > 0 && made.sideCount > made.split && made.endRow > made.firstRow && made.endRow > 0
           && made.firstRow < rows;
}

double rasterCross(const RasterPoint &a, const RasterPoint &b, const RasterPoint &c)
{
    return (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
}

bool rasterMakeTriangle(const DodorCanvasVertex *v[3], float ratio, int rows, RasterShape &made,
                        std::vector<RasterGradient> &gradients)
{
    RasterPoint at[3];
    if (!rasterCorners(v, 3, ratio, at))
        return false;
    // Twice the signed area: the plane of the corners' colours divides by it below.
    const double determinant = rasterCross(at[0], at[1], at[2]);
    if (!(std::abs(determinant) > 1e-9))
        return false;
    if (!rasterOutline(at, 3, rows, made))
        return false;
    made.origin = at[0];
    const DodorCanvasVertex &c0 = *v[0], &c1 = *v[1], &c2 = *v[2];
    if (rasterSameColour(c0, c1) && rasterSameColour(c1, c2)) {
        made.colour = {c0.r, c0.g, c0.b, c0.a};
        made.gradient = -1;
        return true;
    }
    // The plane through the three corners' values.
    RasterGradient gradient;
    const RasterPoint a = at[0], b = at[1], c = at[2];
    const float first[4] = {float(c0.r), float(c0.g), float(c0.b), float(c0.a)};
    const float second[4] = {float(c1.r), float(c1.g), float(c1.b), float(c1.a)};
    const float third[4] = {float(c2.r), float(c2.g), float(c2.b), float(c2.a)};
    for (int k = 0; k < 4; ++k) {
        const double db = second[k] - first[k], dc = third[k] - first[k];
        gradient.atOrigin[k] = first[k];
        gradient.perX[k] = float((db * (double(c.y) - a.y) - dc * (double(b.y) - a.y)) / determinant);
        gradient.perY[k] = float((dc * (double(b.x) - a.x) - db * (double(c.x) - a.x)) / determinant);
    }
    made.gradient = qint32(gradients.size());
    gradients.push_back(gradient);
    return true;
}

// Triangles (a, b, c) and (b, d, c), as strips and rectangles come, of one colour and together convex:
// the quadrilateral a, b, d, c covers the very pixels the two would.
bool rasterMakeQuad(const DodorCanvasVertex *v[4], float ratio, int rows, RasterShape &made)
{
    if (!rasterSameColour(*v[0], *v[1]) || !rasterSameColour(*v[1], *v[2]) || !rasterSameColour(*v[2], *v[3]))
        return false;
    RasterPoint at[4];
    if (!rasterCorners(v, 4, ratio, at))
        return false;
    const RasterPoint round[4] = {at[0], at[1], at[3], at[2]};
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const double turn = rasterCross(round[i], round[(i + 1) % 4], round[(i + 2) % 4]);
        positive += turn > 1e-9;
        negative += turn < -1e-9;
    }
    if (positive != 4 && negative != 4)
        return false;
    if (!rasterOutline(round, 4, rows, made))
        return false;
    made.origin = round[0];
    made.colour = {v[0]->r, v[0]->g, v[0]->b, v[0]->a};
    made.gradient = -1;
    return true;
}

// Light added keeps the picture's cover: laid over the window, the picture then adds it to what lies
// beneath as the window's own blending would, instead of hiding that by its alpha.
inline void rasterAdd(uchar *pixel, const int source[4])
{
    for (int k = 0; k < 3; ++k)
        pixel[k] = uchar(std::min(255, source[k] + pixel[k]));
}

// Each channel of a pixel times `keep`, divided by 255 and rounded ((x + 128 + (x + 128) / 256) / 256, exact
// for x up to 255·255), the four at once: two 16-bit lanes a word, neither of which can carry into the next.
inline quint32 rasterScale(quint32 pixel, quint32 keep)
{
    quint32 redBlue = (pixel & 0x00ff00ffu) * keep + 0x00800080u;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    quint32 greenAlpha = ((pixel >> 8) & 0x00ff00ffu) * keep + 0x00800080u;
    greenAlpha = (greenAlpha + ((greenAlpha >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return redBlue | greenAlpha;
}

// A premultiplied colour in the picture's byte order (red first).
inline quint32 rasterPack(const int source[4])
{
    return quint32(source[0]) | quint32(source[1]) << 8 | quint32(source[2]) << 16 | quint32(source[3]) << 24;
}

// Painted over: no channel can pass 255, as a premultiplied source's colour is at most its alpha.
inline void rasterPaintOver(uchar *pixel, quint32 source)
{
    quint32 under;
    std::memcpy(&under, pixel, 4);
    const quint32 made = source + rasterScale(under, 255 - (source >> 24));
    std::memcpy(pixel, &made, 4);
}

// One row's pixels from `from` to `end` in one colour or along the gradient, stepped a pixel at a time.
template<bool additive>
inline void rasterSpan(uchar *line, int from, int end, const int plain[4], const RasterGradient *gradient,
                       float dx, float dy)
{
    if (!gradient) {
        const quint32 packed = rasterPack(plain);
        for (int x = from; x < end; ++x) {
            if constexpr (additive)
                rasterAdd(line + 4 * x, plain);
            else
                rasterPaintOver(line + 4 * x, packed);
        }
        return;
    }
    float at[4];
    for (int k = 0; k < 4; ++k)
        at[k] = gradient->atOrigin[k] + gradient->perX[k] * dx + gradient->perY[k] * dy + 0.5f;
    for (int x = from; x < end; ++x) {
        int source[4];
        for (int k = 0; k < 4; ++k) {
            source[k] = std::clamp(int(at[k]), 0, 255);
            at[k] += gradient->perX[k];
        }
        for (int k = 0; k < 3; ++k)
            source[k] = std::min(source[k], source[3]);
        if constexpr (additive)
            rasterAdd(line + 4 * x, source);
        else
            rasterPaintOver(line + 4 * x, rasterPack(source));
    }
}

void rasterRows(const RasterShape &shape, const RasterGradient *gradient, int fromRow, int toRow,
                const RasterTarget &target)
{
    // Painted over, a colour past its alpha would carry into the next channel.
    const int alpha = shape.colour[3];
    const int cap = shape.additive ? 255 : alpha;
    const int plain[4] = {std::min<int>(shape.colour[0], cap), std::min<int>(shape.colour[1], cap),
                          std::min<int>(shape.colour[2], cap), alpha};
    // Each chain's side at the row, found once and then moved down as the rows pass its lower end.
    int first = 0;
    int second = shape.split;
    for (int row = std::max(fromRow, shape.firstRow); row < std::min(toRow, shape.endRow); ++row) {
        const float y = float(row) + 0.5f;
        while (first + 1 < shape.split && y >= shape.sides[first].endY)
            ++first;
        while (second + 1 < shape.sideCount && y >= shape.sides[second].endY)
            ++second;
        const RasterSide &one = shape.sides[first];
        const RasterSide &other = shape.sides[second];
        const float x1 = one.x + (y - one.y) * one.slope;
        const float x2 = other.x + (y - other.y) * other.slope;
        const float left = std::min(x1, x2);
        const float right = std::max(x1, x2);
        // Centres in [left, right).
        const int from = std::max(0, rasterFirstCentre(left, target.width));
        const int end = std::min(target.width, rasterFirstCentre(right, target.width));
        if (from >= end)
            continue;
        uchar *line = target.bits + row * target.stride;
        const float dx = float(from) + 0.5f - shape.origin.x, dy = y - shape.origin.y;
        if (shape.additive)
            rasterSpan<true>(line, from, end, plain, gradient, dx, dy);
        else
            rasterSpan<false>(line, from, end, plain, gradient, dx, dy);
    }
}

} // namespace

namespace DodorMapCanvasRaster {

QThreadPool &threads()
{
    static QThreadPool pool;
    return pool;
}

void draw(const DodorCanvasBatch &batch, double ratio, QImage &picture, int bandHeight)
{
    draw(std::vector<Layer>{{&batch, false}}, ratio, picture, bandHeight);
}

struct Scratch::Runs
{
    std::vector<RasterChunk> chunks;
};

Scratch::Scratch()
    : runs(std::make_unique<Runs>())
{
}

Scratch::~Scratch() = default;

void draw(const std::vector<Layer> &layers, double ratio, QImage &picture, int bandHeight)
{
    Scratch scratch;
    draw(layers, ratio, picture, scratch, bandHeight);
}

void draw(const std::vector<Layer> &layers, double ratio, QImage &picture, Scratch &scratch, int bandHeight,
          const QImage *under)
{
    if (picture.isNull() || picture.format() != QImage::Format_RGBA8888_Premultiplied)
        return;
    if (under && (under->size() != picture.size() || under->format() != picture.format()))
        under = nullptr;
    bandHeight = std::max(bandHeight, 1);
    const int rows = picture.height();
    const int bandCount = (rows + bandHeight - 1) / bandHeight;
    constexpr qsizetype perChunk = 4096;

    // First the triangles are set up and sorted into bands, a run of them on each core; then each band is
    // drawn on its own core, taking the runs in order, so every pixel sees its triangles in drawing order.
    std::vector<RasterChunk> &chunks = scratch.runs->chunks;
    size_t used = 0;
    qsizetype triangleCount = 0;
    for (const Layer &layer : layers) {
        const qsizetype count = layer.batch ? layer.batch->indexCount() / 3 : 0;
        for (qsizetype from = 0; from < count; from += perChunk) {
            if (used == chunks.size())
                chunks.emplace_back();
            RasterChunk &chunk = chunks[used++];
            chunk.batch = layer.batch;
            chunk.additive = layer.additive;
            chunk.from = from;
            chunk.to = std::min(count, from + perChunk);
        }
        triangleCount += count;
    }
    // Runs of a former frame beyond this one's keep their storage for a later one.
    const size_t runCount = used;
    if (runCount == 0 && !under)
        return;
    // Setting up pays for the threads when there are many triangles; drawing also when a few large ones
    // reach across many bands (a background), or a window-sized copy comes first.
    const bool worthThreads = triangleCount >= 2048;
    rasterEach(int(runCount), worthThreads, [&](int c) {
        RasterChunk &chunk = chunks[size_t(c)];
        const DodorCanvasBatch &batch = *chunk.batch;
        const quint32 *indices = batch.indexData();
        chunk.shapes.clear();
        chunk.gradients.clear();
        chunk.bands.resize(size_t(bandCount));
        for (std::vector<quint32> &band : chunk.bands)
            band.clear();
        chunk.shapes.reserve(size_t(chunk.to - chunk.from));
        for (qsizetype t = chunk.from; t < chunk.to; ++t) {
            const quint32 *corner = indices + 3 * t;
            RasterShape made;
            bool drawn = false;
            if (t + 1 < chunk.to && corner[3] == corner[1] && corner[5] == corner[2]) {
                const DodorCanvasVertex *quad[4] = {&batch.at(corner[0]), &batch.at(corner[1]), &batch.at(corner[2]),
                                                    &batch.at(corner[4])};
                drawn = rasterMakeQuad(quad, float(ratio), rows, made);
                if (drawn)
                    ++t;
            }
            if (!drawn) {
                const DodorCanvasVertex *corners[3] = {&batch.at(corner[0]), &batch.at(corner[1]), &batch.at(corner[2])};
                drawn = rasterMakeTriangle(corners, float(ratio), rows, made, chunk.gradients);
            }
            if (!drawn)
                continue;
            made.additive = chunk.additive;
            const quint32 number = quint32(chunk.shapes.size());
            chunk.shapes.push_back(made);
            const int firstBand = std::max(made.firstRow, 0) / bandHeight;
            const int lastBand = (std::min(made.endRow, rows) - 1) / bandHeight;
            for (int band = firstBand; band <= lastBand; ++band)
                chunk.bands[size_t(band)].push_back(number);
        }
    });

    qsizetype bandEntries = 0;
    for (size_t c = 0; c < runCount; ++c) {
        for (const std::vector<quint32> &band : chunks[c].bands)
            bandEntries += qsizetype(band.size());
    }
    const bool bandsWorthThreads = worthThreads || bandEntries >= 2048
                                   || (under && qsizetype(rows) * picture.width() >= 1 << 18);
    // Bands share no pixel, so they need no lock; the picture is made its own once here, before any writes.
    const RasterTarget target{picture.bits(), picture.bytesPerLine(), picture.width()};
    rasterEach(bandCount, bandsWorthThreads, [&](int band) {
        const int fromRow = band * bandHeight;
        const int toRow = std::min(rows, fromRow + bandHeight);
        if (under) {
            const qsizetype rowBytes = qsizetype(target.width) * 4;
            for (int row = fromRow; row < toRow; ++row)
                std::memcpy(target.bits + row * target.stride, under->constScanLine(row), size_t(rowBytes));
        }
        for (size_t c = 0; c < runCount; ++c) {
            const RasterChunk &chunk = chunks[c];
            const std::vector<quint32> &list = chunk.bands[size_t(band)];
            for (size_t i = 0; i < list.size(); ++i) {
                // A band's triangles lie scattered through the run: fetch a few ahead of their turn.
                if (i + 8 < list.size())
                    __builtin_prefetch(&chunk.shapes[list[i + 8]]);
                const RasterShape &shape = chunk.shapes[list[i]];
                const RasterGradient *gradient = shape.gradient < 0 ? nullptr : &chunk.gradients[size_t(shape.gradient)];
                rasterRows(shape, gradient, fromRow, toRow, target);
            }
        }
    });
}

} // namespace DodorMapCanvasRaster

} // namespace quorvel
