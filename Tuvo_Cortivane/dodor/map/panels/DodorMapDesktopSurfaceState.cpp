/*
 * Chooses one of two fixed looks from two desktop flags, worked out on each read.
 */
#include "DodorMapDesktopSurfaceState.h"

namespace quorvel {

// Either flag alone is enough for the opaque look: border opacity 0.2 and no shadow. With both off
// it is 0.08 with a shadow.
DodorMapDesktopSurfaceState::Look DodorMapDesktopSurfaceState::look(bool reduceTransparency, bool increasedContrast)
{
    if (reduceTransparency || increasedContrast)
        return {true, opaqueBorderOpacity, false};
    return {false, translucentBorderOpacity, true};
}

DodorMapDesktopSurfaceState::DodorMapDesktopSurfaceState(QObject *parent)
    : QObject(parent)
{
}

void DodorMapDesktopSurfaceState::setReduceTransparency(bool on)
{
    if (on == m_reduceTransparency)
        return;
    m_reduceTransparency = on;
    Q_EMIT lookChanged();
}

void DodorMapDesktopSurfaceState::setIncreasedContrast(bool on)
{
    if (on == m_increasedContrast)
        return;
    m_increasedContrast = on;
    Q_EMIT lookChanged();
}

} // namespace quorvel
