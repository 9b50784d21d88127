import TuvoCortivane.Onboarding
import QtQuick

// Typing into other programs: the granted look, or the button that opens the auto-insert sheet.
OneActionStepView {
    id: step
    objectName: "accessibilityStep"
    property QtObject firstRunState
    stepState: AccessibilityStepState { firstRunState: step.firstRunState }
}
