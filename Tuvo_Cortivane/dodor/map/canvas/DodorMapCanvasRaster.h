#pragma once

#include <memory>
#include <vector>

class QImage;
class QThreadPool;

namespace quorvel {

class DodorCanvasBatch;

// Triangles drawn on the processor into a picture. A window drawn in software pays for every tile each
// triangle crosses, one thread sorting them all, and the map's hairlines cross millions of pixels a frame;
// drawn here in bands on every core, they cost a fraction of that and reach the window as one picture.
namespace DodorMapCanvasRaster {

// The map's own cores, for a frame's work: on the shared pool a frame would wait behind the workers that
// build the next graph.
QThreadPool &threads();

// Rows a band holds unless the caller says otherwise.
constexpr int standardBandHeight = 16;

// Draws the batch's triangles in order over `picture` (premultiplied RGBA, `ratio` pixels a view point),
// each painted over what is there. A pixel belongs to a triangle when its centre lies inside; one on an
// edge two triangles share belongs to exactly one of them, so a strip blends each pixel once.
void draw(const DodorCanvasBatch &batch, double ratio, QImage &picture, int bandHeight = standardBandHeight);

// Batches in drawing order, each painted over or added to what is there. Added light leaves a pixel's
// alpha as it was, so the picture laid over the window (premultiplied over) gives what drawing the layers
// on the window would: colour beyond the alpha adds to what lies beneath.
struct Layer
{
    const DodorCanvasBatch *batch = nullptr;
    bool additive = false;
};
void draw(const std::vector<Layer> &layers, double ratio, QImage &picture, int bandHeight = standardBandHeight);

// What drawing keeps between frames: its runs' lists, so that once the map's size has settled a frame
// allocates nothing.
class Scratch
{
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    struct Runs;
    std::unique_ptr<Runs> runs;
};
// With `under` (a picture of the same size and format), each band first takes its rows from it: a picture
// drawn over a kept one without a pass of its own to copy it.
void draw(const std::vector<Layer> &layers, double ratio, QImage &picture, Scratch &scratch, int bandHeight = standardBandHeight,
          const QImage *under = nullptr);

} // namespace DodorMapCanvasRaster

} // namespace quorvel
