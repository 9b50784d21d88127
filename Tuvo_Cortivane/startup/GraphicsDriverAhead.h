#pragma once

#include <thread>

namespace quorvel {

// Loads the OpenGL driver of the X display and tries a context on a worker thread, as Qt Quick does before its
// first window, while the user-interface thread has the first window's QML read: the window would otherwise do
// it only once that QML is read, and the two take about as long. Its end waits for the worker and has to come
// before the first Qt Quick window is made: Qt keeps the answer (whether contexts may live on other threads,
// which picks the render loop) and is not to be asked it from two threads at once. Only under X11 with OpenGL
// drawing; elsewhere it does nothing.
class GraphicsDriverAhead
{
public:
    GraphicsDriverAhead();
    ~GraphicsDriverAhead();

    GraphicsDriverAhead(const GraphicsDriverAhead &) = delete;
    GraphicsDriverAhead &operator=(const GraphicsDriverAhead &) = delete;

private:
    std::thread m_worker;
};

} // namespace quorvel
