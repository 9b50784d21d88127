import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// One 96 × 72 thumbnail of a note's picture, signed afresh each time it is shown.
AbstractButton {
    id: thumb
    property string path
    readonly property alias signedImage: image
    signal open()

    implicitWidth: 96
    implicitHeight: 72
    onClicked: thumb.open()

    SignedImageState { id: image; path: thumb.path }

    contentItem: Item {}
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 10; visible: parent.visualFocus }
    background: Rectangle {
        radius: 8
        clip: true
        color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.08)
        Image {
            id: picture
            objectName: "thumbPicture"
            anchors.fill: parent
            source: image.url
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        Symbol {
            anchors.centerIn: parent
            visible: image.failed || picture.status === Image.Error
            name: "photo"
            size: 20
            color: Palette.tertiaryText
        }
        SmallSpinner {
            anchors.centerIn: parent
            visible: image.signing || picture.status === Image.Loading
        }
    }
    ToolTip.visible: hovered
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: qsTr("View full size")
    Accessible.name: qsTr("View full size")
}
