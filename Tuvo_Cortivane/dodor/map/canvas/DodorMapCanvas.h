#pragma once

#include "DodorMapCanvasPictures.h"
#include "DodorMapCanvasScene.h"
#include "dodormap/DodorNetworkFrame.h"
#include "dodormap/DodorNetworkRenderInput.h"

#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

#include <array>
#include <atomic>
#include <memory>

namespace quorvel {

class DodorMapCanvasEngine;

// The dodor map's drawing surface: each requested frame runs the network renderer over the engine on
// the UI thread (which also rewrites the engine's hit regions) and hands the scene graph a few
// vertex-coloured geometry nodes and the label pictures. The software scene graph draws no custom
// geometry: there the canvas draws nothing. Where the window's renderer is itself software (Mesa's
// llvmpipe: a desktop without a GPU driver, Xvfb), the background, edges, signals and nodes reach it as one
// opaque picture drawn here, on other threads between the polish and the sync.
class DodorMapCanvas : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DodorMapCanvas(QQuickItem *parent = nullptr);
    ~DodorMapCanvas() override;

    // The engine is shared with the screen's state, which steps it and asks it for hits.
    const std::shared_ptr<DodorMapCanvasEngine> &engine() const { return m_engine; }
    void setEngine(std::shared_ptr<DodorMapCanvasEngine> engine);

    // The next frame's input; the frame is drawn at the next polish.
    void setRenderInput(DodorNetworkRenderInput input);
    const DodorNetworkRenderInput &renderInput() const { return m_input; }
    void requestFrame();

    // The last drawn frame and scene (for tests and the frame measurement).
    const DodorNetworkFrame &lastFrame() const { return m_frame; }
    const DodorCanvasScene &lastScene() const { return m_scenes[size_t(m_newest)]; }
    // Runs the renderer and fills the scene at the item's size; what a polish does.
    void drawFrame();
    // The lines of text the last frame painted, each a map of its "text", "colour" and "ground" as seen, its
    // "rect" in the item's points and its "pixels" as shown: what a check of the window's readable texts
    // measures here.
    Q_INVOKABLE QVariantList paintedTexts() const;
    // True once the last input handed over is drawn and the window has shown its scene (its picture can be
    // drawn on a worker a frame later). Read on the UI thread, between frames.
    bool showsLatestInput() const { return !m_inputUndrawn && !m_unshown[size_t(m_newest)]; }
    // A sync shows the newest scene once its picture is drawn; while it is still being drawn, the scene
    // before it if the window has yet to show that one, else nothing new until the picture is done. A
    // moving map's picture is then drawn while the window draws the frame before, not while the sync holds
    // both threads; the whole map, labels too, shows a frame later.
    enum class SceneToShow { newest, former, newestWhenDrawn, none };
    static SceneToShow sceneToShow(bool newestUnshown, bool newestPictureReady, bool formerUnshown);

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool drawsGeometry() const;
    void updateIfWaitedFor();
    // The newest scene is shown once its picture is drawn: the picture asks for that frame.
    void waitForNewestPicture();

    std::shared_ptr<DodorMapCanvasEngine> m_engine;
    DodorNetworkRenderInput m_input;
    DodorNetworkFrame m_frame;
    // Filled in turn; the newest and whether the window has yet to show each.
    std::array<DodorCanvasScene, 2> m_scenes;
    int m_newest = 0;
    std::array<bool, 2> m_unshown{};
    bool m_inputUndrawn = false;
    std::atomic<bool> m_updateWhenDrawn{false};
    DodorMapCanvasPictures m_pictures;
    bool m_toldSoftware = false;
    // Asked once a window on the render thread: is the window drawn in software? Then the passes from the
    // background to the nodes are drawn on the processor (see DodorMapCanvasRaster).
    bool m_rendererAsked = false;
    bool m_shapesOnProcessor = false;
};

} // namespace quorvel
