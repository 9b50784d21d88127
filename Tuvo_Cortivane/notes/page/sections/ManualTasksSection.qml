import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The "To-dos" block of a typed note: one editable row per task and a row to add one.
ColumnLayout {
    id: section
    property var page
    readonly property alias state: sectionState

    spacing: 0

    ManualTasksSectionState {
        id: sectionState
        page: section.page
    }

    MacNoteSectionLabel {
        text: qsTr("To-dos")
        Layout.bottomMargin: 6
    }

    Repeater {
        model: KeptRows { rows: sectionState.taskIds }
        delegate: ManualTaskRow {
            required property string modelData
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            page: section.page
            taskId: modelData
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 12
        Symbol {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            name: "plus.circle"
            size: 20
            color: Palette.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            TextField {
                objectName: "newTodoTitle"
                Layout.fillWidth: true
                placeholderText: qsTr("Add a to-do")
                background: null
                padding: 0
                text: sectionState.newTitle
                onTextEdited: sectionState.newTitle = text
                onAccepted: sectionState.addTodo()
            }
            TextField {
                objectName: "newTodoDescription"
                Layout.fillWidth: true
                placeholderText: qsTr("Description (optional)")
                background: null
                padding: 0
                font.pixelSize: 13
                color: Palette.secondaryText
                text: sectionState.newDescription
                onTextEdited: sectionState.newDescription = text
                onAccepted: sectionState.addTodo()
            }
        }
        AbstractButton {
            objectName: "addTodo"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 22
            implicitHeight: 22
            enabled: sectionState.canAdd
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            onClicked: sectionState.addTodo()
            contentItem: Symbol {
                name: "arrow.up.circle.fill"
                size: 20
                color: sectionState.canAdd ? Palette.accent : Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.45)
            }
            Accessible.name: qsTr("Add to-do")
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: Accessible.name
        }
    }
}
