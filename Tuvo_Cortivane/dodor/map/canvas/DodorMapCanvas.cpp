#include "DodorMapCanvas.h"

#include "DodorMapCanvasNode.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkPalette.h"
#include "dodormap/DodorNetworkRenderer.h"
#include "support/Logger.h"

#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &dodorCanvasLog()
{
    static const Logger log(u"DodorMapCanvas"_s);
    return log;
}

// Asked on the render thread during the sync, where the window's OpenGL context is current.
bool dodorCanvasRendererIsSoftware()
{
    const QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    if (!name)
        return false;
    const QByteArray renderer(name);
    return renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("SwiftShader")
           || renderer.contains("Software Rasterizer");
}

} // namespace

DodorMapCanvas::DodorMapCanvas(QQuickItem *parent)
    : QQuickItem(parent)
    , m_engine(std::make_shared<DodorMapCanvasEngine>())
{
    setFlag(ItemHasContents, true);
    // The gradient and the network reach past the edges; beside the page's sidebar they must not show.
    setClip(true);
}

DodorMapCanvas::~DodorMapCanvas()
{
    // Their drawing calls back into this item.
    for (DodorCanvasScene &scene : m_scenes)
        scene.finishPicture();
}

void DodorMapCanvas::setEngine(std::shared_ptr<DodorMapCanvasEngine> engine)
{
    if (!engine || engine == m_engine)
        return;
    m_engine = std::move(engine);
    requestFrame();
}

void DodorMapCanvas::setRenderInput(DodorNetworkRenderInput input)
{
    m_input = std::move(input);
    m_inputUndrawn = true;
    requestFrame();
}

void DodorMapCanvas::requestFrame()
{
    polish();
    update();
}

void DodorMapCanvas::updatePolish()
{
    drawFrame();
}

void DodorMapCanvas::drawFrame()
{
    const QSizeF size(width(), height());
    // A frame asked for before the engine took its next graph draws that graph: the renderer's tables are
    // made for the engine's graph, and positions are already the new graph's.
    if (m_input.graph.nodes.constData() != m_engine->graph.nodes.constData()
        || m_input.graph.edges.constData() != m_engine->graph.edges.constData())
        m_input.graph = m_engine->graph;
    const DodorNetworkPalette palette =
        DodorNetworkPalette::forColorScheme(m_input.isDark ? ColorAppearance::dark : ColorAppearance::light);
    const DodorNetworkRenderer renderer(palette, *m_engine, m_input, [this](const QString &title, DodorLabelFont font) {
        return m_pictures.measure(title, font);
    });
    renderer.draw(size, m_frame);
    m_inputUndrawn = false;
    // The scenes are filled in turn: the one the last sync showed is free, the node having copied it.
    const int filling = 1 - m_newest;
    DodorCanvasScene &scene = m_scenes[size_t(filling)];
    scene.fill(m_frame, palette, size);

    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    scene.startPicture(m_shapesOnProcessor,
                       QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))), ratio,
                       &m_scenes[size_t(m_newest)], [this] { updateIfWaitedFor(); });
    const auto colour = [](const Color &stop) { return QColor::fromRgbF(float(stop.red), float(stop.green), float(stop.blue)); };
    m_pictures.beginFrame({colour(palette.backgroundCenter), colour(palette.backgroundEdge)});
    scene.centrePictures.clear();
    if (m_frame.centre)
        scene.centrePictures = m_pictures.centre(*m_frame.centre, ratio);
    scene.plates.clear();
    scene.plates.reserve(m_frame.plates.size());
    for (const DodorFramePlate &plate : std::as_const(m_frame.plates))
        scene.plates.append(m_pictures.plate(plate, ratio));
    m_newest = filling;
    m_unshown[size_t(filling)] = true;
}

QVariantList DodorMapCanvas::paintedTexts() const
{
    QVariantList texts;
    // Seen over what the map draws beneath its labels: the edges, signals and nodes that run under them.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage under = lastScene().shapesUnderPictures(
        QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))), ratio);
    for (const DodorCanvasText &line : m_pictures.texts())
        texts.append(QVariantMap{{u"text"_s, line.text},
                                 {u"colour"_s, line.colour},
                                 {u"ground"_s, line.ground},
                                 {u"rect"_s, line.rect},
                                 {u"pixels"_s, line.seen(under, ratio)}});
    return texts;
}

DodorMapCanvas::SceneToShow DodorMapCanvas::sceneToShow(bool newestUnshown, bool newestPictureReady,
                                                        bool formerUnshown)
{
    if (newestUnshown && newestPictureReady)
        return SceneToShow::newest;
    if (formerUnshown)
        return SceneToShow::former;
    return newestUnshown ? SceneToShow::newestWhenDrawn : SceneToShow::none;
}

// From any thread: a sync that found nothing new to show waits for a picture; the next frame shows it.
void DodorMapCanvas::updateIfWaitedFor()
{
    if (m_updateWhenDrawn.exchange(false))
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void DodorMapCanvas::waitForNewestPicture()
{
    m_updateWhenDrawn = true;
    // Drawn meanwhile, it may have found no one waiting.
    if (m_scenes[size_t(m_newest)].pictureReady())
        updateIfWaitedFor();
}

bool DodorMapCanvas::drawsGeometry() const
{
    const QQuickWindow *shown = window();
    const QSGRendererInterface *renderer = shown ? shown->rendererInterface() : nullptr;
    return renderer && QSGRendererInterface::isApiRhiBased(renderer->graphicsApi());
}

QSGNode *DodorMapCanvas::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!drawsGeometry()) {
        if (!m_toldSoftware) {
            m_toldSoftware = true;
            dodorCanvasLog().warning(u"🗺️", u"The software scene graph draws no custom geometry: the map stays empty"_s);
        }
        delete old;
        return nullptr;
    }
    if (!m_rendererAsked) {
        m_rendererAsked = true;
        m_shapesOnProcessor = dodorCanvasRendererIsSoftware();
        if (m_shapesOnProcessor) {
            dodorCanvasLog().info(u"🗺️", u"The window is drawn in software: the map's background, edges and nodes are drawn on the processor"_s);
            // The frame in hand still has them as triangles; the next one, asked for on the UI thread, has
            // them in a picture.
            QMetaObject::invokeMethod(this, &DodorMapCanvas::requestFrame, Qt::QueuedConnection);
        }
    }
    auto *node = static_cast<DodorMapCanvasNode *>(old);
    if (!node) {
        // A new node (the window's scene graph made again) shows nothing yet: it takes the newest scene.
        node = new DodorMapCanvasNode;
        m_unshown[size_t(m_newest)] = true;
    }
    const int former = 1 - m_newest;
    const auto show = [&](int index) {
        m_scenes[size_t(index)].finishPicture();
        node->update(m_scenes[size_t(index)], window());
        m_unshown[size_t(index)] = false;
    };
    switch (sceneToShow(m_unshown[size_t(m_newest)], m_scenes[size_t(m_newest)].pictureReady(),
                        m_unshown[size_t(former)])) {
    case SceneToShow::newest:
        show(m_newest);
        m_unshown[size_t(former)] = false;
        break;
    case SceneToShow::former:
        show(former);
        // The newest is still being drawn: once it is, it asks for the frame that shows it, or a still map
        // would keep the former scene (its old colours, say) until something else moved.
        waitForNewestPicture();
        break;
    case SceneToShow::newestWhenDrawn:
        // The window keeps the frame it shows; the picture, once drawn, asks for the next.
        waitForNewestPicture();
        break;
    case SceneToShow::none:
        break;
    }
    return node;
}

void DodorMapCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        requestFrame();
}

void DodorMapCanvas::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        m_rendererAsked = false;
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        requestFrame();
}

} // namespace quorvel
