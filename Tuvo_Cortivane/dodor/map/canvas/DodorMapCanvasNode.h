#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtQuick/QSGNode>

class QQuickWindow;
class QSGGeometryNode;
class QSGTexture;

namespace quorvel {

struct DodorCanvasPicture;
struct DodorCanvasScene;

// The canvas's subtree: a geometry node per pass and blend mode (kept between frames), the shapes'
// picture in their place when the scene draws them on the processor, then the pictures as textured quads,
// then the marquee. Textures live as long as a frame still shows them.
class DodorMapCanvasNode final : public QSGNode
{
public:
    DodorMapCanvasNode();
    ~DodorMapCanvasNode() override;

    void update(const DodorCanvasScene &scene, QQuickWindow *window);

private:
    void placePictures(const QList<DodorCanvasPicture> &pictures, QSGNode *parent, QQuickWindow *window,
                       QHash<QString, QSGTexture *> &used);

    void placeShapesPicture(const DodorCanvasScene &scene, QQuickWindow *window);

    QList<QSGGeometryNode *> m_shapes; // pass × blend, in drawing order
    QSGNode *m_shapesPicture = nullptr; // right after the last pass it stands for
    QSGTexture *m_shapesTexture = nullptr;
    qint64 m_shapesKey = 0; // the picture it was made from
    QSGNode *m_pictures = nullptr;
    QList<QSGGeometryNode *> m_overlay;
    QHash<QString, QSGTexture *> m_textures;
};

} // namespace quorvel
