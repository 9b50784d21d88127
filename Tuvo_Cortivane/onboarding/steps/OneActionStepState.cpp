/*
 * Binds a step to the wizard's state object and relays that state's change signals as the single
 * changed(), on which the screen properties are read again.
 */
#include "OneActionStepState.h"

#include "FirstRunState.h"

namespace quorvel {

OneActionStepState::OneActionStepState(OnboardingViewServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
}

OneActionStepState::~OneActionStepState() = default;

QObject *OneActionStepState::firstRunStateObject() const
{
    return m_state.data();
}

void OneActionStepState::setFirstRunState(QObject *object)
{
    // An object of another type casts to null, which detaches the step.
    auto *state = qobject_cast<FirstRunState *>(object);
    if (state == m_state)
        return;
    // Dropped first, so the previous state can no longer trigger redraws here.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_state = state;
    if (state) {
        for (auto signal : {&FirstRunState::permissionsChanged, &FirstRunState::choicesChanged,
                            &FirstRunState::trialsChanged})
            m_connections.append(connect(state, signal, this, &OneActionStepState::changed));
    }
    Q_EMIT changed();
}

} // namespace quorvel
