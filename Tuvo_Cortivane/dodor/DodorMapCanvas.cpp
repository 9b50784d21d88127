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

DodorMapCanvas::~DodorMapCanvas() = default;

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
    m_scene.fill(m_frame, palette, size);

    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // A frame the node has not taken yet may hold a new picture this frame keeps.
    const bool pictureUntaken = m_sceneFresh && m_scene.shapesPictureChanged;
    // Drawn while the window still draws the frame before; the node waits for it at the sync.
    m_scene.startPicture(m_shapesOnProcessor,
                         QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))), ratio);
    m_scene.shapesPictureChanged = m_scene.shapesPictureChanged || pictureUntaken;
    m_scene.centrePictures.clear();
    if (m_frame.centre)
        m_scene.centrePictures = m_pictures.centre(*m_frame.centre, ratio);
    m_scene.plates.clear();
    m_scene.plates.reserve(m_frame.plates.size());
    for (const DodorFramePlate &plate : std::as_const(m_frame.plates))
        m_scene.plates.append(m_pictures.plate(plate, ratio));
    m_sceneFresh = true;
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
            dodorCanvasLog().info(u"🗺️", u"The window is drawn in software: the map's edges and nodes are drawn on the processor"_s);
            // The frame in hand still has them as triangles; the next one, asked for on the UI thread, has
            // them in a picture.
            QMetaObject::invokeMethod(this, &DodorMapCanvas::requestFrame, Qt::QueuedConnection);
        }
    }
    auto *node = static_cast<DodorMapCanvasNode *>(old);
    if (!node)
        node = new DodorMapCanvasNode;
    if (m_sceneFresh) {
        m_scene.finishPicture();
        node->update(m_scene, window());
        m_sceneFresh = false;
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
