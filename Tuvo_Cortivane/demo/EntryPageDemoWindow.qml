import TuvoCortivane
import QtQuick

// The window of a note page demonstration: the real note page over the demonstration's page state.
Window {
    id: root
    objectName: "entry-demo"
    title: "Entry page demo"
    width: 900
    height: 820
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowCloseButtonHint | Qt.WindowMaximizeButtonHint
    color: Palette.window
    property ChatDetailViewState viewState: null

    // An empty window until a page is given.
    Loader {
        anchors.fill: parent
        active: root.viewState !== null
        sourceComponent: ChatDetailView { viewState: root.viewState }
    }
}
