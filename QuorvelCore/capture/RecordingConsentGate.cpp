/*
 * Holds back an action until the user has accepted the recording notice once, and keeps that
 * acceptance in the preferences. gate() either runs the action or parks it and asks, through an
 * installed presenter or by raising isPresenting; acknowledge() and cancel() then settle the
 * parked action.
 */
#include "capture/RecordingConsentGate.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

#include <QtCore/QPointer>

namespace quorvel {

RecordingConsentGate::RecordingConsentGate(Preferences &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

RecordingConsentGate &RecordingConsentGate::shared()
{
    // Allocated once and not deleted, so the gate is not destroyed during static teardown at exit.
    static auto *instance = new RecordingConsentGate(SettingsPreferences::standard());
    return *instance;
}

bool RecordingConsentGate::hasAcknowledged() const
{
    return m_defaults.boolValue(acknowledgedKey).value_or(false);
}

void RecordingConsentGate::setPresenting(bool presenting)
{
    m_isPresenting = presenting;
    Q_EMIT isPresentingChanged();
}

void RecordingConsentGate::gate(Action action)
{
    if (hasAcknowledged()) {
        action();
        return;
    }
    // There is one slot, so a second request made before the answer replaces the first.
    m_pendingAction = std::move(action);
    if (m_hasPresenter) {
        // The callbacks hold the gate weakly: an answer after the gate is gone does nothing.
        QPointer<RecordingConsentGate> self(this);
        Action onAcknowledge = [self] {
            if (self)
                self->acknowledge();
        };
        Action onCancel = [self] {
            if (self)
                self->cancel();
        };
        // A copy, so a presenter that installs another presenter while it runs stays alive.
        const Presenter presenter = m_presenter;
        presenter(std::move(onAcknowledge), std::move(onCancel));
    } else {
        setPresenting(true);
    }
}

void RecordingConsentGate::installPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
    m_hasPresenter = true;
}

void RecordingConsentGate::acknowledge()
{
    m_defaults.setBool(acknowledgedKey, true);
    setPresenting(false);
    // The slot is emptied before the action runs, so a second acknowledge finds nothing to repeat.
    std::optional<Action> action = std::exchange(m_pendingAction, std::nullopt);
    if (action && *action)
        (*action)();
}

void RecordingConsentGate::cancel()
{
    // The stored acknowledgement is left alone, so the next gate() asks again.
    setPresenting(false);
    m_pendingAction.reset();
}

void RecordingConsentGate::reset()
{
    m_defaults.remove(acknowledgedKey);
    setPresenting(false);
    m_pendingAction.reset();
}

} // namespace quorvel
