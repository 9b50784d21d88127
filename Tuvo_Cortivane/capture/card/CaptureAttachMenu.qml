import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The round "+" of the capture card with "Photo…" and "File…", and the count of held attachments.
AbstractButton {
    id: attach
    objectName: "attachMenuButton"
    required property CaptureIslandState islandState
    readonly property bool holding: islandState.attachmentCount > 0
    implicitWidth: 34
    implicitHeight: 34
    enabled: islandState.attachEnabled
    opacity: enabled ? 1 : 0.45
    hoverEnabled: true
    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: islandState.attachHelp
    Accessible.name: islandState.attachHelp
    onClicked: menu.open()

    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: width / 2; visible: parent.visualFocus }
    background: Rectangle {
        radius: width / 2
        color: attach.holding ? Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.14)
                              : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "plus"
            size: 16
            color: attach.holding ? Palette.prominentFill : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.7)
        }
    }

    Rectangle {
        objectName: "attachBadge"
        visible: attach.holding
        x: parent.width - width / 2 - 1
        y: -5
        width: Math.max(15, badgeText.implicitWidth + 6)
        height: 15
        radius: 7.5
        color: Palette.prominentFill
        Label {
            id: badgeText
            objectName: "attachBadgeText"
            anchors.centerIn: parent
            text: attach.islandState.attachmentCount
            font.pixelSize: 9
            font.bold: true
            color: Palette.onFill
        }
    }

    Menu {
        id: menu
        objectName: "attachMenu"
        y: -implicitHeight - 4
        MenuItem {
            objectName: "attachPhoto"
            text: "Photo…"
            onTriggered: attach.islandState.importerKind = "photo"
        }
        MenuItem {
            objectName: "attachFile"
            text: "File…"
            onTriggered: attach.islandState.importerKind = "file"
        }
    }
}
