import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One inbox row: the type's symbol in a tinted circle, title (bold while unread), body, when, and the
// unread dot and the chevron of a row that leads somewhere.
Item {
    id: row
    objectName: "notificationRow"
    property string title
    property string body
    property string symbol
    property bool isUnread
    property bool opensDestination
    property string createdAtText
    readonly property bool isHovering: hover.containsMouse
    signal tapped()

    implicitHeight: content.implicitHeight + 18
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        color: row.isHovering ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05) : "transparent"
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 26
            implicitHeight: 26
            radius: 13
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.15)
            Symbol {
                anchors.centerIn: parent
                name: row.symbol
                size: 13
                color: Palette.accent
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "notificationRowTitle"
                Layout.fillWidth: true
                // A left-to-right mark first and left-aligned: a name in a right-to-left script at the start of
                // the sentence must not turn it around.
                text: "\u200E" + row.title
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: row.isUnread ? Font.DemiBold : Font.Normal
                color: Palette.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                visible: row.body.length > 0
                text: "\u200E" + row.body
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Palette.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                text: row.createdAtText
                font.pixelSize: 10
                color: Palette.tertiaryText
            }
        }

        Rectangle {
            objectName: "notificationRowUnreadDot"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            visible: row.isUnread
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: Palette.brand
        }

        Symbol {
            objectName: "notificationRowChevron"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            visible: row.opensDestination
            name: "chevron.right"
            size: 10
            color: Palette.tertiaryText
        }
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.tapped()
    }
}
