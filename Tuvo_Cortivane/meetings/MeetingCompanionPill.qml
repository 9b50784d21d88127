import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Meetings
import TuvoCortivane.Components
import TuvoCortivane.Shell

// The collapsed companion: dot, state word and time of the meeting, Stop & save and the way back to the
// full panel. A click on its background expands it; a drag moves the window.
Item {
    id: pill
    objectName: "meetingCompanionPill"

    required property MeetingCompanionPillState pillState
    readonly property color secondary: Palette.secondaryText

    signal expandRequested()
    signal dragEnded()

    width: 236
    height: 44

    GlassCard {
        anchors.fill: parent
        cornerRadius: 22
    }
    PanelDragHandle {
        objectName: "pillDragHandle"
        anchors.fill: parent
        onClick: pill.expandRequested()
        onDragEnded: pill.dragEnded()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 8

        Rectangle {
            objectName: "pillDot"
            width: 8
            height: 8
            radius: 4
            color: pill.pillState.dotRed ? Palette.destructive : pill.secondary
        }
        Label {
            objectName: "pillStateWord"
            text: pill.pillState.stateWord
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
        Label {
            objectName: "pillElapsed"
            text: pill.pillState.elapsedText
            font.pixelSize: 12
            font.weight: Font.Medium
            font.family: "monospace"
            color: pill.secondary
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
        AbstractButton {
            objectName: "pillStop"
            implicitWidth: 24
            implicitHeight: 24
            enabled: pill.pillState.canStop
            focusPolicy: Qt.NoFocus
            opacity: enabled ? 1 : 0.45
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Stop & save the meeting")
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 14; visible: parent.visualFocus }
            background: Rectangle { radius: 12; color: Palette.destructiveFill }
            contentItem: Item { Symbol { anchors.centerIn: parent; name: "stop.fill"; size: 11; color: Palette.onFill } }
            onClicked: pill.pillState.stop()
        }
        AbstractButton {
            objectName: "pillExpand"
            implicitWidth: 22
            implicitHeight: 24
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Show notes & attachments")
            contentItem: Item { Symbol { anchors.centerIn: parent; name: "arrow.up.left.and.arrow.down.right"; size: 12; color: pill.secondary } }
            onClicked: pill.expandRequested()
        }
    }
}
