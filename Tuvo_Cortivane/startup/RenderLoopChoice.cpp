#include "RenderLoopChoice.h"

#include "support/Logger.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QSurfaceFormat>

namespace quorvel {

bool RenderLoopChoice::drawsInSoftware(QByteArrayView renderer)
{
    const QByteArray name = renderer.toByteArray().toLower();
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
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

QByteArray RenderLoopChoice::chooseFor(QByteArrayView renderer)
{
    if (qEnvironmentVariableIsSet("QSG_RENDER_LOOP") || !drawsInSoftware(renderer))
        return {};
    qputenv("QSG_RENDER_LOOP", "basic");
    // That loop draws every window with one context, made for the first window's format: a window with see-through
    // parts (the island, the cards) drawn with a context that has no alpha shows nothing where a compositor
    // blends it. Every window asks for an alpha channel, so the one context has it.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    Logger(QStringLiteral("App"))
        .info(u"🖥️", QStringLiteral("Drawing every window on the user-interface thread: the renderer (%1) draws in software")
                         .arg(QString::fromLatin1(renderer.toByteArray())));
    return QByteArrayLiteral("basic");
}

} // namespace quorvel
