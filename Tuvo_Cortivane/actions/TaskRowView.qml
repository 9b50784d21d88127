import TuvoCortivane
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The shared row of one task: its check box, its title (which opens the task) and the button that puts
// it on the Actions list or takes it off.
RowLayout {
    id: row
    property string title
    property bool isCompleted: false
    property bool isOnActions: false

    signal toggle()
    signal openDetail()
    signal setOnActions(bool onList)

    spacing: 10

    AbstractButton {
        objectName: "taskRowCheck"
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 22
        implicitHeight: 22
        hoverEnabled: true
        onClicked: row.toggle()
        contentItem: Symbol {
            name: row.isCompleted ? "checkmark.circle.fill" : "circle"
            size: 20
            color: row.isCompleted ? Palette.brand : Palette.secondaryText
        }
        Accessible.name: row.isCompleted ? qsTr("Mark as not done") : qsTr("Mark as done")
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: Accessible.name
    }

    AbstractButton {
        objectName: "taskRowTitle"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        hoverEnabled: true
        onClicked: row.openDetail()
        Accessible.name: row.title
        contentItem: Label {
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.strikeout: row.isCompleted
            color: row.isCompleted ? Palette.secondaryText : Palette.text
        }
    }

    AbstractButton {
        objectName: "taskRowActions"
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 26
        implicitHeight: 22
        hoverEnabled: true
        onClicked: row.setOnActions(!row.isOnActions)
        contentItem: Symbol {
            name: row.isOnActions ? "checklist" : "plus.circle"
            size: 16
            color: row.isOnActions ? Palette.brand : Palette.secondaryText
        }
        Accessible.name: row.isOnActions ? qsTr("Remove from Actions") : qsTr("Add to Actions")
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: Accessible.name
    }
}
