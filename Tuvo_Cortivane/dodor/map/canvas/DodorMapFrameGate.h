#pragma once

#include "dodormap/DodorMapCamera.h"
#include "dodormap/DodorNetworkRenderInput.h"

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

class DodorMapCanvasEngine;

// Lets a map frame through only when it would show something the last one did not: another input (hover,
// search, selection, data, panels, appearance), a camera or layout change, or motion the engine stepped over
// nodes it moves. A still map (paused, held by a hover, or with no node to move) then draws no frame at all
// while its tick keeps running.
// Comparisons are cheap: an unchanged list or table shares its data with the one kept.
class DodorMapFrameGate
{
public:
    // True when a frame of `input` over `engine` as it is now differs from the last one let through; that
    // frame is then the one kept.
    bool admit(const DodorNetworkRenderInput &input, const DodorMapCanvasEngine &engine);
    // The next frame goes through whatever it shows: the canvas it is drawn on changed or reappeared.
    void reset() { m_last.reset(); }

private:
    struct Shown
    {
        DodorNetworkRenderInput input;
        DodorMapCamera camera;
        QHash<QString, QPointF> positions;
        double motionTime = 0;
    };
    std::optional<Shown> m_last;
};

} // namespace quorvel
