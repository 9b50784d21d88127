#include "IslandPresence.h"

namespace quorvel {

IslandPresence &IslandPresence::shared()
{
    static IslandPresence *instance = new IslandPresence;
    return *instance;
}

void IslandPresence::setIsland(Island island)
{
    m_island = std::move(island);
}

bool IslandPresence::isVisible() const
{
    return m_island.isVisible && m_island.isVisible();
}

bool IslandPresence::hostsCaptureStates() const
{
    return m_island.hostsCaptureStates && m_island.hostsCaptureStates();
}

void IslandPresence::setKeyFocus(bool focus)
{
    if (m_island.setKeyFocus)
        m_island.setKeyFocus(focus);
    else
        noteKeyFocus(focus);
}

} // namespace quorvel
