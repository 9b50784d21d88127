import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A note's pictures one at a time at full size; arrows page round, Escape or "Done" closes, and an
// account change closes it too.
Dialog {
    focus: true
    id: box
    property var paths: []
    property int startIndex: 0
    readonly property alias pager: pager

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.max(680, Math.min(860, parent ? parent.width - 40 : 860))
    height: Math.max(480, Math.min(640, parent ? parent.height - 40 : 640))
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: { pager.paths = paths; pager.start(startIndex); image.load() }

    ImageLightboxState { id: pager }
    SignedImageState {
        id: image
        path: box.visible ? pager.path : ""
        onAccountLeft: box.close()
    }

    contentItem: ColumnLayout {
        spacing: 0
        focus: true
        Keys.onLeftPressed: event => { if (event.modifiers === Qt.NoModifier) pager.step(-1) }
        Keys.onRightPressed: event => { if (event.modifiers === Qt.NoModifier) pager.step(1) }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 10
            Label {
                objectName: "lightboxCounter"
                visible: pager.counter.length > 0
                text: pager.counter
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Palette.secondaryText
            }
            Item { Layout.fillWidth: true }
            Button {
                text: qsTr("Open in Browser")
                icon.name: "web-browser"
                enabled: image.url.toString().length > 0
                onClicked: NoteSectionRows.openLink(image.url.toString())
            }
            Button { text: qsTr("Done"); onClicked: box.close() }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.9)
            Image {
                id: picture
                anchors.fill: parent
                anchors.margins: 12
                source: image.url
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            ColumnLayout {
                anchors.centerIn: parent
                visible: image.failed || picture.status === Image.Error
                spacing: 8
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "photo"; size: 34; color: Palette.secondaryText }
                Label { text: qsTr("Couldn't load the image"); color: Palette.secondaryText; font.pixelSize: 14 }
            }
            SmallSpinner {
                anchors.centerIn: parent
                running: image.signing || picture.status === Image.Loading
                implicitWidth: 28
                implicitHeight: 28
            }
            Repeater {
                model: pager.paths.length > 1 ? [-1, 1] : []
                delegate: AbstractButton {
                    required property int modelData
                    anchors.verticalCenter: parent.verticalCenter
                    x: modelData < 0 ? 10 : parent.width - width - 10
                    width: 34
                    height: 34
                    onClicked: pager.step(modelData)
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 19; visible: parent.visualFocus }
                    background: Rectangle { radius: 17; color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.45) }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: modelData < 0 ? "chevron.left" : "chevron.right"
                            size: 16
                            color: Qt.rgba(Palette.onFill.r, Palette.onFill.g, Palette.onFill.b, 0.85)
                        }
                    }
                    Accessible.name: modelData < 0 ? qsTr("Previous image") : qsTr("Next image")
                }
            }
        }
    }
}
