#include "GraphicsDriverAhead.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtQuick/QQuickWindow>

namespace quorvel {

GraphicsDriverAhead::GraphicsDriverAhead()
{
    if (QGuiApplication::platformName() != u"xcb" || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    // The question Qt Quick's render loop asks first: answering it opens the driver and makes a trial context.
    m_worker = std::thread([] { QOpenGLContext::supportsThreadedOpenGL(); });
}

GraphicsDriverAhead::~GraphicsDriverAhead()
{
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace quorvel
