#include "RenderLoopChoice.h"

#include "LivePace.h"
#include "support/Logger.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QSurfaceFormat>

#include <atomic>

namespace quorvel {

bool RenderLoopChoice::drawsInSoftware(QByteArrayView renderer)
{
    const QByteArray name = renderer.toByteArray().toLower();
    // Mesa's rasterizers, then what virtual machines' drivers report (VMware's and VirtualBox's SVGA3D, QEMU's virgl,
    // WSL's D3D12 over Microsoft's Basic Render Driver; WSL over a real graphics card names that card instead).
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swr (", "svga3d", "virgl",
                                 "microsoft basic render driver"}) {
        if (name.contains(software))
            return true;
    }
    return false;
}

QByteArray RenderLoopChoice::rendererOfTrialContext()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

QByteArray RenderLoopChoice::loopFor(QByteArrayView renderer, bool userNamedALoop)
{
    return !userNamedALoop && (renderer.isEmpty() || drawsInSoftware(renderer)) ? QByteArrayLiteral("basic") : QByteArray();
}

bool RenderLoopChoice::userNamedALoop()
{
    return !qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP");
}

QSurfaceFormat RenderLoopChoice::formatFor(const QSurfaceFormat &format, QByteArrayView loop)
{
    if (loop != "basic")
        return format;
    // That loop draws every window with one context, made for the first window's format: a window with see-through
    // parts (the island, the cards) drawn with a context that has no alpha shows nothing where a compositor
    // blends it.
    QSurfaceFormat withAlpha = format;
    withAlpha.setAlphaBufferSize(8);
    return withAlpha;
}

namespace {

std::atomic<bool> softwareDrawing{false};

} // namespace

bool RenderLoopChoice::windowsDrawInSoftware()
{
    return softwareDrawing.load();
}

QByteArray RenderLoopChoice::chooseFor(QByteArrayView renderer)
{
    softwareDrawing = renderer.isEmpty() || drawsInSoftware(renderer);
    // Every frame drawn in software draws its whole window: live values reach their displays on a slower beat.
    LivePace::setPaced(softwareDrawing);
    const QByteArray loop = loopFor(renderer, userNamedALoop());
    if (loop.isEmpty())
        return loop;
    qputenv("QSG_RENDER_LOOP", loop);
    QSurfaceFormat::setDefaultFormat(formatFor(QSurfaceFormat::defaultFormat(), loop));
    Logger(QStringLiteral("App"))
        .info(u"🖥️", renderer.isEmpty()
                         ? QStringLiteral("Drawing every window on the user-interface thread: no trial OpenGL context could be made")
                         : QStringLiteral("Drawing every window on the user-interface thread: the renderer (%1) draws in software")
                               .arg(QString::fromLatin1(renderer.toByteArray())));
    return loop;
}

} // namespace quorvel
