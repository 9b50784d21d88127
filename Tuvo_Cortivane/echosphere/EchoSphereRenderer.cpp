/*
 * Steps the voice sphere on the GUI thread and hands the result to the scene graph. A moving
 * sphere is stepped by its pace timer, while a single owed picture or a capture is served from the
 * window's afterAnimating signal; both paths lead to advanceFrame. That reads the level, advances
 * signal and motion, rebuilds the mesh if its dot count changed and calls update, after which
 * updatePaintNode passes the stored state to the node. Visibility, window, stillness and on-screen
 * changes reset the time base where needed and start or stop the timer.
 */
#include "EchoSphereRenderer.h"

#include "EchoSphereNode.h"

#include <QtQuick/QQuickItemGrabResult>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>

#include <algorithm>
#include <chrono>

namespace quorvel {

namespace {

// In seconds: the longest time step after a stall, so the animation does not jump.
constexpr double longestFrame = 0.05;

} // namespace

EchoSphereRenderer::EchoSphereRenderer(QQuickItem *parent)
    : QQuickItem(parent)
    , m_frameClock([] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); })
    , m_random(echoSphereSystemRandom())
{
    setFlag(ItemHasContents);
    m_pace.setTimerType(Qt::PreciseTimer);
    // Integer division makes this 33 ms, slightly faster than 30 frames a second.
    m_pace.setInterval(1000 / framesPerSecond);
    // Drawn in software its window draws whole at each frame: the frames are drawn on the live pace's beat.
    connect(&m_pace, &QTimer::timeout, this, [this] { m_paced.changed(); });
    m_onScreen.setItem(this);
    // Seen again: the time it was away is no animation time, and it moves on.
    connect(&m_onScreen, &ItemOnScreenWatch::onScreenChanged, this, [this] {
        if (m_onScreen.isOnScreen()) {
            m_lastFrame.reset();
            redrawOnce();
        }
        updatePace();
    });
    // Made with a parent already on screen, the scene change came before this class existed.
    if (window())
        followWindow(window());
}

EchoSphereRenderer::~EchoSphereRenderer()
{
    disconnect(m_frameLoop);
    // Whoever waits for a picture is never left waiting.
    if (m_captureNextFrame)
        std::exchange(m_captureNextFrame, {})(std::nullopt);
}

void EchoSphereRenderer::setMood(EchoSphereMood mood)
{
    if (mood == m_mood)
        return;
    m_mood = mood;
    Q_EMIT moodChanged();
}

QString EchoSphereRenderer::moodText() const
{
    return toString(m_mood);
}

void EchoSphereRenderer::setMoodText(const QString &mood)
{
    setMood(parseEchoSphereMood(mood).value_or(EchoSphereMood::resting));
}

void EchoSphereRenderer::setLevel(const QJSValue &level)
{
    m_level = level;
    Q_EMIT levelChanged();
}

void EchoSphereRenderer::setLevelProvider(std::function<float()> provider)
{
    m_levelProvider = std::move(provider);
}

void EchoSphereRenderer::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    redrawOnce();
    Q_EMIT appearanceChanged();
}

void EchoSphereRenderer::setStill(bool still)
{
    if (still == m_still)
        return;
    m_still = still;
    // Moving again: the time it stood still is no animation time.
    m_lastFrame.reset();
    redrawOnce();
    updatePace();
    Q_EMIT stillChanged();
}

// The flag alone draws nothing: update() makes the window produce a frame, and its afterAnimating
// handler then sees the flag and advances once, even for a still sphere.
void EchoSphereRenderer::redrawOnce()
{
    m_frameOwed = true;
    update();
}

void EchoSphereRenderer::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    redrawOnce();
    Q_EMIT appearanceChanged();
}

void EchoSphereRenderer::setFrameClock(std::function<double()> seconds)
{
    m_frameClock = std::move(seconds);
    m_lastFrame.reset();
}

void EchoSphereRenderer::setRandom(EchoSphereRandom random)
{
    m_random = std::move(random);
    m_mesh.reset();
}

void EchoSphereRenderer::setCaptureNextFrame(CaptureHook hook)
{
    m_captureNextFrame = std::move(hook);
    // Asks the window for a frame, as a still sphere has no timer tick that would pick the request
    // up.
    update();
}

EchoSphereRenderer::CaptureHook EchoSphereRenderer::takeCaptureNextFrame()
{
    // Exchanged rather than just moved, because a moved-from std::function is not guaranteed to be
    // empty and the request could seem to be still there.
    return std::exchange(m_captureNextFrame, {});
}

bool EchoSphereRenderer::canDraw() const
{
    QQuickWindow *shown = window();
    if (!shown)
        return false;
    const QSGRendererInterface *renderer = shown->rendererInterface();
    return renderer && QSGRendererInterface::isApiRhiBased(renderer->graphicsApi());
}

// A provider set from C++ wins over the property; after it come a callable, then a plain number,
// and 0 when there is none of these.
float EchoSphereRenderer::readLevel()
{
    if (m_levelProvider)
        return m_levelProvider();
    if (m_level.isCallable())
        return float(m_level.call().toNumber());
    if (m_level.isNumber())
        return float(m_level.toNumber());
    return 0;
}

EchoSphereFrame::Size EchoSphereRenderer::frameSize() const
{
    // Width and height go in as device pixels, followed by the logical width: an item 200 wide at
    // a ratio of 1.5 gives 300 and 200.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return {width() * ratio, height() * ratio, width()};
}

void EchoSphereRenderer::advanceFrame()
{
    // Taken before any other work, so a request made while this frame is being computed waits for
    // the next one.
    CaptureHook capture = std::exchange(m_captureNextFrame, {});
    ++m_framesAdvanced;
    m_frameOwed = false;

    const double now = m_frameClock();
    // Zero on the first frame after a reset, so a pause adds no motion. Otherwise a gap of 0.2 s
    // counts as 0.05 s, and a clock that went backwards counts as 0. On the paced path the limit
    // is one and a half beats: a beat of 100 ms would allow 0.15 s.
    double dt = 0;
    if (m_lastFrame)
        dt = std::clamp(now - *m_lastFrame, 0.0, LivePace::paced() ? 1.5 * LivePace::softwareBeat.count() / 1000.0 : longestFrame);
    m_lastFrame = now;

    m_signal.update(m_mood, dt, readLevel());
    m_motion.advance(dt, m_signal.level, m_reduceMotion);

    const EchoSphereFrame::Size size = frameSize();
    // Signal and motion have already moved on by now; what is skipped is the drawing, and a
    // waiting capture hears at once that there is no picture.
    if (size.pixelWidth <= 0 || size.pixelHeight <= 0 || !canDraw()) {
        if (capture)
            capture(std::nullopt);
        return;
    }
    const int count = EchoSphereFrame::dotCount(size);
    if (!m_mesh || m_mesh->dotCount() != count) {
        m_mesh = std::make_shared<const EchoSphereMesh>(EchoSphereMesh::make(count, m_random));
        // Tells the node to upload the new mesh, which it would otherwise take for the one it
        // holds.
        ++m_meshGeneration;
    }
    m_uniforms = EchoSphereFrame::uniforms(m_signal, m_motion, size, m_dark);
    m_threads = EchoSphereFrame::drawsThreads(m_signal);
    update();
    if (capture)
        answerCapture(std::move(capture));
}

void EchoSphereRenderer::answerCapture(CaptureHook hook)
{
    // The grab finishes later, so the hook is normally answered from its ready signal; a null
    // result means no grab was started and is answered here.
    const QSharedPointer<QQuickItemGrabResult> grab = grabToImage();
    if (!grab) {
        hook(std::nullopt);
        return;
    }
    auto shared = std::make_shared<CaptureHook>(std::move(hook));
    connect(grab.data(), &QQuickItemGrabResult::ready, this, [grab, shared] {
        const QImage image = grab->image();
        (*shared)(image.isNull() ? std::nullopt : std::optional<QImage>(image));
    });
}

void EchoSphereRenderer::followWindow(QQuickWindow *shown)
{
    disconnect(m_frameLoop);
    m_lastFrame.reset();
    updatePace();
    if (!shown)
        return;
    // A picture owed (or a capture asked for) is drawn in the next frame the window draws; the moving sphere's
    // frames come from the pace, so a frame drawn for it asks for no next one.
    m_frameLoop = connect(shown, &QQuickWindow::afterAnimating, this, [this] {
        if (isVisible() && (m_frameOwed || m_captureNextFrame))
            advanceFrame();
    });
    redrawOnce();
}

// A tick that finds the sphere still, hidden or off screen draws nothing and lets updatePace stop
// the timer.
void EchoSphereRenderer::paceTick()
{
    if (window() && isVisible() && !m_still && m_onScreen.isOnScreen())
        advanceFrame();
    else
        updatePace();
}

void EchoSphereRenderer::updatePace()
{
    const bool moving = window() && isVisible() && !m_still && m_onScreen.isOnScreen();
    // A running timer is left alone, since starting it again would restart its interval and delay
    // the next frame.
    if (moving && !m_pace.isActive())
        m_pace.start();
    else if (!moving)
        m_pace.stop();
}

void EchoSphereRenderer::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        followWindow(value.window);
    else if (change == ItemVisibleHasChanged && value.boolValue) {
        // Hidden time is no animation time.
        m_lastFrame.reset();
        redrawOnce();
    }
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged)
        updatePace();
}

void EchoSphereRenderer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new picture; a new size can change the dot count and the uniforms.
    if (newGeometry.size() != oldGeometry.size())
        redrawOnce();
}

// The scene graph calls this while the GUI thread is blocked, so the members advanceFrame wrote
// can be read without a lock. If nothing can be drawn the old node is deleted here, and a later
// call builds a fresh one.
QSGNode *EchoSphereRenderer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!canDraw() || !m_mesh || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<EchoSphereNode *>(old);
    if (!node)
        node = new EchoSphereNode;
    EchoSphereNode::Frame frame;
    frame.mesh = m_mesh;
    frame.meshGeneration = m_meshGeneration;
    frame.uniforms = m_uniforms;
    frame.history = m_signal.history;
    frame.threads = m_threads;
    frame.additive = m_dark;
    frame.itemSize = size();
    node->update(frame);
    return node;
}

void EchoSphereRenderer::releaseResources()
{
    // Makes the next paint pass copy the mesh into the node again, though the mesh itself is
    // unchanged.
    m_meshGeneration += 1;
}

} // namespace quorvel
