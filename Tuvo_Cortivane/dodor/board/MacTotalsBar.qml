import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Layouts

// The home board's totals in equal columns.
Rectangle {
    id: bar
    required property MacTotalsBarState barState
    objectName: "macTotalsBar"
    implicitHeight: row.implicitHeight + 18
    radius: 10
    color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05)

    component Stat: Item {
        id: stat
        property string value
        property string label
        property color tint: Palette.text
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: statColumn.implicitHeight
        Column {
            id: statColumn
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 1
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: stat.value
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: stat.tint
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: stat.label
                font.pixelSize: 11
                color: Palette.secondaryText
            }
        }
    }
    component StatDivider: Rectangle {
        implicitWidth: 1
        implicitHeight: 22
        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 0
        Stat { objectName: "totalsNotes"; value: bar.barState.noteCount; label: "notes" }
        StatDivider {}
        Stat { objectName: "totalsOpen"; value: bar.barState.openCount; label: "open" }
        StatDivider { visible: bar.barState.showsOverdue }
        Stat {
            objectName: "totalsOverdue"
            visible: bar.barState.showsOverdue
            value: bar.barState.overdueCount
            label: "overdue"
            tint: Palette.warning
        }
    }
}
