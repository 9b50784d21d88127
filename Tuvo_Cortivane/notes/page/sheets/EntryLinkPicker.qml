import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Links another of the user's notes to the open one. Built anew for each presentation: the state and
// its read of recent notes live only while the sheet is open.
Item {
    id: host
    property bool shown: false
    readonly property alias sheet: dialog
    // The host makes it once; every presentation starts it again.
    required property EntryLinkPickerState sheetState
    signal closed()

    Dialog {
        focus: true
        id: dialog
        objectName: "entryLinkPicker"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 460
        height: 520
        padding: 20
        closePolicy: Popup.CloseOnEscape
        onAboutToShow: host.sheetState.begin()
        onClosed: { host.sheetState.end(); host.shown = false; host.closed() }

        contentItem: ColumnLayout {
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Link Existing Entry"; font.pixelSize: 18; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                    Button { objectName: "linkPickerDone"; text: "Done"; onClicked: dialog.close() }
                }
                TextField {
                    objectName: "linkPickerSearch"
                    // The sheet's keyboard starts in its search.
                    focus: true
                    Layout.fillWidth: true
                    placeholderText: "Search entries"
                    text: host.sheetState.searchText
                    onTextEdited: host.sheetState.searchText = text
                    // Up and Down move the highlighted note while the words stay here; Return links it.
                    Keys.onUpPressed: event => { event.accepted = ListKeyMove.moveCurrent(linkList, event.key, event.modifiers) }
                    Keys.onDownPressed: event => { event.accepted = ListKeyMove.moveCurrent(linkList, event.key, event.modifiers) }
                    Keys.onReturnPressed: linkList.linkCurrent()
                    Keys.onEnterPressed: linkList.linkCurrent()
                    TextUndoScope { width: 0; height: 0; Accessible.ignored: true }
                }
                Label {
                    objectName: "linkPickerError"
                    visible: host.sheetState.errorMessage.length > 0
                    text: host.sheetState.errorMessage
                    color: Palette.destructive
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                ListView {
                    id: linkList
                    objectName: "linkPickerList"
                    function linkCurrent() {
                        if (currentItem && !host.sheetState.isLinking)
                            host.sheetState.link(currentItem.modelData.id)
                    }
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    highlightMoveDuration: 0
                    // A ring over the row, drawn whether the list or the search field holds the keyboard: the rows' own
                    // ground would hide a fill behind them, and Return picks this row.
                    highlight: ListKeyRing { radius: 6 }
                    Keys.onPressed: event => { event.accepted = ListKeyMove.moveCurrent(linkList, event.key, event.modifiers) }
                    Keys.onReturnPressed: linkCurrent()
                    Keys.onEnterPressed: linkCurrent()
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: count > 0
                    clip: true
                    spacing: 2
                    model: host.sheetState.rows
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        objectName: "linkRow_" + modelData.id
                        width: ListView.view.width
                        enabled: !host.sheetState.isLinking
                        required property int index
                        // The rows are the list's: Tab goes from the list on to the sheet's buttons.
                        focusPolicy: Qt.NoFocus
                        onClicked: {
                            ListView.view.currentIndex = index
                            ListView.view.forceActiveFocus(Qt.MouseFocusReason)
                            host.sheetState.link(modelData.id)
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Symbol { name: row.modelData.symbol; size: 18; color: Palette.accent }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                Label {
                                    text: row.modelData.title
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Layout.fillWidth: true
                                }
                                Label {
                                    text: row.modelData.preview
                                    font.pixelSize: 11
                                    color: Palette.secondaryText
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    maximumLineCount: 2
                                    Layout.fillWidth: true
                                }
                            }
                            SmallSpinner { visible: row.modelData.linking }
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: host.sheetState.rows.length === 0
                    SmallSpinner { anchors.centerIn: parent; width: 24; height: 24; visible: host.sheetState.isLoading }
                    Label {
                        objectName: "linkPickerEmpty"
                        anchors.centerIn: parent
                        visible: !host.sheetState.isLoading
                        text: host.sheetState.emptyText
                        color: Palette.secondaryText
                    }
                }
        }
    }
    Connections {
        target: host.sheetState
        function onDismissed() { dialog.close() }
    }
    SheetPresenter { shown: host.shown; sheet: dialog }
}
