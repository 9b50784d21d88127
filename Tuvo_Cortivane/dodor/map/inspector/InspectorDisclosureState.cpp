/*
 * Stores the section's header values and announces each write through the one shared changed()
 * signal.
 */
#include "InspectorDisclosureState.h"

namespace quorvel {

InspectorDisclosureState::InspectorDisclosureState(QObject *parent)
    : QObject(parent)
{
}

void InspectorDisclosureState::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT changed();
}

void InspectorDisclosureState::setExpanded(bool expanded)
{
    m_expanded = expanded;
    Q_EMIT changed();
}

void InspectorDisclosureState::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    Q_EMIT changed();
}

void InspectorDisclosureState::setProbeId(const QString &id)
{
    m_probeId = id;
    Q_EMIT changed();
}

void InspectorDisclosureState::toggle()
{
    // Going through the setter emits changed() before toggled(); a closed section thus already
    // reads as expanded when toggled(true) arrives.
    setExpanded(!m_expanded);
    Q_EMIT toggled(m_expanded);
}

} // namespace quorvel
