import TuvoCortivane
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Links another of the user's notes to the open one. Built anew for each presentation: the state and
// its read of recent notes live only while the sheet is open.
Item {
    id: host
    property var page
    property var chats
    property bool shown: false
    readonly property alias sheet: dialog
    readonly property var state: body.item ? body.item.picker : null
    signal closed()

    Dialog {
        id: dialog
        objectName: "entryLinkPicker"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 460
        height: 520
        padding: 20
        closePolicy: Popup.CloseOnEscape
        onClosed: { host.shown = false; host.closed() }

        contentItem: Loader {
            id: body
            active: dialog.visible
            sourceComponent: ColumnLayout {
                property alias picker: picker
                spacing: 14
                EntryLinkPickerState {
                    id: picker
                    page: host.page
                    chats: host.chats
                    onDismissed: dialog.close()
                    Component.onCompleted: load()
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Link Existing Entry"; font.pixelSize: 18; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                    Button { objectName: "linkPickerDone"; text: "Done"; onClicked: dialog.close() }
                }
                TextField {
                    objectName: "linkPickerSearch"
                    Layout.fillWidth: true
                    placeholderText: "Search entries"
                    text: picker.searchText
                    onTextEdited: picker.searchText = text
                    // Return does nothing here.
                    Keys.onReturnPressed: event => event.accepted = true
                    Keys.onEnterPressed: event => event.accepted = true
                    TextUndoScope { width: 0; height: 0; Accessible.ignored: true }
                }
                Label {
                    objectName: "linkPickerError"
                    visible: picker.errorMessage.length > 0
                    text: picker.errorMessage
                    color: Palette.destructive
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                ListView {
                    objectName: "linkPickerList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: count > 0
                    clip: true
                    spacing: 2
                    model: picker.rows
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        objectName: "linkRow_" + modelData.id
                        width: ListView.view.width
                        enabled: !picker.isLinking
                        onClicked: picker.link(modelData.id)
                        contentItem: RowLayout {
                            spacing: 10
                            Symbol { name: row.modelData.symbol; size: 18; color: Palette.brand }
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
                    visible: picker.rows.length === 0
                    SmallSpinner { anchors.centerIn: parent; width: 24; height: 24; visible: picker.isLoading }
                    Label {
                        objectName: "linkPickerEmpty"
                        anchors.centerIn: parent
                        visible: !picker.isLoading
                        text: picker.emptyText
                        color: Palette.secondaryText
                    }
                }
            }
        }
    }
    SheetPresenter { shown: host.shown; sheet: dialog }
}
