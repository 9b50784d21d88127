import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A dashboard card's title with its shortcut to the full list; no button while the text is empty.
RowLayout {
    id: header
    property string title
    property string buttonText
    property string buttonName
    signal buttonClicked()

    Label {
        text: header.title
        font.pixelSize: 19
        font.weight: Font.DemiBold
        font.family: "serif"
        color: Palette.text
    }
    Item { Layout.fillWidth: true }
    AbstractButton {
        objectName: header.buttonName
        text: header.buttonText
        visible: header.buttonText.length > 0
        leftPadding: 6
        rightPadding: 6
        topPadding: 3
        bottomPadding: 3
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        onClicked: header.buttonClicked()
        contentItem: Label { text: header.buttonText; font.pixelSize: 11; color: Palette.secondaryText }
    }
}
