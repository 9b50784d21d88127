#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace quorvel {

class VoiceCaptureCoordinator;

// What the capture card and the dashboard's live capture read and call on the capture coordinator (a project
// page takes its phases); `changed` fires on every change of the phase, the level or the elapsed time. Tests
// hand the card a scripted one.
class CaptureIslandVoice : public QObject
{
    Q_OBJECT

public:
    enum class Phase { idle, recording, uploading, error };

    using QObject::QObject;

    virtual Phase phase() const = 0;
    // The capture is a meeting: it has a companion window, and its audio and what the user typed go with a
    // cancel.
    virtual bool isMeeting() const = 0;
    // 0 (silence) to 1.
    virtual float audioLevel() const = 0;
    virtual double recordingDuration() const = 0;
    // What the disk refused of the capture, in the sentence every view of it shows; empty when nothing.
    virtual QString diskFullSentence() const { return {}; }
    virtual void setInlineWindowIsHandlingRecordingUI(bool handling) = 0;
    // No project and no folder.
    virtual void toggleVoiceNote() = 0;
    virtual void cancelCapture() = 0;
    // The meeting's companion window, shown again after it was closed.
    virtual void showCompanion() = 0;

    // Over the app's one coordinator.
    static std::unique_ptr<CaptureIslandVoice> over(VoiceCaptureCoordinator &coordinator);

Q_SIGNALS:
    void changed();
};

} // namespace quorvel
