import TuvoCortivane.Appearance
import QtQuick

// A row of the map page's sidebar list (an area or a project): Tab reaches it, a click leaves the keyboard on
// it (so the list keys move on from here, not the window's sidebar), Return opens it.
Rectangle {
    id: row
    signal clicked()
    property bool selected: false
    readonly property bool boardSidebarRow: true
    radius: 8
    activeFocusOnTab: true
    border.width: activeFocus ? 2 : 0
    border.color: Palette.brand
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    MouseArea {
        anchors.fill: parent
        // Above the row's content, as the content takes no clicks of its own.
        z: 1
        onClicked: {
            row.forceActiveFocus(Qt.MouseFocusReason)
            row.clicked()
        }
    }
}
