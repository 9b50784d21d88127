/*
 * Turns a network frame into triangle batches, one plain and one added-light batch per pass, and
 * has the picture passes drawn into a single image on a separate thread. Filling comes first;
 * starting a picture then compares the batches with copies of those behind the last picture, and
 * keeps that picture, takes over another scene's, or draws anew. The drawing task reads the
 * batches and writes the images and copies, so filling, starting and destruction all wait for it
 * first.
 */
#include "DodorMapCanvasScene.h"

#include "DodorMapCanvasRaster.h"
#include "dodormap/DodorNetworkFrame.h"
#include "dodormap/DodorNetworkPalette.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QThreadPool>

#include <utility>

namespace quorvel {

namespace {

// A large map's edges are most of its triangles: they are made in runs on other cores meanwhile.
constexpr qsizetype dodorEdgesWorthRuns = 2048;
constexpr int dodorEdgeRuns = 4;

// The thread a picture is drawn from (its bands on the raster's pool): apart from the pool, so that the
// bands never wait behind the picture that spreads them.
QThreadPool &dodorPictureThread()
{
    static QThreadPool thread;
    // Initialising the static runs the lambda once, before the pool is first handed out. With one
    // thread, the pictures of several scenes are drawn one after another.
    static const bool single = [] {
        thread.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(single);
    return thread;
}

} // namespace

DodorCanvasScene::~DodorCanvasScene()
{
    // The task holds this scene's pointer and writes its members, so it must end before they are
    // destroyed.
    finishPicture();
}

void DodorCanvasScene::fill(const DodorNetworkFrame &frame, const DodorNetworkPalette &palette, QSizeF size)
{
    // A running drawing holds pointers to these batches; clearing them under it would change what
    // it reads.
    finishPicture();
    for (auto &pass : batches) {
        for (DodorCanvasBatch &batch : pass)
            batch.clear();
    }
    const auto batchOf = [this](Pass pass, bool additive) -> DodorCanvasBatch & {
        return batches[pass][additive ? 1 : 0];
    };
    namespace geometry = DodorMapCanvasGeometry;

    geometry::appendBackground(batchOf(background, false), size, palette);
    m_pictureBackdrop = QColor::fromRgbF(float(palette.backgroundEdge.red), float(palette.backgroundEdge.green),
                                         float(palette.backgroundEdge.blue));
    const QRectF view(QPointF(0, 0), size);
    for (const DodorFrameRadial &glow : frame.projectGlows)
        geometry::appendRadial(batchOf(glows, glow.additive), glow);
    for (const DodorFrameCurve &curve : frame.tendrils)
        geometry::appendCurve(batchOf(tendrils, curve.additive), curve, view);
    const qsizetype edgeCount = frame.edges.size();
    // With zero runs m_edgeRuns becomes empty, so the joining loop at the end adds nothing to the
    // edges appended directly.
    const int runs = edgeCount >= dodorEdgesWorthRuns ? dodorEdgeRuns : 0;
    // Sized before any task starts: each task keeps a reference to its own element, which a later
    // resize could move. No two tasks share an element, so they need no lock.
    m_edgeRuns.resize(size_t(runs));
    QList<QFuture<void>> making;
    for (int run = 0; run < runs; ++run) {
        // All but the run's number is captured by reference, locals included, so this method must
        // wait for every task before it returns.
        making.append(QtConcurrent::run(&DodorMapCanvasRaster::threads(), [&, run] {
            std::array<DodorCanvasBatch, 2> &made = m_edgeRuns[size_t(run)];
            for (DodorCanvasBatch &batch : made)
                batch.clear();
            // Each run ends where the next begins, so rounding neither drops nor repeats an edge:
            // 2050 edges in 4 runs split at 512, 1025 and 1537.
            const qsizetype from = edgeCount * run / runs;
            const qsizetype to = edgeCount * (run + 1) / runs;
            for (qsizetype i = from; i < to; ++i) {
                const DodorFrameCurve &curve = frame.edges[i];
                geometry::appendCurve(made[curve.additive ? 1 : 0], curve, view);
            }
        }));
    }
    if (runs == 0) {
        for (const DodorFrameCurve &curve : frame.edges)
            geometry::appendCurve(batchOf(edges, curve.additive), curve, view);
    }
    for (const DodorFrameCurve &curve : frame.signalTails)
        geometry::appendCurve(batchOf(signals, curve.additive), curve, view);
    for (const DodorFrameRadial &disc : frame.signalDiscs)
        geometry::appendRadial(batchOf(signals, disc.additive), disc);
    // Triangles of one batch draw in the order they are appended, so of one blend the rings lie
    // over the discs.
    for (const DodorFrameRadial &disc : frame.nodeDiscs)
        geometry::appendRadial(batchOf(nodes, disc.additive), disc);
    for (const DodorFrameRing &ring : frame.nodeRings)
        geometry::appendRing(batchOf(nodes, ring.additive), ring);
    for (const DodorFrameRadial &disc : frame.centreDiscs)
        geometry::appendRadial(batchOf(centre, disc.additive), disc);
    for (const DodorFrameRing &ring : frame.centreRings)
        geometry::appendRing(batchOf(centre, ring.additive), ring);
    if (frame.marquee) {
        geometry::appendRect(batchOf(marquee, false), frame.marquee->rect, frame.marquee->fill);
        geometry::appendRectOutline(batchOf(marquee, false), frame.marquee->rect, 1, frame.marquee->stroke);
    }
    // The runs join the edges' batches in order, so the edges draw as they come.
    for (QFuture<void> &run : making)
        run.waitForFinished();
    for (const std::array<DodorCanvasBatch, 2> &made : m_edgeRuns) {
        // Order is kept within each blend only: the layers draw a pass's plain batch whole before
        // its added one.
        for (int blend = 0; blend < 2; ++blend)
            batches[edges][size_t(blend)].append(made[size_t(blend)]);
    }
}

void DodorCanvasScene::placePicture(bool drawnInPicture, QSize pixels, double ratio)
{
    startPicture(drawnInPicture, pixels, ratio);
    finishPicture();
}

// Compares with the copies taken when the drawer's picture was made, not with its batches, which
// may have been refilled since. The pass must be a picture pass, as the copies are numbered from
// the first of those.
bool DodorCanvasScene::passDrawnBy(const DodorCanvasScene &drawer, int pass) const
{
    const auto &drawn = drawer.m_pictured[size_t(pass - firstPicturePass)];
    return batches[pass][0].sameAs(drawn[0]) && batches[pass][1].sameAs(drawn[1]);
}

// The callback runs only when a picture is really drawn, and then on the picture thread; the paths
// that return early never call it.
void DodorCanvasScene::startPicture(bool drawnInPicture, QSize pixels, double ratio, const DodorCanvasScene *other,
                                    std::function<void()> drawn)
{
    finishPicture();
    shapesInPicture = drawnInPicture && !pixels.isEmpty();
    shapesPictureChanged = false;
    if (!shapesInPicture) {
        shapesPicture = QImage();
        m_sparePicture = QImage();
        m_backgroundPicture = QImage();
        for (auto &pass : m_pictured) {
            for (DodorCanvasBatch &batch : pass)
                batch.clear();
        }
        m_pictureRatio = 0;
        return;
    }
    // In view points: 800 by 600 pixels at ratio 2 cover 400 by 300.
    shapesPictureRect = QRectF(QPointF(0, 0), QSizeF(pixels) / ratio);
    const bool sameView = shapesPicture.size() == pixels && ratio == m_pictureRatio;
    // The background is kept as a picture of its own, so that when only the passes above it change
    // it need not be drawn again.
    const bool sameBackground = sameView && m_backgroundPicture.size() == pixels && passDrawnBy(*this, background);
    bool same = sameBackground;
    std::vector<DodorMapCanvasRaster::Layer> layers;
    for (int pass = firstPicturePass + 1; pass <= lastPicturePass; ++pass) {
        same = same && passDrawnBy(*this, pass);
        for (int blend = 0; blend < 2; ++blend)
            layers.push_back({&batches[pass][blend], blend == 1});
    }
    // The other scene's finished picture, when it is of the same view: read only once its drawing is done.
    const bool otherAtHand = other && other != this && other->pictureReady() && other->shapesInPicture
                             && other->shapesPicture.size() == pixels && other->m_pictureRatio == ratio;
    const auto allDrawnBy = [this](const DodorCanvasScene &drawer) {
        for (int pass = firstPicturePass; pass <= lastPicturePass; ++pass) {
            if (!passDrawnBy(drawer, pass))
                return false;
        }
        return true;
    };
    // Equal cache keys mean both scenes already share one image, and there is nothing to take
    // over.
    if (otherAtHand && other->shapesPicture.cacheKey() != shapesPicture.cacheKey() && allDrawnBy(*other)) {
        shapesPicture = other->shapesPicture;
        m_backgroundPicture = other->m_backgroundPicture;
        for (int pass = firstPicturePass; pass <= lastPicturePass; ++pass) {
            // The copies must come along with the image, or the next comparison would be against
            // triangles this picture does not show.
            for (int blend = 0; blend < 2; ++blend)
                m_pictured[pass - firstPicturePass][blend].copyFrom(other->m_pictured[pass - firstPicturePass][blend]);
        }
        m_pictureRatio = ratio;
        // Another image of the same triangles does not count as a change.
        shapesPictureChanged = !same;
        return;
    }
    // A still camera over a settled map draws the same triangles frame after frame: the picture stays.
    if (same)
        return;
    bool backgroundAtHand = sameBackground;
    if (!backgroundAtHand && otherAtHand && other->m_backgroundPicture.size() == pixels
        && passDrawnBy(*other, background)) {
        m_backgroundPicture = other->m_backgroundPicture;
        backgroundAtHand = true;
    }
    // Two pictures in turn: the window may still be reading the last one (drawing over it would copy it
    // first), and it let go of the one before when it took the last.
    std::swap(shapesPicture, m_sparePicture);
    // A picture someone else still holds is not detached, and writing to it would first copy all
    // its pixels only to overwrite them.
    if (shapesPicture.size() != pixels || !shapesPicture.isDetached())
        shapesPicture = QImage(pixels, QImage::Format_RGBA8888_Premultiplied);
    m_pictureRatio = ratio;
    shapesPictureChanged = true;
    m_drawing = QtConcurrent::run(&dodorPictureThread(), [this, layers = std::move(layers), ratio, backgroundAtHand,
                                                          drawn = std::move(drawn)] {
        // Background first: the next draw copies its rows beneath the other layers. The two draws
        // run in turn, so they can share the scratch.
        if (!backgroundAtHand) {
            // Shared with the other scene, it stays that scene's.
            if (m_backgroundPicture.size() != shapesPicture.size() || !m_backgroundPicture.isDetached())
                m_backgroundPicture = QImage(shapesPicture.size(), QImage::Format_RGBA8888_Premultiplied);
            // A new image's pixels are undefined and drawing blends with what is there, so the
            // whole picture needs a colour first.
            m_backgroundPicture.fill(m_pictureBackdrop);
            DodorMapCanvasRaster::draw({{&batches[background][0], false}, {&batches[background][1], true}}, ratio,
                                       m_backgroundPicture, m_rasterScratch);
        }
        DodorMapCanvasRaster::draw(layers, ratio, shapesPicture, m_rasterScratch,
                                   DodorMapCanvasRaster::standardBandHeight, &m_backgroundPicture);
        for (int pass = firstPicturePass; pass <= lastPicturePass; ++pass) {
            for (int blend = 0; blend < 2; ++blend)
                m_pictured[pass - firstPicturePass][blend].copyFrom(batches[pass][blend]);
        }
        // The task still counts as running here, so waiting for the picture inside the callback
        // would never end.
        if (drawn)
            drawn();
    });
}

void DodorCanvasScene::finishPicture()
{
    if (m_drawing.isValid())
        m_drawing.waitForFinished();
    m_drawing = QFuture<void>();
}

// Draws afresh from the current batches on the calling thread, leaving the kept pictures alone.
// The marquee is left out, and a size that gives no image returns a null one.
QImage DodorCanvasScene::shapesUnderPictures(QSize pixels, double ratio) const
{
    QImage picture(pixels, QImage::Format_RGBA8888_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(m_pictureBackdrop);
    std::vector<DodorMapCanvasRaster::Layer> layers;
    for (int pass = background; pass < marquee; ++pass) {
        for (int blend = 0; blend < 2; ++blend)
            layers.push_back({&batches[pass][blend], blend == 1});
    }
    DodorMapCanvasRaster::draw(layers, ratio, picture);
    return picture;
}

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
