import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// One saved item in the library grid: its thumbnail with a badge, its title and where it came from.
AbstractButton {
    id: card
    required property string entryId
    required property string title
    required property string kind
    required property string badgeSymbol
    required property string badgeCount
    required property string sourceLine
    required property string platformName
    required property string accessibleLabel
    required property string link
    required property string thumbnail
    required property string fetchedAt
    signal contextMenuRequested(real x, real y)

    hoverEnabled: true
    padding: 0
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: card.accessibleLabel
    Accessible.description: qsTr("Open saved media preview")
    ToolTip.visible: card.hovered
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: qsTr("View %1").arg(card.title)

    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
    background: Item {}
    contentItem: Column {
        id: column
        spacing: 8
        Item {
            id: thumb
            objectName: "mediaCardThumbnail"
            width: card.width
            height: Math.round(card.width / 0.8)
            MacMediaImage {
                anchors.fill: parent
                radius: 12
                kind: card.kind
                platformName: card.platformName
                fit: false
                maxPixelSize: 600
                resource: card.thumbnail
                retryID: 0
                fetchedAt: card.fetchedAt
            }
            Rectangle {
                objectName: "mediaCardBadge"
                visible: card.badgeSymbol !== ""
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                width: badgeRow.implicitWidth + 18
                height: badgeRow.implicitHeight + 18
                radius: height / 2
                color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.65)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.badgeSymbol !== "" ? card.badgeSymbol : "photo"
                        size: 12
                        color: Palette.onFill
                    }
                    Text {
                        objectName: "mediaCardBadgeCount"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.badgeCount !== ""
                        text: card.badgeCount
                        color: Palette.onFill
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, card.hovered ? 0.25 : 0.08)
            }
        }
        Text {
            objectName: "mediaCardTitle"
            width: card.width
            height: 38
            text: card.title
            color: Palette.text
            font.pixelSize: 13
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
        }
        Text {
            objectName: "mediaCardSource"
            width: card.width
            text: card.sourceLine
            color: Palette.secondaryText
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.contextMenuRequested(point.position.x, point.position.y)
    }
}
