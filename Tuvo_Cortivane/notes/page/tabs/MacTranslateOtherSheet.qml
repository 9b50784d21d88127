import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Asks for the name of a language the plus menu does not list. "Translate" (or Return) closes the sheet
// and the page model asks for the translation shortly after; "Cancel" or Escape asks for nothing.
Item {
    id: host
    property var page
    property bool shown: false
    readonly property alias sheet: dialog
    readonly property MacTranslateOtherSheetState sheetState: translate
    signal closed()

    MacTranslateOtherSheetState {
        id: translate
        page: host.page
    }

    function submit() {
        if (translate.submit())
            dialog.close()
    }

    Dialog {
        focus: true
        id: dialog
        objectName: "translateOtherSheet"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 380
        padding: 20
        closePolicy: Popup.CloseOnEscape
        // Empty each time it is shown, with the caret in the field.
        onAboutToShow: { translate.reset(); language.text = "" }
        onOpened: language.forceActiveFocus()
        onClosed: { host.shown = false; host.closed() }

        contentItem: ColumnLayout {
            spacing: 12
            TextUndoScope { width: 0; height: 0; Accessible.ignored: true }
            Label {
                text: qsTr("Translate to another language")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
            Label {
                text: qsTr("Type the language's name, for example Polish or Arabic.")
                font.pixelSize: 13
                color: Palette.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            TextField {
                id: language
                objectName: "translateLanguage"
                Layout.fillWidth: true
                placeholderText: qsTr("Language")
                text: translate.language
                onTextEdited: translate.language = text
                onAccepted: host.submit()
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "translateCancel"
                    text: qsTr("Cancel")
                    onClicked: dialog.close()
                }
                ProminentButton {
                    objectName: "translateSubmit"
                    text: qsTr("Translate")
                    highlighted: true
                    enabled: translate.canSubmit
                    onClicked: host.submit()
                }
            }
        }
    }
    SheetPresenter { shown: host.shown; sheet: dialog }
}
