/*
 * Gives the consent sheet its texts and visibility and passes its two answers on. It starts bound
 * to the shared gate, which setGate() can replace or remove. A handler set for an answer takes the
 * place of the gate for that answer.
 */
#include "RecordingConsentSheetModel.h"

#include "capture/RecordingConsentGate.h"

namespace quorvel {

RecordingConsentSheetModel::RecordingConsentSheetModel(QObject *parent)
    : QObject(parent)
{
    setGate(&RecordingConsentGate::shared());
}

QString RecordingConsentSheetModel::title() const
{
    return RecordingConsentCopy::title;
}

QString RecordingConsentSheetModel::body() const
{
    return RecordingConsentCopy::body;
}

QString RecordingConsentSheetModel::acknowledgeButton() const
{
    return RecordingConsentCopy::acknowledgeButton;
}

QString RecordingConsentSheetModel::cancelButton() const
{
    return RecordingConsentCopy::cancelButton;
}

// A gate that has been destroyed reads as null here and counts as not presenting.
bool RecordingConsentSheetModel::presenting() const
{
    return m_alone || (m_gate && m_gate->isPresenting());
}

void RecordingConsentSheetModel::presentAlone()
{
    m_alone = true;
    Q_EMIT presentingChanged();
}

void RecordingConsentSheetModel::setGate(RecordingConsentGate *gate)
{
    // Without this, a replaced gate would go on signalling through the model. On the first call
    // the connection is empty and nothing happens.
    disconnect(m_connection);
    m_gate = gate;
    if (gate)
        m_connection = connect(gate, &RecordingConsentGate::isPresentingChanged, this,
                               &RecordingConsentSheetModel::presentingChanged);
    Q_EMIT presentingChanged();
}

void RecordingConsentSheetModel::acknowledge()
{
    // With neither a handler nor a gate, the answer does nothing.
    if (onAcknowledge)
        onAcknowledge();
    else if (m_gate)
        m_gate->acknowledge();
}

void RecordingConsentSheetModel::cancel()
{
    if (onCancel)
        onCancel();
    else if (m_gate)
        m_gate->cancel();
}

} // namespace quorvel
