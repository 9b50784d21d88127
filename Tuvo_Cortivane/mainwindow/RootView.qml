import TuvoCortivane.MainWindow
import TuvoCortivane.Account
import TuvoCortivane.Appearance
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

    // Said once: a change that could not be saved belonged to a note deleted elsewhere. Made only while
    // there is something to say.
    Loader {
        active: view.rootState.editsNotice !== ""
        z: 1
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(0, Math.min(view.width - 48, 520))
        sourceComponent: Rectangle {
            objectName: "editsNotice"
            height: noticeLabel.implicitHeight + 20
            radius: 10
            color: Palette.raisedSurface
            border.width: 1
            border.color: Palette.warning
            Label {
                id: noticeLabel
                objectName: "editsNoticeText"
                anchors.left: parent.left
                anchors.right: dismissNotice.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                text: view.rootState.editsNotice
                wrapMode: Text.Wrap
            }
            Button {
                id: dismissNotice
                objectName: "editsNoticeDismiss"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "OK"
                onClicked: view.rootState.dismissEditsNotice()
            }
        }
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
