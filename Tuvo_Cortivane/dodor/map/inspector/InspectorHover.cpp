/*
 * Merges reported frames by key and finds the node under the pointer, testing the visible list
 * before its rows.
 */
#include "InspectorHover.h"

namespace quorvel {

void InspectorHoverFrames::reduce(Value &value, const Value &next)
{
    for (auto it = next.cbegin(); it != next.cend(); ++it)
        value.insert(it.key(), it.value());
}

bool InspectorHover::contains(const QRectF &rect, const QPointF &point)
{
    const QRectF r = rect.normalized();
    // Of two rows meeting at y = 20, a pointer at exactly 20 hits only the lower one.
    return !r.isEmpty() && point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() &&
           point.y() < r.bottom();
}

std::optional<QString> InspectorHover::hitNodeID() const
{
    if (!pointer || frames.isEmpty())
        return std::nullopt;
    const auto viewport = frames.constFind(InspectorHoverFrames::viewportKey);
    if (viewport == frames.cend() || !contains(viewport->frame, *pointer))
        return std::nullopt;
    for (const InspectorHoverFrame &entry : frames) {
        // The viewport's own entry is also in this loop; having no node, it is passed over.
        if (entry.nodeID && contains(entry.frame, *pointer))
            return entry.nodeID;
    }
    return std::nullopt;
}

} // namespace quorvel
