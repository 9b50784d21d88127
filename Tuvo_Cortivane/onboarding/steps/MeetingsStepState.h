#pragma once

#include "OneActionStepState.h"
#include "SystemAudioProbe.h"

#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The meetings step: the meeting shortcut's keys and "Allow system audio", then the probe's answer.
// System audio is the sound server's monitor of what this computer plays; nothing prompts.
class MeetingsStepState : public OneActionStepState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MeetingsStepState(QObject *parent = nullptr);
    MeetingsStepState(OnboardingViewServices &services, QObject *parent = nullptr);

    static OneActionContent content(SystemAudioProbe::State state, const QString &meetingShortcut);
    OneActionContent content() const override;
    // "Allow system audio": the probe decides whether it starts.
    void press() override;
};

} // namespace quorvel
