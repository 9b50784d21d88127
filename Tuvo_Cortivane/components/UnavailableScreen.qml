import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The named screen of a feature that is not built yet: its title and one sentence, centred.
Rectangle {
    id: root
    property string title
    property string note: title + " is not available yet."
    color: "transparent"
    implicitWidth: 320
    implicitHeight: 160

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 6
        Label {
            objectName: root.objectName + "Title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            objectName: root.objectName + "Note"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.note
            opacity: 0.6
            wrapMode: Text.Wrap
        }
    }
}
