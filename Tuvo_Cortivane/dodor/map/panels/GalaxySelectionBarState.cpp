/*
 * Stores the selection count and status text and emits one shared signal only when either really
 * changes, so bound views read the derived text and flag again.
 */
#include "GalaxySelectionBarState.h"

namespace quorvel {

GalaxySelectionBarState::GalaxySelectionBarState(QObject *parent)
    : QObject(parent)
{
}

void GalaxySelectionBarState::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT changed();
}

void GalaxySelectionBarState::setStatusMessage(const QString &message)
{
    if (message == m_statusMessage)
        return;
    m_statusMessage = message;
    Q_EMIT changed();
}

QString GalaxySelectionBarState::countText(int count)
{
    return QStringLiteral("%1 selected").arg(count);
}

} // namespace quorvel
