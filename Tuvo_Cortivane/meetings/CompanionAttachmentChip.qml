import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Recorder

// One attachment of the companion: an image's picture, a document's symbol and name or a link's host, with
// the upload's badge and a remove button at the top right.
Item {
    id: chip

    property string itemId
    property string kind
    property string label
    property string help
    property string uploadState
    property bool readable: true
    property var image
    property bool hasPicture: false

    readonly property color secondary: Palette.secondaryText

    signal removeRequested()

    width: kind === "image" ? 52 : 64
    height: 52

    Rectangle {
        anchors.fill: parent
        radius: 8
        visible: chip.kind !== "image"
        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05)

        HoverHandler { id: bodyHover }
        ToolTip.visible: bodyHover.hovered && chip.help.length > 0
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: chip.help

        Column {
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 3
            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: chip.kind === "link" ? "link" : (chip.readable ? "doc.text.fill" : "doc.badge.ellipsis")
                size: chip.kind === "link" ? 14 : 16
                color: chip.secondary
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: chip.label
                font.pixelSize: 9
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
    }

    Item {
        anchors.fill: parent
        visible: chip.kind === "image"

        CaptureThumbnailItem {
            id: picture
            anchors.fill: parent
            visible: chip.hasPicture
            image: chip.image
        }
        Symbol {
            anchors.centerIn: parent
            visible: !picture.visible
            name: "photo"
            size: 20
            color: chip.secondary
        }
    }

    // The upload's state: a spinner while it runs, a warning when it failed, nothing once stored.
    Item {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 16
        height: 16
        visible: chip.kind !== "link"

        SmallSpinner {
            objectName: "chipPending"
            anchors.fill: parent
            anchors.margins: 2
            visible: chip.uploadState === "pending"
            running: visible
        }
        Symbol {
            objectName: "chipFailed"
            anchors.centerIn: parent
            visible: chip.uploadState === "failed"
            name: "exclamationmark.triangle.fill"
            size: 11
            color: Palette.warning

            HoverHandler { id: failedHover }
            ToolTip.visible: failedHover.hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Upload failed — it will retry when you stop the recording")
        }
    }

    AbstractButton {
        objectName: "chipRemove"
        x: chip.width - width / 2 - 2
        y: -height / 2 + 2
        width: 16
        height: 16
        focusPolicy: Qt.NoFocus
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 10; visible: parent.visualFocus }
        background: Rectangle { radius: 8; color: Palette.window }
        contentItem: Item { Symbol { anchors.centerIn: parent; name: "xmark.circle.fill"; size: 14; color: chip.secondary } }
        onClicked: chip.removeRequested()
    }
}
