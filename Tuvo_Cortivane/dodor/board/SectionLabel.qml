import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Layouts

// A sidebar heading: the name in capitals, then a short hint.
Item {
    id: label
    property string title
    property string hint
    implicitHeight: row.implicitHeight + 12
    implicitWidth: row.implicitWidth + 16

    RowLayout {
        id: row
        x: 8
        y: 10
        width: parent.width - 16
        spacing: 6
        Text {
            text: label.title.toUpperCase()
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Palette.secondaryText
        }
        Text {
            text: label.hint
            font.pixelSize: 11
            color: Palette.tertiaryText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
