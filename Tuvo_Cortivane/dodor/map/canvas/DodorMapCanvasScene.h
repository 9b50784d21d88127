#pragma once

#include "DodorMapCanvasGeometry.h"
#include "DodorMapCanvasPictures.h"
#include "DodorMapCanvasRaster.h"

#include <QtCore/QFuture>
#include <QtGui/QImage>

#include <array>
#include <functional>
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

    // The passes from the background to the nodes drawn on the processor into one opaque picture of
    // `pixels`, drawn in their triangles' place (see DodorMapCanvasRaster); drawn again only when those
    // triangles changed. Each full-window layer a software renderer blends costs it milliseconds a frame;
    // the picture is one it need not blend.
    static constexpr Pass firstPicturePass = background;
    static constexpr Pass lastPicturePass = nodes;
    static constexpr bool inPicture(int pass) { return pass >= firstPicturePass && pass <= lastPicturePass; }
    QImage shapesPicture;
    QRectF shapesPictureRect; // in view points
    bool shapesInPicture = false;
    bool shapesPictureChanged = false;

    // Refills every batch from the frame (the lists keep their storage between frames).
    void fill(const DodorNetworkFrame &frame, const DodorNetworkPalette &palette, QSizeF size);
    ~DodorCanvasScene();

    // After fill: those passes go into the picture (drawnInPicture) or stay triangles.
    void placePicture(bool drawnInPicture, QSize pixels, double ratio);
    // The same, the picture drawn on another thread meanwhile (`drawn` runs there once it is done): what
    // reads the picture waits with finishPicture first, and fill waits before it refills. Of a pair of
    // scenes filled in turn, `other` may already hold this very picture (its drawing done): then the two
    // share it, not drawn again, so that a still map shows one picture whichever scene the window takes.
    void startPicture(bool drawnInPicture, QSize pixels, double ratio, const DodorCanvasScene *other = nullptr,
                      std::function<void()> drawn = {});
    void finishPicture();
    // Every pass the pictures are laid over (the background to the centre), drawn afresh into a picture of
    // `pixels`: what a label is seen over. For checks of what the map shows; it costs a whole frame's drawing.
    QImage shapesUnderPictures(QSize pixels, double ratio) const;
    bool pictureReady() const { return !m_drawing.isValid() || m_drawing.isFinished(); }
    qsizetype vertexCount() const;

private:
    // Whether the pass's batches are the ones `drawer` (this scene or the other) last drew.
    bool passDrawnBy(const DodorCanvasScene &drawer, int pass) const;

    QFuture<void> m_drawing;
    std::vector<std::array<DodorCanvasBatch, 2>> m_edgeRuns; // a large map's edges, made in runs
    // The triangles the picture shows, pass by pass and blend by blend.
    std::array<std::array<DodorCanvasBatch, 2>, lastPicturePass - firstPicturePass + 1> m_pictured;
    double m_pictureRatio = 0;
    // Under the background: the picture's last pixels may reach past the view by a fraction.
    QColor m_pictureBackdrop = Qt::black;
    // The background pass alone, which changes only with the view's size and colours: each picture starts
    // from a copy of it.
    QImage m_backgroundPicture;
    QImage m_sparePicture; // the picture before the last, which the window has let go of by now
    DodorMapCanvasRaster::Scratch m_rasterScratch;
};

} // namespace quorvel
