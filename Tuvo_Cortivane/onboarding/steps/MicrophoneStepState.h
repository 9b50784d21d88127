#pragma once

#include "MicrophoneProbe.h"
#include "OneActionStepState.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

// Whether this computer lets Tuvo record: the sound server asks nobody, so it follows from the last check
// of the default source: none yet is not determined, no sound server restricted, a source that would not
// open denied, one that opens authorised.
enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

// The microphone step: the granted screen, or the request or denied screen by the last check.
class MicrophoneStepState : public OneActionStepState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MicrophoneStepState(QObject *parent = nullptr);
    MicrophoneStepState(OnboardingViewServices &services, QObject *parent = nullptr);

    static MicrophoneAuthorization authorization(std::optional<MicrophoneProbeResult> lastCheck);
    static OneActionContent content(bool micGranted, MicrophoneAuthorization authorization);
    OneActionContent content() const override;
    // Both buttons: the wizard's request, which leads to the sound settings (nothing here asks) and looks again.
    void press() override;
};

} // namespace quorvel
