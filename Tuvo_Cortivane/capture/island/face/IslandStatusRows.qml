import TuvoCortivane.Appearance
import TuvoCortivane.Capture
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The one status row under the island: 300 wide, 12 px in from the sides and 8 px from top and bottom,
// fading in and out.
Item {
    id: rows
    required property IslandStatusRowsState statusRows
    // The fade's length; 0 draws the settled state at once.
    property int fadeDuration: 150
    readonly property string row: statusRows.row
    implicitWidth: statusRows.width
    implicitHeight: content.implicitHeight + 16
    opacity: row !== "" ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: rows.fadeDuration } }

    Item {
        id: content
        x: 12
        y: 8
        width: parent.width - 24
        implicitHeight: rows.row === "captureError" || rows.row === "dictationError" ? errorRow.implicitHeight
                      : rows.row === "uploadBadge" ? badgeRow.implicitHeight
                      : lineRow.implicitHeight

        // The warning (with its symbol) and the stop note: one line.
        Row {
            id: lineRow
            objectName: "islandStatusLine"
            visible: rows.row === "warning" || rows.row === "stopNote"
            width: parent.width
            spacing: 6
            Symbol {
                visible: rows.row === "warning"
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle"
                size: 11
                color: IslandPalette.orange
            }
            Text {
                objectName: "islandStatusText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (rows.row === "warning" ? 17 : 0)
                text: rows.statusRows.message
                wrapMode: Text.Wrap
                maximumLineCount: rows.statusRows.wraps ? 4 : 1
                elide: Text.ElideRight
                font.pixelSize: 11
                color: IslandPalette.secondary
            }
        }

        // A failed capture (✕ discards it) or a failed dictation (Retry when it can be sent again).
        Row {
            id: errorRow
            objectName: "islandStatusError"
            visible: rows.row === "captureError" || rows.row === "dictationError"
            width: parent.width
            spacing: 6
            readonly property real trailing: rows.row === "captureError" ? cancel.width + 6
                                           : retry.visible ? retry.width + 6 : 0
            Symbol {
                name: "exclamationmark.triangle.fill"
                size: 11
                color: IslandPalette.orange
            }
            Text {
                objectName: "islandStatusErrorText"
                width: parent.width - 17 - errorRow.trailing
                text: rows.statusRows.message
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: IslandPalette.secondary
            }
            AbstractButton {
                id: cancel
                objectName: "islandStatusCancel"
                visible: rows.row === "captureError"
                implicitWidth: 16
                implicitHeight: 16
                Accessible.name: "Discard the recording"
                Accessible.role: Accessible.Button
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; visible: parent.visualFocus }
                background: null
                contentItem: Item {
                    Symbol { anchors.centerIn: parent; name: "xmark"; size: 9; color: IslandPalette.secondary }
                }
                onClicked: rows.statusRows.cancelCapture()
            }
            Button {
                id: retry
                objectName: "islandStatusDictationRetry"
                visible: rows.row === "dictationError" && rows.statusRows.offersDictationRetry
                text: rows.statusRows.retryLabel
                font.pixelSize: 10
                padding: 2
                leftPadding: 8
                rightPadding: 8
                onClicked: rows.statusRows.retryDictation()
            }
        }

        // The recordings waiting to upload, with Retry for all of them.
        Row {
            id: badgeRow
            objectName: "islandStatusBadge"
            visible: rows.row === "uploadBadge"
            spacing: 4
            // The arrow in colour, the words in the face's own font.
            Row {
                id: badgeLabel
                objectName: "islandStatusBadgeText"
                readonly property string text: rows.statusRows.badgeText
                readonly property bool arrow: text.startsWith("⬆")
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    visible: badgeLabel.arrow
                    anchors.verticalCenter: parent.verticalCenter
                    text: "⬆\uFE0F"
                    font.family: "Noto Color Emoji"
                    font.pixelSize: 10
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: badgeLabel.arrow ? badgeLabel.text.slice(1) : badgeLabel.text
                    maximumLineCount: 1
                    font.pixelSize: 11
                    color: IslandPalette.secondary
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "·"
                font.pixelSize: 11
                color: IslandPalette.tertiary
            }
            AbstractButton {
                objectName: "islandStatusRetryAll"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: retryText.implicitWidth
                implicitHeight: retryText.implicitHeight
                Accessible.name: "Retry all waiting recordings"
                Accessible.role: Accessible.Button
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; visible: parent.visualFocus }
                background: null
                contentItem: Text {
                    id: retryText
                    text: rows.statusRows.retryLabel
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: IslandPalette.brand
                }
                onClicked: rows.statusRows.retryAll()
            }
        }
    }
}
