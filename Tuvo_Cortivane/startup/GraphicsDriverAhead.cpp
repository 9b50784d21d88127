#include "GraphicsDriverAhead.h"

#include "RenderLoopChoice.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtQuick/QQuickWindow>

namespace quorvel {

GraphicsDriverAhead::GraphicsDriverAhead()
{
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb") {
        // The offscreen and minimal platforms draw no window a user sees.
        m_readAtEnd = platform != u"offscreen" && platform != u"minimal";
        return;
    }
    // The question Qt Quick's render loop asks first: answering it opens the driver and makes a trial context.
    m_worker = std::thread([this] {
        QOpenGLContext::supportsThreadedOpenGL();
        m_renderer = RenderLoopChoice::rendererOfTrialContext();
    });
}

GraphicsDriverAhead::~GraphicsDriverAhead()
{
    // Without a trial (offscreen, or drawing other than with OpenGL) Qt's choice stands: an empty renderer would
    // read as a trial that failed.
    const bool tried = m_worker.joinable() || m_readAtEnd;
    if (m_worker.joinable())
        m_worker.join();
    if (m_readAtEnd)
        m_renderer = RenderLoopChoice::rendererOfTrialContext();
    if (tried)
        RenderLoopChoice::chooseFor(m_renderer);
}

} // namespace quorvel
