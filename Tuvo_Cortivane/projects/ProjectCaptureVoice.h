#pragma once

#include "CaptureIslandVoice.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace quorvel {

class VoiceCaptureCoordinator;

// What a project page reads and calls on the capture coordinator: the phase, the running capture's time,
// a voice note filed into the project (and folder) and its discard. Tests hand the page a scripted one.
class ProjectCaptureVoice : public QObject
{
    Q_OBJECT

public:
    using Phase = CaptureIslandVoice::Phase;

    using QObject::QObject;

    virtual Phase phase() const = 0;
    virtual double recordingDuration() const = 0;
    // What the disk refused of the running capture, in the sentence every view of it shows; empty when nothing.
    virtual QString diskFullSentence() const { return {}; }
    // Stops a running capture, else starts a voice note for the project and folder.
    virtual void toggleVoiceNote(std::optional<QUuid> projectId, std::optional<QUuid> themeId) = 0;
    virtual void cancelCapture() = 0;

    // Over the app's one coordinator.
    static std::unique_ptr<ProjectCaptureVoice> over(VoiceCaptureCoordinator &coordinator);

Q_SIGNALS:
    // Once per new phase value; the value at the time of connecting is never sent.
    void phaseChanged();
    void diskFullSentenceChanged();
};

} // namespace quorvel
