import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One line above the capture card's composer: a tinted symbol and up to two lines of text.
RowLayout {
    id: banner
    property string symbol
    property color tint
    property string text
    spacing: 7

    Symbol {
        name: banner.symbol
        size: 13
        color: banner.tint
        Layout.alignment: Qt.AlignVCenter
    }
    Label {
        objectName: banner.objectName + "Text"
        text: banner.text
        font.pixelSize: 11
        color: Palette.secondaryText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
}
