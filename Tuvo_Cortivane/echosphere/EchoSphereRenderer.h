#pragma once

#include "calls/EchoSphereFrame.h"
#include "calls/EchoSphereMesh.h"
#include "calls/EchoSphereRandom.h"

#include "ItemOnScreenWatch.h"
#include "LivePace.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtQml/QJSValue>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Draws the voice sphere through the scene graph: a soft glow, the threads and the dots, 30 frames a second (drawn
// in software, at the live pace: LivePace, its time step up to a beat and a half) while on screen (ItemOnScreenWatch: not while its window is minimised or covered, or the sphere is
// scrolled or clipped away; its own precise timer, not every frame the window could draw; dt clamped to 0…0.05 s)
// unless it is `still` (a call
// that failed or ended): then it draws its picture once, again only when its size or appearance changes,
// and asks for no next frame. Glow quad, threads as indexed lines and dots as points, with GLSL 440 shaders baked at build time (qt6_add_shaders). Without a GPU
// scene graph (the software backend) it draws nothing. Its pictures in tests come from tuvo-scene-pictures,
// a child on a private Xvfb with Mesa's software OpenGL.
class EchoSphereRenderer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mood READ moodText WRITE setMoodText NOTIFY moodChanged)
    // A function returning the raw level (called once per frame), or a number.
    Q_PROPERTY(QJSValue level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY appearanceChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY appearanceChanged)
    // Held still: what it shows is over, so nothing moves and no frame is drawn at rest.
    Q_PROPERTY(bool still READ isStill WRITE setStill NOTIFY stillChanged)

public:
    static constexpr int framesPerSecond = 30;

    // Called once, with the picture of the frame the request was taken at, or none.
    using CaptureHook = std::function<void(std::optional<QImage>)>;

    explicit EchoSphereRenderer(QQuickItem *parent = nullptr);
    ~EchoSphereRenderer() override;

    EchoSphereMood mood() const { return m_mood; }
    void setMood(EchoSphereMood mood);
    QString moodText() const;
    void setMoodText(const QString &mood);
    QJSValue level() const { return m_level; }
    void setLevel(const QJSValue &level);
    void setLevelProvider(std::function<float()> provider);
    bool isDark() const { return m_dark; }
    void setDark(bool dark);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool isStill() const { return m_still; }
    void setStill(bool still);
    // One step of the moving sphere, as its pace steps it: it advances while it moves where it is seen.
    void paceTick();
    // Frames advanced so far (what a still sphere stops adding to).
    int framesAdvanced() const { return m_framesAdvanced; }

    // Seconds of a monotonic clock; a steady clock unless a picture tool or test steps frames itself.
    void setFrameClock(std::function<double()> seconds);
    // Where the dots lie comes from `random` (pictures of tests draw the same sphere each run).
    void setRandom(EchoSphereRandom random);

    // Replaces any request not yet taken; the next frame takes it at its start.
    void setCaptureNextFrame(CaptureHook hook);
    // Removes a request no frame took.
    CaptureHook takeCaptureNextFrame();

    const EchoSphereSignal &signal() const { return m_signal; }
    int dotCount() const { return m_mesh ? m_mesh->dotCount() : 0; }
    // False under the software scene graph, or before the item is in a window.
    bool canDraw() const;

    // One frame's work on the user-interface thread: level, signal, motion, mesh size, uniforms.
    void advanceFrame();

Q_SIGNALS:
    void moodChanged();
    void levelChanged();
    void appearanceChanged();
    void stillChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void releaseResources() override;

private:
    float readLevel();
    EchoSphereFrame::Size frameSize() const;
    void followWindow(QQuickWindow *window);
    // Runs the pace while the sphere moves where it is seen.
    void updatePace();
    void answerCapture(CaptureHook hook);
    void redrawOnce();

    EchoSphereMood m_mood = EchoSphereMood::resting;
    QJSValue m_level;
    std::function<float()> m_levelProvider;
    bool m_dark = true;
    bool m_reduceMotion = false;
    bool m_still = false;
    // A still sphere draws one more frame: its picture changed (size, appearance) or it has none yet.
    bool m_frameOwed = true;
    int m_framesAdvanced = 0;
    CaptureHook m_captureNextFrame;

    EchoSphereSignal m_signal;
    EchoSphereFrame::Motion m_motion;
    EchoUniforms m_uniforms{};
    bool m_threads = true;
    std::function<double()> m_frameClock;
    std::optional<double> m_lastFrame;
    std::shared_ptr<const EchoSphereMesh> m_mesh;
    int m_meshGeneration = 0;
    EchoSphereRandom m_random;
    QMetaObject::Connection m_frameLoop;
    // Moves the sphere on while it moves and is on screen.
    QTimer m_pace;
    PacedSignal m_paced{[this] { paceTick(); }};
    ItemOnScreenWatch m_onScreen;
};

} // namespace quorvel
