#pragma once

#include "EchoSphereRenderer.h"

#include <QtQuick/QQuickWindow>

#include <memory>

namespace quorvel::test {

// The voice spheres of a window, stepped as their pace and its render loop step them (a moving sphere's tick, a
// picture owed in the window's afterAnimating) on a clock of their own: how many of those shown moved over a few
// frames.
class SphereFrames
{
public:
    explicit SphereFrames(QQuickWindow *window)
        : m_window(window)
        , m_spheres(window->findChildren<EchoSphereRenderer *>())
    {
        for (EchoSphereRenderer *sphere : std::as_const(m_spheres))
            sphere->setFrameClock([now = m_now] { return *now; });
    }

    qsizetype count() const { return m_spheres.size(); }

    // One frame for a sphere that came to rest to draw its picture, then the frames it is watched over.
    int movedOver(int frames = 5)
    {
        step();
        QList<EchoSphereSignal> before;
        for (EchoSphereRenderer *sphere : std::as_const(m_spheres))
            before.append(sphere->signal());
        for (int frame = 0; frame < frames; ++frame)
            step();
        int moved = 0;
        for (qsizetype i = 0; i < m_spheres.size(); ++i)
            moved += m_spheres[i]->isVisible() && !(m_spheres[i]->signal() == before[i]);
        return moved;
    }

private:
    void step()
    {
        *m_now += 1.0 / EchoSphereRenderer::framesPerSecond;
        for (EchoSphereRenderer *sphere : std::as_const(m_spheres))
            sphere->paceTick();
        Q_EMIT m_window->afterAnimating();
    }

    QQuickWindow *m_window;
    QList<EchoSphereRenderer *> m_spheres;
    std::shared_ptr<double> m_now = std::make_shared<double>(0);
};

} // namespace quorvel::test
