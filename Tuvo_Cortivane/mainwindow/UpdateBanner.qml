import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// At the top of the sidebar footer while an update is waiting; clicking starts the user's own check.
Item {
    id: banner
    objectName: "updateBanner"
    // The waiting version; empty when none.
    property string availableVersion
    signal install()

    readonly property bool shown: availableVersion.length > 0
    visible: opacity > 0
    opacity: shown ? 1 : 0
    implicitHeight: shown ? button.implicitHeight : 0
    Behavior on opacity { NumberAnimation { duration: 180 } }
    Behavior on implicitHeight { NumberAnimation { duration: 180 } }
    clip: true

    AbstractButton {
        id: button
        objectName: "updateBannerButton"
        width: parent.width
        implicitHeight: row.implicitHeight + 16
        readonly property string help: "A newer version of Tuvo is ready to install"
        ToolTip.text: help
        ToolTip.visible: hovered
        onClicked: banner.install()

        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 14; visible: parent.visualFocus }
        background: Rectangle {
            radius: 12
            color: Palette.raisedSurface
            border.width: 1
            border.color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.35)
        }
        contentItem: RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 10
            Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.18)
                Symbol { anchors.centerIn: parent; name: "arrow.down.circle.fill"; size: 14; color: Palette.accent }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Label {
                    objectName: "updateBannerTitle"
                    Layout.fillWidth: true
                    text: "Update to " + banner.availableVersion
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Palette.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "updateBannerSubtitle"
                    Layout.fillWidth: true
                    text: "Click to install"
                    font.pixelSize: 11
                    color: Palette.secondaryText
                    maximumLineCount: 1
                }
            }
        }
    }
}
