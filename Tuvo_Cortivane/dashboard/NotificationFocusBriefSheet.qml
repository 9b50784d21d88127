import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The daily focus brief opened from the inbox: "Done" (Return) or Escape closes it.
Popup {
    id: sheet
    objectName: "notificationsFocusBriefSheet"
    required property FocusBriefCardState cardState
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.max(520, Math.min(600, parent ? parent.width - 40 : 600))
    height: Math.max(420, Math.min(560, parent ? parent.height - 40 : 560))
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        color: Palette.window
        radius: 10
        border.width: 1
        border.color: Palette.separator
    }

    contentItem: FocusScope {
        focus: true
        Keys.onReturnPressed: sheet.close()
        Keys.onEnterPressed: sheet.close()

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 14
                Item { Layout.fillWidth: true }
                ProminentButton {
                    objectName: "notificationsFocusBriefDone"
                    text: "Done"
                    highlighted: true
                    onClicked: sheet.close()
                }
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AsNeeded
                Item {
                    width: parent.width
                    implicitHeight: card.implicitHeight + 40
                    FocusBriefCard {
                        id: card
                        x: 20
                        y: 20
                        width: parent.width - 40
                        cardState: sheet.cardState
                    }
                }
            }
        }
    }
}
