#pragma once

#include <QtCore/QByteArray>

#include <thread>

namespace quorvel {

// Loads the OpenGL driver of the X display and tries a context on a worker thread, as Qt Quick does before its
// first window, while the user-interface thread has the first window's QML read: the window would otherwise do
// it only once that QML is read, and the two take about as long. The same worker reads the renderer's name, which
// picks the render loop (`RenderLoopChoice`). Its end waits for the worker, makes that choice, and has to come
// before the first Qt Quick window is made: Qt keeps the answer (whether contexts may live on other threads) and
// the loop, and is not to be asked from two threads at once. Under X11 with OpenGL drawing; on another window
// system with OpenGL the renderer is read at the end, on the user-interface thread; elsewhere it does nothing.
class GraphicsDriverAhead
{
public:
    GraphicsDriverAhead();
    ~GraphicsDriverAhead();

    GraphicsDriverAhead(const GraphicsDriverAhead &) = delete;
    GraphicsDriverAhead &operator=(const GraphicsDriverAhead &) = delete;

private:
    std::thread m_worker;
    bool m_readAtEnd = false;
    QByteArray m_renderer;
};

} // namespace quorvel
