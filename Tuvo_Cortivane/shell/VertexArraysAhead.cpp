#include "VertexArraysAhead.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QPlatformSurfaceEvent>
#include <QtQuick/QQuickWindow>

#include <atomic>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

// Mesa turns an array at its fifth update; an empty draw after a moved pointer is an update that draws nothing.
constexpr int updatesThatTurnTheArray = 5;

constexpr const char *followedProperty = "quorvelVertexArraysFollowed";

bool isMesa(QOpenGLFunctions &gl)
{
    const auto *version = reinterpret_cast<const char *>(gl.glGetString(GL_VERSION));
    return version && std::strstr(version, "Mesa");
}

// On the window's render thread with its context current, before the frame's first batch. Attribute 0 and the
// array buffer binding are left as a fresh context has them; Qt sets again what it needs after external commands.
void turnTheBoundArray(QQuickWindow &window)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLFunctions &gl = *context->functions();
    if (!isMesa(gl))
        return;
    window.beginExternalCommands();
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const float vertices[4] = {};
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    for (int update = 0; update < updatesThatTurnTheArray; ++update) {
        const quintptr offset = update % 2 ? sizeof(float) * 2 : 0;
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void *>(offset));
        gl.glDrawArrays(GL_POINTS, 0, 0);
    }
    gl.glDisableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glDeleteBuffers(1, &buffer);
    // An empty draw with no program of the window's own may set an error Qt would later read as its own.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    window.endExternalCommands();
}

} // namespace

void VertexArraysAhead::install()
{
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    static VertexArraysAhead *ahead = [] {
        auto *made = new VertexArraysAhead(qApp);
        qApp->installEventFilter(made);
        // Windows made before the filter came.
        for (QWindow *window : QGuiApplication::allWindows()) {
            if (auto *quick = qobject_cast<QQuickWindow *>(window))
                follow(*quick);
        }
        return made;
    }();
    Q_UNUSED(ahead);
}

void VertexArraysAhead::follow(QQuickWindow &window)
{
    if (window.property(followedProperty).toBool())
        return;
    window.setProperty(followedProperty, true);
    // Both signals come from the thread that renders the window, one after the other.
    auto armed = std::make_shared<std::atomic_bool>(true);
    QObject::connect(
        &window, &QQuickWindow::sceneGraphInitialized, &window, [armed] { armed->store(true); }, Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::beforeRendering, &window,
        [armed, window = &window] {
            if (armed->exchange(false))
                turnTheBoundArray(*window);
        },
        Qt::DirectConnection);
}

bool VertexArraysAhead::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
            follow(*window);
    }
    return false;
}

} // namespace quorvel
