import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Puts the note into a project, or into none. A choice closes the sheet at once; the page assigns.
Item {
    id: host
    property bool shown: false
    readonly property alias sheet: dialog
    // The host makes it once; every presentation starts it again.
    required property ProjectAssignmentPickerState sheetState
    signal closed()

    Dialog {
        focus: true
        id: dialog
        objectName: "projectPicker"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 380
        height: 420
        padding: 20
        closePolicy: Popup.CloseOnEscape
        onAboutToShow: host.sheetState.begin()
        onClosed: { host.shown = false; host.closed() }

        contentItem: ColumnLayout {
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Assign Project"; font.pixelSize: 18; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                    ToolButton {
                        objectName: "projectPickerClose"
                        flat: true
                        contentItem: Symbol { name: "xmark.circle.fill"; size: 20; color: Palette.secondaryText }
                        onClicked: dialog.close()
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: "Close"
                    }
                }
                TextField {
                    objectName: "projectPickerSearch"
                    // The sheet's keyboard starts in its search.
                    focus: true
                    Layout.fillWidth: true
                    placeholderText: "Search projects"
                    text: host.sheetState.searchText
                    onTextEdited: host.sheetState.searchText = text
                    // Up and Down move the highlighted project while the words stay here; Return picks it.
                    Keys.onUpPressed: event => { event.accepted = ListKeyMove.moveCurrent(projectList, event.key, event.modifiers) }
                    Keys.onDownPressed: event => { event.accepted = ListKeyMove.moveCurrent(projectList, event.key, event.modifiers) }
                    Keys.onReturnPressed: projectList.chooseCurrent()
                    Keys.onEnterPressed: projectList.chooseCurrent()
                    TextUndoScope { width: 0; height: 0; Accessible.ignored: true }
                }
                ListView {
                    id: projectList
                    objectName: "projectPickerList"
                    function chooseCurrent() {
                        if (currentItem)
                            host.sheetState.choose(currentItem.modelData.id)
                    }
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    highlightMoveDuration: 0
                    // A ring over the row, drawn whether the list or the search field holds the keyboard: the rows' own
                    // ground would hide a fill behind them, and Return picks this row.
                    highlight: ListKeyRing { radius: 6 }
                    Keys.onPressed: event => { event.accepted = ListKeyMove.moveCurrent(projectList, event.key, event.modifiers) }
                    Keys.onReturnPressed: chooseCurrent()
                    Keys.onEnterPressed: chooseCurrent()
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 240
                    clip: true
                    model: host.sheetState.rows
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        objectName: "projectRow_" + (modelData.id.length > 0 ? modelData.id : "none")
                        width: ListView.view.width
                        topPadding: 4
                        bottomPadding: 4
                        required property int index
                        // The rows are the list's: Tab goes from the list on to the sheet's buttons.
                        focusPolicy: Qt.NoFocus
                        onClicked: {
                            ListView.view.currentIndex = index
                            ListView.view.forceActiveFocus(Qt.MouseFocusReason)
                            host.sheetState.choose(modelData.id)
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Rectangle {
                                implicitWidth: 26
                                implicitHeight: 26
                                radius: 13
                                readonly property color base: row.modelData.id.length > 0 ? row.modelData.tint : Palette.secondaryText
                                color: Qt.rgba(base.r, base.g, base.b, 0.14 * base.a)
                                Text {
                                    anchors.centerIn: parent
                                    text: row.modelData.symbol
                                    font.family: "Noto Color Emoji"
                                    font.pixelSize: 14
                                    color: Palette.secondaryText
                                }
                            }
                            Label { text: row.modelData.name; font.weight: Font.Medium; Layout.fillWidth: true; elide: Text.ElideRight }
                            Symbol {
                                visible: row.modelData.selected
                                name: "checkmark.circle.fill"
                                size: 18
                                color: Palette.accent
                            }
                        }
                    }
                }
                RowLayout {
                    objectName: "projectPickerUpdating"
                    visible: host.sheetState.isUpdating
                    spacing: 8
                    SmallSpinner {}
                    Label { text: "Updating project..."; font.pixelSize: 11; color: Palette.secondaryText }
                }
        }
    }
    Connections {
        target: host.sheetState
        function onDismissed() { dialog.close() }
    }
    SheetPresenter { shown: host.shown; sheet: dialog }
}
