import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Notes
import TuvoCortivane.Components

// A small spinner beside a secondary line, while something is being generated or loaded; `still` (a note far
// past processing's usual minute) puts a still symbol in its place.
RowLayout {
    id: root
    property string text
    property bool still: false

    SystemPalette { id: systemPalette }
    spacing: 8

    SmallSpinner {
        objectName: "statusLineSpinner"
        visible: !root.still
        Layout.preferredWidth: 14
        Layout.preferredHeight: 14
        Accessible.ignored: true
    }
    Symbol {
        objectName: "statusLineStill"
        visible: root.still
        name: "clock"
        size: 13
        color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.6)
        Layout.preferredWidth: 14
        Accessible.ignored: true
    }
    Label {
        objectName: "statusLineText"
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.6)
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
