import TuvoCortivane.MainWindow
import TuvoCortivane.Onboarding
import QtQuick

// The first-run wizard as the root view shows it, in a file of its own so that it loads only when it shows.
FirstRunWizard {
    id: firstRun
    required property RootViewState rootState
    wizardState: rootState.makeFirstRunWizard(firstRun)
    onFinish: rootState.finishFirstRunWizard()
}
