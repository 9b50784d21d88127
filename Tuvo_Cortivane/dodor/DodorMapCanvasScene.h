#pragma once

#include "DodorMapCanvasGeometry.h"
#include "DodorMapCanvasPictures.h"

#include <array>

namespace quorvel {

struct DodorNetworkFrame;
struct DodorNetworkPalette;

// One frame ready for the scene graph: triangles per pass and blend mode, then the pictures.
struct DodorCanvasScene
{
    enum Pass { background, glows, tendrils, edges, signals, nodes, centre, marquee, passCount };

    // [pass][0] painted over, [pass][1] added.
    std::array<std::array<DodorCanvasBatch, 2>, passCount> batches;
    QList<DodorCanvasPicture> centrePictures;
    QList<DodorCanvasPicture> plates;

    // Refills every batch from the frame (the lists keep their storage between frames).
    void fill(const DodorNetworkFrame &frame, const DodorNetworkPalette &palette, QSizeF size);
    qsizetype vertexCount() const;
};

} // namespace quorvel
