import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Rewrites a note's summary as plain text; Ctrl+Return saves while "Save" is enabled.
Item {
    id: host
    property var page
    property bool shown: false
    readonly property alias sheet: dialog
    signal closed()

    Dialog {
        focus: true
        id: dialog
        objectName: "editSummarySheet"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 640
        height: 500
        padding: 20
        closePolicy: Popup.CloseOnEscape
        onClosed: { host.shown = false; host.closed() }
        // Built anew for each presentation: the text is taken from the note when it opens.
        onAboutToShow: { summary.page = null; summary.page = host.page }

        EditSummarySheetState {
            id: summary
            onDismissed: dialog.close()
        }

        contentItem: ColumnLayout {
            spacing: 12
            TextUndoScope { width: 0; height: 0; Accessible.ignored: true }
            RowLayout {
                Layout.fillWidth: true
                Label { text: qsTr("Edit Summary"); font.pixelSize: 18; font.weight: Font.DemiBold }
                Item { Layout.fillWidth: true }
                Button { text: qsTr("Cancel"); onClicked: dialog.close() }
                ProminentButton {
                    objectName: "saveSummary"
                    text: qsTr("Save")
                    enabled: summary.canSave
                    highlighted: true
                    onClicked: summary.save()
                }
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 320
                background: Rectangle { radius: 8; color: Palette.fill }
                TextArea {
                    objectName: "summaryText"
                    // Tab goes on to the next control, as from every field of a form.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    text: summary.text
                    onTextChanged: summary.text = text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    padding: 8
                    background: null
                    font.pixelSize: 14
                    Keys.onPressed: event => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                            summary.save()
                            event.accepted = true
                        }
                    }
                }
            }
            Label {
                objectName: "summaryError"
                Layout.fillWidth: true
                visible: summary.error.length > 0
                text: summary.error
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Palette.destructive
            }
        }
        Shortcut {
            sequence: "Ctrl+Return"
            enabled: dialog.visible && summary.canSave
            onActivated: summary.save()
        }
    }
    SheetPresenter { shown: host.shown; sheet: dialog }
}
