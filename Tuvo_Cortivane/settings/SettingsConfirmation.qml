import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import TuvoCortivane.Settings
import TuvoCortivane.Components

// A settings page's question before a destructive action: up while `shown`, Cancel or any dismissal
// calls `dismissed`, the red button `confirmed`.
Item {
    id: confirmation
    property alias title: dialog.title
    property alias message: messageLabel.text
    property string confirmTitle
    // A second answer beside the red one, shown when it has a title.
    property string otherTitle
    property bool shown
    signal confirmed()
    signal otherChosen()
    signal dismissed()
    anchors.fill: parent

    TitledDialog {
        id: dialog
        objectName: confirmation.objectName + "Dialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 400
        closePolicy: Popup.CloseOnEscape
        onClosed: confirmation.dismissed()
        contentItem: Label { id: messageLabel; wrapMode: Text.Wrap }
        footer: DialogFooter {
            Button { text: "Cancel"; onClicked: confirmation.dismissed() }
            Button {
                objectName: confirmation.objectName + "Other"
                visible: confirmation.otherTitle !== ""
                text: confirmation.otherTitle
                onClicked: confirmation.otherChosen()
            }
            Button {
                objectName: confirmation.objectName + "Confirm"
                text: confirmation.confirmTitle
                palette.buttonText: Palette.destructive
                onClicked: confirmation.confirmed()
            }
        }
    }
    SheetPresenter { shown: confirmation.shown; sheet: dialog }
}
