import TuvoCortivane
import QtQuick
import QtQuick.Controls

// The main window's content: the sign-in screen, the first-run wizard, an empty view while the first-run
// decision is pending, or the split view.
Item {
    id: view
    objectName: "rootView"
    required property RootViewState rootState
    required property MainToolbarState toolbarState
    required property RecordToolbarButtonState recordState
    // The update service: `availableVersion` (empty or absent for none) and `checkForUpdates()`.
    required property var updater

    Component.onCompleted: rootState.appear()
    Component.onDestruction: rootState.disappear()

    Binding {
        target: view.Window.window
        when: view.Window.window !== null
        property: "title"
        value: view.rootState.windowTitle
    }

    Loader {
        objectName: "rootContent"
        anchors.fill: parent
        sourceComponent: {
            switch (view.rootState.content) {
            case "signIn": return signIn
            case "wizard": return wizard
            case "window": return splitView
            default: return pending
            }
        }
    }

    Component {
        id: signIn
        SignInView {}
    }
    Component {
        id: wizard
        FirstRunWizard {
            id: firstRun
            wizardState: view.rootState.makeFirstRunWizard(firstRun)
            onFinish: view.rootState.finishFirstRunWizard()
        }
    }
    Component {
        id: pending
        Item { objectName: "pendingView" }
    }
    Component {
        id: splitView
        MainSplitView {
            rootState: view.rootState
            toolbarState: view.toolbarState
            recordState: view.recordState
            updater: view.updater
        }
    }
}
