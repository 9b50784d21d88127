#pragma once

#include <QtCore/QByteArray>

#include <memory>

namespace quorvel {

// Loads the X server's OpenGL driver on a thread of its own, over a connection of its own, while the app sets
// itself up: Qt loads it on the user-interface thread when the first window is made, and the first frame waits
// for it (a software driver with its compiler is tens of milliseconds). Qt's own load then finds it loaded.
class GraphicsDriverWarmUp
{
public:
    // Whether the app will draw through GLX on an X display: the platform is xcb, asked for or Qt's own choice
    // outside a Wayland session, and a display is named.
    static bool drawsOnXDisplay(const QByteArray &qtPlatform, const QByteArray &display, bool waylandSession);
    // For this process's environment, before the application object; none where it would not draw on X.
    static std::unique_ptr<GraphicsDriverWarmUp> startForThisProcess();

    explicit GraphicsDriverWarmUp(const QByteArray &display);
    // Releases.
    ~GraphicsDriverWarmUp();
    GraphicsDriverWarmUp(const GraphicsDriverWarmUp &) = delete;
    GraphicsDriverWarmUp &operator=(const GraphicsDriverWarmUp &) = delete;

    // Once Qt's connection holds the driver (the first window is made): the warm-up's connection closes, at once
    // or when its thread is done. Never waits.
    void release();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvel
