import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The delete question of a listed note, up while its state holds a note. The buttons act through the
// state, which closes the question before the deletion has finished.
Item {
    id: host
    required property EntryDeleteConfirmation confirmation
    anchors.fill: parent

    TitledDialog {
        focus: true
        id: dialog
        objectName: "confirmDeleteDialog"
        title: host.confirmation.title
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 380
        closePolicy: Popup.CloseOnEscape
        onClosed: host.confirmation.open = false
        contentItem: Label {
            objectName: "confirmDeleteMessage"
            // A left-to-right mark first: a title in a right-to-left script must not turn the sentence around.
            text: "\u200E" + host.confirmation.message
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        footer: DialogFooter {
            Button {
                objectName: "confirmDeleteCancel"
                text: "Cancel"
                onClicked: host.confirmation.cancel()
            }
            Button {
                objectName: "confirmDeleteDelete"
                text: "Delete"
                palette.buttonText: Palette.destructive
                onClicked: host.confirmation.confirm()
            }
        }
    }
    SheetPresenter { shown: host.confirmation.open; sheet: dialog }
}
