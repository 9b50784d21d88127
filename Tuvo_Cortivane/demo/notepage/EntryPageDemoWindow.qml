import TuvoCortivane.Demo
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
import TuvoCortivane.Notes
import QtQuick

// The window of a note page demonstration: the real note page over the demonstration's page state, or
// labelled copies of note headers laid one under another.
Window {
    id: root
    objectName: "entry-demo"
    title: "Entry page demo"
    width: 900
    height: 820
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowCloseButtonHint | Qt.WindowMaximizeButtonHint
    color: Palette.window
    property ChatDetailViewState viewState: null
    // Each row: { id, label, vm, canModify, width }.
    property var rows: []

    WindowQuitShortcut {
        objectName: "demoQuitShortcut"
    }

    // An empty window until a page is given.
    Loader {
        objectName: "entryDemoPage"
        anchors.fill: parent
        active: root.viewState !== null
        // The page keeps the state it was made for: while a page is taken away, its view never sees the
        // window's state go empty.
        sourceComponent: ChatDetailView {
            viewState: root.viewState
            Component.onCompleted: viewState = viewState
        }
    }

    Column {
        objectName: "entryDemoRows"
        visible: root.rows.length > 0
        x: 40
        y: 40
        width: 800 - 80
        spacing: 26
        Repeater {
            model: root.rows
            EntryPageDemoRow {
                required property var modelData
                required property int index
                objectName: "entryDemoRow" + index
                entryId: modelData.id
                label: modelData.label
                vm: modelData.vm
                canModify: modelData.canModify
                width: modelData.width
            }
        }
    }
}
