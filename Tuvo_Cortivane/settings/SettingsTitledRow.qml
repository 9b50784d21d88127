import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A settings row's left side: its title with a caption under it; controls placed in it go to the trailing edge.
RowLayout {
    id: row
    property string title
    property string caption
    default property alias trailing: trailingSlot.data

    Layout.fillWidth: true
    spacing: 12

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Label { text: row.title; color: Palette.text; Layout.fillWidth: true; wrapMode: Text.Wrap }
        Label {
            visible: row.caption !== ""
            text: row.caption
            font.pixelSize: 11
            color: Palette.secondaryText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    RowLayout { id: trailingSlot; Layout.alignment: Qt.AlignTop }
}
