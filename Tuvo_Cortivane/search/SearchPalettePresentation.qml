import TuvoCortivane
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The search palette over the top of the window while `presented`; it stands in until its own issue builds
// the palette.
Item {
    id: presentation
    objectName: "searchPalettePresentation"
    property bool presented: false
    // With a note id when the user opens a result.
    signal open(string entryId)
    signal dismiss()

    implicitHeight: palette.height + 64

    // The palette's demonstration acts only under its launch switch.
    Component.onCompleted: {
        if (Qt.application.arguments.indexOf("--demo-search-palette") >= 0)
            UnbuiltFeatures.report("The search palette demonstration")
    }

    Rectangle {
        id: palette
        objectName: "searchPalette"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 64
        width: Math.min(560, presentation.width - 48)
        height: column.implicitHeight + 32
        radius: 14
        color: Palette.raisedSurface
        border.color: Palette.separator
        visible: opacity > 0
        opacity: presentation.presented ? 1 : 0
        scale: presentation.presented ? 1 : 0.98
        transformOrigin: Item.Top
        Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: "Search"
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "searchPaletteNote"
                Layout.fillWidth: true
                text: "Searching all entries is not available yet."
                wrapMode: Text.Wrap
                opacity: 0.6
            }
        }
        Keys.onEscapePressed: presentation.dismiss()
    }
}
