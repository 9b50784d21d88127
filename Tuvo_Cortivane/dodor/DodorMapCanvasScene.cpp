/*
 * Sorts a frame's shapes into triangle batches by pass and blend mode, and can draw the edge
 * triangles into an image. fill comes first, since placeEdges reads the edge batch it has just
 * made. The image is kept from frame to frame together with a copy of the triangles it shows, and
 * is redrawn only when those, its size or the pixel ratio differ.
 */
#include "DodorMapCanvasScene.h"

#include "DodorMapCanvasRaster.h"
#include "dodormap/DodorNetworkFrame.h"
#include "dodormap/DodorNetworkPalette.h"

namespace quorvel {

void DodorCanvasScene::fill(const DodorNetworkFrame &frame, const DodorNetworkPalette &palette, QSizeF size)
{
    // Batches only ever append, so without this the previous frame's shapes would stay in the
    // scene.
    for (auto &pass : batches) {
        for (DodorCanvasBatch &batch : pass)
            batch.clear();
    }
    const auto batchOf = [this](Pass pass, bool additive) -> DodorCanvasBatch & {
        return batches[pass][additive ? 1 : 0];
    };
    namespace geometry = DodorMapCanvasGeometry;

    geometry::appendBackground(batchOf(background, false), size, palette);
    const QRectF view(QPointF(0, 0), size);
    for (const DodorFrameRadial &glow : frame.projectGlows)
        geometry::appendRadial(batchOf(glows, glow.additive), glow);
    for (const DodorFrameCurve &curve : frame.tendrils)
        geometry::appendCurve(batchOf(tendrils, curve.additive), curve, view);
    for (const DodorFrameCurve &curve : frame.edges)
        geometry::appendCurve(batchOf(edges, curve.additive), curve, view);
    // Within one batch the triangles keep the order they were added in: signal tails go in ahead
    // of the discs, and further down node discs ahead of their rings.
    for (const DodorFrameCurve &curve : frame.signalTails)
        geometry::appendCurve(batchOf(signals, curve.additive), curve, view);
    for (const DodorFrameRadial &disc : frame.signalDiscs)
        geometry::appendRadial(batchOf(signals, disc.additive), disc);
    for (const DodorFrameRadial &disc : frame.nodeDiscs)
        geometry::appendRadial(batchOf(nodes, disc.additive), disc);
    for (const DodorFrameRing &ring : frame.nodeRings)
        geometry::appendRing(batchOf(nodes, ring.additive), ring);
    for (const DodorFrameRadial &disc : frame.centreDiscs)
        geometry::appendRadial(batchOf(centre, disc.additive), disc);
    for (const DodorFrameRing &ring : frame.centreRings)
        geometry::appendRing(batchOf(centre, ring.additive), ring);
    // The fill goes in before the outline, so the inner half of the 1-point stroke lies over it.
    if (frame.marquee) {
        geometry::appendRect(batchOf(marquee, false), frame.marquee->rect, frame.marquee->fill);
        geometry::appendRectOutline(batchOf(marquee, false), frame.marquee->rect, 1, frame.marquee->stroke);
    }
}

void DodorCanvasScene::placeEdges(bool inPicture, QSize pixels, double ratio)
{
    // An empty pixel size counts as no picture, so no image without pixels is ever created or
    // drawn into.
    edgesInPicture = inPicture && !pixels.isEmpty();
    edgePictureChanged = false;
    if (!edgesInPicture) {
        // Forgetting the image, its triangles and its ratio together makes the next switch to a
        // picture draw afresh.
        edgePicture = QImage();
        m_pictureEdges.clear();
        m_pictureRatio = 0;
        return;
    }
    const DodorCanvasBatch &drawn = batches[edges][0];
    // Pixels back to view points: 1600 by 1200 at ratio 2 covers 800 by 600.
    edgePictureRect = QRectF(QPointF(0, 0), QSizeF(pixels) / ratio);
    // A still camera over a settled map draws the same edges frame after frame: the picture stays.
    if (edgePicture.size() == pixels && ratio == m_pictureRatio && drawn.sameAs(m_pictureEdges))
        return;
    // A new picture each time: the window may still be reading the last one, which a fill would copy first.
    edgePicture = QImage(pixels, QImage::Format_RGBA8888_Premultiplied);
    // A QImage made from a size starts with undefined pixels, and the places without edges must
    // let the passes beneath show through.
    edgePicture.fill(Qt::transparent);
    DodorMapCanvasRaster::draw(drawn, ratio, edgePicture);
    // A copy is needed because the next fill clears and rewrites the batch itself; it is what the
    // next call compares against.
    m_pictureEdges.copyFrom(drawn);
    m_pictureRatio = ratio;
    edgePictureChanged = true;
}

// Counts vertices, not indices, so a vertex shared by several triangles of a strip counts once.
// Edges count even while the picture shows them.
qsizetype DodorCanvasScene::vertexCount() const
{
    qsizetype count = 0;
    for (const auto &pass : batches) {
        for (const DodorCanvasBatch &batch : pass)
            count += batch.size();
    }
    return count;
}

} // namespace quorvel
