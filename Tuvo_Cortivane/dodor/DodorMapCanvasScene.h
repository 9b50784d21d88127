#pragma once

#include "DodorMapCanvasGeometry.h"
#include "DodorMapCanvasPictures.h"
#include "DodorMapCanvasRaster.h"

#include <QtGui/QImage>

#include <array>
#include <vector>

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

    // The passes from the edges to the nodes drawn on the processor into one picture of `pixels`, drawn
    // in their triangles' place (see DodorMapCanvasRaster); drawn again only when those triangles changed.
    static constexpr Pass firstPicturePass = edges;
    static constexpr Pass lastPicturePass = nodes;
    static constexpr bool inPicture(int pass) { return pass >= firstPicturePass && pass <= lastPicturePass; }
    QImage shapesPicture;
    QRectF shapesPictureRect; // in view points
    bool shapesInPicture = false;
    bool shapesPictureChanged = false;

    // Refills every batch from the frame (the lists keep their storage between frames).
    void fill(const DodorNetworkFrame &frame, const DodorNetworkPalette &palette, QSizeF size);
    // After fill: those passes go into the picture (drawnInPicture) or stay triangles.
    void placePicture(bool drawnInPicture, QSize pixels, double ratio);
    qsizetype vertexCount() const;

private:
    std::vector<std::array<DodorCanvasBatch, 2>> m_edgeRuns; // a large map's edges, made in runs
    // The triangles the picture shows, pass by pass and blend by blend.
    std::array<std::array<DodorCanvasBatch, 2>, lastPicturePass - firstPicturePass + 1> m_pictured;
    double m_pictureRatio = 0;
    QImage m_sparePicture; // the picture before the last, which the window has let go of by now
    DodorMapCanvasRaster::Scratch m_rasterScratch;
};

} // namespace quorvel
