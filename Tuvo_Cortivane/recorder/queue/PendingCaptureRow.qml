import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// One recording still on this computer: what it is, how long, when, why it waits, and what can be done:
// retry or confirm the upload, show the audio file, or delete it after a confirmation.
Item {
    id: row
    required property string captureId
    required property string title
    required property string detail
    required property string status
    required property string statusTone
    required property string symbol
    required property string uploadTitle
    required property bool isUploading
    signal uploadClicked()
    signal showInFolderClicked()
    signal deleteConfirmed()
    property bool confirmingDelete: false
    // A narrow list (the notes pane at its narrowest) keeps the texts readable: the buttons go under them.
    readonly property bool narrow: content.width - 28 - buttons.implicitWidth - 2 * content.spacing < 150

    implicitHeight: content.implicitHeight + 16

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 12

        Rectangle {
            width: 28
            height: 28
            radius: 14
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.12)
            Symbol {
                anchors.centerIn: parent
                name: row.symbol
                size: 15
                color: Palette.accent
            }
        }

        Column {
            id: texts
            width: content.width - 28 - content.spacing - (row.narrow ? 0 : buttons.width + content.spacing)
            spacing: 2
            Label {
                objectName: "pendingTitle"
                width: parent.width
                text: row.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Label {
                objectName: "pendingDetail"
                width: parent.width
                text: row.detail
                font.pixelSize: 12
                color: Palette.secondaryText
                // In a narrow list the line ends before the buttons instead of running under them.
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Label {
                objectName: "pendingStatus"
                width: parent.width
                text: row.status
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideRight
                color: row.statusTone === "brand" ? Palette.accent
                    : row.statusTone === "warning" ? Palette.warning : Palette.secondaryText
            }
        }

        Row {
            id: buttons
            objectName: "pendingButtons"
            parent: row.narrow ? texts : content
            anchors.verticalCenter: row.narrow ? undefined : parent.verticalCenter
            spacing: 4
            // Under the texts nothing places it across: it starts where they start.
            Binding on x {
                when: row.narrow
                value: 0
            }
            enabled: !row.isUploading

            ProminentButton {
                objectName: "pendingUpload"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.uploadTitle !== ""
                text: row.uploadTitle
                font.pixelSize: 11
                leftPadding: 10
                rightPadding: 10
                topPadding: 3
                bottomPadding: 3
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                onClicked: row.uploadClicked()
            }
            AbstractButton {
                objectName: "pendingShowInFolder"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 22
                implicitHeight: 20
                hoverEnabled: true
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("Show in Folder")
                Accessible.name: qsTr("Show in Folder")
                onClicked: row.showInFolderClicked()
                contentItem: Symbol {
                    name: "folder"
                    size: 12
                    color: Palette.secondaryText
                    opacity: parent.enabled ? 1 : 0.4
                }
            }
            AbstractButton {
                objectName: "pendingDelete"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 22
                implicitHeight: 20
                hoverEnabled: true
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("Delete this recording")
                Accessible.name: qsTr("Delete this recording")
                onClicked: row.confirmingDelete = true
                contentItem: Symbol {
                    name: "trash"
                    size: 12
                    color: Palette.secondaryText
                    opacity: parent.enabled ? 1 : 0.4
                }
            }
        }
    }

    OnDemandPopup {
        id: confirm
        when: row.confirmingDelete
        sourceComponent: Dialog {
            focus: true
            objectName: "pendingDeleteDialog"
            parent: Overlay.overlay
            x: parent ? (parent.width - width) / 2 : 0
            y: parent ? (parent.height - height) / 2 : 0
            modal: true
            width: 380
            closePolicy: Popup.CloseOnEscape
            onClosed: row.confirmingDelete = false
            contentItem: Label {
                objectName: "pendingDeleteTitle"
                text: qsTr("Delete this recording? It hasn't been uploaded, so it can't be recovered.")
                wrapMode: Text.Wrap
            }
            footer: DialogFooter {
                Button {
                    objectName: "pendingDeleteCancel"
                    text: qsTr("Cancel")
                    onClicked: row.confirmingDelete = false
                }
                Button {
                    objectName: "pendingDeleteConfirm"
                    text: qsTr("Delete")
                    palette.buttonText: Palette.destructive
                    onClicked: {
                        row.confirmingDelete = false
                        row.deleteConfirmed()
                    }
                }
            }
        }
    }
    SheetPresenter { shown: row.confirmingDelete; sheet: confirm.item }
}
