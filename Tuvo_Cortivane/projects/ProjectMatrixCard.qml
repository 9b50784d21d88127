import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One task in a matrix cell: accent bar, completion button, title, the Actions control, and the drag cue
// on hover. The whole card drags its task's id as plain text.
Item {
    id: card
    objectName: "matrixCard_" + taskId
    property string taskId
    property string title
    property bool completed: false
    property bool isOnActions: false
    property color accent: Palette.brand
    property bool showsActionsControl: true
    readonly property bool isHovering: hover.hovered
    signal toggle()
    signal open()
    signal setOnActions(bool onList)

    implicitHeight: Math.max(48, content.implicitHeight + 22)
    // Completed: the filled check and the struck-through, quieter title say it; a dimmed card left its words
    // under what reads.

    Drag.active: dragHandler.active
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.MoveAction
    Drag.mimeData: ({ "text/plain": card.taskId })

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: Palette.raisedSurface
        border.width: 1
        border.color: card.isHovering ? Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.5)
                                      : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: card.open() }
    DragHandler { id: dragHandler; target: null }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.topMargin: 11
        anchors.bottomMargin: 11
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 12

        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 3.5
            radius: 2
            color: card.accent
        }
        AbstractButton {
            objectName: "matrixCardCheck"
            implicitWidth: 20
            implicitHeight: 20
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            onClicked: card.toggle()
            Accessible.name: card.completed ? qsTr("Reopen") : qsTr("Complete")
            contentItem: Symbol {
                name: card.completed ? "checkmark.circle.fill" : "circle"
                size: 17
                // The open circle is what the user clicks: full strength, so its thin ring reaches 3:1.
                color: card.completed ? Palette.accent : Palette.secondaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Label {
                objectName: "matrixCardTitle"
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: 14
                font.weight: Font.Medium
                font.strikeout: card.completed
                color: card.completed ? Palette.secondaryText : Palette.text
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            AbstractButton {
                id: actionsControl
                objectName: "matrixCardActions"
                visible: card.showsActionsControl && !card.completed
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                onClicked: card.setOnActions(!card.isOnActions)
                readonly property color tint: card.isOnActions ? Palette.secondaryText : Palette.accent
                contentItem: Row {
                    spacing: 3
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.isOnActions ? "checkmark.circle.fill" : "plus.circle"
                        size: 10
                        color: actionsControl.tint
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.isOnActions ? qsTr("On Actions") : qsTr("Add to Actions")
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: actionsControl.tint
                    }
                }
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: card.isOnActions ? qsTr("On your Actions list — click to remove") : qsTr("Add to your Actions list")
            }
        }
        Symbol {
            objectName: "matrixCardDragCue"
            name: "line.3.horizontal"
            size: 11
            color: Palette.tertiaryText
            opacity: card.isHovering ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }
}
