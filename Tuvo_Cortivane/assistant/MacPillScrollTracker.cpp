/*
 * Decides from a flickable's geometry and moving state whether the pill is hidden. setFlickable
 * connects to the notify signals of an item it knows only by property names. Geometry signals end
 * in moved(), which compares the new position with the last one through reduce(), while a change
 * of moving goes to scrollingChanged(). m_position and m_isScrolling carry state between signals,
 * so both start afresh when the item changes.
 */
#include "MacPillScrollTracker.h"

#include <QtCore/QMetaProperty>

namespace quorvel {

MacPillScrollTracker::MacPillScrollTracker(QObject *parent)
    : QObject(parent)
{
}

std::optional<bool> MacPillScrollTracker::reduce(bool isScrolling, Position before, Position after)
{
    // Tested before scrolling state and direction, so even a downward move shows the pill here.
    // With originY 0, contentHeight 1000, height 600, no margin and contentY 370, toBottom is 30,
    // within 40, so the answer is false.
    if (after.toBottom <= nearEnd)
        return false;
    if (!isScrolling)
        return std::nullopt;
    const double delta = after.offset - before.offset;
    if (delta > step)
        return true;
    if (delta < -step)
        return false;
    // Moves of up to 2 px either way, such as 100 to 102, leave the flag alone.
    return std::nullopt;
}

void MacPillScrollTracker::setFlickable(QObject *flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable)
        m_flickable->disconnect(this);
    m_flickable = flickable;
    m_position.reset();
    m_isScrolling = false;
    if (flickable) {
        const QMetaObject *meta = flickable->metaObject();
        const auto follow = [&](const char *name, const char *slot) {
            const int index = meta->indexOfProperty(name);
            if (index < 0)
                return;
            const QMetaProperty property = meta->property(index);
            // A property without a notify signal is skipped silently. Slots are looked up by
            // signature text, so renaming one fails at run time, not at compile time.
            if (property.hasNotifySignal())
                connect(flickable, property.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot(slot)));
        };
        follow("moving", "readMoving()");
        for (const char *name : {"contentY", "originY", "contentHeight", "height", "bottomMargin"})
            follow(name, "readGeometry()");
        m_position = readPosition();
    }
    Q_EMIT flickableChanged();
}

void MacPillScrollTracker::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    Q_EMIT hiddenChanged();
}

void MacPillScrollTracker::scrollingChanged(bool scrolling)
{
    m_isScrolling = scrolling;
    if (!scrolling)
        setHidden(false);
}

void MacPillScrollTracker::moved(Position position)
{
    // With no earlier position the move counts as zero, so a first reading leaves the flag alone.
    const Position before = m_position.value_or(position);
    m_position = position;
    if (before == position)
        return;
    if (const std::optional<bool> next = reduce(m_isScrolling, before, position))
        setHidden(*next);
}

MacPillScrollTracker::Position MacPillScrollTracker::readPosition() const
{
    if (!m_flickable)
        return {};
    const double contentY = m_flickable->property("contentY").toDouble();
    // A list's content starts at its origin, which moves as the heights of rows not built yet are estimated.
    const double toBottom = m_flickable->property("originY").toDouble() + m_flickable->property("contentHeight").toDouble()
                            + m_flickable->property("bottomMargin").toDouble()
                            - m_flickable->property("height").toDouble() - contentY;
    return {contentY, toBottom};
}

void MacPillScrollTracker::readMoving()
{
    if (m_flickable)
        scrollingChanged(m_flickable->property("moving").toBool());
}

void MacPillScrollTracker::readGeometry()
{
    moved(readPosition());
}

} // namespace quorvel
