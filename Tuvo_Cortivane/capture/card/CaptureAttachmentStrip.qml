import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Recorder
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The held photos and documents of the capture card, one chip each, scrolling sideways.
Flickable {
    id: strip
    objectName: "attachmentStrip"
    required property CaptureIslandState islandState
    implicitHeight: chips.implicitHeight + 2
    contentWidth: chips.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips
        y: 1
        spacing: 8
        Repeater {
            model: strip.islandState.attachments
            delegate: Rectangle {
                id: chip
                required property var modelData
                objectName: "attachmentChip"
                implicitWidth: chipRow.implicitWidth + 11
                implicitHeight: chipRow.implicitHeight + 8
                width: implicitWidth
                height: implicitHeight
                radius: height / 2
                color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
                border.width: 1
                border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)

                RowLayout {
                    id: chipRow
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    Rectangle {
                        width: 24
                        height: 24
                        radius: 5
                        clip: true
                        color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.1)
                        CaptureThumbnailItem {
                            objectName: "attachmentThumbnail"
                            anchors.fill: parent
                            visible: chip.modelData.hasThumbnail
                            // Read again when a thumbnail comes or goes.
                            image: {
                                strip.islandState.thumbnailRevision
                                return strip.islandState.thumbnail(chip.modelData.id)
                            }
                        }
                        Symbol {
                            objectName: "attachmentIcon"
                            anchors.centerIn: parent
                            visible: !chip.modelData.hasThumbnail
                            name: chip.modelData.isImage ? "photo" : "doc.text"
                            size: 14
                            color: Palette.accent
                        }
                    }
                    Label {
                        objectName: "attachmentName"
                        text: chip.modelData.name
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        elide: Text.ElideMiddle
                        Layout.maximumWidth: 180
                    }
                    AbstractButton {
                        objectName: "removeAttachment"
                        implicitWidth: 16
                        implicitHeight: 16
                        enabled: !strip.islandState.isSubmitting
                        hoverEnabled: true
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: chip.modelData.removeHelp
                        Accessible.name: chip.modelData.removeHelp
                        onClicked: strip.islandState.removeAttachment(chip.modelData.id)
                        contentItem: Symbol {
                            name: "xmark.circle.fill"
                            size: 15
                            color: Palette.secondaryText
                        }
                    }
                }
            }
        }
    }
}
