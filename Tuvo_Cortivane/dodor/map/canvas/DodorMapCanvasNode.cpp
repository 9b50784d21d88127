/*
 * Turns a DodorCanvasScene into scene graph nodes, reusing what it can from the frame before. The
 * constructor builds a fixed skeleton whose child order is the drawing order, and update refills
 * its geometry and rebuilds the textured quads inside it. Quads do not own their textures: the
 * node does, so a texture is released after the quads that showed it have gone or moved to
 * another. Plate and centre textures pass from m_textures to a new table as they are used, and
 * what stays behind is deleted.
 */
#include "DodorMapCanvasNode.h"

#include "DodorMapCanvasMaterial.h"
#include "DodorMapCanvasScene.h"

#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGGeometry>
#include <QtQuick/QSGGeometryNode>
#include <QtQuick/QSGOpacityNode>
#include <QtQuick/QSGSimpleTextureNode>
#include <QtQuick/QSGTexture>

#include <cstring>

namespace quorvel {

namespace {

QSGGeometryNode *dodorCanvasGeometryNode(bool additive)
{
    auto *node = new QSGGeometryNode;
    // Indices are 32-bit to match the quint32 values that dodorCanvasFill copies; the geometry
    // starts empty and is sized on each fill.
    auto *geometry = new QSGGeometry(DodorMapCanvasMaterial::attributes(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
    geometry->setIndexDataPattern(QSGGeometry::StreamPattern);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new DodorMapCanvasMaterial(additive));
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

void dodorCanvasFill(QSGGeometryNode *node, const DodorCanvasBatch &batch)
{
    // The batch is copied as raw bytes, so the vertex struct must match the stride in
    // DodorMapCanvasMaterial::attributes() with no padding.
    static_assert(sizeof(DodorCanvasVertex) == 2 * sizeof(float) + 4);
    QSGGeometry *geometry = node->geometry();
    const int count = int(batch.size());
    const int indexCount = int(batch.indexCount());
    // The geometry keeps its storage while the counts stay the same.
    geometry->allocate(count, indexCount);
    // An empty batch may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(geometry->vertexData(), batch.data(), size_t(count) * sizeof(DodorCanvasVertex));
    if (indexCount > 0)
        std::memcpy(geometry->indexData(), batch.indexData(), size_t(indexCount) * sizeof(quint32));
    // Writing through vertexData() goes unnoticed by the renderer, so the change has to be
    // announced.
    node->markDirty(QSGNode::DirtyGeometry);
}

} // namespace

DodorMapCanvasNode::DodorMapCanvasNode()
{
    // Two nodes a pass, plain then additive, so a batch's node is at pass * 2 + blend: pass 1
    // additive is m_shapes[3]. The marquee is left out here, as its nodes must come after the
    // pictures.
    for (int pass = 0; pass < DodorCanvasScene::marquee; ++pass) {
        for (bool additive : {false, true}) {
            QSGGeometryNode *node = dodorCanvasGeometryNode(additive);
            appendChildNode(node);
            m_shapes.append(node);
        }
    }
    m_shapesPicture = new QSGNode;
    // The anchor is the additive node of the last pass the picture replaces, so later passes still
    // draw over the picture.
    insertChildNodeAfter(m_shapesPicture, m_shapes[DodorCanvasScene::lastPicturePass * 2 + 1]);
    m_pictures = new QSGNode;
    appendChildNode(m_pictures);
    for (bool additive : {false, true}) {
        QSGGeometryNode *node = dodorCanvasGeometryNode(additive);
        appendChildNode(node);
        m_overlay.append(node);
    }
}

DodorMapCanvasNode::~DodorMapCanvasNode()
{
    // The quads are destroyed later, by the base class, and leave their textures alone.
    qDeleteAll(m_textures);
    delete m_shapesTexture;
}

void DodorMapCanvasNode::update(const DodorCanvasScene &scene, QQuickWindow *window)
{
    static const DodorCanvasBatch none;
    for (int pass = 0; pass < DodorCanvasScene::marquee; ++pass) {
        for (int blend = 0; blend < 2; ++blend) {
            // Passes already painted into the picture get an empty batch; otherwise their shapes
            // would be drawn twice, and last frame's triangles would remain.
            const bool inPicture = scene.shapesInPicture && DodorCanvasScene::inPicture(pass);
            dodorCanvasFill(m_shapes[pass * 2 + blend], inPicture ? none : scene.batches[pass][blend]);
        }
    }
    placeShapesPicture(scene, window);
    for (int blend = 0; blend < 2; ++blend)
        dodorCanvasFill(m_overlay[blend], scene.batches[DodorCanvasScene::marquee][blend]);

    // The quads go first, so none is left pointing at a texture deleted further down.
    while (QSGNode *child = m_pictures->firstChild()) {
        m_pictures->removeChildNode(child);
        delete child;
    }
    QHash<QString, QSGTexture *> used;
    // The centre's pictures are placed before the plates, so a plate that overlaps them is drawn
    // on top.
    placePictures(scene.centrePictures, m_pictures, window, used);
    placePictures(scene.plates, m_pictures, window, used);
    for (auto it = m_textures.cbegin(); it != m_textures.cend(); ++it) {
        if (!used.contains(it.key()))
            delete it.value();
    }
    m_textures = std::move(used);
}

// The quad and m_shapesTexture exist together or not at all, which is why the last line can use
// the quad unchecked when the texture is kept.
void DodorMapCanvasNode::placeShapesPicture(const DodorCanvasScene &scene, QQuickWindow *window)
{
    auto *quad = static_cast<QSGSimpleTextureNode *>(m_shapesPicture->firstChild());
    if (!scene.shapesInPicture || scene.shapesPicture.isNull() || !window) {
        if (quad) {
            m_shapesPicture->removeChildNode(quad);
            delete quad;
        }
        delete m_shapesTexture;
        m_shapesTexture = nullptr;
        return;
    }
    // Scenes filled in turn may hand over the very picture the texture shows.
    if (scene.shapesPicture.cacheKey() != m_shapesKey || !m_shapesTexture) {
        QSGTexture *texture =
            window->createTextureFromImage(scene.shapesPicture); // opaque: the background is in it
        // On failure the former quad, texture and key stay as they were, so the next update tries
        // again.
        if (!texture)
            return;
        if (!quad) {
            quad = new QSGSimpleTextureNode;
            // One picture pixel a window pixel.
            quad->setFiltering(QSGTexture::Nearest);
            m_shapesPicture->appendChildNode(quad);
        }
        // The quad switches to the new texture before the old one is deleted, so it does not hold
        // a dangling pointer.
        quad->setTexture(texture);
        delete m_shapesTexture;
        m_shapesTexture = texture;
        m_shapesKey = scene.shapesPicture.cacheKey();
    }
    quad->setRect(scene.shapesPictureRect);
}

void DodorMapCanvasNode::placePictures(const QList<DodorCanvasPicture> &pictures, QSGNode *parent,
                                       QQuickWindow *window, QHash<QString, QSGTexture *> &used)
{
    for (const DodorCanvasPicture &picture : pictures) {
        if (picture.image.isNull() || !window)
            continue;
        // The ratio is part of the key, since the same plate at ratio 1 and at ratio 2 has
        // different pixels.
        const QString key = picture.key + u'@' + QString::number(picture.image.devicePixelRatio());
        // A texture already used this frame is shared, then one from the last frame is taken over,
        // and a new one is uploaded if neither exists. Taking it out of m_textures keeps it from
        // being deleted at the end of update.
        QSGTexture *texture = used.value(key);
        if (!texture)
            texture = m_textures.take(key);
        if (!texture)
            texture = window->createTextureFromImage(picture.image, QQuickWindow::TextureHasAlphaChannel);
        if (!texture)
            continue;
        used.insert(key, texture);

        auto *quad = new QSGSimpleTextureNode;
        quad->setTexture(texture);
        quad->setRect(picture.rect);
        quad->setFiltering(QSGTexture::Linear);
        // An opaque picture needs no opacity node; a fading one gets its own, so its opacity can
        // change while the texture stays the same.
        if (picture.opacity >= 1) {
            parent->appendChildNode(quad);
            continue;
        }
        auto *fade = new QSGOpacityNode;
        fade->setOpacity(picture.opacity);
        fade->appendChildNode(quad);
        parent->appendChildNode(fade);
    }
}

} // namespace quorvel
