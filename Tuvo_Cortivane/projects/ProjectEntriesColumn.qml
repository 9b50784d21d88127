import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Notes
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The left column of a project's Entries tab: the search capsule and the new-entry button, the source
// chips, the notes (or a spinner, or the sentence of an empty list) and the composer at the foot.
Rectangle {
    id: root
    objectName: "projectEntriesColumn"
    required property ProjectDetailViewState page
    readonly property ProjectEntriesColumnState column: page.entriesColumn
    color: Palette.surface

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 10
            Layout.bottomMargin: 8
            spacing: 8

            Rectangle {
                objectName: "projectSearchCapsule"
                Layout.fillWidth: true
                implicitHeight: searchRow.implicitHeight + 12
                radius: height / 2
                color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
                border.width: 1
                border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)

                RowLayout {
                    id: searchRow
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 8
                    Symbol { name: "magnifyingglass"; size: 13; color: Palette.secondaryText }
                    TextField {
                        objectName: "projectSearchField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Search this project")
                        background: null
                        padding: 0
                        text: root.column.searchText
                        onTextEdited: root.column.searchText = text
                    }
                    ToolButton {
                        objectName: "projectClearSearch"
                        visible: root.column.showsClearButton
                        flat: true
                        padding: 0
                        onClicked: root.column.clearSearch()
                        contentItem: Symbol { name: "xmark.circle.fill"; size: 13; color: Palette.secondaryText }
                        Accessible.name: qsTr("Clear search")
                    }
                }
            }

            ToolButton {
                objectName: "projectNewEntry"
                flat: true
                enabled: !root.page.isCreatingEntry
                onClicked: root.page.onCreateBlank()
                contentItem: Item {
                    implicitWidth: 18
                    implicitHeight: 18
                    SmallSpinner {
                        objectName: "projectNewEntrySpinner"
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        visible: root.page.isCreatingEntry
                        color: Palette.text
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: !root.page.isCreatingEntry
                        name: "square.and.pencil"
                        size: 15
                        color: Palette.text
                    }
                }
                Accessible.name: qsTr("New entry")
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("New entry in this project")
            }
        }

        SourceFilterRow {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: visible ? 10 : 0
            selection: root.column.sourceSelection
            availableSources: root.column.availableSources
            onPicked: (selection) => root.column.sourceSelection = selection
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

        LoadFailureBanner {
            objectName: "projectEntriesFailure"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: visible ? 8 : 0
            text: root.column.failureText
            offersRetry: root.column.offersRetry
            busy: root.column.isLoading
            onRetry: root.column.retry()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SmallSpinner {
                objectName: "projectEntriesSpinner"
                anchors.centerIn: parent
                visible: root.column.listState === "loading"
                running: visible
                implicitWidth: 28
                implicitHeight: 28
            }

            ColumnLayout {
                objectName: "projectEntriesEmpty"
                anchors.fill: parent
                anchors.margins: 16
                visible: root.column.listState === "empty"
                spacing: 10
                Item { Layout.fillHeight: true }
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "tray"; size: 28; color: Palette.secondaryText }
                Label {
                    objectName: "projectEntriesEmptyMessage"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.column.emptyMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Palette.secondaryText
                }
                Item { Layout.fillHeight: true }
            }

            ListView {
                id: entriesList
                objectName: "projectEntriesList"
                anchors.fill: parent
                visible: root.column.listState === "list"
                clip: true
                model: root.column.visibleIds
                // Rows are made as they come into view, each at once. Rows made ahead of the view take later frames,
                // and those half made when a load replaced the list or the page went stayed alive outside any page.
                cacheBuffer: 0
                currentIndex: root.page.selectedEntryRow
                highlightMoveDuration: 0
                // The selection's fill is faint: while the keys are in the list, a ring marks their row.
                highlight: Rectangle {
                    color: Palette.selection
                    radius: 6
                    ListKeyRing { anchors.fill: parent; radius: 6; visible: entriesList.activeFocus }
                }
                ScrollBar.vertical: ScrollBar {}
                // The list keys move the selection (and so the open note); Tab from the search field comes here.
                activeFocusOnTab: true
                keyNavigationEnabled: false
                Keys.onPressed: event => {
                    const to = ListKeyMove.targetIn(entriesList, event.key, event.modifiers)
                    if (to < 0)
                        return
                    event.accepted = true
                    root.page.selectedEntryId = root.column.visibleIds[to]
                    entriesList.positionViewAtIndex(to, ListView.Contain)
                    keyedRow.follow()
                }
                KeyedRowFollower {
                    id: keyedRow
                    view: entriesList
                    row: entriesList.currentItem
                    onPlaceRequested: entriesList.positionViewAtIndex(entriesList.currentIndex, ListView.Contain)
                }
                delegate: EntryListRow {
                    isCurrent: ListView.isCurrentItem
                    required property string modelData
                    width: ListView.view.width - 16
                    x: 8
                    rowState: EntryListRowState {
                        list: root.page.chats
                        entryId: modelData
                        showsProjectChip: false
                        Component.onCompleted: root.page.prepareRow(this)
                    }
                    // A click on a row takes the keyboard out of any field to the list, so the page's keys and
                    // the list keys work.
                    TapHandler {
                        onTapped: {
                            entriesList.forceActiveFocus(Qt.MouseFocusReason)
                            root.page.selectedEntryId = modelData
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

        ProjectComposerBar {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            composer: root.page.composer
        }
    }
}
