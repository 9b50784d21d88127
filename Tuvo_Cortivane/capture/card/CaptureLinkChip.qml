import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The capture card's held link: its short form and the button that gives it back to the text.
Item {
    id: linkChip
    objectName: "linkChip"
    required property CaptureIslandState islandState
    implicitHeight: capsule.height
    ToolTip.visible: hover.hovered
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: "Tuvo will open this link, read it and summarize it, like sharing it from your iPhone"
    HoverHandler { id: hover }

    Rectangle {
        id: capsule
        width: row.implicitWidth + 11
        height: row.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
        border.width: 1
        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)

        RowLayout {
            id: row
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            Rectangle {
                width: 24
                height: 24
                radius: 5
                color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.1)
                Symbol {
                    anchors.centerIn: parent
                    name: "link"
                    size: 14
                    color: Palette.accent
                }
            }
            Label {
                objectName: "linkLabel"
                text: linkChip.islandState.linkLabel
                font.pixelSize: 12
                font.weight: Font.Medium
                elide: Text.ElideMiddle
                Layout.maximumWidth: 320
            }
            AbstractButton {
                objectName: "releaseLinkButton"
                implicitWidth: 16
                implicitHeight: 16
                enabled: !linkChip.islandState.isSubmitting
                hoverEnabled: true
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: "Keep it as text in a normal note"
                Accessible.name: "Keep it as text in a normal note"
                onClicked: linkChip.islandState.releaseLink()
                contentItem: Symbol {
                    name: "xmark.circle.fill"
                    size: 15
                    color: Palette.secondaryText
                }
            }
        }
    }
}
