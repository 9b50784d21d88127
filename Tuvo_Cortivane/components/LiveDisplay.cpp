/*
 * Combines the active flag with the item's on-screen state into one live flag, worked out again
 * when either input changes and signalled only when the result differs.
 */
#include "LiveDisplay.h"

#include "LivePace.h"

#include <QtQuick/QQuickItem>

namespace quorvel {

LiveDisplay::LiveDisplay(QObject *attachee)
    : QObject(attachee)
{
    // An attachee that is not a QQuickItem has no on-screen state to watch, so live then follows
    // active alone.
    if (auto *item = qobject_cast<QQuickItem *>(attachee)) {
        m_item = true;
        m_onScreen.setItem(item);
        connect(&m_onScreen, &ItemOnScreenWatch::onScreenChanged, this, &LiveDisplay::updateLive);
    }
}

LiveDisplay *LiveDisplay::qmlAttachedProperties(QObject *object)
{
    return new LiveDisplay(object);
}

int LiveDisplay::framesCeiling() const
{
    return LivePace::paced() ? LivePace::framesPerSecond : framesPerSecond;
}

void LiveDisplay::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    updateLive();
}

void LiveDisplay::updateLive()
{
    const bool live = m_active && (!m_item || m_onScreen.isOnScreen());
    if (live == m_live)
        return;
    m_live = live;
    Q_EMIT liveChanged();
}

} // namespace quorvel
