import QtQuick
import QtQuick.Layouts

// A dialog's buttons at the trailing edge; they do not close the dialog themselves.
Item {
    default property alias buttons: row.data
    // From the trailing edge to the last button; a TitledDialog sets its own margin.
    property real rightPadding: 8
    implicitHeight: row.implicitHeight + 16
    RowLayout {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: parent.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
