import TuvoCortivane.MainWindow
import TuvoCortivane.Account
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

    Component.onCompleted: {
        view.showContent()
        rootState.appear()
    }
    Component.onDestruction: rootState.disappear()

    Binding {
        target: view.Window.window
        when: view.Window.window !== null
        property: "title"
        value: view.rootState.windowTitle
    }

    // The wizard and the split view are loaded from their files when they first show, so that a start that
    // shows the sign-in screen or the empty view draws its first frame without loading their QML.
    function showContent() {
        switch (view.rootState.content) {
        case "signIn":
            content.sourceComponent = signIn
            break
        case "wizard":
            content.setSource("RootFirstRunWizard.qml", { "rootState": view.rootState })
            break
        case "window":
            content.setSource("MainSplitView.qml", {
                "rootState": view.rootState,
                "toolbarState": view.toolbarState,
                "recordState": view.recordState,
                "updater": view.updater
            })
            break
        default:
            content.sourceComponent = pending
        }
    }
    // The state says only real changes.
    Connections {
        target: view.rootState
        function onContentChanged() { view.showContent() }
    }

    Loader {
        id: content
        objectName: "rootContent"
        anchors.fill: parent
    }

    Component {
        id: signIn
        SignInView {}
    }
    Component {
        id: pending
        Item { objectName: "pendingView" }
    }
}
