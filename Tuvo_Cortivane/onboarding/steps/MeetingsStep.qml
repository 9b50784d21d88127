import TuvoCortivane.Onboarding
import QtQuick

// Permission to hear the other side of a call, introduced by the meeting shortcut's keys.
OneActionStepView {
    id: step
    objectName: "meetingsStep"
    // The wizard's FirstRunState.
    property QtObject firstRunState
    stepState: MeetingsStepState { firstRunState: step.firstRunState }
}
