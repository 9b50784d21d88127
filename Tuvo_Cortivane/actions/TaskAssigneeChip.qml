import TuvoCortivane.Actions
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// Who a task is assigned to. With a taskId: a capsule with an avatar and a label whose menu gives the
// task to the user, a collaborator or an invited person. Without one: the small avatar the note's own
// to-dos show, from the name and initials given.
Item {
    id: chip
    property string taskId
    property string name
    property string initials
    readonly property bool assigned: name.length > 0
    readonly property bool live: taskId.length > 0
    readonly property TaskAssigneeChipState chipState: assignee

    implicitWidth: live ? capsule.implicitWidth : 24
    implicitHeight: live ? capsule.implicitHeight : 24

    TaskAssigneeChipState {
        id: assignee
        taskId: chip.taskId
    }
    Component.onCompleted: if (live) assignee.appeared()

    // The note's to-do form.
    Rectangle {
        visible: !chip.live
        anchors.fill: parent
        radius: 12
        color: chip.assigned ? Palette.prominentFill : "transparent"
        border.width: chip.assigned ? 0 : 1
        border.color: Palette.separator
        Text {
            anchors.centerIn: parent
            visible: chip.assigned
            text: chip.initials
            color: Palette.onFill
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
        Symbol {
            anchors.centerIn: parent
            visible: !chip.assigned
            name: "person.crop.circle"
            size: 14
            color: Palette.secondaryText
        }
    }

    AbstractButton {
        id: capsule
        objectName: "assigneeChip"
        visible: chip.live
        hoverEnabled: true
        padding: 0
        readonly property color tint: assignee.isMine ? Palette.secondaryText : Palette.accent
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        contentItem: Rectangle {
            implicitWidth: face.implicitWidth + 10
            implicitHeight: face.implicitHeight + 2
            radius: height / 2
            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
            Row {
                id: face
                anchors.centerIn: parent
                spacing: 4
                Rectangle {
                    width: 16
                    height: 16
                    radius: 8
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property color ring: assignee.hasSubject ? Palette.brand : Palette.warning
                    color: Qt.rgba(ring.r, ring.g, ring.b, 0.18)
                    Text {
                        anchors.centerIn: parent
                        visible: assignee.hasSubject
                        text: assignee.initials
                        font.pixelSize: 8
                        font.weight: Font.DemiBold
                        // The brand as words take it on the avatar's tint.
                        color: Palette.readableOn(Palette.accent, parent.color)
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: !assignee.hasSubject
                        name: "envelope.fill"
                        size: 8
                        color: Palette.warning
                    }
                }
                Label {
                    objectName: "assigneeLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: assignee.label
                    width: Math.min(implicitWidth, 160)
                    elide: Text.ElideMiddle
                    font.pixelSize: 11
                    color: capsule.tint
                }
            }
        }
        onClicked: if (assignee.isEditable) menu.make().popup()
        Accessible.name: assignee.toolTip
        ToolTip.visible: hovered && !menu.opened && !invitePopup.opened
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: assignee.toolTip
    }

    // A chip handed another task closes what it had open for the last one.
    onTaskIdChanged: {
        menu.close()
        assignee.showInvite = false
    }

    // Every task row holds a chip: its menu, invite sheet and error dialog are made when first wanted.
    OnDemandPopup {
        id: menu
        sourceComponent: Menu {
            objectName: "assigneeMenu"
            Repeater {
                model: assignee.options
                delegate: MenuItem {
                    id: option
                    required property var modelData
                    objectName: "assigneeOption_" + modelData.id
                    text: modelData.title
                    icon.source: ""
                    checkable: false
                    indicator: Symbol {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        visible: modelData.checked
                        name: "checkmark"
                        size: 12
                        color: option.highlighted ? option.palette.highlightedText : Palette.text
                    }
                    leftPadding: 24
                    onTriggered: assignee.choose(modelData.id)
                }
            }
        }
    }

    OnDemandPopup {
        id: invitePopup
        when: assignee.showInvite
        sourceComponent: Popup {
            focus: true
            objectName: "assigneeInvitePopup"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            visible: assignee.showInvite
            onClosed: assignee.showInvite = false
            padding: 0
            contentItem: InviteToTaskSheet {
                sheet: InviteToTaskSheetState {
                    id: inviteSheet
                    Component.onCompleted: assignee.attachInviteSheet(inviteSheet)
                    onDismissRequested: assignee.showInvite = false
                }
            }
        }
    }

    OnDemandPopup {
        when: assignee.assignError.length > 0
        sourceComponent: TitledDialog {
            focus: true
            objectName: "assigneeErrorDialog"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            width: 340
            title: qsTr("Couldn't update the assignee")
            visible: assignee.assignError.length > 0
            standardButtons: Dialog.Ok
            onClosed: assignee.clearAssignError()
            contentItem: Label {
                objectName: "assigneeErrorMessage"
                text: assignee.assignError
                wrapMode: Text.Wrap
            }
        }
    }
}
