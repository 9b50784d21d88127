import TuvoCortivane.Onboarding
import QtQuick

// Access to the microphone: granted, or the way to the sound settings.
OneActionStepView {
    id: step
    objectName: "microphoneStep"
    property QtObject firstRunState
    stepState: MicrophoneStepState { firstRunState: step.firstRunState }
}
