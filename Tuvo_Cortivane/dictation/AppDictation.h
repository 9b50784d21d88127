#pragma once

#include "dictation/DictationCoordinator.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class QQmlEngine;

namespace quorvel {

class MacVoiceRecorder;
class PasteKeyboard;
class DesktopAppLookup;

// The coordinator's recorder: the app's voice recorder, its refusals read as a denied microphone.
class VoiceRecorderForDictation final : public DictationRecorder
{
public:
    // A dictation's audio is held in memory on a full disk: the recorder is told so.
    explicit VoiceRecorderForDictation(MacVoiceRecorder &recorder);
    QCoro::Task<> startRecording() override;
    QCoro::Task<QString> stopRecording() override;
    void cancelRecording() override;
    double recordingDuration() const override;
    QString currentFile() const override;
    QByteArray takeRecordingHeldInMemory() override;
    bool isPermissionDenied(std::exception_ptr error) const override;

private:
    MacVoiceRecorder &m_recorder;
};

// The window in front as a dictation's target (targetAppOf).
std::optional<DictationCoordinator::TargetApp> frontmostTargetApp(PasteKeyboard &keyboard, const DesktopAppLookup &apps);

// Wires the app's dictation: the shared coordinator over its own recorder ("dictations", 48 kbit/s), the
// transcription client, the text insertion, the Escape binding, the HUD, the sounds and the report.
// Called once the QML engine exists.
void installDictation(QQmlEngine &engine);
// The dictation's own recorder once installed (its level and running time), else none.
MacVoiceRecorder *dictationVoiceRecorder();

} // namespace quorvel
