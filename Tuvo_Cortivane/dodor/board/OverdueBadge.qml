import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import QtQuick

// The orange count of overdue tasks on a sidebar row.
Rectangle {
    property int count
    implicitWidth: badgeText.implicitWidth + 10
    implicitHeight: badgeText.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(Palette.warning.r, Palette.warning.g, Palette.warning.b, 0.15)
    Text {
        id: badgeText
        anchors.centerIn: parent
        text: String(parent.count)
        font.pixelSize: 11
        font.bold: true
        color: Palette.warning
    }
}
