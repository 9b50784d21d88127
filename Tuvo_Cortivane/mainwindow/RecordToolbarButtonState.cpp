/*
 * Derives the record button's texts from the capture coordinator's phase and passes a press back
 * to it. The button keeps no recording flag, so a recording started elsewhere shows here too once
 * phaseChanged arrives.
 */
#include "RecordToolbarButtonState.h"

#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"
#include "VoiceCaptureCoordinator.h"

namespace quorvel {

RecordToolbarButtonState::RecordToolbarButtonState(QObject *parent)
    : RecordToolbarButtonState(VoiceCaptureCoordinator::shared(), GlobalShortcutRegistry::shared(), parent)
{
}

RecordToolbarButtonState::RecordToolbarButtonState(VoiceCaptureCoordinator &voice, GlobalShortcutRegistry &shortcuts,
                                                   QObject *parent)
    : QObject(parent)
    , m_voice(voice)
    , m_shortcuts(shortcuts)
{
    connect(&voice, &VoiceCaptureCoordinator::phaseChanged, this, &RecordToolbarButtonState::changed);
    // Other shortcuts are ignored, since only the start-recording combination appears in the help
    // text.
    connect(&shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::startRecording)
            Q_EMIT changed();
    });
}

bool RecordToolbarButtonState::isRecording() const
{
    // Every phase other than recording shows the button as ready to record.
    return m_voice.phaseState() == VoiceCaptureCoordinator::PhaseState::recording;
}

QString RecordToolbarButtonState::label() const
{
    return isRecording() ? QStringLiteral("Stop Recording") : QStringLiteral("Record");
}

QString RecordToolbarButtonState::symbol() const
{
    return isRecording() ? QStringLiteral("stop.circle.fill") : QStringLiteral("mic.fill");
}

QString RecordToolbarButtonState::helpText() const
{
    // The shortcut suffix is left out while recording; it belongs to the start text only.
    if (isRecording())
        return QStringLiteral("Stop the current recording");
    // The quick-note chord's "fn⌃" never applies here: no Linux program sees the fn key, so without a
    // combination the text reads as with the chord off.
    return QStringLiteral("Start a voice entry") + DesktopOffers::shortcutSuffix(m_shortcuts, GlobalShortcutName::startRecording);
}

void RecordToolbarButtonState::press()
{
    // Neither the label nor the symbol is touched here: they change when the coordinator reports a
    // new phase, so a press that starts nothing leaves them as they were.
    m_voice.toggleVoiceNote(std::nullopt, std::nullopt);
}

} // namespace quorvel
