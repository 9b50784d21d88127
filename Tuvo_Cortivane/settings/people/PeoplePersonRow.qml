import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One person on the People page: the initials avatar, a title with an optional caption, and the row's
// own trailing control.
RowLayout {
    id: row
    required property string title
    required property string caption
    required property string initials
    default property alias trailing: trailingArea.data

    Layout.fillWidth: true
    spacing: 10

    Rectangle {
        objectName: "initialsAvatar"
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        radius: 14
        color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.18)
        Label {
            anchors.centerIn: parent
            text: row.initials
            // The brand as words take it on the avatar's tint.
            color: Palette.readableOn(Palette.accent, parent.color)
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        // A right-to-left name still starts beside the avatar, as on the Team page.
        Label {
            objectName: "personTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: row.title
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            visible: row.caption !== ""
            horizontalAlignment: Text.AlignLeft
            text: row.caption
            font.pixelSize: 11
            color: Palette.secondaryText
            elide: Text.ElideRight
        }
    }
    Item { Layout.minimumWidth: 8 }
    RowLayout {
        id: trailingArea
        spacing: 8
    }
}
