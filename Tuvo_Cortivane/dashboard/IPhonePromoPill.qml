import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Media
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The phone-app card at the foot of the sidebar: the store link's QR code, two lines, and a close button
// that hides it for good for this account. It takes no space while hidden.
Item {
    id: pill
    objectName: "iPhonePromoPill"
    property IPhonePromoPillState pillState: IPhonePromoPillState {}
    // The close button's exit is a short ease-out; coming and going otherwise takes the usual pace.
    property bool closing: false
    // 0 hidden … 1 on screen: the card fades in while it rises from the foot's bottom edge, and the
    // reverse when it goes.
    property real presence: pillState.shown ? 1 : 0

    Behavior on presence {
        NumberAnimation {
            duration: pill.closing ? 150 : 250
            easing.type: pill.closing ? Easing.OutQuad : Easing.InOutQuad
            onRunningChanged: if (!running) pill.closing = false
        }
    }

    visible: presence > 0
    implicitHeight: visible ? card.implicitHeight * presence : 0
    clip: presence < 1

    Rectangle {
        id: card
        objectName: "iPhonePromoCard"
        width: parent.width
        implicitHeight: content.implicitHeight + 16
        height: implicitHeight
        y: (1 - pill.presence) * implicitHeight
        opacity: pill.presence
        radius: 12
        color: Palette.raisedSurface
        border.color: Palette.rim

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 10

            ItemDelegate {
                id: storeLink
                objectName: "iPhonePromoLink"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                padding: 0
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                background: null
                ToolTip.text: "Open Tuvo Cortivane on the App Store"
                ToolTip.visible: hovered
                Accessible.name: "Open Tuvo Cortivane on the App Store"
                onClicked: pill.pillState.openStore()
                contentItem: RowLayout {
                    spacing: 8
                    // The code, and the library that draws it, is made when the card shows, not with the sidebar.
                    Loader {
                        active: pill.visible && pill.pillState.hasQRImage
                        visible: active
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        // Hard module edges for the camera; the corners rounded as the card's are.
                        sourceComponent: MediaPictureItem {
                            objectName: "iPhonePromoCode"
                            image: pill.pillState.qrImage
                            radius: 4
                            smooth: false
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: "Also on iPhone"
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Palette.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Scan to capture on the go"
                            font.pixelSize: 10
                            color: Palette.secondaryText
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
            ToolButton {
                objectName: "iPhonePromoHide"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 20
                implicitHeight: 20
                flat: true
                ToolTip.text: "Hide this — it won't come back"
                ToolTip.visible: hovered
                Accessible.name: "Hide this — it won't come back"
                contentItem: Symbol { name: "xmark"; size: 9; color: Palette.secondaryText }
                onClicked: {
                    pill.closing = true
                    pill.pillState.dismiss()
                    if (pill.pillState.shown)
                        pill.closing = false
                }
            }
        }
    }
}
