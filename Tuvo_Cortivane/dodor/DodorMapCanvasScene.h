#pragma once

#include "DodorMapCanvasGeometry.h"
#include "DodorMapCanvasPictures.h"

#include <QtGui/QImage>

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

    // The painted-over edges drawn on the processor into one picture of `pixels`, drawn in their
    // triangles' place (see DodorMapCanvasRaster); drawn again only when those triangles changed.
    QImage edgePicture;
    QRectF edgePictureRect; // in view points
    bool edgesInPicture = false;
    bool edgePictureChanged = false;

    // Refills every batch from the frame (the lists keep their storage between frames).
    void fill(const DodorNetworkFrame &frame, const DodorNetworkPalette &palette, QSizeF size);
    // After fill: the edges go into the picture (inPicture) or stay triangles.
    void placeEdges(bool inPicture, QSize pixels, double ratio);
    qsizetype vertexCount() const;

private:
    DodorCanvasBatch m_pictureEdges; // the triangles the picture shows
    double m_pictureRatio = 0;
};

} // namespace quorvel
