/*
 * Takes its parent item under watch only once QML has completed the object, and passes on each
 * visibility change.
 */
#include "OnScreenWatch.h"

#include <QtQuick/QQuickItem>

namespace quorvel {

OnScreenWatch::OnScreenWatch(QObject *parent)
    : QObject(parent)
{
    connect(&m_watch, &ItemOnScreenWatch::onScreenChanged, this, &OnScreenWatch::onScreenChanged);
}

void OnScreenWatch::componentComplete()
{
    m_watch.setItem(qobject_cast<QQuickItem *>(parent()));
}

} // namespace quorvel
