import QtQuick
import QtQuick.Layouts

// A dialog's buttons at the trailing edge; they do not close the dialog themselves.
Item {
    default property alias buttons: row.data
    implicitHeight: row.implicitHeight + 16
    RowLayout {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
