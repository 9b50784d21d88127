import TuvoCortivane.MainWindow
import TuvoCortivane.Account
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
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
    property Component splitViewType: null

    Component.onCompleted: {
        // While the sign-in screen, the first run or the empty view shows, the split view's types are read on
        // the loader's thread, so its first show only makes it.
        if (view.rootState.content !== "window")
            view.splitViewType = Qt.createComponent("MainSplitView.qml", Component.Asynchronous)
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
        // A screen that fills the window (the first run, the sign-in screen) makes room for the notice.
        anchors.topMargin: view.editsNoticeMakesRoom && !view.editsNoticeAtBottom ? view.editsNoticeHeight + 24 : 0
        anchors.bottomMargin: view.editsNoticeMakesRoom && view.editsNoticeAtBottom ? view.editsNoticeHeight + 24 : 0
    }

    // A change that could not be saved, because its note was deleted or changed elsewhere, with the words
    // that were not sent; the oldest first, until the user deals with it. Never under another surface: it is
    // drawn on the window's overlay, above every sheet and dialog, and at the top unless one of the app's
    // floating panels kept on top (the first run's coach card, the island, a HUD) covers that band, then at
    // the bottom. Nor over one: the first run and the sign-in screen make room for it, and where it would cover
    // a control of a sheet or a dialog it goes to the first height that covers none, and with none free it
    // waits under them. Made only while there is something to say.
    readonly property real editsNoticeWidth: Math.max(0, Math.min(view.width - 48, 520))
    readonly property real editsNoticeHeight: editsNoticePopup.saying ? editsNoticePopup.implicitHeight : 0
    readonly property bool editsNoticeMakesRoom: editsNoticePopup.saying && view.rootState.content !== "window"
    readonly property bool editsNoticeAtBottom: editsNoticeTopCover.covered && !editsNoticeBottomCover.covered
    Item {
        id: editsNoticeTopBand
        objectName: "editsNoticeTopBand"
        y: 12
        x: (view.width - width) / 2
        width: view.editsNoticeWidth
    }
    Item {
        id: editsNoticeBottomBand
        objectName: "editsNoticeBottomBand"
        y: view.height - view.editsNoticeHeight - 12
        x: (view.width - width) / 2
        width: view.editsNoticeWidth
    }
    PanelCoverWatch {
        id: editsNoticeTopCover
        item: editsNoticeTopBand
        extent: view.editsNoticeHeight
    }
    PanelCoverWatch {
        id: editsNoticeBottomCover
        item: editsNoticeBottomBand
        extent: view.editsNoticeHeight
    }
    NoticeClearance {
        id: editsNoticeClearance
        area: view
        notice: editsNoticePopup.contentItem
        active: editsNoticePopup.saying
        // The sign-in screen and the first run fill the window and make room for the notice; the split view
        // is the notice's own ground.
        surface: view.rootState.content === "window" ? null : content.item
        noticeX: editsNoticeTopBand.x
        noticeWidth: view.editsNoticeWidth
        noticeHeight: view.editsNoticeHeight
        preferred: view.editsNoticeAtBottom ? [editsNoticeBottomBand.y, editsNoticeTopBand.y]
                                            : [editsNoticeTopBand.y, editsNoticeBottomBand.y]
    }
    Popup {
        id: editsNoticePopup
        objectName: "editsNoticePopup"
        readonly property bool saying: view.rootState.editsNotice !== ""
        visible: saying
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        // Above the window's sheets and dialogs, whose z is left at its default, where it covers none of
        // their controls; under them while it would.
        z: editsNoticeClearance.clear ? 1000 : -1
        padding: 0
        width: view.editsNoticeWidth
        x: editsNoticeTopBand.x
        y: editsNoticeClearance.y
        background: Item {}
        // The notice's items are made only while there is something to say.
        contentItem: Loader {
            active: editsNoticePopup.saying
            sourceComponent: Rectangle {
                objectName: "editsNotice"
                implicitHeight: noticeColumn.implicitHeight + 20
                radius: 10
                color: Palette.raisedSurface
                border.width: 1
                border.color: Palette.warning
                Column {
                    id: noticeColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    anchors.leftMargin: 12
                    spacing: 8
                    Label {
                        objectName: "editsNoticeText"
                        width: parent.width
                        text: view.rootState.editsNotice
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "editsNoticeWords"
                        visible: text !== ""
                        width: parent.width
                        text: view.rootState.editsNoticeWords
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        color: Palette.secondaryText
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        Button {
                            objectName: "editsNoticeCopy"
                            visible: view.rootState.editsNoticeWords !== ""
                            text: "Copy"
                            onClicked: view.rootState.copyEditsNoticeWords()
                        }
                        Button {
                            objectName: "editsNoticeApply"
                            visible: view.rootState.editsNoticeOffer === "apply"
                            text: "Use My Change"
                            onClicked: view.rootState.applyEditsNoticeWords()
                        }
                        Button {
                            objectName: "editsNoticeNewNote"
                            visible: view.rootState.editsNoticeOffer === "newNote"
                            text: "Save as New Note"
                            onClicked: view.rootState.saveEditsNoticeWordsAsNote()
                        }
                        Button {
                            objectName: "editsNoticeDismiss"
                            text: "OK"
                            onClicked: view.rootState.dismissEditsNotice()
                        }
                    }
                }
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
