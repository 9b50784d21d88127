/*
 * Keeps the window's form and announces real changes only, so setting the same value again wakes
 * no binding.
 */
#include "CompanionPanelChrome.h"

namespace quorvel {

CompanionPanelChrome::CompanionPanelChrome(bool collapsed, double expandedHeight, QObject *parent)
    : QObject(parent)
    , m_collapsed(collapsed)
    , m_expandedHeight(expandedHeight)
{
}

void CompanionPanelChrome::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    // Stored before the signal, so a slot reading it back gets the new value.
    m_collapsed = collapsed;
    Q_EMIT isCollapsedChanged();
}

void CompanionPanelChrome::setExpandedHeight(double height)
{
    if (m_expandedHeight == height)
        return;
    m_expandedHeight = height;
    Q_EMIT expandedHeightChanged();
}

} // namespace quorvel
