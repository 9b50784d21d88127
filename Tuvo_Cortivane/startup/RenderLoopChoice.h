#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtGui/QSurfaceFormat>

namespace quorvel {

// Which of Qt Quick's render loops the app draws its windows with. Qt takes its threaded loop wherever the OpenGL
// driver lets a context live on another thread, and the software renderers (Mesa's llvmpipe, softpipe, swrast and
// swr; a virtual machine's SVGA3D, virgl or WSL's Microsoft Basic Render Driver: every virtual machine, and every
// computer without its graphics driver) say they do; yet there two windows' render threads drawing and swapping at
// the same moment fault inside the driver now and then, and the app ends. Every window is drawn on the
// user-interface thread there (the basic loop), which never runs two frames at once; so it is where no trial
// context could be made and the renderer is unknown. With a hardware driver Qt keeps its own choice. A loop the
// user names in QSG_RENDER_LOOP is left as it is; an empty one names none, as Qt reads it.
class RenderLoopChoice
{
public:
    // Whether the OpenGL renderer of that name draws in software.
    static bool drawsInSoftware(QByteArrayView renderer);

    // The renderer a trial OpenGL context reports (GL_RENDERER); empty where no context can be made. Safe on a
    // worker thread with X11's OpenGL (the trial surface is a pixel buffer, not a window).
    static QByteArray rendererOfTrialContext();

    // The loop for `renderer` ("basic"), or empty where Qt's choice stands: always so when the user named one. An
    // empty `renderer` is a trial context that failed.
    static QByteArray loopFor(QByteArrayView renderer, bool userNamedALoop);
    // Whether QSG_RENDER_LOOP names a loop (set and not empty).
    static bool userNamedALoop();
    // The surface format every window asks for with that loop: its one context has the alpha channel the
    // see-through windows need.
    static QSurfaceFormat formatFor(const QSurfaceFormat &format, QByteArrayView loop);

    // Applies the loop for `renderer` (from QSG_RENDER_LOOP and the default surface format), and the live pace
    // (LivePace) drawing in software takes, before the first Qt Quick window is made (Qt reads the choice once, as it
    // makes the first window). Returns the loop chosen.
    static QByteArray chooseFor(QByteArrayView renderer);
    // Whether the renderer chooseFor() was given draws in software (or is unknown); false until it is called.
    static bool windowsDrawInSoftware();
};

} // namespace quorvel
