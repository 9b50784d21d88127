import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.ProjectList
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The coloured capsule naming a task's or note's project; a click opens the project when the presenter
// handles openProject (canOpen). Without a known project it names the source note, or shows nothing.
// Given less than its natural width, the capsule keeps to the width and elides the name.
Item {
    id: root
    property alias projectId: chip.projectId
    property alias fallbackEntryTitle: chip.fallbackEntryTitle
    property alias canOpen: chip.canOpen
    readonly property ProjectChipState chipState: chip
    signal openProject(string projectId)

    ProjectChipState {
        id: chip
        onOpenProject: projectId => root.openProject(projectId)
    }

    visible: chip.showsChip || chip.showsFallback
    implicitWidth: chip.showsChip ? capsule.implicitWidth : (chip.showsFallback ? fallback.implicitWidth : 0)
    implicitHeight: chip.showsChip ? capsule.implicitHeight : (chip.showsFallback ? fallback.implicitHeight : 0)

    Label {
        id: fallback
        objectName: "projectChipFallback"
        visible: chip.showsFallback
        width: Math.min(implicitWidth, root.width > 0 ? root.width : implicitWidth)
        text: chip.fallbackText
        font.pixelSize: 11
        color: Palette.tertiaryText
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // Hover is followed on the enabled root, so an inert (disabled) chip still shows its tooltip; only an
    // active chip brightens.
    HoverHandler {
        id: hover
        enabled: chip.showsChip
        // Reported after the change that moved it: the chip's state notifies the very binding that
        // disabled this handler.
        onHoveredChanged: Qt.callLater(chip.setHovered, hovered)
    }
    ToolTip.visible: hover.hovered && chip.showsChip
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: chip.toolTip

    AbstractButton {
        id: capsule
        objectName: "projectChipButton"
        visible: chip.showsChip
        // From the pieces' natural widths, measured apart from the label, whose width follows the capsule's.
        readonly property bool hasEmoji: chip.emoji !== ""
        readonly property real symbolWidth: hasEmoji ? chipEmoji.implicitWidth : chipFolder.implicitWidth
        readonly property real nameWidth: Math.ceil(nameMetrics.advanceWidth)
        implicitWidth: leftPadding + rightPadding + symbolWidth + capsuleRow.spacing + nameWidth
        implicitHeight: topPadding + bottomPadding + Math.max(hasEmoji ? chipEmoji.implicitHeight : chipFolder.implicitHeight,
                                                              chipName.implicitHeight)
        TextMetrics {
            id: nameMetrics
            font: chipName.font
            text: chip.name
        }
        width: Math.min(implicitWidth, root.width > 0 ? root.width : implicitWidth)
        enabled: chip.canOpen
        leftPadding: 6
        rightPadding: 6
        topPadding: 2
        bottomPadding: 2
        onClicked: chip.open()
        Accessible.name: chip.toolTip

        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
        background: Rectangle {
            objectName: "projectChipBackground"
            radius: height / 2
            color: chip.backgroundColor
        }

        contentItem: Row {
            id: capsuleRow
            spacing: 4
            Text {
                id: chipEmoji
                objectName: "projectChipEmoji"
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.emoji !== ""
                text: chip.emoji
                font.family: "Noto Color Emoji"
                font.pixelSize: 10
            }
            Symbol {
                id: chipFolder
                objectName: "projectChipFolder"
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.emoji === ""
                name: "folder"
                size: 10
                color: chip.color
            }
            Label {
                id: chipName
                objectName: "projectChipName"
                anchors.verticalCenter: parent.verticalCenter
                // What the capsule leaves after its symbol: the name elides rather than running out.
                width: Math.max(0, Math.min(capsule.nameWidth, capsule.availableWidth - capsuleRow.spacing - capsule.symbolWidth))
                elide: Text.ElideRight
                text: chip.name
                font.pixelSize: 11
                font.weight: Font.Medium
                color: chip.color
                maximumLineCount: 1
            }
        }
    }
}
